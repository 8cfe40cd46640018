/*
 * Asks the user which file to load or save. infoFor supplies the titles, patterns and extension
 * for the kind, and a cancelled request comes back as nullopt. When saving, the extension is
 * completed before the check for an existing file, so the overwrite question is about the very
 * path that is returned.
 */
#include "files/FileRequests.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "catalog/Catalog.h"
#include "platform/ui/FileRequester.h"
#include "platform/ui/Requester.h"

namespace trelvo {

namespace {

struct FileKindInfo {
    int loadTitle;
    int saveTitle;
    std::vector<std::string> extensions;
    std::string_view saveExtension;
};

FileKindInfo infoFor(FileKind kind) {
    switch (kind) {
        case FileKind::Midi:
            return {190, 191, {".mid", ".midi"}, ".mid"};
        case FileKind::SysEx:
            return {285, 286, {".sysex", ".syx"}, ".syx"};
        // Leaves the switch for the return below, so the function has a result on every path.
        case FileKind::Project:
            break;
    }
    return {186, 187, {".trelvo"}, ".trelvo"};
}

bool canBeOpened(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

PathText ensureExtension(std::string_view path, std::string_view extension) {
    PathText result(path);
    const std::size_t dot = path.rfind('.');
    // The match is exact and knows one extension: with ".mid", song.midi becomes song.midi.mid.
    if (dot == std::string_view::npos || path.substr(dot) != extension) result.append(extension);
    return result;
}

std::optional<std::string> askFileToLoad(FileRequester& files, FileKind kind,
                                         std::string_view drawer) {
    const FileKindInfo info = infoFor(kind);
    return files.askForFile(FileRequest{std::string(catalogText(info.loadTitle)),
                                        std::string(drawer), info.extensions,
                                        FileRequestMode::Load});
}

std::optional<std::string> askFileToSave(FileRequester& files, Requester& requester, FileKind kind,
                                         std::string_view drawer) {
    const FileKindInfo info = infoFor(kind);
    const std::optional<std::string> chosen =
        files.askForFile(FileRequest{std::string(catalogText(info.saveTitle)), std::string(drawer),
                                     info.extensions, FileRequestMode::Save});
    if (!chosen) return std::nullopt;
    std::string path(ensureExtension(*chosen, info.saveExtension).view());
    // Any answer but 1 counts as a cancel, and the question is skipped when nothing could be
    // opened.
    if (canBeOpened(path) && requester.askQuestion(catalogText(188), catalogText(189)) != 1) {
        return std::nullopt;
    }
    return path;
}

}  // namespace trelvo
