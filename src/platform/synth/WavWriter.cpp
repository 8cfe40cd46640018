/*
 * Streams interleaved 16-bit samples into a hidden temporary file that takes the target's name
 * only when complete. open() writes a header for zero frames to hold its place, write() appends
 * samples and counts frames, and finish() writes the header again with the real count before the
 * rename. A write error sets failed_, after which write() refuses more samples and finish()
 * removes the file.
 */
#include "platform/synth/WavWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace trelvo {

namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr std::size_t kHeaderBytes = 44;

void putLittle(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The first size counts what follows it, 36 header bytes plus the samples, and the cap on the data
// keeps that sum within 32 bits. One second at 48000 Hz gives 192000 data bytes and a first size
// of 192036.
std::array<std::uint8_t, kHeaderBytes> header(std::uint32_t sampleRate, std::uint64_t frames) {
    const std::uint64_t data = frames * kChannels * kBytesPerSample;
    const auto dataBytes = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(data, std::numeric_limits<std::uint32_t>::max() - 36));
    std::array<std::uint8_t, kHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    putLittle(h.data() + 4, 36 + dataBytes, 4);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    putLittle(h.data() + 16, 16, 4);
    putLittle(h.data() + 20, 1, 2);  // PCM
    putLittle(h.data() + 22, kChannels, 2);
    putLittle(h.data() + 24, sampleRate, 4);
    putLittle(h.data() + 28, sampleRate * kChannels * kBytesPerSample, 4);
    putLittle(h.data() + 32, kChannels * kBytesPerSample, 2);
    putLittle(h.data() + 34, 8 * kBytesPerSample, 2);
    std::memcpy(h.data() + 36, "data", 4);
    putLittle(h.data() + 40, dataBytes, 4);
    return h;
}

// The scale is symmetric: 1 gives 32767, -1 gives -32767, and 0.5 gives 16383.5, rounded away from
// zero to 16384.
std::int16_t sample16(float value) {
    const float clamped = std::clamp(value, -1.0F, 1.0F);
    return static_cast<std::int16_t>(std::lround(clamped * 32767.0F));
}

}  // namespace

WavWriter::~WavWriter() {
    if (file_ != nullptr) discard();
}

bool WavWriter::open(const std::filesystem::path& path, int sampleRate, std::string& failure) {
    target_ = path;
    // In the target's own folder, so that the rename stays within one file system: out/song.wav is
    // written as out/.song.wav.XXXXXX, the X's replaced by mkstemp.
    std::string pattern =
        (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        failure = std::strerror(errno);
        return false;
    }
    // Copied only now that mkstemp has put the real name into pattern. The file starts out private
    // to its owner, so its mode is then widened to let others read it.
    path_ = pattern;
    ::fchmod(fd, 0644);
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        failure = std::strerror(errno);
        ::close(fd);
        // Removed here, as the destructor does nothing while file_ is null.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        return false;
    }
    const auto h = header(static_cast<std::uint32_t>(sampleRate), 0);
    failed_ = std::fwrite(h.data(), 1, h.size(), file_) != h.size();
    sampleRate_ = static_cast<std::uint32_t>(sampleRate);
    return !failed_;
}

bool WavWriter::write(const float* left, const float* right, int frames) {
    if (file_ == nullptr || failed_) return false;
    std::array<std::uint8_t, 4096> buffer{};
    constexpr int kFramesPerChunk = static_cast<int>(4096 / (kChannels * kBytesPerSample));
    // 4096 bytes hold 1024 frames, so 2500 frames go out as 1024, 1024 and 452.
    for (int start = 0; start < frames; start += kFramesPerChunk) {
        const int count = std::min(kFramesPerChunk, frames - start);
        std::uint8_t* at = buffer.data();
        for (int i = start; i < start + count; ++i) {
            putLittle(at, static_cast<std::uint16_t>(sample16(left[i])), 2);
            putLittle(at + 2, static_cast<std::uint16_t>(sample16(right[i])), 2);
            at += 4;
        }
        const auto bytes = static_cast<std::size_t>(at - buffer.data());
        if (std::fwrite(buffer.data(), 1, bytes, file_) != bytes) {
            failed_ = true;
            return false;
        }
    }
    frames_ += static_cast<std::uint64_t>(std::max(frames, 0));
    return true;
}

bool WavWriter::finish() {
    if (file_ == nullptr) return false;
    const auto h = header(sampleRate_, frames_);
    if (!failed_)
        failed_ = std::fseek(file_, 0, SEEK_SET) != 0 ||
                  std::fwrite(h.data(), 1, h.size(), file_) != h.size();
    if (failed_) {
        discard();
        return false;
    }
    // The data is forced to disk before the rename, so that a crash can't leave the target's name
    // on contents that were never stored.
    const bool flushed = std::fflush(file_) == 0 && ::fsync(::fileno(file_)) == 0;
    const bool closed = std::fclose(file_) == 0;
    // Null from here on, so the destructor leaves the finished file alone.
    file_ = nullptr;
    std::error_code error;
    if (flushed && closed) std::filesystem::rename(path_, target_, error);
    if (!flushed || !closed || error) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
        return false;
    }
    return true;
}

void WavWriter::discard() {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

}  // namespace trelvo
