#pragma once

#include <string>
#include <string_view>

#include "platform/files/AtomicFile.h"

namespace trelvo {

// "Could not load project: No such file or directory": a message followed by
// the system's text for the error, at most 119 characters in all.
inline std::string withSystemText(std::string_view header, const IoStatus& status) {
    std::string text = std::string(header) + ": " + status.message();
    if (text.size() > 119) text.resize(119);
    return text;
}

}  // namespace trelvo
