/*
 * Checks moving, resizing and duplicating marked events, and the search for the note under a
 * position and key. The edits change the sequence's list in place, so each test builds a list,
 * runs the edit and compares all events or their positions. Edits and search take an alias too,
 * but leave it alone and find nothing in it. Event positions count from the start of the sequence,
 * whereas the search takes absolute ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "editing/NoteEditing.h"
#include "editing/NoteHitTest.h"
#include "editing/NoteTestSupport.h"
#include "platform/memory/Allocation.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::controller;
using test::marked;
using test::noteOff;
using test::noteOn;

const char* const kBlockMessage = "Not enough memory for event block\n<Sequenzen>";

class NoteEditing : public ::testing::Test {
protected:
    test::TestProject song;

    // Puts the events into track 0 as they are, marks included, so a test can edit the list at
    // once.
    Sequence& sequenceWith(const std::vector<Event>& events, Tick start = 0) {
        return *test::addSequenceWith(song.project, 0, start, events);
    }
};

TEST_F(NoteEditing, MoveShiftsMarkedNoteEventsAndHoldsKeysInRange) {
    Sequence& s =
        sequenceWith({marked(noteOn(0, 2)), marked(noteOff(10, 2)), marked(noteOn(0, 126)),
                      noteOff(10, 126), marked(controller(5, 7, 1)), noteOn(20, 60)});
    // Key 2 would become -3 and is held at 0, while 126 goes down to 121. The marked controller
    // and the unmarked notes stay where they are.
    moveMarkedNotes(s, -50, -5);
    EXPECT_EQ(test::eventsOf(s),
              (std::vector<Event>{marked(noteOn(-50, 0)), marked(noteOff(-40, 0)),
                                  marked(noteOn(-50, 121)), noteOff(10, 126),
                                  marked(controller(5, 7, 1)), noteOn(20, 60)}));
    // Starts from the keys the first move left: 121 + 10 = 131 is held at 127.
    moveMarkedNotes(s, 0, 10);
    EXPECT_EQ(test::eventsOf(s)[2], marked(noteOn(-50, 127)));
}

TEST_F(NoteEditing, ResizeKeepsNotesAtLeastEightTicksLong) {
    struct Case {
        Tick delta;
        Tick noteOff;
    };
    // A marked note from 100 to 200.
    const Case cases[] = {{50, 250}, {-92, 108}, {-93, 200}, {-150, 200}, {0, 200}};
    for (const Case& c : cases) {
        test::TestProject fresh;
        Sequence& s = *test::addSequenceWith(fresh.project, 0, 0,
                                             {marked(noteOn(100, 60)), marked(noteOff(200, 60))});
        resizeMarkedNotes(s, c.delta);
        EXPECT_EQ(test::positionsOf(s), (std::vector<Tick>{100, c.noteOff})) << c.delta;
    }
}

TEST_F(NoteEditing, ResizeGoesByTheNoteOnsMarkOnly) {
    Sequence& s = sequenceWith({
        noteOn(0, 60), marked(noteOff(100, 60)),                    // unmarked on: stays
        marked(noteOn(0, 61)), noteOff(100, 61), noteOff(150, 61),  // first off moves only
        marked(noteOn(0, 62)), noteOn(50, 62), noteOff(100, 62),    // later on decides: stays
    });
    resizeMarkedNotes(s, 20);
    // Only the first note-off of key 61 moves, from 100 to 120. The one at 150 has no open note
    // any more, and the marked note-off of key 60 isn't enough by itself.
    EXPECT_EQ(test::positionsOf(s), (std::vector<Tick>{0, 100, 0, 120, 150, 0, 50, 100}));
}

TEST_F(NoteEditing, DuplicatesGoBehindTheirPositionInReverseOrder) {
    // Without a fixed channel the copies keep the channel of their original, here 2.
    song.project.track(0).channel = kNoFixedChannel;
    Sequence& s = sequenceWith({marked(noteOn(0, 60, 100, 2)), marked(controller(0, 7, 5)),
                                noteOn(0, 62), marked(noteOff(10, 60, 2)), noteOff(10, 62)});
    // At position 0 the controller's copy comes before the note-on's, and both stand behind the
    // unmarked note at the same position. The marks pass from the originals to the copies, so a
    // move that follows takes the copies.
    duplicateMarkedEvents(song.project, s);
    EXPECT_EQ(
        test::eventsOf(s),
        (std::vector<Event>{noteOn(0, 60, 100, 2), controller(0, 7, 5), noteOn(0, 62),
                            marked(controller(0, 7, 5)), marked(noteOn(0, 60, 100, 2)),
                            noteOff(10, 60, 2), noteOff(10, 62), marked(noteOff(10, 60, 2))}));
}

TEST_F(NoteEditing, DuplicatesTakeTheTracksFixedChannel) {
    song.project.track(0).channel = 3;
    Sequence& s = sequenceWith({marked(noteOn(0, 60)), marked(noteOff(10, 60))});
    // Only the copies change to the track's channel 3; the originals keep theirs.
    duplicateMarkedEvents(song.project, s);
    EXPECT_EQ(test::eventsOf(s), (std::vector<Event>{noteOn(0, 60), marked(noteOn(0, 60, 100, 3)),
                                                     noteOff(10, 60), marked(noteOff(10, 60, 3))}));
}

TEST_F(NoteEditing, DuplicatingWithoutRoomForTheCopiesChangesNothing) {
    std::vector<Event> events;
    // 80 marked events need 80 copies, more than the free slots of the blocks in use can take, so
    // new blocks are needed.
    for (int i = 0; i < 40; ++i) {
        events.push_back(marked(noteOn(i * 10, 60)));
        events.push_back(marked(noteOff(i * 10 + 5, 60)));
    }
    Sequence& s = sequenceWith(events);
    {
        // The failure ends with the braces, before the list is compared. The originals must still
        // have their marks, too.
        const auto scope = AllocationFailureScope::failAll();
        duplicateMarkedEvents(song.project, s);
    }
    EXPECT_EQ(test::eventsOf(s), events);
    EXPECT_EQ(song.requester.messages(), (std::vector<std::string>{kBlockMessage}));
}

TEST_F(NoteEditing, DuplicatesFillBlocksAcrossTheirEdges) {
    // 63 events fill the first block but for the end marker; every copy
    // needs the next one, and a position's copies span the block edge.
    std::vector<Event> events;
    // i / 20 puts 20 events each at positions 0, 1 and 2 and the last 3 at position 3, so that
    // many copies share a position.
    for (int i = 0; i < 63; ++i)
        events.push_back(marked(controller(i / 20, 7, i)));
    Sequence& s = sequenceWith(events);
    duplicateMarkedEvents(song.project, s);
    std::vector<Event> list = events;
    // A plain version on a vector supplies the expected order, which would be hard to write out
    // for this many events.
    test::reference::duplicate(list, 0);
    EXPECT_EQ(test::eventsOf(s), list);
    EXPECT_EQ(countEvents(s.events), 126u);
}

TEST_F(NoteEditing, NothingMarkedDuplicatesNothing) {
    Sequence& s = sequenceWith({noteOn(0, 60), noteOff(10, 60)});
    duplicateMarkedEvents(song.project, s);
    EXPECT_EQ(test::positionsOf(s), (std::vector<Tick>{0, 10}));
}

TEST_F(NoteEditing, EditsLeaveAnAliasAlone) {
    Sequence& original = sequenceWith({marked(noteOn(0, 60)), marked(noteOff(100, 60))});
    // Shares the original's events, so an edit that got through would show up in the original.
    Sequence& alias = *test::addAlias(song.project, 0, original, 5000);
    moveMarkedNotes(alias, 10, 1);
    resizeMarkedNotes(alias, 10);
    duplicateMarkedEvents(song.project, alias);
    EXPECT_EQ(test::eventsOf(original),
              (std::vector<Event>{marked(noteOn(0, 60)), marked(noteOff(100, 60))}));
    // 5010 is 10 ticks into the note as the alias shows it, yet the search doesn't answer for an
    // alias.
    EXPECT_EQ(findNoteAt(5010, 60, alias).noteOn, nullptr);
}

// --- hit test

TEST(NoteKeys, BlackKeysAreTheSharps) {
    std::vector<int> black;
    // Two octaves, to show that the pattern repeats after 12 keys.
    for (int key = 0; key < 24; ++key)
        if (isBlackKey(key)) black.push_back(key);
    EXPECT_EQ(black, (std::vector<int>{1, 3, 6, 8, 10, 13, 15, 18, 20, 22}));
}

// Each case gives an absolute position and a key. A note sounds from its note-on up to, but not
// including, its note-off, and a black key with no note of its own answers for the white key
// below.
TEST_F(NoteEditing, HitTestFindsTheNoteSoundingAtAPosition) {
    // Sequence at 1000: C (60) from 0 to 300, C# (61) from 400 to 460, and D
    // (62) from 0 that never ends (the last event at 900 ends it).
    Sequence& s = sequenceWith({noteOn(0, 60), noteOn(0, 62), noteOff(300, 60), noteOn(400, 61),
                                noteOff(460, 61), controller(900, 7, 1)},
                               1000);
    const std::vector<Event>& all = test::eventsOf(s);
    struct Case {
        Tick position;
        int key;
        int expected;  // index of the note-on, -1 for none
        bool lastThird;
    };
    // The last third includes its first tick: C is 300 long, so offset 199 is still outside and
    // offset 200 inside.
    const Case cases[] = {
        {1000, 60, 0, false},  {1199, 60, 0, false}, {1200, 60, 0, true},  // 300 - 100
        {1300, 60, -1, false},                                             // the note-off ends it
        {999, 60, -1, false},  {1100, 61, 0, false},                       // black key: C answers
        {1420, 61, 3, false},  {1440, 61, 3, true},                        // 460 - 20
        {1420, 62, 1, false},   // D sounds on; C# note doesn't answer for D
        {1600, 62, 1, true},    // 900 - 300
        {1350, 61, -1, false},  // C ended, no C# yet
    };
    for (const Case& c : cases) {
        const NoteHit hit = findNoteAt(c.position, c.key, s);
        if (c.expected < 0) {
            EXPECT_EQ(hit.noteOn, nullptr) << c.position << " " << c.key;
            // Without a note there is no slot and no third to compare.
            continue;
        }
        ASSERT_NE(hit.noteOn, nullptr) << c.position << " " << c.key;
        EXPECT_EQ(*hit.noteOn, all[static_cast<std::size_t>(c.expected)])
            << c.position << " " << c.key;
        // Slot and pointer must name the same event, since a caller may use either.
        EXPECT_EQ(&hit.slot.block->slots[static_cast<std::size_t>(hit.slot.slot)], hit.noteOn);
        EXPECT_EQ(hit.inLastThird, c.lastThird) << c.position << " " << c.key;
    }
    // D# (63) is black: the D below answers.
    EXPECT_EQ(findNoteAt(1100, 63, s).noteOn, &s.events->slots[1]);
    // E (64) is white: D doesn't answer for it.
    EXPECT_EQ(findNoteAt(1100, 64, s).noteOn, nullptr);
}

TEST_F(NoteEditing, HitTestTakesTheLatestOfOverlappingNotes) {
    Sequence& s = sequenceWith({noteOn(0, 60), noteOn(90, 60), noteOff(120, 60), noteOff(300, 60)});
    // At 100 both notes have begun, and the one from 90 wins. It ends at the first note-off, 120,
    // so its last third begins at 110.
    const NoteHit hit = findNoteAt(100, 60, s);
    EXPECT_EQ(hit.noteOn, &s.events->slots[1]);
    EXPECT_FALSE(hit.inLastThird);
    EXPECT_TRUE(findNoteAt(110, 60, s).inLastThird);  // 120 - 30 / 3
    // The note-off at 120 closes the key for both notes: the earlier one doesn't sound on until
    // 300.
    EXPECT_EQ(findNoteAt(200, 60, s).noteOn, nullptr);
}

TEST_F(NoteEditing, HitTestOnAnEmptyListFindsNothing) {
    Sequence& s = sequenceWith({});
    EXPECT_EQ(findNoteAt(0, 60, s).noteOn, nullptr);
}

}  // namespace
}  // namespace trelvo
