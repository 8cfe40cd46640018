/*
 * Checks the in-process router, which passes MIDI messages between numbered ports, named clusters,
 * receivers and an input sink. A message enters through send() on an open output port or through
 * sendToCluster(), and reaches the receivers and input links of that cluster before the tests look
 * at the recorded vectors. The fixture's fake clock supplies the stamp for messages sent without a
 * time, so tests can compare exact times. The last test drives the router from several threads at
 * once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "platform/virtual/InProcessRouter.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// The defaulted comparison lets tests compare whole vectors, so count, order, times and bytes all
// have to match.
struct Heard {
    ClockTime time;
    Bytes bytes;
    bool operator==(const Heard&) const = default;
};

struct Arrival {
    int port;
    ClockTime time;
    Bytes bytes;
    bool operator==(const Arrival&) const = default;
};

// Keeps what the router delivers to input links. It has no lock of its own, so the concurrent test
// relies on the router making these calls one at a time.
class RecordingSink final : public MidiInputSink {
public:
    void midiArrived(int inputPort, ClockTime arrival,
                     std::span<const std::uint8_t> bytes) noexcept override {
        // The span does not own its bytes, so they are copied to outlast the call.
        arrivals.push_back({inputPort, arrival, Bytes(bytes.begin(), bytes.end())});
    }
    std::vector<Arrival> arrivals;
};

class InProcessRouterTest : public ::testing::Test {
protected:
    InProcessRouterTest() { router.setInputSink(&sink); }

    // A receiver on the cluster that records into `into`.
    InProcessRouter::ReceiverId listen(std::string_view cluster, std::vector<Heard>& into) {
        // Holds a reference to the caller's vector, which must therefore live as long as messages
        // can reach this receiver. The tests' vectors are locals while the router is a fixture
        // member, so nothing may be sent after the test body ends.
        return router.addReceiver(cluster, [&into](ClockTime due, std::span<const std::uint8_t> b) {
            into.push_back({due, Bytes(b.begin(), b.end())});
        });
    }

    // Declared before the router, which is built on it. 1000 ns is the stamp to expect until a
    // test advances the clock.
    FakeClock clock{1000ns};
    InProcessRouter router{clock};
    RecordingSink sink;
};

// Opening an output on "synth" and adding a receiver on "meter" create those clusters. Opening an
// input on "out.0" adds nothing, as that name is already listed.
TEST_F(InProcessRouterTest, ListsClustersInTheOrderTheyCameToExist) {
    router.addCluster("in.0");
    router.addCluster("out.0");
    router.addCluster("in.0");  // exists: no second entry
    EXPECT_TRUE(router.openOutput(3, "synth"));
    std::vector<Heard> heard;
    listen("meter", heard);
    EXPECT_TRUE(router.openInput(0, "out.0"));
    EXPECT_EQ(router.clusters(), (std::vector<std::string>{"in.0", "out.0", "synth", "meter"}));
    EXPECT_EQ(router.backendName(), "internal");
    EXPECT_EQ(&router.clock(), &clock);
}

TEST_F(InProcessRouterTest, OutputReachesReceiversAndInputLinksOfItsClusterInOrder) {
    std::vector<Heard> synth;
    std::vector<Heard> elsewhere;
    listen("synth", synth);
    listen("other", elsewhere);
    ASSERT_TRUE(router.openOutput(2, "synth"));
    ASSERT_TRUE(router.openInput(5, "synth"));
    ASSERT_TRUE(router.openInput(6, "other"));

    const Bytes noteOn{0x90, 60, 100};
    const Bytes noteOff{0x80, 60, 0};
    // A due time in the future is handed on unchanged and without waiting: the clock never gets to
    // 5000 ns in this test.
    EXPECT_TRUE(router.send(2, 5000ns, noteOn));
    clock.advance(20ns);
    EXPECT_TRUE(router.send(2, kSendNow, noteOff));  // stamped with the time of sending

    const std::vector<Heard> expected{{5000ns, noteOn}, {1020ns, noteOff}};
    EXPECT_EQ(synth, expected);
    EXPECT_TRUE(elsewhere.empty());
    EXPECT_EQ(sink.arrivals, (std::vector<Arrival>{{5, 5000ns, noteOn}, {5, 1020ns, noteOff}}));
}

// Two sends to two links make four arrivals, while the monitor hears each send once. Without a
// time the message is stamped with the clock's 1000 ns.
TEST_F(InProcessRouterTest, ExternalSenderReachesEveryInputLinkOnTheCluster) {
    ASSERT_TRUE(router.openInput(0, "in.keys"));
    ASSERT_TRUE(router.openInput(4, "in.keys"));
    std::vector<Heard> monitor;
    listen("in.keys", monitor);

    const Bytes key{0x91, 64, 90};
    EXPECT_TRUE(router.sendToCluster("in.keys", key));
    EXPECT_TRUE(router.sendToCluster("in.keys", key, 7777ns));

    EXPECT_EQ(sink.arrivals,
              (std::vector<Arrival>{
                  {0, 1000ns, key}, {4, 1000ns, key}, {0, 7777ns, key}, {4, 7777ns, key}}));
    EXPECT_EQ(monitor.size(), 2u);
    // A refused send must not create the cluster either, which the list below confirms.
    EXPECT_FALSE(router.sendToCluster("nowhere", key));
    EXPECT_FALSE(router.sendToCluster("in.keys", {}));
    EXPECT_EQ(router.clusters(), (std::vector<std::string>{"in.keys"}));
}

TEST_F(InProcessRouterTest, LinksOpenMoveAndClose) {
    std::vector<Heard> a;
    std::vector<Heard> b;
    listen("a", a);
    listen("b", b);
    const Bytes tick{0xF8};

    EXPECT_FALSE(router.send(1, kSendNow, tick));  // never opened
    ASSERT_TRUE(router.openOutput(1, "a"));
    EXPECT_TRUE(router.outputOpen(1));
    ASSERT_TRUE(router.openOutput(1, "b"));  // reopening moves the link
    EXPECT_TRUE(router.send(1, kSendNow, tick));
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(b.size(), 1u);

    router.closeOutput(1);
    EXPECT_FALSE(router.outputOpen(1));
    EXPECT_FALSE(router.send(1, kSendNow, tick));

    ASSERT_TRUE(router.openInput(2, "a"));
    EXPECT_TRUE(router.inputOpen(2));
    router.closeInput(2);
    EXPECT_FALSE(router.inputOpen(2));
    // The cluster still exists and has a receiver, so the silent sink shows that the input link
    // itself is gone.
    router.sendToCluster("a", tick);
    EXPECT_TRUE(sink.arrivals.empty());
}

TEST_F(InProcessRouterTest, LinksThatCannotBeMadeLeaveThePortClosed) {
    router.refuseLinks("busy");
    ASSERT_TRUE(router.openOutput(0, "out.0"));
    ASSERT_TRUE(router.openInput(0, "in.0"));

    EXPECT_FALSE(router.openOutput(0, "busy"));  // the old link is gone too
    EXPECT_FALSE(router.outputOpen(0));
    EXPECT_FALSE(router.openInput(0, "busy"));
    EXPECT_FALSE(router.inputOpen(0));
    EXPECT_FALSE(router.openOutput(1, ""));
    // The two values just outside the valid range of 0 to kRouterPorts - 1.
    for (int port : {-1, kRouterPorts}) {
        EXPECT_FALSE(router.openOutput(port, "out.0")) << port;
        EXPECT_FALSE(router.openInput(port, "in.0")) << port;
        EXPECT_FALSE(router.outputOpen(port)) << port;
        EXPECT_FALSE(router.send(port, kSendNow, Bytes{0xF8})) << port;
        router.closeOutput(port);  // harmless
    }
    // Opened first so that the refusal below comes from the empty message and not from a closed
    // port.
    EXPECT_TRUE(router.openOutput(2, "out.0"));
    EXPECT_FALSE(router.send(2, kSendNow, {}));
}

TEST_F(InProcessRouterTest, RemovedReceiverHearsNoMore) {
    std::vector<Heard> heard;
    const auto first = listen("synth", heard);
    std::vector<Heard> second;
    const auto other = listen("synth", second);
    EXPECT_NE(first, other);
    ASSERT_TRUE(router.openOutput(0, "synth"));
    router.send(0, kSendNow, Bytes{0xFE});
    EXPECT_TRUE(router.removeReceiver(first));
    EXPECT_FALSE(router.removeReceiver(first));
    router.send(0, kSendNow, Bytes{0xFE});
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_EQ(second.size(), 2u);
}

// Each message carries its sender in the low four bits of the status byte and its number in two
// 7-bit data bytes: number 300 is sent as 44 and 2, and 44 | (2 << 7) gives 300 again. The largest
// number, 1999, has a high part of 15, so both bytes stay within 7 bits.
TEST_F(InProcessRouterTest, ConcurrentSendersLoseNothingAndKeepEachSendersOrder) {
    constexpr int kSenders = 4;
    constexpr int kMessages = 2000;
    std::vector<Heard> heard;  // appended under the router's lock
    listen("synth", heard);
    for (int port = 0; port < kSenders; ++port)
        ASSERT_TRUE(router.openOutput(port, "synth"));
    // One input link on the same cluster, so the sink must count as many messages as the receiver.
    ASSERT_TRUE(router.openInput(0, "synth"));

    std::vector<std::thread> senders;
    for (int port = 0; port < kSenders; ++port) {
        senders.emplace_back([this, port] {
            for (int i = 0; i < kMessages; ++i) {
                const Bytes message{static_cast<std::uint8_t>(0xB0 | port),
                                    static_cast<std::uint8_t>(i & 0x7F),
                                    static_cast<std::uint8_t>(i >> 7)};
                router.send(port, kSendNow, message);
            }
        });
    }
    // External senders and link queries at the same time.
    senders.emplace_back([this] {
        for (int i = 0; i < kMessages; ++i) {
            router.sendToCluster("synth", Bytes{0xF8});
            (void)router.outputOpen(i % kSenders);
        }
    });
    // After the joins no thread appends any more, so the vectors can be read without a lock.
    for (std::thread& sender : senders)
        sender.join();

    // Four port senders and one external sender with 2000 messages each make 10000.
    ASSERT_EQ(heard.size(), static_cast<std::size_t>((kSenders + 1) * kMessages));
    EXPECT_EQ(sink.arrivals.size(), heard.size());
    std::vector<int> next(kSenders, 0);
    for (const Heard& message : heard) {
        // Must be skipped before decoding: 0xF8 & 0x0F is 8, beyond the four counters.
        if (message.bytes[0] == 0xF8) continue;
        const int port = message.bytes[0] & 0x0F;
        // Messages of different senders may interleave, but each sender's numbers must come
        // without a gap or a swap.
        EXPECT_EQ(message.bytes[1] | (message.bytes[2] << 7), next[port]++);
    }
    EXPECT_EQ(next, std::vector<int>(kSenders, kMessages));
}

}  // namespace
}  // namespace trelvo
