#pragma once

#include <cstdint>
#include <span>

namespace trelvo {

class Project;
struct SysExMessage;

// Sending the library's messages through project.midiOutput(), each as one
// SysEx message. A port without a link sends nothing and reports nothing.
// Application thread.

// The part of a message that goes out: from its first F0 up to and including
// the next F7. Empty when there is no such pair (a received continuation
// that starts with F7, or a message without its end), which is then not sent.
std::span<const std::uint8_t> sysExToSend(std::span<const std::uint8_t> message);

// Every message of the current group, in list order, to the group's port,
// whether or not the group is locked.
void sendSysExGroup(const Project& project);

// Every message of every unlocked group, group by group in list order, each
// to its group's port.
void sendAllSysEx(const Project& project);

// The given messages in the order given (the caller's list order) to the
// current group's port; nothing without a current group.
void sendSysExMessages(const Project& project, std::span<const SysExMessage* const> messages);

}  // namespace trelvo
