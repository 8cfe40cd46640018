/*
 * Exercises a MidiNode on an in-process router with a fake clock, where delivery is complete once
 * the sending call returns, so the single-threaded checks need no waiting. Outgoing messages pass
 * through an output link to the "synth" cluster, whose receiver copies them into heard. Incoming
 * ones start in play, reach the node through the "in.keys" link and become entries in its receive
 * queue, while the bytes of longer messages wait in a separate SysEx buffer. A consumer has to
 * work through both in the same order, or entries and bytes drift apart.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "midi/MidiNode.h"
#include "platform/clock/FakeClock.h"
#include "platform/memory/Allocation.h"
#include "platform/virtual/InProcessRouter.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

struct Heard {
    ClockTime due;
    Bytes bytes;
    bool operator==(const Heard&) const = default;
};

// A node on an in-process router with a synth on "synth" (output port 0)
// and a keyboard on "in.keys" (input port 0).
class MidiNodeTest : public ::testing::Test {
protected:
    static constexpr std::size_t kSysExBuffer = 64;

    // The receiver copies the span, which merely points at bytes it does not own, so that heard
    // can be read after the call.
    MidiNodeTest() : node(std::make_unique<MidiNode>(&router, songPosition, kSysExBuffer)) {
        router.addReceiver("synth", [this](ClockTime due, std::span<const std::uint8_t> b) {
            heard.push_back({due, Bytes(b.begin(), b.end())});
        });
        node->openOutputLink(0, "synth");
        node->openInputLink(0, "in.keys");
    }

    // Gives no due time, so the arrival is the clock's present reading, 500 ns until a test
    // advances it.
    void play(const Bytes& bytes) { router.sendToCluster("in.keys", bytes); }

    FakeClock clock{500ns};
    InProcessRouter router{clock};
    std::atomic<Tick> songPosition{0};
    std::vector<Heard> heard;  // appended under the router's lock
    // Declared last and therefore destroyed first, while the router and the songPosition it was
    // given still exist.
    std::unique_ptr<MidiNode> node;
};

// The data bytes 1 and 2 are passed in every case, and the status decides how many go out: 0x93
// sends both, 0xC2 one, 0xF8 none. A byte below 0x80 is no status and SysEx has no fixed length,
// so 0x40, 0xF0 and 0xF7 send nothing.
TEST_F(MidiNodeTest, ShortMessagesTakeTheLengthTheirStatusGives) {
    struct Case {
        std::uint8_t status;
        Bytes sent;  // empty: nothing goes out
    };
    const Case cases[] = {
        {0x93, {0x93, 1, 2}}, {0x80, {0x80, 1, 2}}, {0xA0, {0xA0, 1, 2}}, {0xBF, {0xBF, 1, 2}},
        {0xE5, {0xE5, 1, 2}}, {0xC2, {0xC2, 1}},    {0xD0, {0xD0, 1}},    {0xF1, {0xF1, 1}},
        {0xF3, {0xF3, 1}},    {0xF2, {0xF2, 1, 2}}, {0xF6, {0xF6}},       {0xF8, {0xF8}},
        {0xFA, {0xFA}},       {0xFF, {0xFF}},       {0x40, {}},           {0xF0, {}},
        {0xF7, {}},
    };
    for (const Case& c : cases) {
        heard.clear();
        node->sendShortAt(0, 900ns, c.status, 1, 2);
        const std::vector<Heard> expected =
            c.sent.empty() ? std::vector<Heard>{} : std::vector<Heard>{{900ns, c.sent}};
        EXPECT_EQ(heard, expected) << int{c.status};
    }
}

// The list follows the order of the calls, not of the due times. The untimed sends come last
// although they are due at 600 ns, the clock's 500 plus the 100 it was advanced.
TEST_F(MidiNodeTest, SendsReachTheClusterInOrderWithTheirDues) {
    node->sendShortAt(0, 2000ns, 0x90, 60, 100);
    node->sendShortAt(0, 3000ns, 0x80, 60, 0);
    clock.advance(100ns);
    node->sendShort(0, 0xB0, 123, 0);
    const Bytes sysex{0xF0, 0x41, 0x10, 0xF7};
    node->sendSysEx(0, sysex);

    EXPECT_EQ(heard, (std::vector<Heard>{{2000ns, {0x90, 60, 100}},
                                         {3000ns, {0x80, 60, 0}},
                                         {600ns, {0xB0, 123, 0}},
                                         {600ns, sysex}}));
}

TEST_F(MidiNodeTest, PortsWithoutALinkSendNothing) {
    EXPECT_TRUE(node->linked(0));
    EXPECT_FALSE(node->linked(1));
    node->sendShort(1, 0x90, 60, 100);
    node->sendSysEx(1, Bytes{0xF0, 0xF7});
    node->sendShort(-1, 0x90, 60, 100);
    node->sendShort(kRouterPorts, 0x90, 60, 100);
    EXPECT_FALSE(node->openOutputLink(2, ""));
    EXPECT_FALSE(node->linked(2));

    node->closeOutputLink(0);
    EXPECT_FALSE(node->linked(0));
    node->sendShort(0, 0x90, 60, 100);
    EXPECT_TRUE(heard.empty());
}

// With a null router the calls below must stay usable: opening a link reports false and sending
// does nothing.
TEST(MidiNodeWithoutService, EverythingStaysClosedAndNothingArrives) {
    std::atomic<Tick> position{0};
    MidiNode node(nullptr, position, 1024);
    EXPECT_FALSE(node.hasService());
    EXPECT_TRUE(node.clusters().empty());
    EXPECT_FALSE(node.openOutputLink(0, "out.0"));
    EXPECT_FALSE(node.openInputLink(0, "in.0"));
    EXPECT_FALSE(node.linked(0));
    EXPECT_FALSE(node.inputLinked(0));
    node.sendShort(0, 0x90, 60, 100);  // skipped, no crash
    node.sendSysEx(0, Bytes{0xF0, 0xF7});
    node.closeAllLinks();
    EXPECT_TRUE(node.receiveQueue().empty());
    EXPECT_EQ(node.waitingSysExLength(), 0u);
}

// The position is read on arrival, not when the entry is popped: the first message keeps 256
// though songPosition is 1000 by then. The second arrives at 500 + 40 = 540 ns, and the third
// takes the 2000 ns it was sent with.
TEST_F(MidiNodeTest, ArrivalsCarryTheSongPositionAtTheirArrival) {
    ASSERT_TRUE(node->openInputLink(3, "in.pads"));
    songPosition = 256;
    play({0x90, 60, 100});
    songPosition = 1000;
    clock.advance(40ns);
    router.sendToCluster("in.pads", Bytes{0xC1, 7});
    router.sendToCluster("in.pads", Bytes{0xF8}, 2000ns);
    EXPECT_TRUE(node->arrivalSignal().clear());

    struct Expected {
        Bytes bytes;
        int port;
        Tick position;
        ClockTime arrival;
    };
    const Expected expected[] = {
        {{0x90, 60, 100}, 0, 256, 500ns}, {{0xC1, 7}, 3, 1000, 540ns}, {{0xF8}, 3, 1000, 2000ns}};
    for (const Expected& e : expected) {
        const std::optional<ReceivedMessage> message = node->receiveQueue().pop();
        ASSERT_TRUE(message);
        EXPECT_EQ(Bytes(message->bytes.begin(), message->bytes.begin() + message->length), e.bytes);
        EXPECT_EQ(message->inputPort, e.port);
        EXPECT_EQ(message->position, e.position);
        EXPECT_EQ(message->arrival, e.arrival);
        EXPECT_EQ(message->sysexLength, 0u);
    }
    EXPECT_FALSE(node->receiveQueue().pop());
    EXPECT_EQ(node->droppedArrivals(), 0u);
}

// The cluster feeds input links as well as its receiver, so the node hears itself. The arrival is
// the due time it gave, not the clock's 500 ns.
TEST_F(MidiNodeTest, OwnOutputComesBackOnAnInputLinkOfTheSameCluster) {
    ASSERT_TRUE(node->openInputLink(1, "synth"));
    node->sendShortAt(0, 1234ns, 0x99, 36, 127);
    const std::optional<ReceivedMessage> message = node->receiveQueue().pop();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->inputPort, 1);
    EXPECT_EQ(message->arrival, 1234ns);
    node->closeInputLink(1);
    EXPECT_FALSE(node->inputLinked(1));
    node->sendShort(0, 0x99, 36, 0);
    EXPECT_TRUE(node->receiveQueue().empty());
}

// A full queue keeps its oldest entries and refuses new ones, so five short messages are lost and
// the SysEx makes six.
TEST_F(MidiNodeTest, FullQueueDropsAndCountsUntilThereIsRoom) {
    const std::size_t extra = 5;
    for (std::size_t i = 0; i < MidiNode::kReceiveQueueSize + extra; ++i) {
        songPosition = static_cast<Tick>(i);
        play({0xF8});
    }
    play({0xF0, 1, 0xF7});  // a SysEx finds no entry either, and its bytes don't stay
    EXPECT_EQ(node->droppedArrivals(), extra + 1);
    EXPECT_EQ(node->waitingSysExLength(), 0u);

    // This pop frees the entry that 0xFE then takes, so the drop count stays. It is also why count
    // starts at 1.
    EXPECT_EQ(node->receiveQueue().pop()->position, 0);
    songPosition = 9999;
    play({0xFE});
    EXPECT_EQ(node->droppedArrivals(), extra + 1);
    Tick last = -1;
    std::size_t count = 1;
    while (const std::optional<ReceivedMessage> message = node->receiveQueue().pop()) {
        last = message->position;
        ++count;
    }
    EXPECT_EQ(count, MidiNode::kReceiveQueueSize + 1);
    EXPECT_EQ(last, 9999);
}

TEST_F(MidiNodeTest, SysExWaitsInTheBufferUntilTakenOrSkipped) {
    const Bytes first{0xF0, 0x41, 0x10, 0x42, 0xF7};
    const Bytes second{0xF0, 0x43, 0xF7};
    songPosition = 77;
    play(first);
    play({0x90, 1, 2});
    play(second);

    const std::optional<ReceivedMessage> entry = node->receiveQueue().pop();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->status(), 0xF0);
    EXPECT_EQ(entry->sysexLength, first.size());
    EXPECT_EQ(entry->position, 77);
    // The length of the next message alone, 5, not the 8 bytes that both occupy.
    EXPECT_EQ(node->waitingSysExLength(), first.size());
    Bytes into(16, 0);
    EXPECT_EQ(node->takeSysEx(into), first.size());
    EXPECT_EQ(Bytes(into.begin(), into.begin() + 5), first);

    EXPECT_EQ(node->receiveQueue().pop()->status(), 0x90);
    EXPECT_EQ(node->receiveQueue().pop()->sysexLength, second.size());
    EXPECT_EQ(node->waitingSysExLength(), second.size());
    node->skipSysEx();
    EXPECT_EQ(node->waitingSysExLength(), 0u);
    EXPECT_EQ(node->takeSysEx(into), 0u);
    node->skipSysEx();  // nothing waiting: harmless
}

// No queue entry is popped here, since takeSysEx alone empties the buffer. The 64-byte message and
// the 20 later ones leave 21 entries, which the receive queue must have room for, or the final
// drop count would exceed 1.
TEST_F(MidiNodeTest, SysExBufferFillsWrapsAndFreesWholeMessages) {
    Bytes whole(kSysExBuffer, 0x11);
    whole.front() = 0xF0;
    whole.back() = 0xF7;
    play(whole);               // exactly the buffer's size fits
    play({0xF0, 0x7E, 0xF7});  // no room behind it
    EXPECT_EQ(node->droppedArrivals(), 1u);
    EXPECT_EQ(node->waitingSysExLength(), kSysExBuffer);

    // A short copy still frees the whole message.
    Bytes head(4, 0);
    EXPECT_EQ(node->takeSysEx(head), 4u);
    EXPECT_EQ(head, (Bytes{0xF0, 0x11, 0x11, 0x11}));
    EXPECT_EQ(node->waitingSysExLength(), 0u);

    // Messages of 24 bytes that wrap around the end of the ring.
    for (std::uint8_t round = 0; round < 10; ++round) {
        // Two messages use 48 of the 64 bytes and are taken before the next round, so in a ring
        // filled from 0 the second round starts at 48 and its first message crosses the end. The
        // round number as filler exposes stale bytes.
        Bytes message(24, round);
        message.front() = 0xF0;
        message.back() = 0xF7;
        play(message);
        play(message);
        for (int copy = 0; copy < 2; ++copy) {
            Bytes into(24, 0);
            ASSERT_EQ(node->takeSysEx(into), 24u) << int{round};
            EXPECT_EQ(into, message) << int{round};
        }
    }
    EXPECT_EQ(node->droppedArrivals(), 1u);
}

TEST_F(MidiNodeTest, MessagesLongerThanThreeBytesGoToTheSysExBufferWhole) {
    const Bytes odd{0x90, 1, 2, 3, 4};
    play(odd);
    // Length decides the route: these five bytes start with 0x90, yet the entry says 0xF0, which
    // tells the consumer to fetch them from the SysEx buffer.
    EXPECT_EQ(node->receiveQueue().pop()->status(), 0xF0);
    Bytes into(8, 0);
    ASSERT_EQ(node->takeSysEx(into), odd.size());
    EXPECT_EQ(Bytes(into.begin(), into.begin() + 5), odd);
}

TEST(MidiNodeSysExBuffer, WithoutItsBufferSysExIsDroppedAndTheRestWorks) {
    FakeClock clock;
    InProcessRouter router(clock);
    std::atomic<Tick> position{0};
    std::unique_ptr<MidiNode> node;
    {
        // The refusals end with this block, so they hit the node's construction but not the links
        // and messages that follow.
        const AllocationFailureScope refuse = AllocationFailureScope::failAll();
        node = std::make_unique<MidiNode>(&router, position, 4096);
        EXPECT_GE(refuse.refusals(), 1u);
    }
    ASSERT_TRUE(node->openInputLink(0, "in.keys"));
    router.sendToCluster("in.keys", Bytes{0xF0, 0x41, 0xF7});
    router.sendToCluster("in.keys", Bytes{0x90, 60, 100});
    router.sendToCluster("in.keys", Bytes{0xF0, 0xF7});
    EXPECT_EQ(node->droppedArrivals(), 2u);
    EXPECT_EQ(node->waitingSysExLength(), 0u);
    const std::optional<ReceivedMessage> message = node->receiveQueue().pop();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->status(), 0x90);
    EXPECT_TRUE(node->receiveQueue().empty());
}

// The position doubles as a sequence number, set to i before message i is played. A growing
// position therefore proves the order, and its low seven bits give the expected data byte: message
// 300 carries 44.
TEST_F(MidiNodeTest, ArrivalThreadAgainstTheConsumerKeepsOrderAndCountsEveryLoss) {
    constexpr int kMessages = 20000;
    std::thread keyboard([this] {
        for (int i = 0; i < kMessages; ++i) {
            songPosition = i;
            const auto low = static_cast<std::uint8_t>(i & 0x7F);
            if (i % 10 == 0) {
                play({0xF0, low, 0xF7});
            } else {
                play({0xB0, low, 0});
            }
        }
    });
    int received = 0;
    Tick previous = -1;
    // A message lost without being counted would keep this waiting: bounded.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (received + static_cast<int>(node->droppedArrivals()) < kMessages &&
           std::chrono::steady_clock::now() < deadline) {
        const std::optional<ReceivedMessage> message = node->receiveQueue().pop();
        if (!message) {
            node->arrivalSignal().waitFor(1ms);
            continue;
        }
        EXPECT_GT(message->position, previous);
        previous = message->position;
        const auto low = static_cast<std::uint8_t>(message->position & 0x7F);
        // An entry and its SysEx bytes must be kept or dropped together. If one went without the
        // other, this would take the bytes of another message.
        if (message->status() == 0xF0) {
            Bytes into(3, 0);
            ASSERT_EQ(node->takeSysEx(into), 3u);
            EXPECT_EQ(into, (Bytes{0xF0, low, 0xF7}));  // the bytes of its own entry
        } else {
            EXPECT_EQ(message->bytes[1], low);
        }
        ++received;
    }
    keyboard.join();
    EXPECT_EQ(received + static_cast<int>(node->droppedArrivals()), kMessages);
    EXPECT_GT(received, 0);
}

// Each thread has its own port and channel and sends the due times 0 to 999. Threads may
// interleave, but the messages of one port must keep their order.
TEST_F(MidiNodeTest, SeveralThreadsSendAtOnce) {
    constexpr int kThreads = 4;
    constexpr int kMessages = 1000;
    for (int port = 1; port < kThreads; ++port)
        ASSERT_TRUE(node->openOutputLink(port, "synth"));
    std::vector<std::thread> senders;
    for (int port = 0; port < kThreads; ++port) {
        senders.emplace_back([this, port] {
            for (int i = 0; i < kMessages; ++i) {
                node->sendShortAt(port, ClockTime(i), static_cast<std::uint8_t>(0x90 | port),
                                  static_cast<std::uint8_t>(i & 0x7F), 1);
                (void)node->linked(port);
            }
        });
    }
    for (std::thread& sender : senders)
        sender.join();
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(kThreads * kMessages));
    // One counter per sender, picked by the low four bits of the status; each due time must equal
    // its count.
    std::vector<ClockTime::rep> next(kThreads, 0);
    for (const Heard& message : heard)
        EXPECT_EQ(message.due.count(), next[message.bytes[0] & 0x0F]++);
}

}  // namespace
}  // namespace trelvo
