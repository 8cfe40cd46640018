#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "jack/JackServerSuite.h"
#include "midi/MidiNode.h"
#include "midi/PlayerControl.h"
#include "midi/PlayerThread.h"
#include "midi/ThruTask.h"
#include "midi/TransportCommands.h"
#include "model/Markers.h"
#include "model/ModelObserver.h"
#include "model/TimeConversion.h"
#include "model/Tracks.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/jack/JackRouter.h"
#include "platform/ui/ScriptedRequester.h"
#include "project/Project.h"
#include "support/FrameTimeline.h"
#include "support/JackCaptureClient.h"
#include "support/SongBuilder.h"
#include "support/StartNotingClock.h"
#include "support/TempoMapFrames.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

using test::StartNotingClock;

// How long before its time a message is handed to the sender.
constexpr auto kHandOverAhead = 60ms;

template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The program between two stand-ins for hardware: the keyboard ("sender",
// linked to input port 0) and the instrument ("capture", on output port 0).
// Two clients rather than one, so that the graph has no feedback loop: a
// loop would hand one direction its data a period late.
class RecordJackTest : public JackServerSuite {
protected:
    void SetUp() override {
        JackServerSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string failure;
        sender_ = JackCaptureClient::open("sender", failure);
        ASSERT_TRUE(sender_) << failure;
        capture_ = JackCaptureClient::open("capture", failure);
        ASSERT_TRUE(capture_) << failure;
        router_ = JackRouter::open(routerClock_, failure);
        ASSERT_TRUE(router_) << failure;
        project_ = std::make_unique<Project>(requester_, observer_);
        node_ = std::make_unique<MidiNode>(router_.get(), project_->songPosition, 64 * 1024);
        project_->setMidiOutput(*node_);
        ASSERT_TRUE(node_->openOutputLink(0, "out.capture:in"));
        ASSERT_TRUE(node_->openInputLink(0, "in.sender:out"));
        addDefaultMarkers(*project_);
        computeTempoTimes(*project_);
        player_ = std::make_unique<PlayerThread>(*project_, playerClock_, kDefaultPlayerPriority);
        ASSERT_TRUE(player_->running());
        player_->setInputNode(node_.get());
        warmUp();
    }

    void TearDown() override {
        if (thru_) thru_->quit();
        if (player_) player_->quit();
    }

    std::uint64_t xruns() const {
        return router_->counts().xruns + sender_->xruns() + capture_->xruns();
    }

    // A message each way through the thru task before the test: under
    // ThreadSanitizer the first sight of libjack's copies between the
    // clients of one process is symbolized (and suppressed) inside a process
    // callback, which makes the server miss cycles, and with them maybe the
    // round's own messages.
    void warmUp() {
        ThruTask thru(project(), *node_);
        ASSERT_TRUE(thru.start());
        bool passed = false;
        for (int round = 0; round < 5 && !passed; ++round) {
            const std::size_t before = capture_->receivedCount();
            sendSpaced({{0xF0, 0x7D, 0, 0xF7}, {0x90, 1, 1}, {0x80, 1, 0}});
            passed = capture_->waitForCount(before + 2, 3s);
        }
        ASSERT_TRUE(passed) << "no message came through; " << troubles();
        thru.quit();
    }

    Project& project() { return *project_; }
    TransportLinks links() { return {*player_, sync_}; }

    void stop() {
        stopPlayback(project(), links());
        router_->drain(2s);
    }

    // Sends each message `spacing` frames after the one before, the first
    // two periods from now.
    void sendSpaced(const std::vector<Bytes>& messages, jack_nframes_t spacing = 300) {
        jack_nframes_t frame = sender_->frameNow() + 2 * sender_->periodFrames();
        for (const Bytes& message : messages) {
            ASSERT_TRUE(sender_->sendAt(frame, message));
            frame += spacing;
        }
    }

    // What reached the instrument from index `from` on.
    std::vector<Bytes> capturedFrom(std::size_t from) const {
        std::vector<Bytes> list;
        const auto received = capture_->received();
        for (std::size_t i = from; i < received.size(); ++i)
            list.push_back(received[i].kept());
        return list;
    }

    void mapController(std::int8_t from, std::int8_t to) {
        TransformerEntry* entry = project().transformers.addTransformer("mapped");
        ASSERT_NE(entry, nullptr);
        project().transformers.setOriginal(*entry, from);
        project().transformers.setDestination(*entry, to);
    }

    void startThru() {
        thru_ = std::make_unique<ThruTask>(project(), *node_);
        ASSERT_TRUE(thru_->start());
    }

    std::string troubles() const {
        const JackRouterCounts counts = router_->counts();
        return "xruns " + std::to_string(counts.xruns) + " (sender " +
               std::to_string(sender_->xruns()) + ", capture " + std::to_string(capture_->xruns()) +
               "), dropped arrivals " + std::to_string(node_->droppedArrivals()) +
               ", player realtime " + (player_->realtime() ? "yes" : "no");
    }

    MonotonicClock routerClock_;
    MonotonicClock sleeper_;  // the test thread's, on the same timeline
    StartNotingClock playerClock_;
    ScriptedRequester requester_;
    SilentObserver observer_;
    NoSync sync_;
    std::unique_ptr<JackCaptureClient> sender_;
    std::unique_ptr<JackCaptureClient> capture_;
    std::unique_ptr<JackRouter> router_;
    std::unique_ptr<Project> project_;
    std::unique_ptr<MidiNode> node_;
    std::unique_ptr<PlayerThread> player_;
    std::unique_ptr<ThruTask> thru_;
};

struct Played {
    Tick tick;  // from the take's start position; the message is sent mid-tick
    Bytes bytes;
};

// Two notes a tick apart (one period holds both, one pass takes both),
// a controller, a pitch bend, and what the take leaves out: a clock byte and
// a SysEx, whose bytes must leave the buffer with it.
const std::vector<Played> kPlayed = {
    {100, {0x90, 60, 100}},
    {101, {0x90, 64, 80}},
    {240, {0xB0, 7, 64}},
    {300, {0x80, 60, 0}},
    {301, {0x80, 64, 0}},
    {600, {0xF8}},
    {650, {0xF0, 0x7D, 1, 2, 0xF7}},
    {700, {0xE0, 0, 80}},
    {1100, {0x90, 67, 70}},
    {1101, {0x80, 67, 0}},
};

TEST_F(RecordJackTest, RecordedPositionsAreTheTicksOfTheSendingFrames) {
    // The take's start: the first reading of the player's clock once the
    // recording started (StartNotingClock). A message sent on the frame that
    // JACK maps the time of tick k + 1/2 to (counted on the tempo map from
    // the take's start) must be stored at tick k exactly: half a tick is 47
    // frames at 120 bpm, far more than the mapping jitters by.
    // A missed cycle delays what was sent in it to the next (a later tick)
    // and moves nothing else: what comes after is stored on its frame's tick.
    struct Case {
        const char* what;
        Tick from;
        std::optional<std::uint16_t> tempoAt1536;
        bool loop;
        std::size_t stallAt = SIZE_MAX;  // the played message that overlaps a missed cycle
    };
    const Case cases[] = {
        {"from 0 at 120 bpm", 0, std::nullopt, false},
        // Looping stops with the first message: the rest lies past the loop end.
        {"loop 0..1024 on until the first message", 0, std::nullopt, true},
        {"from 1000 across a change to 90 bpm at 1536", 1000, 90, false},
        {"from 0 with cycles missed around tick 700", 0, std::nullopt, false, 7},
    };
    // Its clicks would go out among the echoes.
    project().metronome.clickWhileRecording = 0;
    // Recorded and echoed as the mapped controller.
    mapController(7, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.tempoAt1536) {
            addMarker(project(), MarkerType::Tempo, 1536, *c.tempoAt1536, 0);
            computeTempoTimes(project());
        }
        project().loop.start = 0;
        project().loop.end = 1024;
        project().loop.enabled = c.loop ? 1 : 0;
        const std::size_t echoedBefore = capture_->receivedCount();
        const std::uint64_t xrunsBefore = router_->counts().xruns;

        project().songPosition.store(c.from);
        setPositionMarkers(project());
        playerClock_.arm();
        startRecording(project(), links());
        ASSERT_TRUE(eventually([&] { return playerClock_.noted().has_value(); }));
        const ClockTime start = *playerClock_.noted();

        const double startNs = test::nanosecondsOfTick(project(), c.from);
        // Absolute tick, status, data bytes.
        std::vector<std::vector<int>> expected;
        std::vector<Bytes> echoes;
        std::vector<jack_nframes_t> sentFrames;
        jack_nframes_t last = 0;
        for (std::size_t i = 0; i < std::size(kPlayed); ++i) {
            const Played& played = kPlayed[i];
            const Tick tick = c.from + played.tick;
            const double middle = (test::nanosecondsOfTick(project(), tick) +
                                   test::nanosecondsOfTick(project(), tick + 1)) /
                                      2 -
                                  startNs;
            const ClockTime at = start + ClockDuration(static_cast<std::int64_t>(middle));
            // Mapped to its frame shortly before: JACK's mapping, extrapolated
            // seconds ahead, drifts by a fraction of a tick.
            sleeper_.sleepUntil(at - kHandOverAhead);
            const jack_nframes_t frame = sender_->frameOfClockTime(at, routerClock_);
            ASSERT_GT(static_cast<std::int32_t>(frame - sender_->frameNow()),
                      static_cast<std::int32_t>(sender_->periodFrames()))
                << "tick " << tick << " was handed to the sender too late; " << troubles();
            ASSERT_TRUE(sender_->sendAt(frame, played.bytes));
            last = frame;
            if (i == c.stallAt) {
                // The keyboard misses a period and a half from shortly before
                // the message's frame; the program's periods wait for it.
                // (Stalls of several periods were seen to make the server
                // itself lose a message between two clients now and then.)
                sleeper_.sleepUntil(at - 25ms);
                sender_->stallNextCycle(std::chrono::microseconds(
                    1'500'000LL * kSuitePeriod / JackTestServer::kSampleRate));
            }
            const int kind = played.bytes[0] & 0xF0;
            if (kind < 0x80 || kind > 0xE0) continue;
            Bytes stored = played.bytes;
            if (kind == 0xB0 && stored[1] == 7) stored[1] = 10;
            expected.push_back({tick, stored[0], stored[1], stored[2]});
            echoes.push_back(stored);
            sentFrames.push_back(frame);
        }
        // Half a second past the last one, on the sender's frames.
        ASSERT_TRUE(eventually([&] {
            return static_cast<std::int32_t>(sender_->frameNow() - last) > 24000;
        })) << troubles();
        stop();

        const Sequence* take = project().activeSequence;
        ASSERT_NE(take, nullptr) << troubles();
        EXPECT_EQ(take->track, 0);
        std::vector<std::vector<int>> recorded;
        for (const Event& event : test::eventsOf(*take))
            recorded.push_back(
                {take->start + event.position, event.status, event.data1, event.data2});
        // A message sent while the server missed cycles goes out at the start
        // of the next, a later tick; the server may also lose it between the
        // two clients. Every other one is stored on its frame's tick, in order.
        const test::FrameTimeline timeline(sender_->cycles(), JackTestServer::kSampleRate);
        std::size_t next = 0;
        std::vector<Bytes> arrived;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("message of tick " + std::to_string(expected[i][0]));
            const bool matches =
                next < recorded.size() &&
                std::equal(recorded[next].begin() + 1, recorded[next].end(), expected[i].begin() + 1);
            if (timeline.touched(sentFrames[i], 0)) {
                if (!matches) continue;
                EXPECT_GE(recorded[next][0], expected[i][0]) << troubles();
            } else {
                ASSERT_TRUE(matches) << "recorded " << recorded.size() << " of " << expected.size()
                                     << "; " << troubles();
                EXPECT_EQ(recorded[next][0], expected[i][0]) << troubles();
            }
            arrived.push_back(echoes[i]);
            ++next;
        }
        EXPECT_EQ(next, recorded.size()) << "recorded more than was sent";
        if (c.stallAt != SIZE_MAX) {
            EXPECT_GT(router_->counts().xruns, xrunsBefore) << "the stall missed no cycle";
        }
        // Echoed to the record track's port as they came, and nothing else.
        EXPECT_EQ(capturedFrom(echoedBefore), arrived);
    }
}

// Track 1 (channel 5) is active; controller 7 is mapped to 10.
class ThruJackTest : public RecordJackTest {
protected:
    void SetUp() override {
        RecordJackTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        project().trackCount = 2;
        project().track(1).channel = 5;
        setActiveTrack(project(), 1);
        mapController(7, 10);
        startThru();
    }
};

TEST_F(ThruJackTest, ForwardsOnTheActiveTracksChannelWithMappedControllersWhileStoppedAndPlaying) {
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "stopped");
        if (playing) {
            project().songPosition.store(0);
            setPositionMarkers(project());
            startPlayback(project(), links(), false);
            // What the start sends (the pitch-bend centres) is not thru.
            std::this_thread::sleep_for(200ms);
        }
        const std::size_t before = capture_->receivedCount();
        sendSpaced({{0x92, 60, 100},
                    {0xF8},
                    {0xB0, 7, 64},
                    {0xFE},
                    {0xB3, 11, 20},
                    {0xF8},
                    {0xE1, 0, 70},
                    {0x82, 60, 0}});
        const std::vector<Bytes> forwarded = {
            {0x95, 60, 100}, {0xB5, 10, 64}, {0xB5, 11, 20}, {0xE5, 0, 70}, {0x85, 60, 0}};
        ASSERT_TRUE(capture_->waitForCount(before + forwarded.size(), 10s)) << troubles();
        // The last one sent came last: anything the thru task let through
        // besides lies among these.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(capturedFrom(before), forwarded) << troubles();
        if (playing) stop();
    }
}

TEST_F(ThruJackTest, SysExGoesToTheLibraryOnlyWhileSysExRecordingIsOn) {
    SysExLibrary& library = project().sysex;
    SysExGroup* group = library.addSysExGroup("Received");
    ASSERT_NE(group, nullptr);
    library.setCurrentGroup(group);
    const Bytes first = {0xF0, 0x7D, 1, 2, 3, 0xF7};
    const Bytes skipped = {0xF0, 0x7D, 9, 9, 9, 9, 9, 9, 0xF7};
    const Bytes second = {0xF0, 0x7D, 4, 0xF7};

    // Each SysEx is followed by a note, forwarded once the SysEx was dealt with.
    struct Step {
        bool recordSysEx;
        const Bytes& sysex;
        std::size_t inLibrary;
    };
    for (const Step& step :
         {Step{true, first, 1}, Step{false, skipped, 1}, Step{true, second, 2}}) {
        SCOPED_TRACE(step.sysex.size());
        library.setRecordSysEx(step.recordSysEx, requester_);
        const std::size_t before = capture_->receivedCount();
        sendSpaced({step.sysex, {0x90, 61, 1}});
        ASSERT_TRUE(capture_->waitForCount(before + 1, 10s)) << troubles();
        EXPECT_EQ(capturedFrom(before), (std::vector<Bytes>{{0x95, 61, 1}}));
        if (step.recordSysEx) {
            // The thru task's notice is for the application thread: here, this one.
            ASSERT_TRUE(eventually([&] { return thru_->takeSysExReceived(); })) << troubles();
            EXPECT_EQ(library.takeReceivedSysEx(requester_), 1u);
        } else {
            EXPECT_FALSE(library.receivedSysExWaiting());
            EXPECT_FALSE(thru_->takeSysExReceived());
        }
        ASSERT_EQ(SysExLibrary::countSysExMessages(*group), step.inLibrary);
    }
    std::vector<Bytes> stored;
    for (const SysExMessage* m = group->firstMessage; m != nullptr; m = m->next)
        stored.emplace_back(m->bytes().begin(), m->bytes().end());
    EXPECT_EQ(stored, (std::vector<Bytes>{first, second}));
    EXPECT_EQ(requester_.calls().size(), 0u) << requester_.calls().front().text;
}

}  // namespace
}  // namespace trelvo

#if defined(__SANITIZE_THREAD__)
// The clients of one process share JACK's port buffers, which libjack fills
// and hands over through the server's own wake-ups between the clients'
// threads, out of the sanitizer's sight. (Ignoring libjack's calls instead
// ends its threads with ignores still on, which the sanitizer refuses.)
extern "C" const char* __tsan_default_suppressions() {
    return "race:libjack.so\n";
}
#endif
