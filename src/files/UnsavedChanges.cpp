/*
 * Turns the save question's answer into a go-on or stop decision; the bool form wraps the
 * three-way one, so both ask the same thing and differ just in how they report a project without
 * changes.
 */
#include "files/UnsavedChanges.h"

#include "catalog/Catalog.h"
#include "files/ProjectCommands.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr int kUnsavedQuestion = 380;
constexpr int kSaveDiscardCancel = 381;

}  // namespace

UnsavedAnswer askAboutUnsavedChanges(FileCommandContext& context) {
    Project& project = context.project;
    if (!project.history.hasUnsavedChanges()) return UnsavedAnswer::NoChanges;
    const int answer = project.requester().askQuestion(catalogText(kUnsavedQuestion),
                                                       catalogText(kSaveDiscardCancel));
    switch (answer) {
        case 1:
            return saveProjectCommand(context) ? UnsavedAnswer::GoOn : UnsavedAnswer::Stop;
        case 2:
            return UnsavedAnswer::GoOn;
        // Cancel and any other number stop the caller, so an unexpected answer does not discard
        // changes.
        default:
            return UnsavedAnswer::Stop;
    }
}

bool settleUnsavedChanges(FileCommandContext& context) {
    return askAboutUnsavedChanges(context) != UnsavedAnswer::Stop;
}

}  // namespace trelvo
