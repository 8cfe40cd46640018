#pragma once

#include <string_view>

#include "common/FixedString.h"

namespace trelvo {

// The path with `extension` (".syx", with its dot) appended unless the text
// from the path's last '.' is exactly the extension (case counts: dump.SYX
// becomes dump.SYX.syx). The result is kept to a path field's length.
PathText ensureExtension(std::string_view path, std::string_view extension);

}  // namespace trelvo
