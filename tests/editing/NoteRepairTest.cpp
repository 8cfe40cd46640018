/*
 * Runs the note repair on small lists and checks three results together: the events left behind,
 * the returned flag and the message shown to the user. The table covers the ordinary corrections,
 * and the tests after it cover the channel of the note-offs that are added, two kinds of memory
 * shortage and aliases. Under a shortage the repair is expected to do what it still can and to
 * report it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "editing/NoteRepair.h"
#include "editing/NoteTestSupport.h"
#include "platform/memory/Allocation.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::controller;
using test::marked;
using test::noteOff;
using test::noteOn;

const std::string kCorrected = "Corrections were done";
const std::string kAllOkay = "All notes are okay";

class NoteRepair : public ::testing::Test {
protected:
    test::TestProject song;

    Sequence& sequenceWith(const std::vector<Event>& events) {
        return *test::addSequenceWith(song.project, 0, 0, events);
    }
};

// Ties the two constants to the catalog entries, so a changed text fails here by name and not only
// in the message checks further down.
TEST_F(NoteRepair, MessagesAreTheCatalogs) {
    EXPECT_EQ(catalogText(71), kCorrected);
    EXPECT_EQ(catalogText(72), kAllOkay);
}

TEST_F(NoteRepair, RepairsTable) {
    struct Case {
        const char* what;
        std::vector<Event> before;
        std::vector<Event> after;
        bool corrected;
    };
    // A second note-on of a sounding key gets a note-off one tick before it: the note-on at 100
    // yields one at 99. Note-offs with no sounding note and note-ons that are never closed are
    // removed. Marks are cleared even when nothing else changes, and that alone doesn't count as a
    // correction.
    const Case cases[] = {
        {"overlap and orphan",
         {noteOn(0, 60), noteOn(100, 60), noteOff(200, 60), noteOff(300, 60)},
         {noteOn(0, 60), noteOff(99, 60), noteOn(100, 60), noteOff(200, 60)},
         true},
        {"sound notes, marks cleared",
         {marked(noteOn(0, 60)), controller(10, 7, 1), marked(noteOff(20, 60)), noteOn(20, 61),
          noteOff(30, 61)},
         {noteOn(0, 60), controller(10, 7, 1), noteOff(20, 60), noteOn(20, 61), noteOff(30, 61)},
         false},
        {"hanging note-on",
         {noteOn(0, 60), noteOn(10, 61), noteOff(20, 60)},
         {noteOn(0, 60), noteOff(20, 60)},
         true},
        {"orphan only",
         {noteOff(0, 60), noteOn(10, 60), noteOff(20, 60)},
         {noteOn(10, 60), noteOff(20, 60)},
         true},
        {"note-ons on one position",
         {noteOn(0, 60), noteOn(0, 61), noteOn(50, 61), noteOn(50, 60), noteOff(60, 60),
          noteOff(60, 61)},
         {noteOn(0, 60), noteOn(0, 61), noteOff(49, 61), noteOff(49, 60), noteOn(50, 61),
          noteOn(50, 60), noteOff(60, 60), noteOff(60, 61)},
         true},
        {"new note-off behind events of its position",
         {noteOn(0, 60), controller(99, 7, 1), noteOn(100, 60), noteOff(200, 60)},
         {noteOn(0, 60), controller(99, 7, 1), noteOff(99, 60), noteOn(100, 60), noteOff(200, 60)},
         true},
        {"triple overlap: the last note-off closes the key",
         {noteOn(0, 60), noteOn(10, 60), noteOn(20, 60), noteOff(30, 60)},
         {noteOn(0, 60), noteOff(9, 60), noteOn(10, 60), noteOff(19, 60), noteOn(20, 60),
          noteOff(30, 60)},
         true},
        {"empty", {}, {}, false},
    };
    for (const Case& c : cases) {
        // Each case needs its own project, because the requester collects messages and the check
        // expects exactly one.
        test::TestProject fresh;
        Sequence& s = *test::addSequenceWith(fresh.project, 0, 0, c.before);
        EXPECT_EQ(repairNotes(fresh.project, s), c.corrected) << c.what;
        EXPECT_EQ(test::eventsOf(s), c.after) << c.what;
        EXPECT_EQ(fresh.requester.messages(),
                  (std::vector<std::string>{c.corrected ? kCorrected : kAllOkay}))
            << c.what;
    }
}

TEST_F(NoteRepair, NewNoteOffsTakeTheTracksFixedChannel) {
    song.project.track(0).channel = 5;
    Sequence& s =
        sequenceWith({noteOn(0, 60, 100, 5), noteOn(100, 60, 100, 5), noteOff(200, 60, 5)});
    repairNotes(song.project, s);
    // Index 1 is the note-off added in front of the second note-on. Its channel is the track's, 5
    // here.
    EXPECT_EQ(test::eventsOf(s)[1], noteOff(99, 60, 5));

    song.project.track(1).channel = kNoFixedChannel;
    Sequence& thru = *test::addSequenceWith(
        song.project, 1, 0, {noteOn(0, 60, 100, 5), noteOn(100, 60, 100, 5), noteOff(200, 60, 5)});
    repairNotes(song.project, thru);
    // Without a fixed channel the added note-off is on channel 0, although the notes around it are
    // on channel 5: the channel isn't taken from the note.
    EXPECT_EQ(test::eventsOf(thru)[1], noteOff(99, 60, 0));
}

TEST_F(NoteRepair, WithoutMemoryToNoteTheNewNoteOffsTheRestIsRepaired) {
    Sequence& s =
        sequenceWith({noteOn(0, 60), noteOn(100, 60), noteOff(200, 60), noteOff(300, 61)});
    {
        // The scope ends before the comparisons, which allocate vectors of their own and would
        // otherwise fail too.
        const auto scope = AllocationFailureScope::failAll();
        EXPECT_TRUE(repairNotes(song.project, s));
    }
    // The overlap at 100 stays, since its note-off couldn't be noted down. The orphan on key 61 is
    // still removed, which needs no memory and makes the repair return true.
    EXPECT_EQ(test::eventsOf(s),
              (std::vector<Event>{noteOn(0, 60), noteOn(100, 60), noteOff(200, 60)}));
    EXPECT_EQ(song.requester.messages(), (std::vector<std::string>{kCorrected}));
}

TEST_F(NoteRepair, WithoutABlockForTheNewNoteOffsShowsTheShortageAndTheCorrection) {
    // 63 events fill the first block up to its end marker.
    std::vector<Event> events{noteOn(0, 60), noteOn(100, 60), noteOff(200, 60)};
    for (int i = 0; i < 60; ++i)
        events.push_back(controller(300 + i, 7, i));
    Sequence& s = sequenceWith(events);
    {
        const auto scope = AllocationFailureScope::failOnly(2);  // the scratch, then the block
        repairNotes(song.project, s);
    }
    // The count is unchanged because the note-off for tick 99 would have been the 64th event and
    // found no block.
    EXPECT_EQ(countEvents(s.events), 63u);
    EXPECT_EQ(
        song.requester.messages(),
        (std::vector<std::string>{"Not enough memory for event block\n<Sequenzen>", kCorrected}));
}

TEST_F(NoteRepair, AnAliasIsLeftAlone) {
    Sequence& original = sequenceWith({noteOn(0, 60), noteOn(100, 60)});
    // For an alias the repair returns false without a message, and the original keeps both its
    // overlapping note-ons, which a repair would have changed.
    EXPECT_FALSE(repairNotes(song.project, *test::addAlias(song.project, 0, original, 1000)));
    EXPECT_EQ(countEvents(original.events), 2u);
    EXPECT_TRUE(song.requester.messages().empty());
}

}  // namespace
}  // namespace trelvo
