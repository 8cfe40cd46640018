/*
 * Checks how notes get marked: by rule, by comparison with a reference note, and with a rubber
 * band. The marking is judged by note-ons or by the ends inside the rectangle, and the mark is
 * then carried to the other end of the same note. Expected results are indices into the event
 * list, so the order of the events in a test matters. Marks on controllers count as well, to show
 * which operations leave them alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "catalog/Catalog.h"
#include "editing/NoteMarking.h"
#include "editing/NoteTestSupport.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::controller;
using test::marked;
using test::noteOff;
using test::noteOn;

// Gives the indices in list order, so the expected lists have to be ascending.
std::vector<int> markedIndices(const Sequence& sequence) {
    std::vector<int> indices;
    const std::vector<Event> events = test::eventsOf(sequence);
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].marked != 0) indices.push_back(static_cast<int>(i));
    return indices;
}

class NoteMarking : public ::testing::Test {
protected:
    test::TestProject song;

    Sequence& sequenceWith(const std::vector<Event>& events, Tick start = 0) {
        return *test::addSequenceWith(song.project, 0, start, events);
    }
};

TEST_F(NoteMarking, ClearMarksUnmarksEveryKindOfEvent) {
    Sequence& s =
        sequenceWith({marked(noteOn(0, 60)), marked(controller(5, 7, 1)), marked(noteOff(10, 60))});
    // The controller's mark goes too, unlike with the note rules that only add marks.
    clearMarks(s);
    EXPECT_TRUE(markedIndices(s).empty());
}

TEST_F(NoteMarking, PropagationMarksBothEndsOfANote) {
    Sequence& s = sequenceWith({
        marked(noteOn(0, 60)), noteOff(10, 60),                   // on marked: off follows
        noteOn(20, 61), marked(noteOff(30, 61)),                  // off marked: on follows
        marked(noteOn(40, 62)), noteOn(50, 62), noteOff(60, 62),  // the later on pairs
        marked(noteOff(70, 63)),                                  // orphan: stays as it is
        marked(controller(80, 7, 1)), noteOff(90, 60),            // key 60 closed: no pairing
    });
    // A later note-on of the same key takes over: of key 62 the note-on at 40 keeps its mark, but
    // the pair at 50 and 60 stays unmarked. The last note-off finds key 60 already closed at 10
    // and gets nothing.
    propagateNoteMarks(s);
    EXPECT_EQ(markedIndices(s), (std::vector<int>{0, 1, 2, 3, 4, 7, 8}));
}

// Keys 60, 64, 67 with velocities 50, 64, 90 on channels 0, 1, 0.
std::vector<Event> chord() {
    // The note-offs follow in the order of the note-ons, so the note at index i ends at index i +
    // 3.
    return {noteOn(0, 60, 50, 0), noteOn(0, 64, 64, 1), noteOn(0, 67, 90, 0),
            noteOff(100, 60),     noteOff(100, 64, 1),  noteOff(100, 67)};
}

TEST_F(NoteMarking, RulesPickNoteOnsAndTheirNoteOffs) {
    struct Case {
        MarkRule rule;
        int value;
        std::vector<int> marked;
    };
    // The key rules include the value itself, but Quieter is strict: with 64 only velocity 50 is
    // taken, and with 0 no note can match.
    const Case cases[] = {
        {MarkRule::All, 0, {0, 1, 2, 3, 4, 5}},
        {MarkRule::SameKey, 64, {1, 4}},
        {MarkRule::SameKey, 61, {}},
        {MarkRule::HigherAndSame, 64, {1, 2, 4, 5}},
        {MarkRule::LowerAndSame, 64, {0, 1, 3, 4}},
        {MarkRule::Quieter, 64, {0, 3}},
        {MarkRule::Quieter, 0, {}},
        {MarkRule::SameChannel, 1, {1, 4}},
        {MarkRule::SameChannel, 0, {0, 2, 3, 5}},
    };
    for (const Case& c : cases) {
        // A new sequence for each rule, since marks left by one case would mix with those of the
        // next.
        test::TestProject fresh;
        Sequence& s = *test::addSequenceWith(fresh.project, 0, 0, chord());
        markNotesByRule(s, c.rule, static_cast<std::uint8_t>(c.value));
        EXPECT_EQ(markedIndices(s), c.marked)
            << "rule " << static_cast<int>(c.rule) << " value " << c.value;
    }
}

TEST_F(NoteMarking, QuieterNotesReplacesTheMarksTheOthersAddToThem) {
    const std::vector<Event> events = {noteOn(0, 60, 0), noteOn(0, 61, 63), noteOn(0, 62, 64),
                                       marked(noteOn(0, 63, 100)), marked(controller(0, 7, 1))};
    Sequence& quieter = sequenceWith(events);
    markNotesByRule(quieter, MarkRule::Quieter, 64);
    // The marks at 3 and 4 are gone, even the controller's, and velocities 0 and 63 are taken.
    // Velocity 64 isn't quieter than 64.
    EXPECT_EQ(markedIndices(quieter), (std::vector<int>{0, 1}));

    Sequence& higher = *test::addSequenceWith(song.project, 1, 0, events);
    markNotesByRule(higher, MarkRule::HigherAndSame, 62);
    // Keys 62 and 63 are marked by the rule, while the controller at index 4 keeps the mark it
    // had.
    EXPECT_EQ(markedIndices(higher), (std::vector<int>{2, 3, 4}));
}

TEST_F(NoteMarking, ReferenceRulesTakeTheReferenceNotesValues) {
    const Event reference = noteOn(0, 64, 64, 1);
    EXPECT_EQ(referenceValue(MarkRule::HigherAndSame, reference), 64);
    EXPECT_EQ(referenceValue(MarkRule::LowerAndSame, reference), 64);
    // Uses a note whose key and velocity differ: in the reference above both are 64, which
    // couldn't tell them apart.
    EXPECT_EQ(referenceValue(MarkRule::Quieter, noteOn(0, 64, 90)), 90);
    EXPECT_EQ(referenceValue(MarkRule::SameChannel, reference), 1);

    Sequence& s = sequenceWith(chord());
    // Only the middle note of the chord is on channel 1, at indices 1 and 4.
    EXPECT_TRUE(markNotesLikeReference(song.project, s, MarkRule::SameChannel, &reference));
    EXPECT_EQ(markedIndices(s), (std::vector<int>{1, 4}));
    EXPECT_TRUE(song.requester.messages().empty());
}

TEST_F(NoteMarking, ReferenceRulesWithoutAReferenceChangeNothing) {
    for (MarkRule rule : {MarkRule::HigherAndSame, MarkRule::LowerAndSame, MarkRule::Quieter,
                          MarkRule::SameChannel}) {
        test::TestProject fresh;
        Sequence& s =
            *test::addSequenceWith(fresh.project, 0, 0, {marked(noteOn(0, 60)), noteOff(10, 60)});
        // The check for the reference comes before anything is changed: the marked note-on doesn't
        // even pass its mark to its note-off.
        EXPECT_FALSE(markNotesLikeReference(fresh.project, s, rule, nullptr));
        EXPECT_EQ(markedIndices(s), (std::vector<int>{0}));  // not even propagated
        EXPECT_EQ(fresh.requester.messages(),
                  (std::vector<std::string>{"A reference note must be marked"}));
        EXPECT_EQ(catalogText(247), "A reference note must be marked");
    }
    Sequence& s = sequenceWith(chord());
    // This rule compares with nothing, so a null reference is accepted and all 6 note events are
    // marked.
    EXPECT_TRUE(markNotesLikeReference(song.project, s, MarkRule::All, nullptr));
    EXPECT_EQ(markedIndices(s).size(), 6u);
}

TEST_F(NoteMarking, RubberBandTogglesWhatLiesInsideInAbsolutePositions) {
    // The sequence starts at 1000; the rectangle covers keys 60..62 and
    // absolute 1000..1100 (given in reverse order).
    Sequence& s = sequenceWith(
        {
            noteOn(0, 60), noteOff(100, 60),                   // 0, 1: inside, gets marked
            marked(noteOn(10, 61)), marked(noteOff(100, 61)),  // 2, 3: inside, gets unmarked
            marked(noteOn(20, 62)), marked(noteOff(300, 62)),  // 4, 5: off outside, stays
            noteOn(20, 63), noteOff(50, 63),                   // 6, 7: key outside
            noteOn(30, 59), noteOff(40, 59),                   // 8, 9: key outside
            controller(40, 61, 1),                             // 10: not a note
            noteOn(101, 60), noteOff(150, 60),                 // 11, 12: after the range
        },
        1000);
    // The corners may come in either order, and the edges belong to the rectangle: the note-offs
    // at 1100 are toggled. For key 62 only the note-on is inside and loses its mark, but the
    // note-off at 1300 still has one and passes it back, so 4 and 5 stay marked.
    toggleMarksInRectangle(s, 62, 60, 1100, 1000);
    EXPECT_EQ(markedIndices(s), (std::vector<int>{0, 1, 4, 5}));
}

TEST_F(NoteMarking, RubberBandWithOneEndInsideMarksTheWholeNote) {
    Sequence& s = sequenceWith({noteOn(0, 60), noteOff(500, 60)});
    // The note-on at 0 is toggled on, and the note-off at 500 follows although it lies outside.
    toggleMarksInRectangle(s, 60, 60, 0, 100);
    EXPECT_EQ(markedIndices(s), (std::vector<int>{0, 1}));
}

TEST_F(NoteMarking, AnAliasIsLeftAlone) {
    Sequence& original = sequenceWith({noteOn(0, 60), marked(noteOff(10, 60))});
    Sequence& alias = *test::addAlias(song.project, 0, original, 5000);
    markNotesByRule(alias, MarkRule::All, 0);
    clearMarks(alias);
    propagateNoteMarks(alias);
    // This rectangle covers every key and the alias's whole length, from 5000 to 5010, so it would
    // have toggled both events.
    toggleMarksInRectangle(alias, 0, 127, 0, 10000);
    // Any of the calls getting through would show: the mark on the note-off must remain the only
    // one.
    EXPECT_EQ(markedIndices(original), (std::vector<int>{1}));
}

}  // namespace
}  // namespace trelvo
