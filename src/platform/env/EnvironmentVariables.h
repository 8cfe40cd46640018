#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace trelvo {

// Reads one environment variable; nullopt when it is not set. Passed in
// rather than calling getenv() directly so tests can describe a user's
// environment without touching the process's own.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process's real environment.
EnvironmentLookup processEnvironment();

}  // namespace trelvo
