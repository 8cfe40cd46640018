#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace trelvo {

// The whole content of a configuration file, byte for byte; nullopt when the
// path is not a regular file or cannot be read to its end.
std::optional<std::string> readConfigFile(const std::filesystem::path& path);

}  // namespace trelvo
