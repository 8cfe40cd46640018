/*
 * Keeps groups and their messages in doubly linked lists of raw pointers that the library itself
 * frees, and carries received messages from the thru thread into the current group. The ways to
 * add a message end in addSysExMessageSharing, which links the record and counts it. On the
 * receiving side receiveSysEx copies the bytes into a queue entry and touches no list;
 * takeReceivedSysEx later turns the entry into a named message or a report.
 */
#include "sysex/SysExLibrary.h"

#include <charconv>
#include <cstring>
#include <utility>

#include "catalog/Catalog.h"
#include "platform/ui/Requester.h"

namespace trelvo {

namespace {

constexpr int kIncorrectSysExText = 210;
constexpr int kNoMemoryText = 211;

constexpr std::uint8_t kSysExStart = 0xF0;
constexpr std::uint8_t kSysExEnd = 0xF7;

}  // namespace

SysExLibrary::SysExLibrary() = default;

// The nodes are held by raw pointers, so without this call they would outlive the library.
SysExLibrary::~SysExLibrary() {
    clearSysExLibrary();
}

SysExGroup* SysExLibrary::addSysExGroup(std::string_view name) {
    std::unique_ptr<SysExGroup> created = tryCreate<SysExGroup>();
    if (!created) return nullptr;
    // From here the list owns the group, and removeSysExGroup or clearSysExLibrary deletes it. A
    // failed allocation has returned before any link was changed.
    SysExGroup* group = created.release();
    group->name.assign(name);
    group->previous = lastGroup_;
    if (lastGroup_ != nullptr) {
        lastGroup_->next = group;
    } else {
        firstGroup_ = group;
    }
    lastGroup_ = group;
    ++groupCount_;
    return group;
}

void SysExLibrary::freeMessages(SysExGroup& group) {
    SysExMessage* message = group.firstMessage;
    while (message != nullptr) {
        // Read before the delete, since the link lies inside the message being freed.
        SysExMessage* next = message->next;
        delete message;
        message = next;
    }
    group.firstMessage = nullptr;
    group.lastMessage = nullptr;
    group.messageCount = 0;
}

// Null is ignored. The group must be linked in this library: a missing neighbour is taken to mean
// that it is the first or last here, and that end pointer is rewritten.
void SysExLibrary::removeSysExGroup(SysExGroup* group) {
    if (group == nullptr) return;
    if (group->previous != nullptr) {
        group->previous->next = group->next;
    } else {
        firstGroup_ = group->next;
    }
    if (group->next != nullptr) {
        group->next->previous = group->previous;
    } else {
        lastGroup_ = group->previous;
    }
    --groupCount_;
    // Without this the pointer would dangle, and the next takeReceivedSysEx would append to a
    // freed group.
    if (currentGroup_ == group) currentGroup_ = nullptr;
    freeMessages(*group);
    delete group;
}

void SysExLibrary::clearSysExLibrary() {
    SysExGroup* group = firstGroup_;
    while (group != nullptr) {
        SysExGroup* next = group->next;
        freeMessages(*group);
        delete group;
        group = next;
    }
    firstGroup_ = nullptr;
    lastGroup_ = nullptr;
    groupCount_ = 0;
    currentGroup_ = nullptr;
}

// Wraps the buffer for shared ownership before the record is made. When the wrapping fails the
// group is unchanged; a null buffer skips it and the message is stored without bytes.
SysExMessage* SysExLibrary::addSysExMessage(SysExGroup& group, std::string_view name,
                                            std::uint32_t length, ByteBuffer data) {
    SharedBytes shared;
    if (data) {
        shared = SharedBytes::adopt(std::move(data));
        if (!shared) return nullptr;
    }
    return addSysExMessageSharing(group, name, length, std::move(shared));
}

SysExMessage* SysExLibrary::addSysExMessageSharing(SysExGroup& group, std::string_view name,
                                                   std::uint32_t length, SharedBytes data) {
    // The record is allocated before the group is touched, so a failure leaves links and count as
    // they were.
    std::unique_ptr<SysExMessage> created = tryCreate<SysExMessage>();
    if (!created) return nullptr;
    SysExMessage* message = created.release();
    message->name.assign(name);
    message->length = length;
    message->data = std::move(data);
    message->previous = group.lastMessage;
    if (group.lastMessage != nullptr) {
        group.lastMessage->next = message;
    } else {
        group.firstMessage = message;
    }
    group.lastMessage = message;
    ++group.messageCount;
    return message;
}

SysExMessage* SysExLibrary::addSysExMessageCopy(SysExGroup& group, std::string_view name,
                                                std::span<const std::uint8_t> bytes) {
    ByteBuffer data = tryAllocateBytes(bytes.size());
    if (!data) return nullptr;
    // An empty span may have a null pointer, which memcpy must not be given even for a length of
    // 0.
    if (!bytes.empty()) std::memcpy(data.get(), bytes.data(), bytes.size());
    return addSysExMessage(group, name, static_cast<std::uint32_t>(bytes.size()), std::move(data));
}

// The message must belong to this very group, because the group's end pointers and count are
// adjusted without a check.
void SysExLibrary::removeSysExMessage(SysExGroup& group, SysExMessage* message) {
    if (message == nullptr) return;
    if (message->previous != nullptr) {
        message->previous->next = message->next;
    } else {
        group.firstMessage = message->next;
    }
    if (message->next != nullptr) {
        message->next->previous = message->previous;
    } else {
        group.lastMessage = message->previous;
    }
    --group.messageCount;
    delete message;
}

Name SysExLibrary::nextMessageName(std::string_view baseName) {
    // The counter is 16 bits wide and wraps after 65535, as it always has.
    char digits[8];
    // to_chars writes no terminator, so the length comes from the returned pointer. 65535 needs
    // five characters, which fit in the eight.
    const auto converted = std::to_chars(digits, digits + sizeof digits, messageCounter_);
    ++messageCounter_;
    // Cutting the base name first gives the same bytes as cutting the whole.
    Name name(baseName);
    // With the counter at 1, "Lead" becomes "Lead 1" and the next call gives "Lead 2". A base name
    // that already fills the 127 bytes leaves no room for the number.
    name.append(" ");
    name.append(std::string_view(digits, static_cast<std::size_t>(converted.ptr - digits)));
    return name;
}

void SysExLibrary::setRecordSysEx(bool on, Requester& requester) {
    takeReceivedSysEx(requester);
    // Only the change from off to on opens a new session. Switching on while already recording
    // keeps the session number, though the counter below restarts all the same.
    if (on && !recordSysEx()) ++recordingSession_;
    recordSysEx_.store(on, std::memory_order_release);
    resetMessageCounter();
}

bool SysExLibrary::receiveSysEx(std::span<const std::uint8_t> message) {
    if (message.empty() || !recordSysEx()) return false;
    ReceivedSysEx entry;
    // Only the first byte is examined, and a message may start with F7 as well as F0. The entry's
    // kind stays at its default, Message, when the copy below succeeds.
    if (message.front() != kSysExStart && message.front() != kSysExEnd) {
        entry.kind = ReceivedSysEx::Kind::Incorrect;
    } else if (ByteBuffer data = tryAllocateBytes(message.size())) {
        std::memcpy(data.get(), message.data(), message.size());
        entry.length = static_cast<std::uint32_t>(message.size());
        entry.data = std::move(data);
    } else {
        entry.kind = ReceivedSysEx::Kind::NoMemory;
    }
    // A full queue drops the entry; takeReceivedSysEx reports the overflow.
    received_.push(std::move(entry));
    // Also true when the push was refused: the application thread still has to wake up to show the
    // overflow.
    return true;
}

std::size_t SysExLibrary::takeReceivedSysEx(Requester& requester) {
    std::size_t appended = 0;
    while (std::optional<ReceivedSysEx> entry = received_.pop()) {
        switch (entry->kind) {
            case ReceivedSysEx::Kind::Message:
                // Leaves the switch, not the loop: the entry is destroyed with its bytes, and no
                // number is used up.
                if (currentGroup_ == nullptr) break;
                // The name is made before the message is allocated, so a failed append still uses
                // up its number.
                if (addSysExMessage(*currentGroup_,
                                    nextMessageName(currentGroup_->name.view()).view(),
                                    entry->length, std::move(entry->data)) != nullptr) {
                    ++appended;
                }
                break;
            case ReceivedSysEx::Kind::NoMemory:
                requester.showMessage(catalogText(kNoMemoryText));
                break;
            case ReceivedSysEx::Kind::Incorrect:
                requester.showMessage(catalogText(kIncorrectSysExText));
                break;
        }
    }
    // Messages lost to a full queue were as good as refused memory: one
    // report for all of them.
    const std::uint64_t overflows = received_.overflows();
    // The count is compared with the one last shown. If it went from 0 to 3, one report appears,
    // and a later call that still finds 3 shows nothing.
    if (overflows != reportedOverflows_) {
        reportedOverflows_ = overflows;
        requester.showMessage(catalogText(kNoMemoryText));
    }
    return appended;
}

}  // namespace trelvo
