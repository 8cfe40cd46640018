#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace trelvo {

// The whole content of a file, byte for byte; nullopt when the path is not a
// regular file, cannot be read to its end, or holds more than `maxBytes`.
std::optional<std::string> readRegularFile(
    const std::filesystem::path& path,
    std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

}  // namespace trelvo
