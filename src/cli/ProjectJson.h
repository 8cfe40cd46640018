#pragma once

#include <nlohmann/json.hpp>

namespace trelvo {
class Project;
}

namespace trelvo::cli {

// The project as one JSON object, with the keys scripts rely on (see
// `trelvo-cli dump`); texts go through jsonText.
nlohmann::ordered_json projectJson(const Project& project);

}  // namespace trelvo::cli
