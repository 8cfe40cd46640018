/*
 * Follows a received SysEx message from the thread that delivers it to the group that keeps it.
 * receiveSysEx() copies the bytes into a queue while recording is on; takeReceivedSysEx(), on the
 * other side, moves them into the current group, names them and shows any errors. That split keeps
 * lists and user interface on one thread. The early tests run both sides in turn on a single
 * thread; the queue test and the last one run them on two threads at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/memory/Allocation.h"
#include "platform/ui/ScriptedRequester.h"
#include "sysex/SysExLibrary.h"
#include "sysex/SysExReceiveQueue.h"
#include "sysex/SysExTestSupport.h"

namespace trelvo {
namespace {

using test::Bytes;
using test::bytesOf;
using test::namesOf;

class ReceiveSysEx : public testing::Test {
protected:
    // Taken messages go to the current group and are named after it, so it is set up before each
    // test.
    ReceiveSysEx() {
        group = library.addSysExGroup("Synth");
        library.setCurrentGroup(group);
    }

    SysExLibrary library;
    ScriptedRequester requester;
    SysExGroup* group = nullptr;
};

TEST_F(ReceiveSysEx, RecordedMessagesAreNamedAfterTheGroupAndCounterRestartsWithRecording) {
    library.setRecordSysEx(true, requester);
    EXPECT_TRUE(library.receiveSysEx(Bytes{0xF0, 0x41, 0xF7}));
    EXPECT_TRUE(library.receiveSysEx(Bytes{0xF0, 0x43, 0x00, 0xF7}));
    EXPECT_TRUE(library.receivedSysExWaiting());
    EXPECT_EQ(group->firstMessage, nullptr) << "the thru side never touches the lists";

    EXPECT_EQ(library.takeReceivedSysEx(requester), 2u);
    EXPECT_EQ(namesOf(*group), (std::vector<std::string>{"Synth 1", "Synth 2"}));
    EXPECT_EQ(bytesOf(*group), (std::vector<Bytes>{{0xF0, 0x41, 0xF7}, {0xF0, 0x43, 0x00, 0xF7}}));

    // Off and on again restarts the numbers, so the group ends up with a second "Synth 1": names
    // needn't be unique.
    library.setRecordSysEx(false, requester);
    library.setRecordSysEx(true, requester);
    library.receiveSysEx(Bytes{0xF0, 0x01, 0xF7});
    library.takeReceivedSysEx(requester);
    EXPECT_EQ(namesOf(*group), (std::vector<std::string>{"Synth 1", "Synth 2", "Synth 1"}));
    EXPECT_TRUE(requester.calls().empty());
}

TEST_F(ReceiveSysEx, NothingIsKeptWhileRecordingIsOff) {
    // The result is false when recording is off; nothing was queued for the later call to take.
    EXPECT_FALSE(library.receiveSysEx(Bytes{0xF0, 0x41, 0xF7}));
    EXPECT_FALSE(library.receivedSysExWaiting());
    EXPECT_EQ(library.takeReceivedSysEx(requester), 0u);
    EXPECT_EQ(group->messageCount, 0u);
}

TEST_F(ReceiveSysEx, SwitchingRecordingTakesWaitingMessagesUnderTheirOldNumbers) {
    library.setRecordSysEx(true, requester);
    library.receiveSysEx(Bytes{0xF0, 0x01, 0xF7});
    library.receiveSysEx(Bytes{0xF0, 0x02, 0xF7});
    // Nothing calls takeReceivedSysEx() here: switching off empties the queue itself, naming the
    // messages 1 and 2, and then puts the counter back to 1.
    library.setRecordSysEx(false, requester);
    EXPECT_EQ(namesOf(*group), (std::vector<std::string>{"Synth 1", "Synth 2"}));
    EXPECT_EQ(library.messageCounter(), 1);
}

TEST_F(ReceiveSysEx, DataStartingWithF7IsTakenAnythingElseIsDroppedWithAMessage) {
    library.setRecordSysEx(true, requester);
    // Acceptance rests on the first byte, F0 or F7; this one has no closing F7 and is still kept.
    // The message starting with 90 uses up no number, so the one after it becomes "Synth 2".
    library.receiveSysEx(Bytes{0xF7, 0x10, 0x20});
    library.receiveSysEx(Bytes{0x90, 0x40, 0x7F});
    library.receiveSysEx(Bytes{0xF0, 0x30, 0xF7});
    EXPECT_EQ(library.takeReceivedSysEx(requester), 2u);
    EXPECT_EQ(bytesOf(*group), (std::vector<Bytes>{{0xF7, 0x10, 0x20}, {0xF0, 0x30, 0xF7}}));
    EXPECT_EQ(namesOf(*group), (std::vector<std::string>{"Synth 1", "Synth 2"}));
    EXPECT_EQ(requester.messages(), (std::vector<std::string>{"Incorrect SysEx message received"}));
}

TEST_F(ReceiveSysEx, AMessageWithoutMemoryIsSkippedWithAMessage) {
    library.setRecordSysEx(true, requester);
    {
        auto noMemory = AllocationFailureScope::failAll();
        // The result is true although no copy could be made: the loss is reported later, by the
        // taking side, and costs no number.
        EXPECT_TRUE(library.receiveSysEx(Bytes{0xF0, 0x01, 0xF7}));
    }
    library.receiveSysEx(Bytes{0xF0, 0x02, 0xF7});
    EXPECT_EQ(library.takeReceivedSysEx(requester), 1u);
    EXPECT_EQ(namesOf(*group), (std::vector<std::string>{"Synth 1"}));
    EXPECT_EQ(bytesOf(*group), (std::vector<Bytes>{{0xF0, 0x02, 0xF7}}));
    EXPECT_EQ(requester.messages(),
              (std::vector<std::string>{"Not enough memory for SysEx\n<SysEx>"}));
}

TEST_F(ReceiveSysEx, WithoutCurrentGroupMessagesAreDropped) {
    library.setRecordSysEx(true, requester);
    library.receiveSysEx(Bytes{0xF0, 0x01, 0xF7});
    library.setCurrentGroup(nullptr);
    // The result counts messages added to a group, so it is 0, yet the queue is emptied. Otherwise
    // old messages would turn up in whichever group became current later.
    EXPECT_EQ(library.takeReceivedSysEx(requester), 0u);
    EXPECT_FALSE(library.receivedSysExWaiting());
    EXPECT_EQ(group->messageCount, 0u);
    EXPECT_TRUE(requester.calls().empty());
}

TEST_F(ReceiveSysEx, AFullQueueDropsNewMessagesAndReportsOnce) {
    library.setRecordSysEx(true, requester);
    const std::size_t capacity = SysExReceiveQueue::kDefaultCapacity;
    // Five messages more than fit: the oldest ones stay, the five newest are lost, and a single
    // text covers them. The mask keeps the data byte within 7 bits.
    for (std::size_t i = 0; i < capacity + 5; ++i)
        library.receiveSysEx(Bytes{0xF0, static_cast<std::uint8_t>(i & 0x7F), 0xF7});
    EXPECT_EQ(library.takeReceivedSysEx(requester), capacity);
    EXPECT_EQ(requester.messages(),
              (std::vector<std::string>{"Not enough memory for SysEx\n<SysEx>"}));
    requester.clearCalls();
    library.receiveSysEx(Bytes{0xF0, 0xF7});
    EXPECT_EQ(library.takeReceivedSysEx(requester), 1u);
    EXPECT_TRUE(requester.calls().empty()) << "an overflow is reported once";
}

// Each message carries its index in three 7-bit data bytes.
Bytes numbered(int i) {
    // For example 300 gives 0, 2 and 44, since 300 = 2 * 128 + 44. Three times 7 bits reach
    // 2097151, well above the indexes used here, and no data byte can look like F0 or F7.
    return {0xF0, static_cast<std::uint8_t>((i >> 14) & 0x7F),
            static_cast<std::uint8_t>((i >> 7) & 0x7F), static_cast<std::uint8_t>(i & 0x7F), 0xF7};
}

// Reverses numbered(): (2 << 7) | 44 is 300 again. A message of another length gives -1, which
// matches no index.
int numberOf(std::span<const std::uint8_t> m) {
    return m.size() == 5 ? (m[1] << 14) | (m[2] << 7) | m[3] : -1;
}

TEST(SysExReceiveQueue, AWriterThreadAgainstTheReaderLosesNothingAndKeepsOrder) {
    constexpr int kCount = 100000;
    SysExReceiveQueue queue(8);  // small, so that the writer often finds it full
    std::thread writer([&] {
        for (int i = 0; i < kCount; ++i) {
            ReceivedSysEx entry;
            const Bytes bytes = numbered(i);
            entry.length = static_cast<std::uint32_t>(bytes.size());
            entry.data = tryAllocateBytes(bytes.size());
            std::memcpy(entry.data.get(), bytes.data(), bytes.size());
            // A push that finds the queue full must leave the entry intact, because the loop
            // offers the same one again; std::move alone takes nothing out of it. Such refusals
            // also count as overflows, which the final check relies on.
            while (!queue.push(std::move(entry)))
                std::this_thread::yield();
        }
    });
    int expected = 0;
    bool inOrder = true;
    while (expected < kCount) {
        std::optional<ReceivedSysEx> entry = queue.pop();
        if (!entry) {
            std::this_thread::yield();
            continue;
        }
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(entry->data.get()), entry->length);
        // Kept in one flag, so a single slip gives one failure at the end instead of thousands.
        inOrder = inOrder && numberOf(bytes) == expected;
        ++expected;
    }
    writer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(queue.empty());
    EXPECT_GT(queue.overflows(), 0u) << "the writer was meant to meet a full queue";
}

TEST_F(ReceiveSysEx, MessagesFromTheThruThreadArriveInTheGroupInOrder) {
    constexpr int kBursts = 40;
    constexpr int kBurst = 500;  // within the queue's capacity
    library.setRecordSysEx(true, requester);
    std::atomic<int> burstsTaken{0};
    std::thread thru([&] {
        for (int burst = 0; burst < kBursts; ++burst) {
            // Burst n waits until n bursts have been taken, so at most 500 messages are in the
            // queue at a time and none can be dropped.
            while (burstsTaken.load() < burst)
                std::this_thread::yield();
            for (int i = 0; i < kBurst; ++i)
                library.receiveSysEx(numbered(burst * kBurst + i));
        }
    });
    std::size_t taken = 0;
    while (taken < std::size_t{kBursts} * kBurst) {
        taken += library.takeReceivedSysEx(requester);
        // Published at whole bursts only: at 750 taken nothing is stored, at 1000 the value
        // becomes 2. The writer can't start the next burst before that, so the count can't jump
        // past a multiple of 500.
        if (taken % kBurst == 0) burstsTaken.store(static_cast<int>(taken / kBurst));
        std::this_thread::yield();
    }
    thru.join();
    EXPECT_TRUE(requester.calls().empty());
    ASSERT_EQ(group->messageCount, std::size_t{kBursts} * kBurst);
    int i = 0;
    bool inOrder = true;
    // The index starts at 0 and the names at 1, so message 0 is "Synth 1". With 20000 messages the
    // 16-bit counter doesn't wrap.
    for (const SysExMessage* m = group->firstMessage; m != nullptr; m = m->next, ++i)
        inOrder = inOrder && numberOf(m->bytes()) == i &&
                  m->name == "Synth " + std::to_string((i + 1) & 0xFFFF);
    EXPECT_TRUE(inOrder);
}

}  // namespace
}  // namespace trelvo
