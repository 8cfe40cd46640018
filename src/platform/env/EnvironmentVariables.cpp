/*
 * Wraps std::getenv as a lookup callable.
 */
#include "platform/env/EnvironmentVariables.h"

#include <cstdlib>

namespace trelvo {

EnvironmentLookup processEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        // getenv needs a terminating null, which a string_view need not have.
        const std::string key(name);
        if (const char* value = std::getenv(key.c_str())) return std::string(value);
        return std::nullopt;
    };
}

}  // namespace trelvo
