#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/FixedString.h"

namespace trelvo {

class FileRequester;
class Requester;

// The three kinds of files the program asks for, each with its titles,
// pattern and extension.
enum class FileKind { Project, Midi, SysEx };

// The path with `extension` (with its dot) appended unless the text from the
// path's last '.' is exactly the extension (song.mid.trelvo stays,
// song.TRELVO becomes song.TRELVO.trelvo); kept to a path field's length.
PathText ensureExtension(std::string_view path, std::string_view extension);

// Shows the kind's load requester starting in `drawer`; the chosen path, or
// nullopt when cancelled.
std::optional<std::string> askFileToLoad(FileRequester& files, FileKind kind,
                                         std::string_view drawer);

// Shows the kind's save requester, adds the kind's extension and, when a file
// of that name can be opened, asks "File with this name already exists"
// (Overwrite|Cancel). The path to write, or nullopt.
std::optional<std::string> askFileToSave(FileRequester& files, Requester& requester, FileKind kind,
                                         std::string_view drawer);

}  // namespace trelvo
