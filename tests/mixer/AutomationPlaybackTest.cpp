/*
 * Drives AutomationPlayback one pass at a time and checks what reaches the MIDI output and the
 * mixer. startAutomation sets play cursors and loop cursors for a port and channel, playAutomation
 * reads the curves at a position plus latency and sends a control change where the value differs
 * from the mixer's, and restoreLoopAutomation takes the play cursors back to the loop start.
 * Because the mixer value decides whether anything is sent, tests store another value to force a
 * message. Later tests edit the curve between passes or from another thread while cursors still
 * name removed points.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "midi/AutomationPlayback.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;
using Sent = test::RecordingMidiOutput::Sent;

constexpr int kPort = 2;
constexpr int kChannel = 5;

class AutomationPlaybackTest : public ::testing::Test {
protected:
    test::TestProject song;
    AutomationPlayback playback;

    Project& project() { return song.project; }
    MixerChannel& mixer() { return project().mixer.channel(kPort, kChannel); }
    AutomationPoint* add(Tick position, int value, int type = kAutomationVolume) {
        return project().automation.addAutomationPoint(kPort, kChannel, type, position, value);
    }
    void start(Tick position, Tick loopStart = 0, Tick latency = 0) {
        playback.startAutomation(project(), kPort, kChannel, position, loopStart, latency);
    }
    void play(Tick position, Tick latency = 0, ClockTime due = ClockTime{0}) {
        playback.playAutomation(project(), kPort, kChannel, position, latency, due);
    }
    // A control change is three bytes: 0xB0 with the channel in the low half, so 0xB5 here, then
    // controller and value.
    static Sent controlChange(int controller, int value) {
        return {kPort,
                {static_cast<std::uint8_t>(0xB0 | kChannel), static_cast<std::uint8_t>(controller),
                 static_cast<std::uint8_t>(value)}};
    }
    std::vector<Sent> sent() const { return song.midi.sent(); }
};

TEST_F(AutomationPlaybackTest, InterpolatesBetweenPointsAndHoldsTheLastValue) {
    add(0, 0);
    add(1024, 100);
    struct Case {
        Tick position;
        int volume;
    };
    // The rise is 100 over 1024 ticks; at 1023 that gives 99.9, cut to 99, and past the last point
    // its value is kept.
    const Case cases[] = {{0, 0}, {512, 50}, {1023, 99}, {1024, 100}, {2048, 100}};
    start(0);
    for (const Case& c : cases) {
        mixer().volume.store(-1);  // something the curve never gives: every pass sends
        song.midi.clear();
        play(c.position);
        EXPECT_EQ(mixer().volume.load(), c.volume) << "at " << c.position;
        EXPECT_EQ(sent(), std::vector<Sent>{controlChange(7, c.volume)}) << "at " << c.position;
    }
}

// Five passes over a flat curve send once: the first changes the mixer from 64 to 100, and the
// later ones find 100 already there.
TEST_F(AutomationPlaybackTest, SendsOnlyWhenTheValueDiffersFromTheMixer) {
    add(0, 100, kAutomationPanorama);
    add(1024, 100, kAutomationPanorama);
    mixer().panorama.store(64);
    start(0);
    for (Tick position : {0, 100, 512, 1024, 5000})
        play(position, 0, ClockTime{position});
    EXPECT_EQ(sent(), std::vector<Sent>{controlChange(10, 100)});
    EXPECT_EQ(song.midi.timed().at(0).due, ClockTime{0});  // the due time of the pass that sent
    EXPECT_EQ(mixer().takeChangedParts(), kChangedPanorama);

    // Nothing differs any more: nothing is sent and nothing marked.
    song.midi.clear();
    play(6000);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(mixer().takeChangedParts(), 0);
}

// Type t gets the value 20 + t, so a message shows which curve it came from; knob k is type 2 + k,
// and knob 3 ends at 25. Knob 0 has a point but no controller, so it sends nothing, keeps its 5
// and is not marked as changed.
TEST_F(AutomationPlaybackTest, EachCurveTypeDrivesItsOwnControllerAndKnobsNeedOne) {
    for (int type = 0; type < kAutomationTypes; ++type)
        add(0, 20 + type, type);
    // Knob 0 has no controller; knobs 1..5 have 71..75.
    for (int knob = 1; knob < kMixerKnobs; ++knob)
        mixer().knobControllers[static_cast<std::size_t>(knob)].store(
            static_cast<std::uint8_t>(70 + knob));
    mixer().knobControllers[0].store(kNoController);
    mixer().knobValues[0].store(5);
    start(0);
    play(0);

    std::vector<Sent> expected{controlChange(7, 20), controlChange(10, 21)};
    for (int knob = 1; knob < kMixerKnobs; ++knob)
        expected.push_back(controlChange(70 + knob, 22 + knob));
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(mixer().knobValues[0].load(), 5);
    EXPECT_EQ(mixer().knobValues[3].load(), 25);
    std::uint8_t parts = kChangedVolume | kChangedPanorama;
    for (int knob = 1; knob < kMixerKnobs; ++knob)
        parts |= changedKnob(knob);
    EXPECT_EQ(mixer().takeChangedParts(), parts);
}

TEST_F(AutomationPlaybackTest, NothingBeforeTheFirstPointAndLatencyLooksAhead) {
    add(1000, 30);
    add(2024, 130 - 30);  // a rise of 70 over 1024 ticks
    start(0);
    play(999);
    EXPECT_TRUE(sent().empty());
    play(1000);
    EXPECT_EQ(sent(), std::vector<Sent>{controlChange(7, 30)});

    // A port whose latency is 512 ticks: at position 1000 the curve is read at 1512.
    AutomationPlayback early;
    // The second playback has its own cursors but shares the mixer, whose value is first moved
    // away from the expected one. At 1512 the line is halfway: 30 + 70 * 512 / 1024 = 65.
    mixer().volume.store(0);
    song.midi.clear();
    early.startAutomation(project(), kPort, kChannel, 1000, 0, 512);
    early.playAutomation(project(), kPort, kChannel, 1000, 512, ClockTime{0});
    EXPECT_EQ(sent(), std::vector<Sent>{controlChange(7, 65)});
}

TEST_F(AutomationPlaybackTest, TheLoopJumpAndARestartContinueFromTheEarlierPoint) {
    add(0, 0);
    add(1024, 100);
    add(2048, 0);
    // One call prepares the play cursors for 1500 and the loop cursors for 256; the jump back
    // below relies on the latter, since it passes no position.
    start(1500, 256);
    play(3000);  // the cursor now stands on the last point
    ASSERT_EQ(mixer().volume.load(), 0);

    playback.restoreLoopAutomation(kPort, kChannel);
    play(256);
    EXPECT_EQ(mixer().volume.load(), 25);

    play(3000);
    start(512);  // a new start sets the cursors again, wherever they stood
    play(768);
    EXPECT_EQ(mixer().volume.load(), 75);

    // Cursors of other ports and channels are not touched; out-of-range ones name nothing.
    playback.restoreLoopAutomation(kPort, kChannel + 1);
    playback.playAutomation(project(), kPort, kNoFixedChannel, 0, 0, ClockTime{0});
    playback.playAutomation(project(), kOutputPorts, 0, 0, 0, ClockTime{0});
    play(1024);
    EXPECT_EQ(mixer().volume.load(), 100);
}

// With the middle point gone the curve itself would give 0 at 1536. The 50 comes from the removed
// point, which keeps its value and its link to (2048, 0) until it is released.
TEST_F(AutomationPlaybackTest, ARemovedPointUnderTheCursorStillLeadsIntoTheCurve) {
    add(0, 0);
    AutomationPoint* middle = add(1024, 100);
    add(2048, 0);
    start(1100);
    project().automation.removeAutomationPoint(kPort, kChannel, kAutomationVolume, middle);
    play(1536);  // from the retired point on to its old neighbour
    EXPECT_EQ(mixer().volume.load(), 50);

    // After the run the retired point goes while a cursor still names it; the
    // next run starts with no cursor.
    project().automation.releaseRetiredPoints();
    // Has to come before the next pass, as a cursor still names the point that has just been
    // released.
    playback.clearCursors();
    mixer().volume.store(100);
    play(1024);  // the curve is (0, 0)-(2048, 0) now
    EXPECT_EQ(mixer().volume.load(), 0);
}

TEST_F(AutomationPlaybackTest, APastedOrRedrawnCurveTakesOverFromTheOldOne) {
    enum class Edit { Paste, DeleteAndDraw };
    for (Edit edit : {Edit::Paste, Edit::DeleteAndDraw}) {
        SCOPED_TRACE(static_cast<int>(edit));
        Automation& automation = project().automation;
        automation.freeCurve(kPort, kChannel, kAutomationVolume);
        add(0, 0);
        add(1024, 100);
        start(256);
        play(256);
        ASSERT_EQ(mixer().volume.load(), 25);
        if (edit == Edit::Paste) {
            automation.addAutomationPoint(kPort, kChannel + 1, kAutomationVolume, 0, 10);
            automation.copyCurve(kPort, kChannel + 1, kAutomationVolume);
            automation.pasteCurve(kPort, kChannel, kAutomationVolume);
        } else {
            automation.freeCurve(kPort, kChannel, kAutomationVolume);
            play(384);  // an empty curve in between
            add(0, 10);
        }
        // A cursor left on the old points could go on along their line and give 50 here instead of
        // 10.
        play(512);
        EXPECT_EQ(mixer().volume.load(), 10);
        // The loop cursors were prepared on the old curve too.
        playback.restoreLoopAutomation(kPort, kChannel);
        mixer().volume.store(100);
        play(0);
        EXPECT_EQ(mixer().volume.load(), 10);
    }
}

TEST_F(AutomationPlaybackTest, ThePlayerWalksWhileTheApplicationEditsTheCurve) {
    add(0, 0);
    add(1 << 20, 127);
    start(0);
    std::atomic<bool> stop{false};
    // From here on the player thread alone uses `playback`, while the main thread alone edits the
    // curve.
    std::thread player([&] {
        for (Tick position = 0; !stop.load(); position = (position + 64) % (1 << 20)) {
            if (position == 0) playback.restoreLoopAutomation(kPort, kChannel);
            play(position);
        }
    });
    for (int round = 0; round < 2000; ++round) {
        Automation& automation = project().automation;
        AutomationPoint* point = add((round * 4099) % (1 << 20), round % 128);
        if (round % 3 == 0) automation.removeAutomationPoint(kPort, kChannel, 0, point);
        // Every 500 rounds the points between the two ends go at once, so the player can lose its
        // current point together with its neighbours.
        if (round % 500 == 499)
            automation.removePointsInRange(kPort, kChannel, 0, 1, (1 << 20) - 1);
    }
    stop.store(true);
    player.join();
    // Comes after the join, because until then a cursor may stand on a retired point.
    project().automation.releaseRetiredPoints();
    EXPECT_EQ(project().automation.retiredPointCount(), 0u);
}

}  // namespace
}  // namespace trelvo
