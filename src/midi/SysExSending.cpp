/*
 * Sends stored SysEx messages to MIDI ports, each cut down to one complete F0 to F7 stretch. The
 * public senders differ in how they pick groups and messages, but share the port check and the
 * cut. The port is checked once per group, before its messages are walked.
 */
#include "midi/SysExSending.h"

#include <algorithm>

#include "midi/PortSends.h"
#include "model/PortTable.h"
#include "project/Project.h"
#include "sysex/SysExLibrary.h"

namespace trelvo {

namespace {

// A group's port comes from the project file and may lie outside the table.
bool portLinked(const Project& project, int port) {
    return port >= 0 && port < kOutputPorts && project.midiOutput().linked(port);
}

void sendMessage(const Project& project, int port, const SysExMessage& message) {
    const std::span<const std::uint8_t> bytes = sysExToSend(message.bytes());
    if (!bytes.empty()) sendSysEx(project, port, bytes);
}

void sendGroup(const Project& project, const SysExGroup& group) {
    if (!portLinked(project, group.outputPort)) return;
    for (const SysExMessage* m = group.firstMessage; m != nullptr; m = m->next)
        sendMessage(project, group.outputPort, *m);
}

}  // namespace

std::span<const std::uint8_t> sysExToSend(std::span<const std::uint8_t> message) {
    const auto start = std::find(message.begin(), message.end(), std::uint8_t{0xF0});
    if (start == message.end()) return {};
    // The search starts behind the F0, so an earlier F7 is passed over: F7 01 F0 43 F7 yields F0
    // 43 F7.
    const auto end = std::find(start + 1, message.end(), std::uint8_t{0xF7});
    if (end == message.end()) return {};
    // A view into the caller's bytes, not a copy; it is valid only as long as they are.
    return {start, end + 1};
}

void sendSysExGroup(const Project& project) {
    if (const SysExGroup* group = project.sysex.currentGroup()) sendGroup(project, *group);
}

void sendAllSysEx(const Project& project) {
    for (const SysExGroup* g = project.sysex.firstGroup(); g != nullptr; g = g->next) {
        if (g->locked == 0) sendGroup(project, *g);
    }
}

void sendSysExMessages(const Project& project, std::span<const SysExMessage* const> messages) {
    const SysExGroup* group = project.sysex.currentGroup();
    // The lock is not asked here, unlike in sendAllSysEx.
    if (group == nullptr || !portLinked(project, group->outputPort)) return;
    for (const SysExMessage* message : messages)
        sendMessage(project, group->outputPort, *message);
}

}  // namespace trelvo
