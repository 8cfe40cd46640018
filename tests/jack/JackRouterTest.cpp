#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "jack/JackServerSuite.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/jack/JackRouter.h"
#include "support/FrameTimeline.h"
#include "support/JackCaptureClient.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;

constexpr char kCaptureIn[] = "out.capture:in";
constexpr char kCaptureOut[] = "in.capture:out";
// How far the router's own line may lie from JACK's mapping: the router's
// runs along its own earliest callbacks, JACK's through the middle of its
// driver's wake-ups, so they lie apart by about the wake-up delays.
constexpr int kMappingSlack = 32;

std::array<std::uint8_t, 3> noteOn(int key) {
    return {0x90, static_cast<std::uint8_t>(key), 100};
}

class JackRouterTest : public JackServerSuite {
protected:
    void SetUp() override {
        JackServerSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string failure;
        capture_ = JackCaptureClient::open("capture", failure);
        ASSERT_TRUE(capture_) << failure;
        router_ = JackRouter::open(clock_, failure);
        ASSERT_TRUE(router_) << failure;
    }

    // Whether a missed cycle may have moved a message that landed on `frame`:
    // then its frame is not judged (what arrives still is).
    bool touched(jack_nframes_t frame) const {
        return test::FrameTimeline(capture_->cycles(), JackTestServer::kSampleRate)
            .touched(frame, 4);
    }

    // For failures: what the router gave up on and how the server fared.
    std::string troubles() const {
        const JackRouterCounts counts = router_->counts();
        return "xruns " + std::to_string(counts.xruns) + " (capture " +
               std::to_string(capture_->xruns()) + "), dropped full " +
               std::to_string(counts.droppedFull) + ", too large " +
               std::to_string(counts.droppedTooLarge) + ", refused " +
               std::to_string(counts.refused);
    }

    std::string ownPort(const std::string& link) const {
        return router_->clientName() + ":" + link;
    }

    // Sends; the frame the time maps to by JACK as it is sent.
    jack_nframes_t sendAt(int port, ClockTime due, std::span<const std::uint8_t> bytes) {
        const jack_nframes_t frame = capture_->frameOfClockTime(due, clock_);
        EXPECT_TRUE(router_->send(port, due, bytes));
        return frame;
    }

    MonotonicClock clock_;
    std::unique_ptr<JackCaptureClient> capture_;
    std::unique_ptr<JackRouter> router_;
};

TEST_F(JackRouterTest, ClustersAreTheOtherClientsMidiPortsByDirection) {
    EXPECT_EQ(router_->clusters(), (std::vector<std::string>{kCaptureIn, kCaptureOut}));
    // Our own links are never listed, and audio ports never are.
    ASSERT_TRUE(router_->openOutput(0, kCaptureIn));
    ASSERT_TRUE(router_->openInput(0, kCaptureOut));
    EXPECT_TRUE(capture_->portExists(ownPort("trelvo0.out")));
    EXPECT_TRUE(capture_->portExists(ownPort("trelvo0.in")));
    EXPECT_EQ(router_->clusters(), (std::vector<std::string>{kCaptureIn, kCaptureOut}));
}

TEST_F(JackRouterTest, TimedMessagesLandOnTheFrameOfTheirDueTimePlusTheOutputDelay) {
    // A router just opened fits its line from a few callbacks, which moves
    // it by a frame or two from period to period; after two seconds it holds
    // still.
    std::this_thread::sleep_for(2s);
    ASSERT_TRUE(router_->openOutput(0, kCaptureIn));
    const jack_nframes_t period = capture_->periodFrames();
    const jack_nframes_t delay = router_->outputDelayFrames();
    EXPECT_EQ(delay, 2 * period);

    // Within a period, on its edges and across several, all ahead of time.
    const jack_nframes_t base = capture_->frameNow() + 4 * period;
    const jack_nframes_t offsets[] = {0, 1, 255, 256, 300, 511, 777, 1027, 2000};
    std::vector<jack_nframes_t> expected;
    // The first due by JACK's mapping, the others that many frames later at
    // the nominal rate, the one the dummy server's frames run at.
    const ClockTime first = JackCaptureClient::clockTimeOf(capture_->timeOfFrame(base), clock_);
    for (std::size_t i = 0; i < std::size(offsets); ++i) {
        const ClockTime due =
            first + ClockDuration(std::llround(offsets[i] * 1e9 / JackTestServer::kSampleRate));
        expected.push_back(sendAt(0, due, noteOn(static_cast<int>(i))));
    }
    router_->drain(2s);

    // Near JACK's frames, and spaced exactly as the due times are.
    const auto received = capture_->received();
    ASSERT_EQ(received.size(), expected.size()) << troubles();
    for (std::size_t i = 0; i < received.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        EXPECT_EQ(received[i].kept(),
                  std::vector<std::uint8_t>({0x90, static_cast<std::uint8_t>(i), 100}));
        const jack_nframes_t landed = received[i].frame;
        if (touched(landed) || touched(received[0].frame)) continue;
        const auto off = static_cast<std::int32_t>(landed - (expected[i] + delay));
        EXPECT_LE(std::abs(off), kMappingSlack)
            << "landed on " << landed << ", due frame " << expected[i] << " + " << delay;
        const auto spacing = static_cast<std::int32_t>(landed - received[0].frame);
        EXPECT_LE(std::abs(spacing - static_cast<std::int32_t>(offsets[i] - offsets[0])), 1)
            << "landed " << spacing << " frames after the first";
    }
}

TEST_F(JackRouterTest, MessagesFromTwoThreadsWithDuesOutOfOrderLandSorted) {
    ASSERT_TRUE(router_->openOutput(0, kCaptureIn));
    constexpr int kEach = 40;
    const ClockTime start = clock_.now() + 30ms;
    // One thread sends its dues backwards, the other forwards, interleaved
    // with the first's; keys 0.. and 64.. tell them apart.
    std::thread backwards([&] {
        for (int i = kEach - 1; i >= 0; --i)
            router_->send(0, start + i * 2ms, noteOn(i));
    });
    std::thread forwards([&] {
        for (int i = 0; i < kEach; ++i)
            router_->send(0, start + i * 2ms + 1ms, noteOn(64 + i));
    });
    backwards.join();
    forwards.join();
    router_->drain(2s);

    const auto received = capture_->received();
    ASSERT_EQ(received.size(), 2u * kEach) << troubles();
    std::vector<int> keys;
    for (std::size_t i = 0; i < received.size(); ++i) {
        keys.push_back(received[i].bytes[1]);
        if (i > 0) {
            EXPECT_LE(received[i - 1].frame, received[i].frame) << "at " << i;
        }
    }
    // Due order is key order, alternating between the threads.
    std::vector<int> expected;
    for (int i = 0; i < kEach; ++i) {
        expected.push_back(i);
        expected.push_back(64 + i);
    }
    EXPECT_EQ(keys, expected) << troubles();
}

TEST_F(JackRouterTest, MessagesOfOneDueTimeLandOnOneFrameInTheOrderSent) {
    ASSERT_TRUE(router_->openOutput(0, kCaptureIn));
    // A note-off and the next note-on of one key, every 1.1 ms for a while,
    // so that the pairs straddle period boundaries in every way.
    constexpr int kPairs = 300;
    const ClockTime start = clock_.now() + 20ms;
    for (int i = 0; i < kPairs; ++i) {
        const ClockTime due = start + i * 1100us;
        clock_.sleepUntil(due - 5ms);
        const std::uint8_t off[] = {0x80, 60, 0};
        const std::uint8_t on[] = {0x90, 60, static_cast<std::uint8_t>(1 + i % 127)};
        ASSERT_TRUE(router_->send(0, due, off));
        ASSERT_TRUE(router_->send(0, due, on));
    }
    router_->drain(2s);
    const auto received = capture_->received();
    ASSERT_EQ(received.size(), 2u * kPairs) << troubles();
    for (int i = 0; i < kPairs; ++i) {
        const auto& off = received[2 * static_cast<std::size_t>(i)];
        const auto& on = received[2 * static_cast<std::size_t>(i) + 1];
        ASSERT_EQ(off.bytes[0], 0x80) << "pair " << i;
        ASSERT_EQ(on.bytes[0], 0x90) << "pair " << i;
        ASSERT_EQ(on.bytes[2], 1 + i % 127) << "pair " << i;
        EXPECT_EQ(off.frame, on.frame) << "pair " << i;
    }
}

TEST_F(JackRouterTest, NowAndLateMessagesGoAtTheStartOfTheNextPeriod) {
    ASSERT_TRUE(router_->openOutput(0, kCaptureIn));
    const jack_nframes_t period = capture_->periodFrames();
    const jack_nframes_t sentAround = capture_->frameNow();
    ASSERT_TRUE(router_->send(0, kSendNow, noteOn(1)));
    ASSERT_TRUE(router_->send(0, clock_.now() - 1s, noteOn(2)));
    ASSERT_TRUE(capture_->waitForCount(2, 2s));
    // The next period to run may be the one the frame clock is already in.
    const auto periods = static_cast<std::int64_t>(period);
    for (const auto& message : capture_->received()) {
        EXPECT_EQ(message.offset, 0u);
        const std::int64_t after = static_cast<std::int32_t>(message.frame - sentAround);
        EXPECT_GE(after, -periods);
        EXPECT_LE(after, 2 * periods);
    }
    // The late one is counted; a message sent now is not late.
    EXPECT_EQ(router_->counts().sentLate, 1u);
}

// Records arrivals inside the callback, with the frame each arrival time
// maps to, converted at once (JACK's frame estimate moves between periods).
class FrameRecordingSink final : public MidiInputSink {
public:
    struct Arrival {
        int port = -1;
        ClockTime time{};
        jack_nframes_t frame = 0;  // by the server's own time-to-frame mapping
        std::vector<std::uint8_t> bytes;
    };

    FrameRecordingSink(const JackCaptureClient& capture, const Clock& clock)
        : capture_(capture), clock_(clock) {
        for (auto& arrival : arrivals_)
            arrival.bytes.reserve(64);
    }

    void midiArrived(int inputPort, ClockTime arrival,
                     std::span<const std::uint8_t> bytes) noexcept override {
        const std::size_t index = count_.load(std::memory_order_relaxed);
        if (index == arrivals_.size() || bytes.size() > 64) return;
        Arrival& entry = arrivals_[index];
        entry.port = inputPort;
        entry.time = arrival;
        entry.frame = capture_.frameOfClockTime(arrival, clock_);
        entry.bytes.assign(bytes.begin(), bytes.end());
        count_.store(index + 1, std::memory_order_release);
    }

    std::size_t count() const { return count_.load(std::memory_order_acquire); }
    const Arrival& operator[](std::size_t i) const { return arrivals_[i]; }

private:
    const JackCaptureClient& capture_;
    const Clock& clock_;
    std::array<Arrival, 16> arrivals_;
    std::atomic<std::size_t> count_{0};
};

TEST_F(JackRouterTest, InputArrivesWithATimeThatSendsBackToItsFrame) {
    // As above: the line holds still after two seconds.
    std::this_thread::sleep_for(2s);
    FrameRecordingSink sink(*capture_, clock_);
    router_->setInputSink(&sink);
    ASSERT_TRUE(router_->openInput(3, kCaptureOut));
    ASSERT_TRUE(router_->openOutput(0, kCaptureIn));

    const jack_nframes_t first = capture_->frameNow() + 3 * capture_->periodFrames();
    const std::vector<std::vector<std::uint8_t>> messages = {
        {0x90, 60, 100}, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, {0x80, 60, 0}};
    const jack_nframes_t frames[] = {first, first + 10, first + 300};
    for (std::size_t i = 0; i < messages.size(); ++i) {
        ASSERT_TRUE(capture_->sendAt(frames[i], messages[i]));
    }
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (sink.count() < messages.size() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(sink.count(), messages.size()) << troubles();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(sink[i].port, 3);
        EXPECT_NEAR(static_cast<double>(static_cast<std::int32_t>(sink[i].frame - frames[i])), 0,
                    kMappingSlack)
            << "message " << i;
        EXPECT_EQ(sink[i].bytes, messages[i]);
    }

    // Sent back out at the times they came in (ten periods on, so that none
    // is late), they land on the frames they came in on, the output delay
    // and the ten periods later: input and output share one line.
    const std::uint32_t later = 10 * capture_->periodFrames();
    const auto tenPeriods = std::chrono::nanoseconds(
        std::llround(1e9 * later / static_cast<double>(JackTestServer::kSampleRate)));
    for (std::size_t i = 0; i < messages.size(); ++i)
        ASSERT_TRUE(router_->send(0, sink[i].time + tenPeriods, messages[i]));
    ASSERT_TRUE(capture_->waitForCount(messages.size(), 2s)) << troubles();
    // The server breaks the loop capture -> router -> capture with a
    // period's delay on one of its links.
    const auto received = capture_->received();
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const jack_nframes_t expected = frames[i] + later + router_->outputDelayFrames();
        const auto off = static_cast<std::int32_t>(received[i].frame - expected);
        const auto period = static_cast<std::int32_t>(capture_->periodFrames());
        EXPECT_TRUE(std::abs(off) <= 2 || std::abs(off - period) <= 2)
            << "message " << i << " came in on frame " << frames[i] << " and went out " << off
            << " frames off";
    }
    router_->closeInput(3);
}

TEST_F(JackRouterTest, ALinkThatCantBeMadeLeavesThePortClosed) {
    // Ports of our own are no endpoints.
    ASSERT_TRUE(router_->openInput(1, kCaptureOut));
    ASSERT_TRUE(router_->openOutput(2, kCaptureIn));
    const std::string outputs[] = {
        "out.nobody:in",         kCaptureOut, "capture:in", "out." + ownPort("trelvo1.in"),
        "out.system:playback_1", ""};
    for (const std::string& cluster : outputs) {
        SCOPED_TRACE("output to \"" + cluster + "\"");
        EXPECT_FALSE(router_->openOutput(0, cluster));
        EXPECT_FALSE(router_->outputOpen(0));
        EXPECT_FALSE(capture_->portExists(ownPort("trelvo0.out")));
        EXPECT_FALSE(router_->send(0, kSendNow, noteOn(1)));
    }
    const std::string inputs[] = {"in.nobody:out", kCaptureIn, "capture:out",
                                  "in." + ownPort("trelvo2.out"), "in.system:capture_1"};
    for (const std::string& cluster : inputs) {
        SCOPED_TRACE("input from \"" + cluster + "\"");
        EXPECT_FALSE(router_->openInput(0, cluster));
        EXPECT_FALSE(router_->inputOpen(0));
        EXPECT_FALSE(capture_->portExists(ownPort("trelvo0.in")));
    }
    EXPECT_FALSE(router_->openOutput(kRouterPorts, kCaptureIn));
    EXPECT_FALSE(router_->openOutput(-1, kCaptureIn));
    EXPECT_FALSE(router_->send(kRouterPorts, kSendNow, noteOn(1)));

    // Reopening an open port closes its link first, even when the new one fails.
    ASSERT_TRUE(router_->openOutput(0, kCaptureIn));
    EXPECT_FALSE(router_->openOutput(0, "out.nobody:in"));
    EXPECT_FALSE(router_->outputOpen(0));
    EXPECT_FALSE(capture_->portExists(ownPort("trelvo0.out")));
}

TEST_F(JackRouterTest, CloseThenReopenSendsOnlyWhatTheNewLinkWasGiven) {
    ASSERT_TRUE(router_->openOutput(0, kCaptureIn));
    ASSERT_TRUE(router_->send(0, kSendNow, noteOn(1)));
    ASSERT_TRUE(capture_->waitForCount(1, 2s));
    // Still waiting for its frame when the link closes: never sent.
    const ClockTime late = clock_.now() + 300ms;
    ASSERT_TRUE(router_->send(0, late, noteOn(2)));
    router_->closeOutput(0);
    EXPECT_FALSE(router_->outputOpen(0));
    EXPECT_FALSE(capture_->portExists(ownPort("trelvo0.out")));
    EXPECT_FALSE(router_->send(0, kSendNow, noteOn(3)));

    ASSERT_TRUE(router_->openOutput(0, kCaptureIn));
    ASSERT_TRUE(router_->send(0, kSendNow, noteOn(4)));
    clock_.sleepUntil(late + 100ms);
    router_->drain(1s);
    const auto received = capture_->received();
    ASSERT_EQ(received.size(), 2u) << troubles();
    EXPECT_EQ(received[0].bytes[1], 1);
    EXPECT_EQ(received[1].bytes[1], 4);
}

TEST_F(JackRouterTest, DrainWaitsForEverythingIncludingSysExAndCountsWhatCantFit) {
    // A ring that takes a message longer than any port buffer (32 KB here).
    JackRouterOptions options;
    options.longMessageBytes = 1 << 20;
    std::string failure;
    router_ = JackRouter::open(clock_, failure, options);
    ASSERT_TRUE(router_) << failure;
    ASSERT_TRUE(router_->openOutput(0, kCaptureIn));
    std::vector<std::uint8_t> sysex(200);
    for (std::size_t i = 0; i < sysex.size(); ++i)
        sysex[i] = static_cast<std::uint8_t>(i & 0x7F);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    std::vector<std::uint8_t> huge(256 * 1024, 0x11);
    huge.front() = 0xF0;
    huge.back() = 0xF7;

    const ClockTime base = clock_.now() + 40ms;
    ASSERT_TRUE(router_->send(0, base, noteOn(1)));
    ASSERT_TRUE(router_->send(0, base + 5ms, sysex));
    ASSERT_TRUE(router_->send(0, base + 10ms, huge));
    ASSERT_TRUE(router_->send(0, base + 15ms, noteOn(2)));
    router_->drain(2s);

    // Right after the drain, not a moment later.
    const auto received = capture_->received();
    ASSERT_EQ(received.size(), 3u) << troubles();
    EXPECT_EQ(received[0].bytes[1], 1);
    EXPECT_EQ(received[1].size, sysex.size());
    EXPECT_EQ(
        received[1].kept(),
        std::vector<std::uint8_t>(sysex.begin(), sysex.begin() + JackCaptureClient::kKeptBytes));
    EXPECT_EQ(received[2].bytes[1], 2);
    EXPECT_EQ(router_->counts().droppedTooLarge, 1u);
}

TEST_F(JackRouterTest, APeriodSizeChangeMovesTheOutputDelayWithIt) {
    ASSERT_TRUE(router_->openOutput(0, kCaptureIn));
    router_->drain(1s);  // some periods of the old size first
    ASSERT_TRUE(capture_->setPeriodFrames(512));
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (router_->periodFrames() != 512 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(router_->periodFrames(), 512u);
    EXPECT_EQ(router_->outputDelayFrames(), 1024u);
    EXPECT_EQ(router_->counts().bufferSizeChanges, 1u);

    const jack_nframes_t target = capture_->frameNow() + 3 * 512 + 100;
    const ClockTime due = JackCaptureClient::clockTimeOf(capture_->timeOfFrame(target), clock_);
    const jack_nframes_t expected = sendAt(0, due, noteOn(7));
    router_->drain(2s);

    const auto received = capture_->received();
    ASSERT_EQ(received.size(), 1u) << troubles();
    const auto off = static_cast<std::int32_t>(received[0].frame - (expected + 1024));
    if (!touched(received[0].frame)) {
        EXPECT_LE(std::abs(off), kMappingSlack)
            << "landed on " << received[0].frame << ", due frame " << expected;
    }
    capture_->setPeriodFrames(kSuitePeriod);
}

}  // namespace
}  // namespace trelvo
