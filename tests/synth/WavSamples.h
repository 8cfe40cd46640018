#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace trelvo::test {

// The left channel of a 16-bit stereo PCM WAV file as the writer makes it
// (a 44-byte header), scaled to -1..1; none when the file is not one.
struct WavSamples {
    int rate = 0;
    std::vector<float> left;
};

inline std::optional<WavSamples> readWav(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 ||
        bytes.compare(8, 8, "WAVEfmt ") != 0)
        return std::nullopt;
    auto little = [&bytes](std::size_t at, int count) {
        std::uint32_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            value =
                (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
        return value;
    };
    if (little(22, 2) != 2 || little(34, 2) != 16 || bytes.compare(36, 4, "data") != 0)
        return std::nullopt;
    const std::uint32_t data = little(40, 4);
    if (44 + std::size_t{data} != bytes.size() || little(4, 4) != 36 + data) return std::nullopt;
    WavSamples wav;
    wav.rate = static_cast<int>(little(24, 4));
    for (std::size_t at = 44; at + 4 <= bytes.size(); at += 4)
        wav.left.push_back(static_cast<float>(static_cast<std::int16_t>(little(at, 2))) / 32768.0F);
    return wav;
}

// The frames at which sound starts after at least `quietFrames` of silence:
// the first sample above the threshold.
inline std::vector<std::size_t> onsets(const std::vector<float>& samples, float threshold,
                                       std::size_t quietFrames) {
    std::vector<std::size_t> found;
    std::size_t quiet = quietFrames;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::fabs(samples[i]) > threshold) {
            if (quiet >= quietFrames) found.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return found;
}

}  // namespace trelvo::test
