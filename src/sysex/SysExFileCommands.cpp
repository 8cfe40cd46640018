/*
 * Runs the dialogs around loading and saving SysEx files. The ask functions only settle a path,
 * with nullopt for a cancelled request; loadSyxFile and saveSyxFile first check that there is
 * something to work on, then ask, then pass the path to the file routines. Texts come from the
 * catalog by number, and messages and questions go through the project's requester.
 */
#include "sysex/SysExFileCommands.h"

#include <fcntl.h>
#include <unistd.h>

#include "catalog/Catalog.h"
#include "model/Project.h"
#include "platform/ui/FileRequester.h"
#include "sysex/EnsureExtension.h"
#include "sysex/SysExLibrary.h"
#include "sysex/SysExSending.h"

namespace trelvo {

namespace {

constexpr int kCouldNotSaveText = 182;
constexpr int kAlreadyExistsText = 188;
constexpr int kOverwriteCancelText = 189;
constexpr int kNothingSelectedText = 269;
constexpr int kLoadTitleText = 285;
constexpr int kSaveTitleText = 286;

constexpr std::string_view kSyxExtension = ".syx";

FileRequest sysExFileRequest(int title, std::string_view initialDrawer, FileRequestMode mode) {
    return FileRequest{std::string(catalogText(title)),
                       std::string(initialDrawer),
                       {".sysex", std::string(kSyxExtension)},
                       mode};
}

// "can be opened for reading", as the question has always been decided.
bool openableForReading(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting when the path names a FIFO without a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

std::optional<std::string> askLoadSysExFile(FileRequester& files, std::string_view initialDrawer) {
    return files.askForFile(sysExFileRequest(kLoadTitleText, initialDrawer, FileRequestMode::Load));
}

std::optional<std::string> askSaveSysExFile(Project& project, FileRequester& files,
                                            std::string_view initialDrawer) {
    const std::optional<std::string> chosen =
        files.askForFile(sysExFileRequest(kSaveTitleText, initialDrawer, FileRequestMode::Save));
    if (!chosen) return std::nullopt;
    // The extension goes on before the check, so the question concerns the file that will be
    // written: choosing "dump" asks about "dump.syx".
    std::string path(ensureExtension(*chosen, kSyxExtension).view());
    // Any answer but 1 ends in nullopt, just like closing the file request.
    if (openableForReading(path) &&
        project.requester().askQuestion(catalogText(kAlreadyExistsText),
                                        catalogText(kOverwriteCancelText)) != 1) {
        return std::nullopt;
    }
    return path;
}

SyxLoadResult loadSyxFile(Project& project, FileRequester& files, std::string_view initialDrawer) {
    // Without a current group there is nowhere to put messages, so no file is asked for.
    SysExGroup* group = project.sysex.currentGroup();
    if (group == nullptr) return {};
    const std::optional<std::string> path = askLoadSysExFile(files, initialDrawer);
    if (!path) return {};
    return readSyxFile(project, *group, *path);
}

bool saveSyxFile(Project& project, FileRequester& files, std::string_view initialDrawer,
                 std::span<const SysExMessage* const> messages) {
    if (messages.empty()) {
        project.requester().showMessage(catalogText(kNothingSelectedText));
        return false;
    }
    const std::optional<std::string> path = askSaveSysExFile(project, files, initialDrawer);
    if (!path) return false;
    if (!writeSyxFile(messages, *path).ok()) {
        project.requester().showMessage(catalogText(kCouldNotSaveText));
        return false;
    }
    // Saving also sends the messages, but only after the write succeeded; a cancelled or failed
    // save sends nothing.
    sendSysExMessages(project, messages);
    return true;
}

}  // namespace trelvo
