/*
 * Checks the operations on the track table: adding, duplicating, moving, deleting and activating
 * tracks, naming them, and muting. A track carries its settings and its sequence list, while row
 * states such as pending and loop sequences stay with their place on the screen. When a track
 * changes its index, the sequences in it must be given the new one. The tests read the resulting
 * table and also the observer's list of calls, whose order and completeness they compare exactly.
 * Refused operations must leave table, counts and calls as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "model/SequenceLifecycle.h"
#include "model/Tracks.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using Calls = std::vector<std::string>;

class TracksTest : public ::testing::Test {
protected:
    Project& project() { return song.project; }
    Track& track(int i) { return song.project.track(i); }
    // By reference, so that a test can clear or filter the record before looking at the next step.
    Calls& calls() { return song.observer.calls; }

    // Tracks named A, B, C, ... so that moves are easy to follow.
    void useLetteredTracks(int count) {
        project().trackCount = static_cast<std::uint8_t>(count);
        for (int i = 0; i < count; ++i)
            track(i).name.assign(std::string(1, static_cast<char>('A' + i)));
    }

    std::string trackNames() {
        std::string names;
        for (int i = 0; i < project().trackCount; ++i)
            names += track(i).name.view();
        return names;
    }

    Sequence* addSequence(int trackIndex, Tick start) {
        // A new sequence goes into the row's pending slot first; insertPendingSequence takes it
        // from there into the track's list.
        project().row(trackIndex).pendingSequence = newSequence(project(), trackIndex, start, true);
        return insertPendingSequence(project(), trackIndex);
    }

    Sequence* addAlias(Sequence& of, int trackIndex, Tick start) {
        Sequence* alias = makeAlias(project(), of);
        alias->start = start;
        // The alias gets its place and the length of its original before the insertion, so a
        // finished span goes into the list.
        alias->end = start + (of.end - of.start);
        project().row(trackIndex).pendingSequence = alias;
        return insertPendingSequence(project(), trackIndex);
    }

    test::TestProject song;
};

// Bank and program go back to -1, which means none chosen, as 0 is a valid program. The name
// counts from one, so track index 4 becomes Track 5.
TEST_F(TracksTest, ResetTrackRestoresEveryDefault) {
    Track& t = track(4);
    t.name.assign("Lead");
    t.port = 3;
    t.channel = 9;
    t.bankMsb = 1;
    t.bankLsb = 2;
    t.program = 7;
    t.shift = -12;
    t.mute = 1;
    t.automationLane = 5;
    t.playCursor.slot = 3;
    resetTrack(project(), 4);
    EXPECT_EQ(t.name, "Track 5");
    EXPECT_EQ(t.port.load(), 0);
    EXPECT_EQ(t.channel.load(), 0);
    EXPECT_EQ(t.bankMsb.load(), -1);
    EXPECT_EQ(t.bankLsb.load(), -1);
    EXPECT_EQ(t.program.load(), -1);
    EXPECT_EQ(t.shift.load(), 0);
    EXPECT_EQ(t.mute.load(), 0);
    EXPECT_EQ(t.automationLane, 0);
    EXPECT_EQ(t.playCursor.slot, 0);
}

// --- nextTrackName -----------------------------------------------------------

TEST(TracksNameTest, CountsOnTheTrailingNumber) {
    // The lengths matter because a name holds at most 127 bytes; the cases below stand on both
    // sides of the point where a longer number needs room.
    const std::string a124(124, 'a');
    const std::string a125(125, 'a');
    const std::string a126(126, 'a');
    struct Case {
        std::string name;
        int track;
        std::string expected;
    };
    // The number is raised digit by digit as text, so it may be longer than any integer type.
    // Leading zeros are dropped: 007 gives 8, while 09 happens to keep its width as 10. A name
    // that doesn't end in a digit, such as Mix 2b, is replaced by Track and the track index plus
    // one.
    const Case cases[] = {
        {"Bass 9", 3, "Bass 10"},
        {"Track 3", 3, "Track 4"},
        {"Piano", 4, "Track 5"},
        {"", 0, "Track 1"},
        {"Take 09", 0, "Take 10"},
        {"007", 0, "8"},
        {"Take 00", 0, "Take 1"},
        {"Mix 2b", 6, "Track 7"},
        {"Pad 99999999999999999999999999", 0, "Pad 100000000000000000000000000"},
        // Length 125: 125 + 1 does not exceed 126, so the number is replaced in place.
        {a124 + "9", 0, a124 + "10"},
        // Length 126 ending in 9: the number gains a digit, one character before it goes.
        {a124 + " 9", 0, a124 + "10"},
        // Length 126 ending in 5: the number keeps its width.
        {a124 + " 5", 0, a124 + " 6"},
        // Length 127: 9 gives 10 without the character before; 19 gives 20 the same way.
        {a125 + " 9", 0, a125 + "10"},
        {a124 + " 19", 0, a124 + "20"},
        {a124 + " 99", 0, a124 + "100"},
        {a126 + "5", 0, a126 + "6"},
        // Nothing before the digits to give up: the result is cut at 127.
        {std::string(127, '9'), 0, "1" + std::string(126, '0')},
    };
    for (const Case& c : cases) {
        Name name(c.name);
        nextTrackName(name, c.track);
        EXPECT_EQ(name.view(), c.expected) << c.name;
        EXPECT_LE(name.size(), 127u);
    }
}

TEST(TracksNameTest, GivesUpAWholeCharacterBeforeTheNumber) {
    // "é" is two bytes; cutting one byte would leave half of it.
    const std::string prefix(122, 'a');
    // 122 + 2 + 2 = 126 bytes, and 126 + 1 exceeds 126, so 99 needs the room of the character
    // before it. Both of its bytes go, leaving 122 + 3 = 125.
    Name name(prefix + "\xC3\xA9" + "99");
    ASSERT_EQ(name.size(), 126u);
    nextTrackName(name, 0);
    EXPECT_EQ(name.view(), prefix + "100");
}

TEST(TracksNameTest, NameWithoutNumberComesFromTheCatalog) {
    // The pattern for unnumbered names is catalog text 12. The index 1 is inserted as 2, so the
    // result follows the language as well as the position.
    ScopedCatalog german(Catalog("de", {{12, "Spur %d"}}));
    Name name("Strings");
    nextTrackName(name, 1);
    EXPECT_EQ(name, "Spur 2");
}

// --- addTrack ----------------------------------------------------------------

TEST_F(TracksTest, AddTrackFollowsThePreviousTrack) {
    // The new track takes the port and the next channel and counts the name on. Program and mute
    // start from their defaults, so a muted neighbour doesn't produce a silent new track.
    track(0).name.assign("Drums 9");
    track(0).port = 4;
    track(0).channel = 9;
    track(0).program = 20;
    track(0).mute = 1;
    addTrack(project());
    EXPECT_EQ(project().trackCount, 2);
    EXPECT_EQ(project().activeTrack, 1);
    EXPECT_EQ(track(1).name, "Drums 10");
    EXPECT_EQ(track(1).port.load(), 4);
    EXPECT_EQ(track(1).channel.load(), 10);
    EXPECT_EQ(track(1).program.load(), -1);
    EXPECT_EQ(track(1).mute.load(), 0);
    // The header of the formerly active track is redrawn too, as it loses its highlight to the new
    // one.
    EXPECT_EQ(calls(),
              (Calls{"redrawTrackHeader 0", "redrawTrackHeader 1", "redrawInfoTrackSection",
                     "redrawScrollers", "updateTransportSwitches"}));
}

// Channels run from 0 to 15, and 16 stands for no fixed channel. Both 15 and 16 are therefore
// followed by 0; simply adding one to 15 would give the new track no channel at all.
TEST_F(TracksTest, AddTrackWrapsTheChannelAfter15AndAfterNoFixedChannel) {
    for (auto [previous, expected] : {std::pair<int, int>{0, 1}, {14, 15}, {15, 0}, {16, 0}}) {
        test::TestProject fresh;
        fresh.project.track(0).channel = static_cast<std::uint8_t>(previous);
        addTrack(fresh.project);
        EXPECT_EQ(fresh.project.track(1).channel.load(), expected) << previous;
    }
}

TEST_F(TracksTest, AddTrackAfterANameWithoutNumberNamesItByItsPosition) {
    track(0).name.assign("Strings");
    addTrack(project());
    EXPECT_EQ(track(1).name, "Track 2");
}

// The new track gets index 10, one below the rows 0 to 9, so the view moves down by a single row.
// It goes to the end of the table even though track 3 was active. The arrange redraw covers its
// header.
TEST_F(TracksTest, AddTrackScrollsTheNewTrackIntoView) {
    project().trackCount = 10;
    project().activeTrack = 3;
    addTrack(project());
    EXPECT_EQ(project().view.firstVisibleTrack, 1);
    EXPECT_EQ(calls(), (Calls{"redrawTrackHeader 3", "redrawArrange", "redrawInfoTrackSection",
                              "redrawScrollers", "updateTransportSwitches"}));
}

TEST_F(TracksTest, AddAndDuplicateAreRefusedAt128Tracks) {
    project().trackCount = 128;
    project().activeTrack = 5;
    addTrack(project());
    duplicateTrack(project(), 5);
    // Both calls report, in this order, and neither touches the active track or asks for a redraw.
    EXPECT_EQ(song.requester.messages(),
              (std::vector<std::string>{"It's not possible to create more tracks",
                                        std::string(catalogText(14))}));
    EXPECT_EQ(project().trackCount, 128);
    EXPECT_EQ(project().activeTrack, 5);
    EXPECT_TRUE(calls().empty());
}

// --- duplicateTrack ----------------------------------------------------------

TEST_F(TracksTest, DuplicatePutsASettingsCopyWithoutSequencesBelowTheOriginal) {
    useLetteredTracks(5);
    Track& original = track(2);
    original.port = 2;
    original.channel = 16;
    original.bankMsb = 3;
    original.bankLsb = 4;
    original.program = 5;
    original.shift = 100;
    original.mute = 1;
    original.automationLane = 2;
    Sequence* own = addSequence(2, 0);
    Sequence* fourth = addSequence(3, 0);
    Sequence* fifth = addSequence(4, 0);
    project().activeTrack = 2;
    // Inserting the sequences may already have asked for redraws. Clearing them makes sure that
    // what is found below comes from the duplication.
    for (auto& row : project().rows)
        row.redraw = RedrawRequest::None;

    duplicateTrack(project(), 2);

    // The copy keeps the name as it is, unlike a track from addTrack, whose name is counted on.
    EXPECT_EQ(trackNames(), "ABCCDE");
    EXPECT_EQ(project().activeTrack, 3);
    const Track& copy = track(3);
    EXPECT_EQ(copy.port.load(), 2);
    EXPECT_EQ(copy.channel.load(), 16);
    EXPECT_EQ(copy.bankMsb.load(), 3);
    EXPECT_EQ(copy.bankLsb.load(), 4);
    EXPECT_EQ(copy.program.load(), 5);
    EXPECT_EQ(copy.shift.load(), 100);
    EXPECT_EQ(copy.mute.load(), 1);
    EXPECT_EQ(copy.automationLane, 2);
    // The sequences stay with the original. If both tracks pointed to the same list, deleting one
    // would free what the other still uses.
    EXPECT_EQ(copy.sequences, nullptr);
    EXPECT_EQ(track(2).sequences, own);
    EXPECT_EQ(own->track, 2);
    EXPECT_EQ(track(4).sequences, fourth);
    EXPECT_EQ(fourth->track, 4);
    EXPECT_EQ(track(5).sequences, fifth);
    EXPECT_EQ(fifth->track, 5);
    // From the copy's row downwards every track has new contents, while the original and those
    // above it look the same as before.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(project().rows[i].redraw, i >= 3 ? RedrawRequest::Content : RedrawRequest::None)
            << i;
    EXPECT_EQ(calls(), (Calls{"redrawTrackHeader 5", "redrawTrackHeader 4", "redrawTrackHeader 3",
                              "redrawTrackHeader 2", "redrawInfoTrackSection", "redrawScrollers",
                              "updateTransportSwitches"}));
}

// There is no track below to shift, so the copy lands in the first unused slot and becomes the
// active track.
TEST_F(TracksTest, DuplicatingTheLastTrackMovesNothing) {
    useLetteredTracks(2);
    duplicateTrack(project(), 1);
    EXPECT_EQ(trackNames(), "ABB");
    EXPECT_EQ(project().activeTrack, 2);
}

// --- moveTrack ---------------------------------------------------------------

TEST_F(TracksTest, MoveTrackShiftsTheRecordsBetweenAndKeepsRowStates) {
    struct Case {
        int from;
        int to;
        const char* order;
    };
    // Moving 0 to 2 shifts B and C up by one, and moving 3 to 1 shifts B and C down. The third
    // case moves a track onto itself and must change nothing in the order.
    for (const Case& c : {Case{0, 2, "BCAD"}, Case{3, 1, "ADBC"}, Case{1, 1, "ABCD"}}) {
        test::TestProject fresh;
        Project& p = fresh.project;
        p.trackCount = 4;
        Sequence* sequences[4];
        for (int i = 0; i < 4; ++i) {
            p.track(i).name.assign(std::string(1, static_cast<char>('A' + i)));
            p.row(i).pendingSequence = newSequence(p, i, 0, false);
            sequences[i] = insertPendingSequence(p, i);
        }
        // This one stays in the pending slot of row 3. When track 3 moves to 1, the slot must not
        // follow it, as it belongs to the row.
        Sequence* pending = newSequence(p, 3, 512, false);
        p.row(3).pendingSequence = pending;
        for (auto& row : p.rows)
            row.redraw = RedrawRequest::None;

        moveTrack(p, c.from, c.to);

        std::string order;
        for (int i = 0; i < 4; ++i) {
            order += p.track(i).name.view();
            // The letter gives the index the track started with, and so the sequence that must
            // have come along with it.
            const int letter = p.track(i).name.view()[0] - 'A';
            EXPECT_EQ(p.track(i).sequences, sequences[letter]) << c.from << "->" << c.to;
            EXPECT_EQ(sequences[letter]->track, i) << c.from << "->" << c.to;
            // The range includes both ends, so moving 1 to 1 still asks for row 1 to be redrawn.
            const bool moved = i >= std::min(c.from, c.to) && i <= std::max(c.from, c.to);
            EXPECT_EQ(p.row(i).redraw, moved ? RedrawRequest::Content : RedrawRequest::None)
                << c.from << "->" << c.to << " row " << i;
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(p.row(3).pendingSequence, pending);
    }
}

TEST_F(TracksTest, MoveTrackRedrawsEveryMovedHeaderEndingWithTheTarget) {
    useLetteredTracks(4);
    moveTrack(project(), 3, 1);
    EXPECT_EQ(calls(),
              (Calls{"redrawTrackHeader 3", "redrawTrackHeader 2", "redrawTrackHeader 1"}));
}

// --- deleteTrack -------------------------------------------------------------

TEST_F(TracksTest, DeletingTheOnlyTrackLeavesOneDefaultTrack) {
    // The table must not become empty. The last track is therefore reset in place, which loses its
    // sequences and settings, and the count stays at 1.
    track(0).name.assign("Vocals");
    track(0).channel = 7;
    track(0).program = 3;
    track(0).mute = 1;
    addSequence(0, 0);
    addSequence(0, 1024);
    deleteTrack(project(), 0);
    EXPECT_EQ(project().trackCount, 1);
    EXPECT_EQ(project().activeTrack, 0);
    EXPECT_EQ(track(0).name, "Track 1");
    EXPECT_EQ(track(0).channel.load(), 0);
    EXPECT_EQ(track(0).program.load(), -1);
    EXPECT_EQ(track(0).mute.load(), 0);
    EXPECT_EQ(track(0).sequences, nullptr);
}

// Tracks C and D move from 2 and 3 to 1 and 2 with their sequences, and each sequence must learn
// its new index. Slot 3 is then outside the count, but it is reset all the same: otherwise it
// would still point to the list that track 2 now owns.
TEST_F(TracksTest, DeleteMovesLaterTracksUpAndResetsTheFreedSlot) {
    useLetteredTracks(4);
    addSequence(1, 0);
    Sequence* third = addSequence(2, 0);
    Sequence* fourth = addSequence(3, 0);
    track(3).program = 9;
    project().activeTrack = 1;
    Sequence* first = addSequence(0, 0);
    project().row(0).loopSequence = first;
    project().row(2).loopSequence = third;

    deleteTrack(project(), 1);

    EXPECT_EQ(trackNames(), "ACD");
    EXPECT_EQ(track(1).sequences, third);
    EXPECT_EQ(third->track, 1);
    EXPECT_EQ(track(2).sequences, fourth);
    EXPECT_EQ(fourth->track, 2);
    EXPECT_EQ(track(2).program.load(), 9);
    EXPECT_EQ(track(3).name, "Track 4");
    EXPECT_EQ(track(3).sequences, nullptr);
    EXPECT_EQ(track(3).program.load(), -1);
    EXPECT_EQ(project().activeTrack, 1);
    // Loop cursors stay with the rows; those from the deleted one on are stale.
    EXPECT_EQ(project().row(0).loopSequence, first);
    // Row 2 now shows another track, so its old cursor would point into a list that has moved up
    // to row 1.
    EXPECT_EQ(project().row(2).loopSequence, nullptr);
    // Freeing the sequences may close the editor; what follows is the redraw.
    std::erase_if(calls(), [](const std::string& c) { return c.starts_with("closeEditorFor"); });
    EXPECT_EQ(calls(), (Calls{"redrawArrange", "redrawTrackHeader 1", "redrawInfoTrackSection",
                              "updateTransportSwitches"}));
}

TEST_F(TracksTest, DeletingTheActiveLastTrackActivatesTheNewLastTrack) {
    useLetteredTracks(3);
    // Deleting the last track leaves index 2 beyond the table, so track 1 takes over. A program is
    // set on it so that the activation shows up as a program being sent.
    track(1).program = 4;
    project().activeTrack = 2;
    deleteTrack(project(), 2);
    EXPECT_EQ(project().trackCount, 2);
    EXPECT_EQ(project().activeTrack, 1);
    EXPECT_TRUE(song.observer.called("sendTrackProgram 1"));
}

TEST_F(TracksTest, DeleteForgetsTheActiveSequenceOnlyWhenItWasOnTheTrack) {
    useLetteredTracks(3);
    Sequence* doomed = addSequence(1, 0);
    Sequence* kept = addSequence(2, 0);
    // The sequence is freed with its track, so a pointer left here would dangle.
    project().activeSequence = doomed;
    deleteTrack(project(), 1);
    EXPECT_EQ(project().activeSequence, nullptr);

    project().activeSequence = kept;
    // The kept sequence moves from track 2 to 1 and now to 0. Its address stays the same
    // throughout, so the active sequence needs no adjusting.
    deleteTrack(project(), 0);
    EXPECT_EQ(project().activeSequence, kept);
    EXPECT_EQ(kept->track, 0);
}

TEST_F(TracksTest, DeleteSucceedsWhenEveryAliasOfTheTracksOriginalsIsInTheTrack) {
    useLetteredTracks(3);
    // Both aliases of this original go with the track, so none is left without its events and the
    // deletion may proceed.
    Sequence* local = addSequence(1, 0);
    addAlias(*local, 1, 1024);
    addAlias(*local, 1, 2048);
    // An alias in the track whose original lies elsewhere lowers that count.
    Sequence* elsewhere = addSequence(0, 0);
    addAlias(*elsewhere, 1, 4096);
    addAlias(*elsewhere, 2, 4096);
    ASSERT_EQ(elsewhere->aliasCount, 2);

    deleteTrack(project(), 1);

    EXPECT_TRUE(song.requester.messages().empty());
    EXPECT_EQ(trackNames(), "AC");
    // Of the two aliases one was deleted with the track. The count must drop by exactly that one,
    // since the alias on the third track still depends on the original.
    EXPECT_EQ(elsewhere->aliasCount, 1);
}

TEST_F(TracksTest, DeleteIsRefusedWhileAnOriginalHasAnAliasOutsideTheTrack) {
    // The outside alias is tried on another track and in the clipboard; both must block the
    // deletion, because either would be left pointing to freed events.
    for (const bool inClipboard : {false, true}) {
        test::TestProject fresh;
        Project& p = fresh.project;
        p.trackCount = 3;
        p.row(1).pendingSequence = newSequence(p, 1, 0, true);
        Sequence* original = insertPendingSequence(p, 1);
        // One alias beside it, which alone would not stop the deletion.
        Sequence* beside = makeAlias(p, *original);
        beside->start = 1024;
        beside->end = 2048;
        p.row(1).pendingSequence = beside;
        insertPendingSequence(p, 1);
        // An alias in the track of an original elsewhere, whose count must come back.
        p.row(0).pendingSequence = newSequence(p, 0, 0, true);
        Sequence* other = insertPendingSequence(p, 0);
        p.row(1).pendingSequence = makeAlias(p, *other);
        insertPendingSequence(p, 1);
        Sequence* outside = makeAlias(p, *original);
        if (inClipboard) {
            // In the clipboard it belongs to no track, which -1 expresses, and it is reachable
            // from the clipboard's head alone. A search through the tracks wouldn't find it.
            outside->track = -1;
            p.clipboard.head = outside;
        } else {
            p.row(2).pendingSequence = outside;
            insertPendingSequence(p, 2);
        }
        p.activeSequence = original;
        // Building the scene may have caused calls of its own; from here on there must be none.
        fresh.observer.calls.clear();

        deleteTrack(p, 1);

        EXPECT_EQ(fresh.requester.messages(),
                  (std::vector<std::string>{"Track contains original sequence(s) of aliases"}))
            << inClipboard;
        EXPECT_EQ(std::string(catalogText(15)), "Track contains original sequence(s) of aliases");
        EXPECT_EQ(p.trackCount, 3);
        int listed = 0;
        for (const Sequence* s = p.track(1).sequences; s != nullptr; s = s->next)
            ++listed;
        // The original, its alias beside it and the alias of the other original are all still
        // linked.
        EXPECT_EQ(listed, 3);
        EXPECT_EQ(original->track, 1);
        // The two are the alias beside it and the one outside. The counts must be right after a
        // refusal as well, or a later deletion would decide wrongly.
        EXPECT_EQ(original->aliasCount, 2);
        EXPECT_EQ(other->aliasCount, 1);
        EXPECT_EQ(p.activeSequence, original);
        EXPECT_TRUE(fresh.observer.calls.empty());
    }
}

// --- setActiveTrack ----------------------------------------------------------

// The player walks the track table and the sequence lists without a lock:
// nothing reshapes them while it plays.
TEST_F(TracksTest, TheTableKeepsItsShapeWhileThePlayerRuns) {
    useLetteredTracks(3);
    addSequence(1, 0);
    // Set after the sequences are in place, as the list can't be reshaped from here on.
    project().playState.store(PlayState::Playing);
    addTrack(project());
    duplicateTrack(project(), 0);
    moveTrack(project(), 0, 2);
    deleteTrack(project(), 1);
    EXPECT_EQ(trackNames(), "ABC");
    // Four refused calls leave a single message.
    EXPECT_EQ(song.requester.messages(),
              (std::vector<std::string>{"Sequences cannot be changed while the song is playing"}));
    // Put back before the fixture is destroyed, so that the project isn't torn down while marked
    // as playing.
    project().playState.store(PlayState::Stopped);
}

TEST_F(TracksTest, SetActiveTrackBringsTheTrackIntoView) {
    struct Case {
        int first;
        int track;
        int expectedFirst;
    };
    // With ten visible rows from 10, the last one shown is 19. A track directly beside the window
    // moves it by one row. One further away is placed five rows below the top, so 30 gives 25 and
    // 25 gives 20, with 0 as the lower limit.
    const Case cases[] = {
        {10, 9, 9},    // just above: up by one row
        {10, 20, 11},  // just below the last visible row: down by one
        {10, 0, 0},    // far above: 0 - 5 clamped to 0
        {0, 30, 25},   // far below: centred
        {10, 25, 20},  //
        {10, 10, 10},  // visible: nothing scrolls
        {10, 19, 10},
    };
    for (const Case& c : cases) {
        test::TestProject fresh;
        Project& p = fresh.project;
        p.trackCount = 40;
        p.activeTrack = 12;
        p.view.firstVisibleTrack = c.first;
        p.view.visibleRows = 10;
        setActiveTrack(p, c.track);
        EXPECT_EQ(p.activeTrack, c.track);
        EXPECT_EQ(p.view.firstVisibleTrack, c.expectedFirst) << c.first << " " << c.track;
        // A scroll redraws the whole arrangement, headers included, so the two single headers are
        // redrawn only when the view stays where it was.
        const bool scrolled = c.expectedFirst != c.first;
        const Calls expected =
            scrolled ? Calls{"redrawArrange", "redrawInfoTrackSection", "updateTransportSwitches"}
                     : Calls{"redrawTrackHeader 12", "redrawTrackHeader " + std::to_string(c.track),
                             "redrawInfoTrackSection", "updateTransportSwitches"};
        EXPECT_EQ(fresh.observer.calls, expected) << c.first << " " << c.track;
    }
}

TEST_F(TracksTest, SetActiveTrackSendsTheProgramOnlyWhenOneIsChosen) {
    useLetteredTracks(3);
    // Program 0 is a real choice and must be sent. Track 1 still has the default of -1, for which
    // nothing may go out.
    track(2).program = 0;
    setActiveTrack(project(), 1);
    EXPECT_FALSE(song.observer.called("sendTrackProgram 1"));
    setActiveTrack(project(), 2);
    EXPECT_TRUE(song.observer.called("sendTrackProgram 2"));
}

// --- mute and solo -----------------------------------------------------------

TEST_F(TracksTest, ToggleMuteSilencesOnlyWhenMuting) {
    useLetteredTracks(2);
    toggleMute(project(), 1);
    EXPECT_EQ(track(1).mute.load(), 1);
    // Muting has to stop notes that are already sounding, and does so before the redraw. After
    // unmuting there is nothing to stop, so the header is the only call.
    EXPECT_EQ(calls(), (Calls{"silenceTrack 1", "redrawTrackHeader 1"}));
    calls().clear();
    toggleMute(project(), 1);
    EXPECT_EQ(track(1).mute.load(), 0);
    EXPECT_EQ(calls(), (Calls{"redrawTrackHeader 1"}));
}

// Tracks 1 and 3 are newly muted and are silenced. Track 0 was muted already and needs no
// silencing, though its header is redrawn with the others. The solo track itself is unmuted even
// if it was muted before.
TEST_F(TracksTest, SoloLeavesOnlyThatTrackUnmuted) {
    useLetteredTracks(4);
    track(0).mute = 1;
    track(2).mute = 1;
    soloTrack(project(), 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(track(i).mute.load(), i == 2 ? 0 : 1) << i;
    // Track 4 lies outside the count of four. It must stay unmuted, or a track added there later
    // could start out silent.
    EXPECT_EQ(track(4).mute.load(), 0);
    EXPECT_EQ(calls(),
              (Calls{"silenceTrack 1", "silenceTrack 3", "redrawTrackHeader 0",
                     "redrawTrackHeader 1", "redrawTrackHeader 2", "redrawTrackHeader 3"}));
}

TEST_F(TracksTest, UnmuteAllRedrawsOnlyTheTracksThatWereMuted) {
    useLetteredTracks(4);
    track(1).mute = 1;
    track(3).mute = 1;
    unmuteAll(project());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(track(i).mute.load(), 0) << i;
    // Tracks 0 and 2 were not muted, so their headers already show the right state and are left
    // alone.
    EXPECT_EQ(calls(), (Calls{"redrawTrackHeader 1", "redrawTrackHeader 3"}));
}

}  // namespace
}  // namespace trelvo
