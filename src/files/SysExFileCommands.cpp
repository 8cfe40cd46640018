/*
 * Runs the load and save dialogues for raw SysEx files: each command checks its precondition, asks
 * for a path, then hands the file work to readSyxFile or writeSyxFile. Every early return comes
 * before any message is added or sent.
 */
#include "files/SysExFileCommands.h"

#include "catalog/Catalog.h"
#include "files/FileRequests.h"
#include "midi/SysExSending.h"
#include "platform/ui/FileRequester.h"
#include "project/HistoryLabels.h"
#include "project/Project.h"
#include "project/StepRecording.h"
#include "sysex/SysExLibrary.h"

namespace trelvo {

namespace {

constexpr int kCouldNotSaveText = 182;
constexpr int kNothingSelectedText = 269;

}  // namespace

std::optional<std::string> askLoadSysExFile(FileRequester& files, std::string_view initialDrawer) {
    return askFileToLoad(files, FileKind::SysEx, initialDrawer);
}

std::optional<std::string> askSaveSysExFile(Project& project, FileRequester& files,
                                            std::string_view initialDrawer) {
    return askFileToSave(files, project.requester(), FileKind::SysEx, initialDrawer);
}

SyxLoadResult loadSyxFile(Project& project, FileRequester& files, std::string_view initialDrawer) {
    SysExGroup* group = project.sysex.currentGroup();
    // Tested before the requester opens, so the user isn't asked for a file that has no group to
    // go to.
    if (group == nullptr) return {};
    const std::optional<std::string> path = askLoadSysExFile(files, initialDrawer);
    if (!path) return {};
    // Declared after both early returns, so they record no step; it stays in scope until
    // readSyxFile has returned its result.
    StepRecording step(project, kLabelLoadSysExFile, facet::kSysEx);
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
    // Reached only once the file is written; the result stays true whatever the sending does.
    sendSysExMessages(project, messages);
    return true;
}

}  // namespace trelvo
