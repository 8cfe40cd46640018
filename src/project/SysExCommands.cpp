/*
 * Wraps each edit of the SysEx library in a recording that lives on the stack: the library is
 * captured before the edit, and compared when the function returns. An edit that leaves groups and
 * messages equal therefore makes no step, and one called inside another recording becomes part of
 * that one.
 */
#include "project/SysExCommands.h"

#include "catalog/Catalog.h"
#include "project/HistoryLabels.h"
#include "project/Project.h"
#include "project/StepRecording.h"

namespace trelvo {

namespace {

constexpr int kStandardGroupText = 221;

}  // namespace

SysExGroup* newSysExGroup(Project& project, std::string_view name) {
    StepRecording step(project, kLabelAddSysExGroup, facet::kSysEx);
    // The result is computed before the recording is destroyed, so the comparison already sees the
    // new group.
    return project.sysex.addSysExGroup(name);
}

void deleteSysExGroup(Project& project, SysExGroup& group) {
    StepRecording step(project, kLabelDeleteSysExGroup, facet::kSysEx);
    SysExLibrary& library = project.sysex;
    library.removeSysExGroup(&group);
    // Refilled within the same recording, so one undo takes the new group away and brings the
    // deleted one back.
    if (library.firstGroup() == nullptr) (void)library.addSysExGroup(catalogText(kStandardGroupText));
    library.makeFirstGroupCurrent();
}

void renameSysExGroup(Project& project, SysExGroup& group, std::string_view name) {
    StepRecording step(project, kLabelRenameSysExGroup, facet::kSysEx);
    group.name.assign(name);
}

void setSysExGroupPort(Project& project, SysExGroup& group, std::uint8_t port) {
    StepRecording step(project, kLabelChangeSysExPort, facet::kSysEx);
    group.outputPort = port;
}

void setSysExGroupLocked(Project& project, SysExGroup& group, bool locked) {
    StepRecording step(project, locked ? kLabelLockSysExGroup : kLabelUnlockSysExGroup,
                       facet::kSysEx);
    group.locked = locked ? 1 : 0;
}

void renameSysExMessages(Project& project, std::span<SysExMessage* const> messages,
                         std::string_view name) {
    // One recording spans the whole loop: renaming five messages is one step, and an empty span
    // makes none.
    StepRecording step(project, kLabelRenameSysExMessages, facet::kSysEx);
    for (SysExMessage* m : messages)
        m->name.assign(name);
}

void deleteSysExMessages(Project& project, SysExGroup& group,
                         std::span<SysExMessage* const> messages) {
    StepRecording step(project, kLabelDeleteSysExMessages, facet::kSysEx);
    // The captured snapshot shares the bytes, so a removed dump stays available for undo.
    for (SysExMessage* m : messages)
        project.sysex.removeSysExMessage(group, m);
}

std::size_t takeReceivedSysEx(Project& project) {
    StepRecording step(project, kLabelReceiveSysEx, facet::kSysEx);
    step.setContinuation(project.sysex.recordingSession());
    return project.sysex.takeReceivedSysEx(project.requester());
}

void switchSysExRecording(Project& project, bool on) {
    // What still waits belongs to the session that ends or went on.
    StepRecording step(project, kLabelReceiveSysEx, facet::kSysEx);
    // The key is read before the switch, so that what was still waiting is filed under the session
    // it arrived in.
    step.setContinuation(project.sysex.recordingSession());
    project.sysex.setRecordSysEx(on, project.requester());
}

}  // namespace trelvo
