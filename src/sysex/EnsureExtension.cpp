/*
 * Compares the path's text from its last dot with the extension, so "take.1" becomes "take.1.syx".
 */
#include "sysex/EnsureExtension.h"

namespace trelvo {

PathText ensureExtension(std::string_view path, std::string_view extension) {
    PathText result(path);
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || path.substr(dot) != extension) result.append(extension);
    return result;
}

}  // namespace trelvo
