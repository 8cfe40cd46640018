#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace trelvo {

// A 16-bit stereo PCM WAV file written as the frames come, into a temporary
// file beside the target that finish() completes (the header's sizes) and
// renames over it. A writer destroyed unfinished removes the temporary file:
// a failed render leaves nothing behind and an older file as it was.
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
    std::filesystem::path target_;
    std::filesystem::path path_;  // the temporary file
    std::uint64_t frames_ = 0;
    std::uint32_t sampleRate_ = 0;
    bool failed_ = false;
};

}  // namespace trelvo
