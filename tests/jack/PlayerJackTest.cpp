#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "jack/JackServerSuite.h"
#include "midi/MidiNode.h"
#include "midi/PlayerControl.h"
#include "midi/PlayerThread.h"
#include "midi/TransportCommands.h"
#include "model/EventListAppender.h"
#include "model/Markers.h"
#include "model/ModelObserver.h"
#include "model/TimeConversion.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/jack/JackRouter.h"
#include "platform/ui/ScriptedRequester.h"
#include "project/Project.h"
#include "support/JackCaptureClient.h"
#include "support/FrameTimeline.h"
#include "support/JackMappingWatch.h"
#include "support/SongBuilder.h"
#include "support/TempoMapFrames.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;
using test::noteOff;
using test::noteOn;
using Bytes = std::vector<std::uint8_t>;

constexpr char kCaptureIn[] = "out.capture:in";
// After a missed cycle, the output is judged again from this many periods on.
constexpr int kRecoveryPeriods = 4;
// How far from the tempo map's frame a note may land, besides what the
// server's own mapping wobbled by: a functional check, a third of a tick at
// 120 bpm (a tick is 94 frames, a period 1024), loose enough for a loaded
// machine; how exactly notes land is the timing benchmark's to measure.
constexpr double kFrameSlack = 32;

// What the capture client is expected to receive: the bytes, and the tick
// whose time on the tempo map they are due at (for the loop: the ticks go
// on counting past the loop end).
struct Expected {
    Bytes bytes;
    Tick tick;
};

bool isNote(const JackCaptureClient::Received& message) {
    const int kind = message.bytes[0] & 0xF0;
    return kind == 0x80 || kind == 0x90;
}

template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A song on one track (port 0, channel 0) played by the player thread into
// the capture client through the JACK router.
class PlayerJackTest : public JackServerSuite {
protected:
    void SetUp() override {
        JackServerSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string failure;
        capture_ = JackCaptureClient::open("capture", failure);
        ASSERT_TRUE(capture_) << failure;
        router_ = JackRouter::open(clock_, failure);
        ASSERT_TRUE(router_) << failure;
        project_ = std::make_unique<Project>(requester_, observer_);
        node_ = std::make_unique<MidiNode>(router_.get(), project_->songPosition, 64 * 1024);
        project_->setMidiOutput(*node_);
        ASSERT_TRUE(node_->openOutputLink(0, kCaptureIn));
        addDefaultMarkers(*project_);
        computeTempoTimes(*project_);
        player_ = std::make_unique<PlayerThread>(*project_, clock_, kDefaultPlayerPriority);
        ASSERT_TRUE(player_->running());
        watch_ = std::make_unique<test::JackMappingWatch>(*capture_, clock_);
    }

    void TearDown() override {
        if (watch_) watch_->stop();
        if (player_) player_->quit();
    }

    Project& project() { return *project_; }
    TransportLinks links() { return {*player_, sync_}; }

    void addTempo(std::uint32_t position, std::uint16_t bpm) {
        addMarker(project(), MarkerType::Tempo, position, bpm, 0);
        computeTempoTimes(project());
    }

    void start(Tick from = 0) {
        project().songPosition.store(from);
        setPositionMarkers(project());
        startPlayback(project(), links(), false);
    }

    void stop() {
        stopPlayback(project(), links());
        router_->drain(2s);
    }

    std::size_t noteCount() const {
        std::size_t count = 0;
        for (const auto& message : capture_->received())
            if (isNote(message)) ++count;
        return count;
    }

    bool waitForNotes(std::size_t count) {
        return eventually([&] { return noteCount() >= count; });
    }

    std::vector<JackCaptureClient::Received> notesReceived() const {
        std::vector<JackCaptureClient::Received> notes;
        for (const auto& message : capture_->received())
            if (isNote(message)) notes.push_back(message);
        return notes;
    }

    // The notes arrived as expected (or began so), each on its frame
    // relative to the first within kFrameSlack, but for those a missed cycle
    // touched: what the server moved the frames by is taken out, and notes
    // landing up to kRecoveryPeriods periods after a missed cycle are left
    // out. Returns how many notes were judged.
    std::size_t expectNotes(const std::vector<Expected>& expected, bool firstOnly = false) {
        auto notes = notesReceived();
        if (firstOnly && notes.size() > expected.size()) notes.resize(expected.size());
        std::vector<Bytes> bytes;
        std::vector<Bytes> expectedBytes;
        for (const auto& note : notes)
            bytes.push_back(note.kept());
        for (const Expected& e : expected)
            expectedBytes.push_back(e.bytes);
        EXPECT_EQ(bytes, expectedBytes) << troubles();
        if (bytes != expectedBytes) return 0;

        const test::FrameTimeline timeline(capture_->cycles(), JackTestServer::kSampleRate);
        std::vector<Tick> ticks;
        std::vector<std::uint32_t> frames;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            if (timeline.touched(notes[i].frame, kRecoveryPeriods)) continue;
            ticks.push_back(expected[i].tick);
            frames.push_back(static_cast<std::uint32_t>(
                notes[i].frame + std::lround(timeline.shiftAt(notes[i].frame))));
        }
        const auto errors =
            test::frameErrors(project(), ticks, frames, JackTestServer::kSampleRate);
        watch_->stop();
        // The server's own mapping can't be judged closer than it holds.
        const double tolerance = kFrameSlack + watch_->spread();
        for (std::size_t i = 0; i < errors.size(); ++i) {
            EXPECT_LE(std::abs(errors[i]), tolerance)
                << "the note of tick " << ticks[i] << " landed on frame " << frames[i] << ", "
                << errors[i] << " frames from the tempo map's; " << troubles();
        }
        return errors.size();
    }

    // For failure messages only: ends the watch.
    std::string troubles() const {
        watch_->stop();
        const JackRouterCounts counts = router_->counts();
        return "xruns " + std::to_string(counts.xruns) + " (capture " +
               std::to_string(capture_->xruns()) + "), dropped full " +
               std::to_string(counts.droppedFull) + ", refused " + std::to_string(counts.refused) +
               ", player realtime " + (player_->realtime() ? "yes" : "no") +
               ", the server's time-to-frame mapping jittered by " +
               std::to_string(watch_->spread()) + " frames";
    }

    MonotonicClock clock_;
    ScriptedRequester requester_;
    SilentObserver observer_;
    NoSync sync_;
    std::unique_ptr<JackCaptureClient> capture_;
    std::unique_ptr<JackRouter> router_;
    std::unique_ptr<Project> project_;
    std::unique_ptr<MidiNode> node_;
    std::unique_ptr<PlayerThread> player_;
    std::unique_ptr<test::JackMappingWatch> watch_;
};

TEST_F(PlayerJackTest, NotesLandOnTheFramesOfTheTempoMapAcrossATempoChange) {
    // 120 bpm up to 512, then 90: ticks of 1953125 ns, then of 2604166.67 ns.
    addTempo(512, 90);
    test::addSequence(project(), 0, 0, 1024,
                      {noteOn(0, 60), noteOn(37, 64, 90), noteOff(200, 60), noteOff(511, 64),
                       noteOn(512, 67, 80), noteOn(513, 72), noteOff(700, 67), noteOff(1000, 72)});
    start();
    ASSERT_TRUE(waitForNotes(8)) << troubles();
    ASSERT_TRUE(eventually([&] { return player_->finished(); }));
    stop();
    expectNotes({{{0x90, 60, 100}, 0},
                 {{0x90, 64, 90}, 37},
                 {{0x80, 60, 0}, 200},
                 {{0x80, 64, 0}, 511},
                 {{0x90, 67, 80}, 512},
                 {{0x90, 72, 100}, 513},
                 {{0x80, 67, 0}, 700},
                 {{0x80, 72, 0}, 1000}});
}

TEST_F(PlayerJackTest, TheLoopJumpEndsHeldNotesAtTheLoopEndAndReplaysFromTheLoopStart) {
    project().loop.start = 256;
    project().loop.end = 1024;
    project().loop.enabled = 1;
    test::addSequence(project(), 0, 0, 2048,
                      {noteOn(256, 60), noteOff(384, 60), noteOn(800, 62), noteOff(1200, 62)});
    start(256);
    ASSERT_TRUE(waitForNotes(6)) << troubles();
    stop();
    // One tempo throughout: a tick after the jump counts on from the loop end.
    const Tick jump = 1024;
    const Tick replay = jump - 256;
    expectNotes({{{0x90, 60, 100}, 256},
                 {{0x80, 60, 0}, 384},
                 {{0x90, 62, 100}, 800},
                 {{0x80, 62, 0}, jump},
                 {{0x90, 60, 100}, replay + 256},
                 {{0x80, 60, 0}, replay + 384}});
}

TEST_F(PlayerJackTest, StartingInsideAHeldNoteStrikesItAgainAtTheStart) {
    test::addSequence(project(), 0, 0, 2048,
                      {noteOn(0, 60, 70), noteOn(1100, 64), noteOff(1200, 64), noteOff(1400, 60)});
    start(1000);
    ASSERT_TRUE(waitForNotes(4)) << troubles();
    stop();
    // The pitch-bend centre and the restrike go out together at the start.
    const auto received = capture_->received();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].kept(), (Bytes{0xE0, 0, 64}));
    EXPECT_EQ(received[0].frame, received[1].frame);
    expectNotes({{{0x90, 60, 70}, 1000},
                 {{0x90, 64, 100}, 1100},
                 {{0x80, 64, 0}, 1200},
                 {{0x80, 60, 0}, 1400}});
}

TEST_F(PlayerJackTest, TheMetronomeClicksOnItsGrid) {
    Metronome& metronome = project().metronome;
    metronome.clickWhilePlaying = 1;
    metronome.clickGrid = 8;  // quarters, in 4/4
    start(100);
    // Clicks at 256, 512, 768 (side) and 1024 (main, a bar), with their note-offs.
    ASSERT_TRUE(waitForNotes(8)) << troubles();
    stop();
    std::vector<Expected> expected;
    for (Tick tick = 256; tick <= 1024; tick += 256) {
        const std::uint8_t key = tick % 1024 == 0 ? 76 : 77;
        const std::uint8_t velocity = tick % 1024 == 0 ? 127 : 100;
        expected.push_back({{0x99, key, velocity}, tick});
        expected.push_back({{0x89, key, velocity}, tick});
    }
    // Only the clicks asked about: the stop may have come after another.
    expectNotes(expected, true);
}

TEST_F(PlayerJackTest, ANoteOffAndTheNextNoteOnOfOneTickKeepTheirOrder) {
    // Repeated notes, each ending on the tick the next begins, over 3 s: any
    // message mapped to a frame before the one sent just ahead of it with the
    // same due time turns an off and on into an on and off.
    constexpr int kRepeats = 200;
    Sequence* sequence = test::addSequence(project(), 0, 0, 8 * kRepeats + 256);
    {
        EventListAppender appender(project(), sequence->events);
        for (int i = 0; i < kRepeats; ++i) {
            if (i > 0) appender.append(noteOff(8 * i, 60));
            appender.append(noteOn(8 * i, 60));
        }
        appender.append(noteOff(8 * kRepeats, 60));
    }
    // The list holds each off ahead of the on of its tick: the player sends them so.
    const auto events = test::eventsOf(*sequence);
    ASSERT_EQ(events.size(), 2u * kRepeats);
    EXPECT_EQ(events[1].status, 0x80);
    EXPECT_EQ(events[2].status, 0x90);
    start();
    ASSERT_TRUE(waitForNotes(2 * kRepeats)) << troubles();
    stop();
    const auto notes = notesReceived();
    ASSERT_EQ(notes.size(), 2u * kRepeats) << troubles();
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const std::uint8_t expected = i % 2 == 0 ? 0x90 : 0x80;
        if (notes[i].bytes[0] != expected) {
            ADD_FAILURE() << "message " << i << " on frame " << notes[i].frame << " is 0x"
                          << std::hex << int(notes[i].bytes[0]) << std::dec
                          << " (the one before on " << (i > 0 ? notes[i - 1].frame : 0) << ")"
                          << ": an off and an on due together arrived swapped; " << troubles();
            break;
        }
    }
}

TEST_F(PlayerJackTest, AMissedCycleDelaysOnlyWhatWasDueInItAndLosesNothing) {
    // The staller feeds the router: while its callback overruns the period,
    // the router's periods wait for it, as when the router itself is late.
    std::string failure;
    auto staller = JackCaptureClient::open("staller", failure, 16);
    ASSERT_TRUE(staller) << failure;
    ASSERT_TRUE(router_->openInput(0, "in.staller:out"));
    // A note every 8 ticks (15.6 ms) for 2.5 s.
    constexpr int kNotes = 160;
    Sequence* sequence = test::addSequence(project(), 0, 0, 8 * kNotes + 256);
    std::vector<Expected> expected;
    {
        EventListAppender appender(project(), sequence->events);
        for (int i = 0; i < kNotes; ++i) {
            const auto key = static_cast<std::uint8_t>(40 + i % 40);
            appender.append(noteOn(8 * i, key));
            appender.append(noteOff(8 * i + 4, key));
            expected.push_back({{0x90, key, 100}, 8 * i});
            expected.push_back({{0x80, key, 0}, 8 * i + 4});
        }
    }
    start();
    // Twice, a period and a half each: the server misses a cycle, and
    // whatever falls due meanwhile goes out late. (Stalls of several periods
    // were seen to make the server itself lose what passed between the
    // router and the capture client now and then.)
    const auto stall = std::chrono::microseconds(1'500'000LL * JackServerSuite::kSuitePeriod /
                                                 JackTestServer::kSampleRate);
    for (int round = 0; round < 2; ++round) {
        std::this_thread::sleep_for(750ms);
        staller->stallNextCycle(stall);
        ASSERT_TRUE(eventually([&] { return staller->stallServed(); }));
    }
    ASSERT_TRUE(waitForNotes(2 * kNotes)) << troubles();
    stop();
    EXPECT_GE(router_->counts().xruns, 2u) << "the stalls made the server miss no cycle";
    // Every note exactly once and in order; the ones well after a stall on
    // their frames again.
    const std::size_t judged = expectNotes(expected);
    EXPECT_GE(judged, expected.size() / 2) << troubles();
}

// Keys left sounding by what arrived, in arrival (frame) order.
std::vector<int> soundingKeys(const std::vector<JackCaptureClient::Received>& received) {
    std::array<int, 16 * 128> on{};
    for (const auto& message : received) {
        const int kind = message.bytes[0] & 0xF0;
        const int slot = (message.bytes[0] & 0x0F) * 128 + message.bytes[1];
        if (kind == 0x90 && message.bytes[2] != 0) on[slot] = 1;
        if (kind == 0x80 || (kind == 0x90 && message.bytes[2] == 0)) on[slot] = 0;
    }
    std::vector<int> keys;
    for (std::size_t slot = 0; slot < on.size(); ++slot)
        if (on[slot] != 0) keys.push_back(static_cast<int>(slot));
    return keys;
}

TEST_F(PlayerJackTest, StopEndsTheNotesThatSound) {
    test::addSequence(project(), 0, 0, 8192,
                      {noteOn(0, 60), noteOn(100, 64), noteOff(8000, 60), noteOff(8000, 64)});
    start();
    ASSERT_TRUE(waitForNotes(2)) << troubles();
    std::this_thread::sleep_for(50ms);
    stop();
    const auto notes = notesReceived();
    ASSERT_EQ(notes.size(), 4u) << troubles();
    EXPECT_EQ(notes[2].kept()[0], 0x80);
    EXPECT_EQ(notes[3].kept()[0], 0x80);
    EXPECT_EQ(soundingKeys(notes), std::vector<int>{}) << "channel × 128 + key";
}

TEST_F(PlayerJackTest, AStopAmidDenseNotesLeavesNoneSounding) {
    // A short note every 3 ticks (under 6 ms): at any moment of the stop a
    // note-on is due within the output delay.
    Sequence* sequence = test::addSequence(project(), 0, 0, 1 << 16);
    {
        EventListAppender appender(project(), sequence->events);
        for (Tick tick = 0; tick < (1 << 16) - 8; tick += 3) {
            const int key = 40 + static_cast<int>(tick / 3 % 40);
            appender.append(noteOn(tick, key));
            appender.append(noteOff(tick + 2, key));
        }
    }
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        start();
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + 17 * round));
        stop();
        EXPECT_EQ(soundingKeys(capture_->received()), std::vector<int>{})
            << "channel × 128 + key; " << troubles();
    }
}

}  // namespace
}  // namespace trelvo
