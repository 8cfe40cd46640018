#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/FixedString.h"
#include "platform/memory/Allocation.h"
#include "platform/memory/SharedBytes.h"
#include "sysex/SysExReceiveQueue.h"

namespace trelvo {

class Requester;

// One System Exclusive message of a group. Its bytes never change once
// stored; they are shared with the project history's captures of the group.
struct SysExMessage {
    SysExMessage* previous = nullptr;
    SysExMessage* next = nullptr;
    Name name;
    std::uint32_t length = 0;
    SharedBytes data;  // length bytes, normally F0 ... F7

    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(data.get()), length};
    }
};

// A named group of messages that goes to one output port. Owns its messages,
// which keep their insertion order.
struct SysExGroup {
    SysExGroup* previous = nullptr;
    SysExGroup* next = nullptr;
    Name name;
    std::uint8_t outputPort = 0;
    std::uint16_t locked = 0;  // nonzero: left out of sendAllSysEx and SMF export
    SysExMessage* firstMessage = nullptr;
    SysExMessage* lastMessage = nullptr;
    std::size_t messageCount = 0;
};

// The song's SysEx groups and their messages, the current group, the record
// switch and the message counter that names received and loaded messages.
//
// Threads: everything here belongs to the application thread except
// receiveSysEx, which the thru thread calls, and recordSysEx, which any
// thread may read. Received messages wait in a queue until the application
// thread takes them into the current group (takeReceivedSysEx), so the lists
// are never changed by two threads.
class SysExLibrary {
public:
    SysExLibrary();  // no groups, no current group, recording off
    ~SysExLibrary();
    SysExLibrary(const SysExLibrary&) = delete;
    SysExLibrary& operator=(const SysExLibrary&) = delete;

    SysExGroup* firstGroup() const { return firstGroup_; }
    SysExGroup* lastGroup() const { return lastGroup_; }
    std::size_t groupCount() const { return groupCount_; }

    // Appends a group with the name (cut to 127 bytes), port 0, unlocked and
    // empty. None when no memory is available.
    SysExGroup* addSysExGroup(std::string_view name);
    // Unlinks the group and frees it with its messages. When it was the
    // current group there is none afterwards; the caller picks another.
    void removeSysExGroup(SysExGroup* group);
    // Frees every group; no current group is left.
    void clearSysExLibrary();
    static std::size_t countSysExMessages(const SysExGroup& group) { return group.messageCount; }

    // Appends a message that takes `data` (length bytes) whatever the
    // outcome. None when no memory is available for the record.
    SysExMessage* addSysExMessage(SysExGroup& group, std::string_view name, std::uint32_t length,
                                  ByteBuffer data);
    // The same with bytes another owner holds too (the history puts a
    // message back); none when no memory is available for the record.
    SysExMessage* addSysExMessageSharing(SysExGroup& group, std::string_view name,
                                         std::uint32_t length, SharedBytes data);
    // The same with a copy of the bytes; none when either allocation fails.
    SysExMessage* addSysExMessageCopy(SysExGroup& group, std::string_view name,
                                      std::span<const std::uint8_t> bytes);
    // Unlinks the message from its group and frees it with its data.
    void removeSysExMessage(SysExGroup& group, SysExMessage* message);

    SysExGroup* currentGroup() const { return currentGroup_; }
    void setCurrentGroup(SysExGroup* group) { currentGroup_ = group; }
    // After a project is loaded: the first group, or none.
    void makeFirstGroupCurrent() { currentGroup_ = firstGroup_; }

    // Numbers the messages named after a group or a file: "<name> <counter>".
    std::uint16_t messageCounter() const { return messageCounter_; }
    void resetMessageCounter() { messageCounter_ = 1; }
    void setMessageCounter(std::uint16_t counter) { messageCounter_ = counter; }
    // The name for the next message, counting up; cut to 127 bytes.
    Name nextMessageName(std::string_view baseName);

    bool recordSysEx() const { return recordSysEx_.load(std::memory_order_acquire); }
    // Counts the times recording was switched on: what one session takes in
    // is one step of the project history. 0 before the first.
    std::uint64_t recordingSession() const { return recordingSession_; }
    // Switches recording on or off and restarts the counter at 1. Messages
    // still waiting from before are taken into the current group first, so
    // they keep the numbers they were received under.
    void setRecordSysEx(bool on, Requester& requester);

    // Thru thread: a complete message from the MIDI input. While recording
    // is on it is copied and queued for the application thread, or a report
    // is queued when the copy can't be had or the data is no SysEx. True when
    // something was queued: the thru thread then wakes the application.
    bool receiveSysEx(std::span<const std::uint8_t> message);

    // Application thread: takes what the thru thread queued, in arrival
    // order. Messages are appended to the current group, named after it and
    // the counter (dropped when there is no current group); the reports are
    // shown: "Incorrect SysEx message received" and "Not enough memory for
    // SysEx". Returns how many messages were appended.
    std::size_t takeReceivedSysEx(Requester& requester);
    bool receivedSysExWaiting() const { return !received_.empty(); }

private:
    static void freeMessages(SysExGroup& group);

    SysExGroup* firstGroup_ = nullptr;
    SysExGroup* lastGroup_ = nullptr;
    std::size_t groupCount_ = 0;
    SysExGroup* currentGroup_ = nullptr;
    std::uint16_t messageCounter_ = 1;
    std::atomic<bool> recordSysEx_{false};
    std::uint64_t recordingSession_ = 0;
    SysExReceiveQueue received_;
    // How many overflows of the queue have been shown (the queue counts them).
    std::uint64_t reportedOverflows_ = 0;
};

}  // namespace trelvo
