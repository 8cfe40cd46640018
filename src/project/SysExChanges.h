#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/FixedString.h"
#include "platform/memory/SharedBytes.h"
#include "project/SnapshotChange.h"

namespace trelvo {

// The SysEx library: its groups in order with name, port and lock, their
// messages with name and bytes, and which group is current. The bytes are
// shared with the library's messages, never copied: a snapshot costs the
// records' names, and a step keeps alone only the dumps its command removed
// or added.
//
// Only the groups and messages tell two snapshots apart. The current group
// and the message counter come back with the snapshot (the records are new,
// so the current group is found by its place), but changing them alone is no
// step.
struct SysExSnapshot {
    struct Message {
        Name name;
        std::uint32_t length = 0;
        SharedBytes data;
        bool operator==(const Message& other) const {
            return name == other.name && length == other.length && data.get() == other.data.get();
        }
    };
    struct Group {
        Name name;
        std::uint8_t outputPort = 0;
        std::uint16_t locked = 0;
        std::vector<Message> messages;
        bool operator==(const Group&) const = default;
    };
    std::vector<Group> groups;
    std::ptrdiff_t currentGroup = -1;  // the place in groups, -1 for none
    std::uint16_t messageCounter = 1;

    static SysExSnapshot of(const Project& project);
    void applyTo(Project& project) const;
    bool operator==(const SysExSnapshot& other) const { return groups == other.groups; }
    static std::size_t bytes(const SysExSnapshot& before, const SysExSnapshot& after);
};

using SysExCapture = SnapshotCapture<SysExSnapshot>;

}  // namespace trelvo
