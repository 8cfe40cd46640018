#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace trelvo {

// A 16-bit stereo PCM WAV file written as the frames come. The header's
// sizes are filled in by finish(); a writer destroyed unfinished removes its
// file, so a failed render leaves nothing behind.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False, with the reason in `failure`, when the file can't be created.
    bool open(const std::filesystem::path& path, int sampleRate, std::string& failure);
    // Samples are clamped to -1..1. False on a write error.
    bool write(const float* left, const float* right, int frames);
    // Completes the header and closes the file. False on a write error (the
    // file is then removed).
    bool finish();

    std::uint64_t framesWritten() const { return frames_; }

private:
    void discard();

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    std::uint64_t frames_ = 0;
    std::uint32_t sampleRate_ = 0;
    bool failed_ = false;
};

}  // namespace trelvo
