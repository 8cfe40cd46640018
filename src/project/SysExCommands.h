#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace trelvo {

class Project;
struct SysExGroup;
struct SysExMessage;

// The SysEx manager's edits of the library, each one step of the project
// history when it changes anything. Choosing the current group, switching
// recording on or off and sending change nothing that is saved: they are no
// steps. Names are cut to 127 bytes.

// Appends an empty group (the current group stays); none without memory.
SysExGroup* newSysExGroup(Project& project, std::string_view name);
// Removes the group with its messages; the first group is current
// afterwards, and a library left empty gets a "Standard" group.
void deleteSysExGroup(Project& project, SysExGroup& group);
void renameSysExGroup(Project& project, SysExGroup& group, std::string_view name);
void setSysExGroupPort(Project& project, SysExGroup& group, std::uint8_t port);
// A locked group is left out of Send All and of the SMF export.
void setSysExGroupLocked(Project& project, SysExGroup& group, bool locked);

// The messages belong to the group.
void renameSysExMessages(Project& project, std::span<SysExMessage* const> messages,
                         std::string_view name);
void deleteSysExMessages(Project& project, SysExGroup& group,
                         std::span<SysExMessage* const> messages);

// Takes what arrived while recording into the current group (see
// SysExLibrary::takeReceivedSysEx). Everything one recording session takes
// in, from switching on to switching off, is one step "Receive SysEx" as long
// as no other step comes between. Returns how many messages were appended.
std::size_t takeReceivedSysEx(Project& project);
// Switches recording on or off; what still waited is taken first, into the
// session's step.
void switchSysExRecording(Project& project, bool on);

}  // namespace trelvo
