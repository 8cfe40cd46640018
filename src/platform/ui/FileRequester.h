#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trelvo {

// Folder: a folder is chosen rather than a file.
enum class FileRequestMode { Load, Save, Folder };

// What a file requester is asked to show.
struct FileRequest {
    std::string title;
    // The folder the requester starts in; empty for the current directory.
    std::string initialDrawer;
    // File name endings shown, with their dot ({".mid", ".midi"}); empty
    // shows every file.
    std::vector<std::string> extensions;
    FileRequestMode mode = FileRequestMode::Load;

    friend bool operator==(const FileRequest&, const FileRequest&) = default;
};

// The modal requester that asks for a file to load or to save. The path it
// gives is the chosen folder joined with the file name; nullopt means the user
// cancelled. In save mode the file may exist already: asking whether to
// overwrite it is the caller's part.
class FileRequester {
public:
    virtual ~FileRequester() = default;

    virtual std::optional<std::string> askForFile(const FileRequest& request) = 0;

protected:
    FileRequester() = default;
    FileRequester(const FileRequester&) = default;
    FileRequester& operator=(const FileRequester&) = default;
};

}  // namespace trelvo
