/*
 * These tests cover recording from MIDI input into a pending sequence. RecordTest drives the
 * player pass by pass on a fake clock: record() starts a session, play() queues a message with its
 * arrival time, and a later pass takes it, echoes it and stores it. The take then sits in the
 * track row's pendingSequence. RecordThreadTest runs the player and the thru task on real threads,
 * where stopPlayback moves the finished take into the track. Stored positions count from the start
 * of the take's sequence, not from the start of the song.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "catalog/Catalog.h"
#include "midi/InputFixture.h"
#include "midi/PlayerThread.h"
#include "midi/RecordInput.h"
#include "midi/ThruTask.h"
#include "midi/TransportCommands.h"
#include "model/EventList.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/memory/Allocation.h"

namespace trelvo::test {
namespace {

using namespace std::chrono_literals;

// Recording into track 0 (port 0, channel 0) pass by pass on the fake clock;
// track 1 plays on port 1.
class RecordTest : public InputFixture {
protected:
    RecordTest() {
        project.trackCount = 2;
        project.track(1).port = 1;
    }

    // The session gets a bare pointer to the recorder, so the member has to keep it alive after
    // this returns. The start time and tick are noted before begin() so that at() counts from the
    // moment the session starts.
    void record(Tick from = 0, int track = 0) {
        recorder = std::make_unique<RecordInput>(project, node, track);
        SessionOptions options;
        options.skippedTrack = track;
        options.recording = true;
        options.input = recorder.get();
        started = clock.now();
        startTick = from;
        begin(from, options);
    }

    // When the song reaches the tick at 120 bpm, counted from the start.
    ClockTime at(Tick tick) const { return started + (tick - startTick) * kTickAt120; }

    // Plays up to the time, then lets one more pass take what came.
    void recordUntil(ClockTime time) {
        playUntil(time);
        pass();
    }

    // Null until the first event has been stored, which lets tests tell "nothing recorded" from a
    // take.
    const Sequence* take(int track = 0) const { return project.rows[track].pendingSequence; }
    std::vector<Event> taken(int track = 0) const {
        return take(track) != nullptr ? eventsOf(*take(track)) : std::vector<Event>{};
    }

    std::vector<Bytes> notesOn(int port) const {
        std::vector<Bytes> list;
        for (const Message& m : notes(port))
            list.push_back(m.bytes);
        return list;
    }

    std::unique_ptr<RecordInput> recorder;
    ClockTime started{};
    Tick startTick = 0;
};

TEST_F(RecordTest, ANoteIsStoredAtTheSongPositionOfItsArrivalPlusTheLatency) {
    struct Case {
        int latencyMs;
        Tick stored;
    };
    // 20 ms at 120 bpm: 10 ticks.
    for (const Case c : {Case{0, 232}, Case{20, 242}}) {
        // The case before freed its sequence, so the row must not go on pointing to it.
        project.rows[0].pendingSequence = nullptr;
        project.ports.output(0).latency = static_cast<std::int16_t>(c.latencyMs);
        record();
        playUntil(at(990));
        // Arrives at tick 1000 but is taken by a pass at about 1005. The take starts at 768, so
        // the event is stored at 1000 - 768 = 232, and at 242 with the 10 ticks of latency.
        play({0x90, 60, 100}, at(1000));
        recordUntil(at(1005));
        ASSERT_NE(take(), nullptr);
        EXPECT_EQ(take()->start, 768);
        EXPECT_EQ(take()->end, 768 + 1024);
        EXPECT_EQ(taken(), (std::vector<Event>{noteOn(c.stored, 60)})) << c.latencyMs << " ms";
        session->end(clock.now());
        freeSequence(project.rows[0].pendingSequence);
    }
    project.rows[0].pendingSequence = nullptr;
}

TEST_F(RecordTest, MessagesTakenInOnePassKeepThePositionsOfTheirArrivals) {
    // A tempo change between two arrivals: each is placed on its own segment.
    addTempo(1024, 240);
    record(900);
    playUntil(at(1000));
    play({0x90, 60, 100}, at(1000));
    play({0x80, 60, 0}, at(1010));
    // From tick 1024 the tempo is doubled, so a tick lasts half as long: 20 halved ticks after the
    // change is tick 1044, stored at 1044 - 768 = 276.
    play({0xB0, 7, 50}, at(1024) + 20 * kTickAt120 / 2);
    play({0x90, 62, 0}, at(1024) + 30 * kTickAt120 / 2);  // velocity 0: a note-off
    // One jump of the clock past all the arrivals, so that a single pass takes the four messages.
    // If it used the position of the pass for them, they would all land on the same tick.
    clock.advance(at(1024) + 40 * kTickAt120 / 2 - clock.now());
    pass();
    EXPECT_EQ(taken(),
              (std::vector<Event>{noteOn(1000 - 768, 60), noteOff(1010 - 768, 60),
                                  controller(1044 - 768, 7, 50), noteOff(1054 - 768, 62)}));
}

TEST_F(RecordTest, TheLoopJumpsUntilTheFirstNoteIsRecordedThenTheSongRunsOn) {
    project.loop.start = 0;
    project.loop.end = 1024;
    project.loop.enabled = 1;
    record();
    EXPECT_EQ(pass().wait, 1953us);  // a tick, where playing would wait 16
    playUntil(at(1500));
    // At 1500 the song has jumped back once and stands near 476.
    EXPECT_LT(project.songPosition.load(), 1024);  // jumped
    EXPECT_EQ(take(), nullptr);

    // Tick 1600 from the start is song position 576 after the jump. From here on the loop no
    // longer applies: at 2500 the song is near 1476, where another jump would have put it near
    // 452.
    play({0x90, 60, 100}, at(1600));
    playUntil(at(2500));
    EXPECT_GT(project.songPosition.load(), 2400 - 1024);
    ASSERT_NE(take(), nullptr);
    EXPECT_EQ(take()->start + eventsOf(*take()).front().position, 1600 - 1024);
}

TEST_F(RecordTest, TheRecordTrackIsNeitherChasedNorPlayed) {
    // With the click off, whatever reached port 0 could only come from the record track.
    project.metronome.clickWhileRecording = 0;
    addSequence(project, 0, 0, 1024, {noteOn(0, 40), noteOn(300, 41)});
    addSequence(project, 1, 0, 1024, {noteOn(0, 50), noteOn(300, 51)});
    // Starting at 100 puts note 50 of track 1 in the past, so it is heard only if that track is
    // chased; note 51 at 300 shows that it is played too.
    record(100);
    playUntil(at(400));
    EXPECT_EQ(messages(0), std::vector<Message>{});  // not even a pitch-bend centre
    EXPECT_EQ(notesOn(1), (std::vector<Bytes>{{0x90, 50, 100}, {0x90, 51, 100}}));
}

TEST_F(RecordTest, TheClickFollowsTheWhileRecordingSwitch) {
    for (const int switchOn : {0, 1}) {
        song.midi.clear();
        project.metronome.clickWhileRecording = static_cast<std::uint16_t>(switchOn);
        // The playing switch is always set the opposite way, so a click that followed the wrong
        // switch would fail in both rounds.
        project.metronome.clickWhilePlaying = static_cast<std::uint16_t>(1 - switchOn);
        record();
        playUntil(at(600));
        EXPECT_EQ(notes(0).empty(), switchOn == 0) << "switch " << switchOn;
    }
}

TEST_F(RecordTest, RecordedMessagesAreEchoedEvenWithTheThruSwitchOff) {
    project.ports.output(0).thru = 0;
    project.track(0).channel = 5;
    project.transformers.setOriginal(*project.transformers.addTransformer("wheel"), 1);
    project.transformers.setDestination(*project.transformers.first(), 11);
    record();
    // The note has the same number, 1, as the mapped controller. It must stay 1, as the mapping to
    // 11 applies to controllers and not to keys.
    play({0x90, 1, 100}, at(10));
    play({0xB2, 1, 64}, at(11));
    recordUntil(at(20));
    // Stored as played, controller mapped; echoed on the track's channel.
    EXPECT_EQ(taken(), (std::vector<Event>{noteOn(10, 1), Event{11, 0xB2, 11, 64, 0}}));
    EXPECT_EQ(sentOn(0), (std::vector<Bytes>{{0x95, 1, 100}, {0xB5, 11, 64}}));

    // The key still held is silenced when the take ends.
    session->end(clock.now());
    EXPECT_EQ(sentOn(0).back(), (Bytes{0x85, 1, 0}));
}

TEST_F(RecordTest, ATakeStaysOnItsTrackWhenTheActiveTrackChanges) {
    record();
    play({0x90, 60, 100}, at(10));
    recordUntil(at(20));
    // Changed while the key is down: the note-off must still join its note-on in track 0's take.
    project.activeTrack = 1;
    play({0x80, 60, 0}, at(30));
    recordUntil(at(40));
    EXPECT_EQ(taken(0), (std::vector<Event>{noteOn(10, 60), noteOff(30, 60)}));
    EXPECT_EQ(take(1), nullptr);
}

TEST_F(RecordTest, OnlyChannelMessagesAreRecordedAndSkippedSysExLeavesTheBufferInStep) {
    project.sysex.setCurrentGroup(project.sysex.addSysExGroup("Standard"));
    // SysEx recording is switched on, so the test shows that a running take skips SysEx even then.
    project.sysex.setRecordSysEx(true, song.requester);
    record();
    for (const Bytes& other :
         std::vector<Bytes>{{0xF8}, {0xFE}, {0xF2, 1, 2}, {0xF0, 0x41, 0x10, 0xF7}})
        play(other, at(5));
    recordUntil(at(20));
    EXPECT_EQ(take(), nullptr);
    session->end(clock.now());

    // After the take the thru task reads the next SysEx as itself.
    project.playState = PlayState::Stopped;
    play({0xF0, 0x43, 0xF7});
    ThruTask thru(project, node);
    thru.forwardInput();
    project.sysex.takeReceivedSysEx(song.requester);
    const SysExMessage* received = project.sysex.currentGroup()->firstMessage;
    ASSERT_NE(received, nullptr);
    // Three bytes is the message just played. Had the skipped four-byte SysEx stayed in the
    // buffer, it would have been read in its place.
    EXPECT_EQ(received->length, 3u);
}

TEST_F(RecordTest, AMemoryShortageLosesTheEventAndRecordingGoesOn) {
    record();
    {
        // Allocations fail for as long as this object lives. The closing brace ends that, so the
        // next note can create the take.
        const auto refuse = AllocationFailureScope::failAll();
        play({0x90, 60, 100}, at(10));
        const PassReport report = pass();
        EXPECT_EQ(report.recordFailure, 59);
    }
    EXPECT_EQ(take(), nullptr);
    EXPECT_TRUE(song.requester.messages().empty());       // not shown on the player's side
    EXPECT_EQ(sentOn(0).back(), (Bytes{0x90, 60, 100}));  // echoed all the same

    play({0x90, 62, 100}, at(30));
    recordUntil(at(40));
    EXPECT_EQ(taken(), (std::vector<Event>{noteOn(30, 62)}));
}

TEST_F(RecordTest, ALostBlockIsReportedAndTheFullBlockKept) {
    record();
    // Fills all slots of the first block but the last, so the two notes that follow fall on either
    // side of the block's end.
    for (int i = 0; i < kEventsPerBlock - 1; ++i)
        play({0x90, 60, 100}, at(i));
    recordUntil(at(kEventsPerBlock));
    {
        const auto refuse = AllocationFailureScope::failAll();
        play({0x90, 61, 100}, at(kEventsPerBlock + 1));  // fills slot 63
        play({0x90, 62, 100}, at(kEventsPerBlock + 2));  // finds no block
        EXPECT_EQ(pass().recordFailure, 173);
    }
    play({0x90, 63, 100}, at(kEventsPerBlock + 3));
    recordUntil(at(kEventsPerBlock + 10));
    const std::vector<Event> events = taken();
    // One full block plus one event. Note 61 took the last slot, 62 was lost, and 63 opened a new
    // block and so directly follows 61.
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kEventsPerBlock + 1));
    EXPECT_EQ(events[kEventsPerBlock - 1].data1, 61);
    EXPECT_EQ(events[kEventsPerBlock].data1, 63);
}

// The player and the thru task on their own threads, on the real clock.
class RecordThreadTest : public InputFixture {
protected:
    // Built in this order because the router needs the clock and the node needs the router. They
    // stand beside the fixture's fake clock and its node, which these tests do not play through.
    MonotonicClock realClock;
    InProcessRouter realRouter{realClock};
    MidiNode realNode{&realRouter, project.songPosition, kSysExBufferBytes};
    NoSync sync;

    RecordThreadTest() {
        realNode.openInputLink(0, "keys");
        // Clicks would sound as notes on port 0, and the thread test counts the notes there.
        project.metronome.clickWhileRecording = 0;
    }
    void playNow(const Bytes& bytes) { realRouter.sendToCluster("keys", std::span(bytes)); }
};

// Polls once a millisecond and gives up after ten seconds, so a stuck thread fails the test and
// does not hang it. The condition is tried before the deadline, so one that holds at the last
// moment still counts.
template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST_F(RecordThreadTest, AStopDuringATakeInsertsExactlyTheTake) {
    PlayerThread player(project, realClock, 0);
    player.setInputNode(&realNode);
    ThruTask thru(project, realNode);
    ASSERT_TRUE(thru.start(0));
    const TransportLinks links{player, sync};

    startRecording(project, links);
    constexpr int kNotes = 40;
    for (int i = 0; i < kNotes; ++i) {
        playNow({0x90, static_cast<std::uint8_t>(40 + i), 100});
        // The pause spreads the 40 notes over at least 12 ms, so they arrive while the player is
        // running and not as one batch.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // The player has taken the last of them (it echoes what it takes).
    ASSERT_TRUE(eventually([&] { return notes(0).size() == kNotes; }));
    stopPlayback(project, links);

    // The take has moved: it is the only sequence on the track, it is the active one, and the
    // pending pointer is cleared so that the sequence has a single owner.
    ASSERT_NE(project.track(0).sequences, nullptr);
    EXPECT_EQ(project.track(0).sequences->next, nullptr);
    EXPECT_EQ(project.activeSequence, project.track(0).sequences);
    EXPECT_EQ(project.rows[0].pendingSequence, nullptr);
    const std::vector<Event> events = eventsOf(*project.track(0).sequences);
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kNotes));
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].data1, static_cast<int>(40 + i));
        if (i > 0) {
            // Equal positions are allowed, because notes 300 microseconds apart can share a tick
            // of about 1953.
            EXPECT_GE(events[i].position, events[i - 1].position);
        }
    }
    // Every held key was let go at the stop.
    EXPECT_EQ(notes(0).size(), 2u * kNotes);
    project.playState = PlayState::Quitting;
    thru.quit();
    player.quit();
}

}  // namespace
}  // namespace trelvo::test
