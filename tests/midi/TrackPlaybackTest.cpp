/*
 * Plays short sequences through a PlaySession and compares the MIDI messages, with their times,
 * that reach the output. A test builds its project first, then begin opens the session at a song
 * position and playUntil or session->pass advances it; at120 turns ticks since the start into
 * clock time. Notes already sounding at the start position are struck at kStart, and session->end
 * releases those still held.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "midi/PlayerFixture.h"

namespace trelvo {
namespace {

using test::at120;
using test::Bytes;
using test::controller;
using test::kStart;
using test::Message;
using test::noteOff;
using test::noteOn;

class TrackPlaybackTest : public test::PlayerFixture {};

TEST_F(TrackPlaybackTest, StartingInsideANoteStrikesItAgainAtOnce) {
    test::addSequence(
        project, 0, 0, 2048,
        {noteOn(256, 50, 70), noteOff(400, 50), noteOn(512, 60, 90), noteOff(1024, 60)});
    // Position 600 lies inside note 60 (512 to 1024) and after note 50 (256 to 400), so only 60 is
    // struck. Its release is due 424 ticks later; the extra tick carries playUntil past it.
    begin(600);
    playUntil(at120(1024 - 600 + 1));
    EXPECT_EQ(messages(), (std::vector<Message>{{Bytes{0xE0, 0, 64}, kStart},
                                                {Bytes{0x90, 60, 90}, kStart},
                                                {Bytes{0x80, 60, 0}, at120(1024 - 600)}}));
    // The level is velocity times channel volume over 128 in whole numbers: 9000 / 128 = 70.
    EXPECT_EQ(project.mixer.channel(0, 0).level.load(), 90 * 100 / 128);
}

TEST_F(TrackPlaybackTest, MutesKeepTheTrackSilent) {
    enum class Mute { Track, Sequence, Mixer };
    for (Mute mute : {Mute::Track, Mute::Sequence, Mute::Mixer}) {
        SCOPED_TRACE(static_cast<int>(mute));
        // Each mute gets a fresh project, so they cannot hide one another. Track 1 plays the same
        // notes unmuted, which proves that the session runs.
        test::TestProject other;
        Project& p = other.project;
        addDefaultMarkers(p);
        p.trackCount = 2;
        p.track(1).channel = 1;
        Sequence* muted = test::addSequence(p, 0, 0, 1024, {noteOn(0, 60), noteOn(100, 61)});
        test::addSequence(p, 1, 0, 1024, {noteOn(0, 60), noteOn(100, 61)});
        if (mute == Mute::Track) p.track(0).mute = 1;
        if (mute == Mute::Sequence) muted->mute = 1;
        if (mute == Mute::Mixer) p.mixer.channel(0, 0).mute = 1;
        p.songPosition = 50;  // the chase is muted as well
        PlaySession s(p, memory, automation);
        s.begin(kStart);
        // The note at tick 100 is 50 ticks after the start, so this pass reaches it, and the end
        // releases both notes. The pitch-bend centre goes out for the muted track too.
        s.pass(at120(60));
        s.end(at120(60));
        std::vector<Bytes> sent;
        for (const auto& m : other.midi.sent())
            sent.push_back(m.bytes);
        EXPECT_EQ(sent, (std::vector<Bytes>{{0xE0, 0, 64},
                                            {0xE1, 0, 64},
                                            {0x91, 60, 100},
                                            {0x91, 61, 100},
                                            {0x81, 60, 0},
                                            {0x81, 61, 0}}));
    }
}

// Keys run from 0 to 127: 120 + 8 = 128 and 5 - 6 = -1 are dropped, not moved to the nearest valid
// key.
TEST_F(TrackPlaybackTest, ANoteTransposedOutOfRangeIsDropped) {
    struct Case {
        int key;
        int transpose;
        int sent;  // -1: nothing
    };
    // One track and channel per case.
    const Case cases[] = {{60, 10, 70}, {120, 7, 127}, {120, 8, -1}, {5, -5, 0}, {5, -6, -1}};
    project.trackCount = static_cast<std::uint8_t>(std::size(cases));
    for (int i = 0; i < project.trackCount; ++i) {
        const Case& c = cases[i];
        project.track(i).channel = static_cast<std::uint8_t>(i);
        // The note-on at tick 20 has no note-off, so a key that was sent is still held after the
        // pass to tick 30. That is the one mark expected below.
        Sequence* s = test::addSequence(project, i, 0, 1024,
                                        {noteOn(0, c.key), noteOff(10, c.key), noteOn(20, c.key)});
        s->transpose = static_cast<std::int8_t>(c.transpose);
    }
    begin();
    session->pass(at120(30));
    for (int i = 0; i < project.trackCount; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.key + c.transpose);
        std::vector<Bytes> expected;
        if (c.sent >= 0) {
            const auto k = static_cast<std::uint8_t>(c.sent);
            const auto on = static_cast<std::uint8_t>(0x90 | i);
            const auto off = static_cast<std::uint8_t>(0x80 | i);
            expected = {{on, k, 100}, {off, k, 0}, {on, k, 100}};
        }
        std::vector<Bytes> sent;
        for (const Message& m : notes())
            if ((m.bytes[0] & 0x0F) == i) sent.push_back(m.bytes);
        EXPECT_EQ(sent, expected);
        // Only a key that was sent is left marked.
        int marked = 0;
        for (const auto& key : project.ports.noteState(0, i).keys)
            if (key.load() != 0) ++marked;
        EXPECT_EQ(marked, c.sent >= 0 ? 1 : 0);
    }
}

TEST_F(TrackPlaybackTest, ATrackWithoutAFixedChannelKeepsTheEventsChannels) {
    project.track(0).channel = kNoFixedChannel;
    project.track(0).port = 2;
    test::addSequence(project, 0, 0, 1024,
                      {noteOn(0, 40, 64, 3), noteOn(100, 50, 65, 5), noteOn(300, 60, 66, 7)});
    // The notes at 0 and 100 have no note-off and so still sound at 200. The one at 300 is not
    // reached by a pass that ends at kStart.
    begin(200);
    session->pass(kStart);
    session->end(kStart);
    // No pitch-bend centre: there is no channel to centre.
    EXPECT_EQ(messages(2), (std::vector<Message>{{Bytes{0x93, 40, 64}, kStart},
                                                 {Bytes{0x95, 50, 65}, kStart},
                                                 {Bytes{0x83, 40, 0}, kStart},
                                                 {Bytes{0x85, 50, 0}, kStart}}));
}

TEST_F(TrackPlaybackTest, TheProgramGoesOutOnceAheadOfTheFirstNote) {
    Track& track = project.track(0);
    track.program = 5;
    track.bankLsb = 3;
    project.ports.output(0).latency = 20;  // 10 ticks early
    test::addSequence(project, 0, 1024, 2048, {noteOn(0, 60)});
    test::addSequence(project, 0, 2048, 3072, {noteOn(0, 62)});
    begin();
    playUntil(at120(2100));
    // The bank (controller 32) precedes the program change because a receiver applies it only with
    // the next program change. Latency moves the first group to 1024 - 10 = 1014 and the second
    // note to 2048 - 10 = 2038, without a second program.
    EXPECT_EQ(messages(), (std::vector<Message>{{Bytes{0xE0, 0, 64}, kStart},
                                                {Bytes{0xB0, 32, 3}, at120(1014)},
                                                {Bytes{0xC0, 5}, at120(1014)},
                                                {Bytes{0x90, 60, 100}, at120(1014)},
                                                {Bytes{0x90, 62, 100}, at120(2038)}}));
}

TEST_F(TrackPlaybackTest, AProgramPendingAtTheStartIsDueAtTheStart) {
    project.track(0).program = 9;
    // The sequence has already begun at the start position 500, so the program does not wait for
    // the first note, still 500 ticks away. It follows the pitch-bend centre, hence index 1.
    test::addSequence(project, 0, 0, 2048, {noteOn(1000, 60)});
    begin(500);
    session->pass(kStart);
    EXPECT_EQ(messages()[1], (Message{Bytes{0xC0, 9}, kStart}));
}

TEST_F(TrackPlaybackTest, AliasesAndShiftPlayAtTheirOwnPlace) {
    Sequence* original = test::addSequence(project, 0, 0, 512, {noteOn(10, 60)});
    Sequence* alias = test::addAlias(project, 0, *original, 1024);
    alias->transpose = 2;
    project.track(0).shift = 100;
    begin();
    playUntil(at120(1200));
    // Sequence start, event and shift add up: 0 + 10 + 100 = 110 and 1024 + 10 + 100 = 1134. The
    // alias plays the original's note with its own transpose, 60 + 2 = 62.
    EXPECT_EQ(notes(), (std::vector<Message>{{Bytes{0x90, 60, 100}, at120(110)},
                                             {Bytes{0x90, 62, 100}, at120(1134)}}));
}

TEST_F(TrackPlaybackTest, WhatIsSentReachesTheMixer) {
    // Controller 7 sets the volume before the note comes, so the level is 127 * 64 / 128 = 63.
    // Controller 91 ends up in the first knob.
    test::addSequence(project, 0, 0, 1024,
                      {controller(0, 7, 64), noteOn(10, 60, 127), controller(20, 91, 33)});
    begin();
    playUntil(at120(30));
    const MixerChannel& channel = project.mixer.channel(0, 0);
    EXPECT_EQ(channel.volume.load(), 64);
    EXPECT_EQ(channel.level.load(), 127 * 64 / 128);
    EXPECT_EQ(channel.knobValues[0].load(), 33);
}

TEST_F(TrackPlaybackTest, AClosedPortSendsNothingAndKeepsItsCursor) {
    song.midi.setLinked(0, false);
    test::addSequence(project, 0, 0, 1024, {noteOn(10, 60)});
    begin();
    // Read after begin, so that the comparison shows whether the passes moved it. The closed port
    // must not keep the session from finishing either.
    Sequence* cursor = project.track(0).playSequence;
    playUntil(at120(100));
    EXPECT_TRUE(song.midi.sent().empty());
    EXPECT_EQ(project.track(0).playSequence, cursor);
    EXPECT_TRUE(pass().finished);
}

}  // namespace
}  // namespace trelvo
