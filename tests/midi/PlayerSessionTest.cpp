/*
 * Plays small songs through a PlaySession and compares the messages sent, with their due times,
 * against lists worked out by hand. A test fills the project, calls begin and then runs passes.
 * The fixture's pass and playUntil move the fake clock on by the wait that a pass returns, while
 * session->pass takes a time directly and leaves that clock alone, which lets a test imitate a
 * late or backward wake-up. The session works on the project itself, so the position, the loop and
 * the mixer are read back from there.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "midi/PlayerFixture.h"

namespace trelvo {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;
using test::at120;
using test::Bytes;
using test::controller;
using test::kStart;
using test::Message;
using test::noteOff;
using test::noteOn;

// 60 s / (60 × 256). at120 holds up to a tempo change; later times are built from this or from
// whole seconds.
constexpr ClockDuration kTickAt60 = std::chrono::nanoseconds(3906250);

class PlayerSessionTest : public test::PlayerFixture {};

TEST_F(PlayerSessionTest, EventsAreDueAtTheirTicksExactly) {
    test::addSequence(
        project, 0, 0, 2048,
        {noteOn(0, 60, 90), noteOff(100, 60), noteOn(1000, 62, 80), noteOff(1500, 62)});
    begin();
    // The last pass in here comes before tick 1999, so the explicit one still goes forward and
    // leaves the position at exactly 2000.
    playUntil(at120(1999));
    session->pass(at120(2000));
    EXPECT_EQ(notes(), (std::vector<Message>{{Bytes{0x90, 60, 90}, at120(0)},
                                             {Bytes{0x80, 60, 0}, at120(100)},
                                             {Bytes{0x90, 62, 80}, at120(1000)},
                                             {Bytes{0x80, 62, 0}, at120(1500)}}));
    EXPECT_EQ(project.songPosition.load(), 2000);
}

TEST_F(PlayerSessionTest, ATempoChangeAt1024SetsTheDueTimesOfWhatFollows) {
    addTempo(1024, 60);
    test::addSequence(project, 0, 0, 4096,
                      {noteOn(512, 60), noteOn(1024, 61), noteOn(1536, 62), noteOn(2048, 63)});
    begin();
    playUntil(kStart + seconds(7));
    // The first 1024 ticks take 2 s. From there on 512 ticks take 2 s, which puts the notes at
    // 1536 and 2048 at 4 and 6 s.
    const auto sent = notes();
    ASSERT_EQ(sent.size(), 4U);
    EXPECT_EQ(sent[0].due, kStart + seconds(1));
    EXPECT_EQ(sent[1].due, kStart + seconds(2));
    EXPECT_EQ(sent[2].due, kStart + seconds(4));
    EXPECT_EQ(sent[3].due, kStart + seconds(6));
}

// Waiting half the distance lets the passes close in on an event in ever shorter steps.
TEST_F(PlayerSessionTest, TheWaitIsHalfTheTimeToTheNextEventAtMost16Ticks) {
    test::addSequence(project, 0, 0, 1024, {noteOn(10, 60), noteOn(500, 61)});
    begin();
    EXPECT_EQ(pass().wait, microseconds(9765));  // half of 10 × 1953
    playUntil(at120(11));
    // Nothing near: half of 32 ticks.
    EXPECT_EQ(pass().wait, microseconds(31248));
}

TEST_F(PlayerSessionTest, WithNothingToPlayItWakesEvery16TicksAndReportsEvery32) {
    begin(64);
    const auto reports = playUntil(at120(1024));
    int reported = 0;
    for (const PassReport& r : reports) {
        EXPECT_EQ(r.wait, microseconds(31248));
        if (r.reportPosition) ++reported;
    }
    // 65 passes 15.999 ticks apart: the position runs from 64 to 1087.
    EXPECT_EQ(reports.size(), 65U);
    // Position 64 lies in step 2 (64 / 32) and 1087 in step 33. The step it starts in is not
    // reported, which leaves 31.
    EXPECT_EQ(reported, 31);  // steps 3 .. 33
    EXPECT_TRUE(reports.back().finished);
}

TEST_F(PlayerSessionTest, AtTheTopOfTheTickRangeThePassesStillSleep) {
    project.metronome.clickWhilePlaying = 1;
    begin(std::numeric_limits<Tick>::max() - 20);
    session->pass(kStart);
    // 100 ticks on from the maximum less 20 would overflow by 80, so the position has to stop at
    // the maximum.
    const PassReport top = session->pass(at120(100));
    EXPECT_EQ(project.songPosition.load(), std::numeric_limits<Tick>::max());
    EXPECT_GT(top.wait, ClockDuration::zero());  // a realtime thread must not spin
}

TEST_F(PlayerSessionTest, TheLoopJumpSilencesAndPlaysFromTheLoopStartAtTheTempoThere) {
    addTempo(2048, 60);
    project.loop = {0, 4096, 1};
    // The note-off at 5000 lies beyond the loop end and is not reached, so the jump itself has to
    // release key 64.
    test::addSequence(project, 0, 0, 8192,
                      {noteOn(0, 60), noteOff(256, 60), noteOn(3000, 64), noteOff(5000, 64)});
    begin();
    // 4096 is reached at 4 s + 2048 ticks at 60 bpm = 12 s.
    const ClockTime loopEnd = kStart + seconds(12);
    const auto reports = playUntil(loopEnd + seconds(1));
    EXPECT_EQ(notes(), (std::vector<Message>{
                           {Bytes{0x90, 60, 100}, at120(0)},
                           {Bytes{0x80, 60, 0}, at120(256)},
                           {Bytes{0x90, 64, 100}, kStart + seconds(4) + 952 * kTickAt60},
                           {Bytes{0x80, 64, 0}, loopEnd},
                           {Bytes{0x90, 60, 100}, loopEnd},
                           {Bytes{0x80, 60, 0}, loopEnd + milliseconds(500)},
                       }));
    EXPECT_FALSE(reports.back().finished);
}

TEST_F(PlayerSessionTest, ALatePassOverTheLoopEndSendsWhatFellDueBeforeItFirst) {
    project.loop = {0, 1024, 1};
    // The events at 1000, 1010 and 1020 are still owed when the late pass comes, but the note at
    // 1024 falls on the loop end, which is no longer part of the loop.
    test::addSequence(project, 0, 0, 2048,
                      {noteOn(0, 60), noteOff(1000, 60), noteOn(1010, 62), controller(1020, 7, 90),
                       noteOn(1024, 64)});
    begin();
    session->pass(kStart);
    session->pass(at120(1100));  // woke 90 ticks late, 76 past the loop end
    // The first message centres the pitch bend: 64 × 128 + 0 = 8192. At the loop end the release
    // precedes the new note-on; the other way round, a key used on both sides would be cut off at
    // once.
    EXPECT_EQ(messages(), (std::vector<Message>{{Bytes{0xE0, 0, 64}, kStart},
                                                {Bytes{0x90, 60, 100}, kStart},
                                                {Bytes{0x80, 60, 0}, at120(1000)},
                                                {Bytes{0x90, 62, 100}, at120(1010)},
                                                {Bytes{0xB0, 7, 90}, at120(1020)},
                                                {Bytes{0x80, 62, 0}, at120(1024)},
                                                {Bytes{0x90, 60, 100}, at120(1024)}}));
    EXPECT_EQ(project.songPosition.load(), 76);
}

TEST_F(PlayerSessionTest, TheSilenceAtTheStopFollowsWhatWasSentBeforeIt) {
    // A backend that delays timed messages must not let it overtake them.
    test::addSequence(project, 0, 0, 1024, {noteOn(100, 60)});
    begin();
    session->pass(at120(100));
    session->end(at120(101));
    EXPECT_EQ(notes(), (std::vector<Message>{{Bytes{0x90, 60, 100}, at120(100)},
                                             {Bytes{0x80, 60, 0}, at120(101)}}));
}

TEST_F(PlayerSessionTest, ANegativeLoopStartBecomesTheFirstBar) {
    // begin replaces both ends, not just the negative one, and stores them in the project. A bar
    // of 4/4 is 4 × 256 = 1024 ticks.
    project.loop = {-5, 9000, 1};
    test::addSequence(project, 0, 0, 2048, {noteOn(100, 60)});
    begin();
    EXPECT_EQ(project.loop.start, 0);
    EXPECT_EQ(project.loop.end, 1024);
    playUntil(at120(1200));
    EXPECT_EQ(notes(), (std::vector<Message>{{Bytes{0x90, 60, 100}, at120(100)},
                                             {Bytes{0x80, 60, 0}, at120(1024)},
                                             {Bytes{0x90, 60, 100}, at120(1024 + 100)}}));
}

TEST_F(PlayerSessionTest, AfterTheJumpALaterSequencePlaysWhenTheFirstHasNothingLeft) {
    // The loop start lies inside the first sequence but past its one note, so key 60 is not struck
    // again. The player has to go on to the sequence at 1024, whose note comes 512 ticks after the
    // jump.
    project.loop = {512, 2048, 1};
    test::addSequence(project, 0, 0, 1024, {noteOn(0, 60)});
    test::addSequence(project, 0, 1024, 2048, {noteOn(0, 62)});
    begin();
    playUntil(at120(2048 + 512 + 1));
    EXPECT_EQ(notes(), (std::vector<Message>{{Bytes{0x90, 60, 100}, at120(0)},
                                             {Bytes{0x90, 62, 100}, at120(1024)},
                                             {Bytes{0x80, 60, 0}, at120(2048)},
                                             {Bytes{0x80, 62, 0}, at120(2048)},
                                             {Bytes{0x90, 62, 100}, at120(2048 + 512)}}));
}

TEST_F(PlayerSessionTest, FinishedOnceEveryTrackRanOutWithTheLoopOff) {
    project.trackCount = 2;
    test::addSequence(project, 0, 0, 1024, {noteOn(100, 60)});
    test::addSequence(project, 1, 0, 1024, {noteOn(300, 60)});
    begin();
    EXPECT_FALSE(pass().finished);
    playUntil(at120(200));
    EXPECT_FALSE(pass().finished);
    // Running out depends on the events left, not on the end of a sequence: it comes with the note
    // at 300 although both sequences last until 1024.
    playUntil(at120(300));
    EXPECT_TRUE(pass().finished);
    // Switching the loop on during play takes effect at the next pass.
    project.loop.enabled = 1;
    EXPECT_FALSE(pass().finished);
}

TEST_F(PlayerSessionTest, ReportsTimeErrorsAndMarkerChanges) {
    addTempo(512, 90);
    begin();
    EXPECT_TRUE(session->pass(kStart).markersChanged);
    EXPECT_FALSE(session->pass(kStart).markersChanged);
    // A backward time marks its own pass as an error, and the session carries on at the next good
    // time.
    EXPECT_TRUE(session->pass(kStart - microseconds(1)).timeError);
    const PassReport atTempo = session->pass(at120(512));
    EXPECT_FALSE(atTempo.timeError);
    EXPECT_TRUE(atTempo.markersChanged);
}

TEST_F(PlayerSessionTest, ASkippedTrackIsLeftToTheRecording) {
    project.trackCount = 2;
    project.track(1).channel = 1;
    // Puts the clicks on port 1, so that the list for port 0 holds the tracks alone.
    project.metronome.clickPort = 1;
    test::addSequence(project, 0, 0, 1024, {noteOn(0, 60), noteOn(200, 61)});
    test::addSequence(project, 1, 0, 1024, {noteOn(0, 70), noteOn(200, 71)});
    project.ports.noteState(0, 0).keys[60] = 1;  // a note the recording echoed
    // Playing starts inside the sequences: track 1's note at tick 0 is sent at once, due at
    // kStart, and the one at 200 follows 100 ticks later.
    begin(100, SessionOptions{0, true});
    playUntil(at120(300));
    const ClockTime stop = clock.now();
    session->end(stop);
    // The end of the take silences the record track too.
    EXPECT_EQ(messages(), (std::vector<Message>{{Bytes{0xE1, 0, 64}, kStart},
                                                {Bytes{0x91, 70, 100}, kStart},
                                                {Bytes{0x91, 71, 100}, at120(100)},
                                                {Bytes{0x80, 60, 0}, stop},
                                                {Bytes{0x81, 70, 0}, stop},
                                                {Bytes{0x81, 71, 0}, stop}}));
    EXPECT_EQ(project.ports.noteState(0, 0).keys[60].load(), 0);
    // The recording clicks by its own switch.
    EXPECT_FALSE(messages(1).empty());
}

TEST_F(PlayerSessionTest, FixedChannelTracksPlayTheirAutomation) {
    project.trackCount = 2;
    project.track(1).channel = kNoFixedChannel;
    // Values between two points are interpolated: 0 at tick 0 and 100 at 1024 give 50 at 512, sent
    // as controller 7, the MIDI channel volume.
    project.automation.addAutomationPoint(0, 0, 0, 0, 0);
    project.automation.addAutomationPoint(0, 0, 0, 1024, 100);
    project.automation.addAutomationPoint(0, 1, 0, 0, 30);  // no fixed-channel track here
    begin();
    session->pass(kStart);
    session->pass(at120(512));
    EXPECT_EQ(messages(), (std::vector<Message>{{Bytes{0xE0, 0, 64}, kStart},
                                                {Bytes{0xB0, 7, 0}, kStart},
                                                {Bytes{0xB0, 7, 50}, at120(512)}}));
    EXPECT_EQ(project.mixer.channel(0, 0).volume.load(), 50);
    EXPECT_EQ(project.mixer.channel(0, 1).volume.load(), kDefaultVolume);
}

}  // namespace
}  // namespace trelvo
