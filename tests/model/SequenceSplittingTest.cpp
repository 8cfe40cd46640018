/*
 * Checks cutting sequences in two, cutting them at regular steps and joining marked ones, with a
 * beat counting 256 ticks. The tests build sequences in a song, run the operation, then compare
 * spans in song ticks and event positions counted from the start of their sequence. A cut works in
 * whole beats: the first part ends at the beat after its last event, and the second starts at the
 * beat that holds its first event. Failure matters as much as success here: after a refused
 * allocation or a refused alias the spans and events must be found unchanged, with the reason in
 * the requester's messages.
 */
#include <gtest/gtest.h>

#include <limits>

#include "model/EventOrder.h"
#include "model/SequenceSplitting.h"
#include "platform/memory/Allocation.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::addAlias;
using test::addMarked;
using test::addSequence;
using test::controller;
using test::eventsOf;
using test::noteOff;
using test::noteOn;
using test::positionsOf;
using test::sequencesOf;
using test::Span;
using test::spansOf;

using Spans = std::vector<Span>;
using Events = std::vector<Event>;

class SplitTest : public ::testing::Test {
protected:
    test::TestProject song;
    // A reference into song, so song has to be declared before it: members are initialised in the
    // order of their declaration.
    Project& project = song.project;
};

// The first part keeps 0 and 300 and ends at 512, the next beat. The event at 1100 lies in the
// beat from 1024 to 1280, so the second part starts at 1024 and the event moves to 1100 - 1024 =
// 76. Start and position change together, which keeps the event at the same song tick.
TEST_F(SplitTest, SplitsAtTheFirstEventAtOrAfterThePosition) {
    Sequence* s = addSequence(project, 0, 0, 2048,
                              {controller(0, 7, 1), controller(300, 7, 2), controller(1100, 7, 3)});
    SplitMode mode = SplitMode::Ask;
    ASSERT_TRUE(splitSequence(project, *s, 1024, mode));
    EXPECT_EQ(spansOf(project, 0), (Spans{{0, 512}, {1024, 2048}}));
    EXPECT_EQ(positionsOf(*s), (std::vector<Tick>{0, 300}));
    Sequence* second = sequencesOf(project, 0)[1];
    EXPECT_EQ(positionsOf(*second), std::vector<Tick>{76});
    EXPECT_EQ(second->name, s->name);
    EXPECT_TRUE(second->marked);
    EXPECT_FALSE(second->isAlias());
    EXPECT_EQ(project.row(0).redraw, RedrawRequest::Content);
}

// With nothing at or after 1024 there is no second part to make, but the call still reports
// success. The end is worked out as for a real cut: 300 rounds up to 512, 512 is already a beat
// and stays, and an empty sequence gets one beat so that its length doesn't become zero.
TEST_F(SplitTest, WithoutEventsAfterThePositionTheSequenceIsOnlyShortened) {
    struct Case {
        std::initializer_list<Event> events;
        Tick end;
    };
    const Case cases[] = {
        {{controller(0, 7, 1), controller(300, 7, 2)}, 512},  // to the beat after the last event
        {{controller(512, 7, 1)}, 512},                       // an event on a beat ends the part
        {{}, 256},                                            // an empty sequence keeps one beat
    };
    for (const Case& c : cases) {
        // A project for each case, because the spans are read from the whole of track 0 and would
        // otherwise include the sequences of earlier cases.
        test::TestProject fresh;
        Sequence* s = addSequence(fresh.project, 0, 0, 2048, c.events);
        SplitMode mode = SplitMode::Ask;
        ASSERT_TRUE(splitSequence(fresh.project, *s, 1024, mode));
        EXPECT_EQ(spansOf(fresh.project, 0), (Spans{{0, c.end}}));
    }
}

TEST_F(SplitTest, AFirstPartOnTheLastBeatOfTheRangeEndsAtTheLargestTick) {
    // Clearing the low eight bits gives the start of the last beat that a Tick can hold. One beat
    // further on is the largest Tick plus one.
    constexpr Tick kLastBeat = std::numeric_limits<Tick>::max() & ~Tick{0xFF};
    Sequence* s = addSequence(project, 0, kLastBeat, std::numeric_limits<Tick>::max(),
                              {controller(200, 7, 1)});
    SplitMode mode = SplitMode::Ask;
    // The only event is at offset 200, past the cut at 100, so the first part is empty and would
    // get its minimum of one beat. That end can't be represented, so it must stop at the largest
    // Tick instead of overflowing.
    ASSERT_TRUE(splitSequence(project, *s, kLastBeat + 100, mode));
    EXPECT_EQ(s->end, std::numeric_limits<Tick>::max());
    EXPECT_EQ(sequencesOf(project, 0).size(), 2u);
}

TEST_F(SplitTest, AliasesAreRefusedAndFollowTheFirstPart) {
    Sequence* original =
        addSequence(project, 0, 0, 2048, {controller(0, 7, 1), controller(1100, 7, 3)});
    // An alias shares the event list of its original, so it can't be cut alone. When the original
    // is cut, the alias has to take the new length too, or it would span ticks whose events have
    // moved to the second part.
    Sequence* alias = addAlias(project, 1, *original, 4096);
    project.trackCount = 2;
    SplitMode mode = SplitMode::Ask;
    EXPECT_FALSE(splitSequence(project, *alias, 4096 + 1024, mode));
    EXPECT_EQ(song.requester.messages(), std::vector<std::string>{"Aliases cannot be splitted"});

    ASSERT_TRUE(splitSequence(project, *original, 1024, mode));
    EXPECT_EQ(alias->end - alias->start, 256);  // the first part ends at the beat after 0
    EXPECT_EQ(alias->events, original->events);
}

TEST_F(SplitTest, MemoryShortageLeavesTheSequenceWhole) {
    const Events events = {controller(0, 7, 1), controller(1100, 7, 3)};
    for (int failing : {1, 2}) {  // the second part's record, then its first block
        test::TestProject fresh;
        Sequence* s = addSequence(fresh.project, 0, 0, 2048, {events[0], events[1]});
        SplitMode mode = SplitMode::Ask;
        {
            // The scope surrounds nothing but the split, so the count of allocations starts with
            // the split's own. The first is the record of the second part and the second its event
            // block, and each has a message of its own.
            const auto scope = AllocationFailureScope::failOnly(failing);
            EXPECT_FALSE(splitSequence(fresh.project, *s, 1024, mode));
        }
        // After either failure no half-made second part may be left in the track, and the original
        // must have its old end and both events.
        EXPECT_EQ(spansOf(fresh.project, 0), (Spans{{0, 2048}}));
        EXPECT_EQ(eventsOf(*s), events);
        const std::string expected = failing == 1
                                         ? "Not enough memory for sequence\n<Sequenzen>"
                                         : "Not enough memory for event block\n<Sequenzen>";
        EXPECT_EQ(fresh.requester.messages(), std::vector<std::string>{expected});
    }
}

TEST_F(SplitTest, ASplitThatRunsOutOfBlocksHalfWayKeepsEveryEventInTheFirstPart) {
    Sequence* s = addSequence(project, 0, 0, 100000);
    {
        EventListAppender appender(project, s->events);
        // Positions run from 0 to 1990, so a cut at 10 leaves one event in the first part and
        // sends 199 to the second. That is more than one block holds, which lets the third
        // allocation fail after some events have already been copied.
        for (int i = 0; i < 200; ++i)
            appender.append(controller(i * 10, 7, i % 128));
    }
    const Events before = eventsOf(*s);
    SplitMode mode = SplitMode::Ask;
    {
        // The second part's record and first block come through; its second block does not.
        const auto scope = AllocationFailureScope::failOnly(3);
        EXPECT_FALSE(splitSequence(project, *s, 10, mode));
    }
    // Events may leave the first part only once the copy is complete. If they were removed along
    // the way, those already copied would be lost together with the abandoned second part.
    EXPECT_EQ(eventsOf(*s), before);
    EXPECT_EQ(sequencesOf(project, 0).size(), 1u);
    EXPECT_EQ(s->end, 100000);
}

TEST_F(SplitTest, SplitMarkedSplitsTheFirstContainingSequenceOfEachTrack) {
    project.trackCount = 2;
    // Both marked sequences on this track contain 1024, but the first in the list is the one that
    // is cut. Its event at 1100 leaves the first part empty, hence 0 to 256. The other keeps 512
    // to 2048 and now stands between the two parts, since the list is in order of start.
    addMarked(project, 0, 0, 2048, {controller(1100, 7, 1)});
    addMarked(project, 0, 512, 2048, {controller(1100, 7, 1)});
    // The first event after the cut is at 1500, in the beat from 1280 to 1536, so the second part
    // starts at 1280 and not at the requested 1024.
    addMarked(project, 1, 0, 2048, {controller(1500, 7, 1)});
    splitMarkedSequences(project, 1024);
    EXPECT_EQ(spansOf(project, 0), (Spans{{0, 256}, {512, 2048}, {1024, 2048}}));
    EXPECT_EQ(spansOf(project, 1), (Spans{{0, 256}, {1280, 2048}}));
    EXPECT_TRUE(song.observer.called("redrawFlaggedRows"));
}

// Cuts fall at 1024, 2048 and 3072 whatever length the pieces end up with. At offset 10 the last
// event before the first cut is at 778, which rounds up to 1024, so the pieces touch. At offset 0
// it is at 768, already a beat, so the piece ends there and a gap of one beat follows. The last
// piece isn't cut again and keeps the end at 4096.
TEST_F(SplitTest, SubdivideCutsPiecesOfTheFirstLength) {
    struct Case {
        Tick offset;
        Spans pieces;
    };
    const Case cases[] = {
        {10, {{0, 1024}, {1024, 2048}, {2048, 3072}, {3072, 4096}}},
        {0, {{0, 768}, {1024, 1792}, {2048, 2816}, {3072, 4096}}},
    };
    for (const Case& c : cases) {
        test::TestProject fresh;
        Sequence* s = addSequence(fresh.project, 0, 0, 4096);
        {
            EventListAppender appender(fresh.project, s->events);
            for (Tick beat = 0; beat < 4096; beat += 256)
                appender.append(controller(beat + c.offset, 1, 0));
        }
        subdivideSequence(fresh.project, s, 1024);
        EXPECT_EQ(spansOf(fresh.project, 0), c.pieces) << "offset " << c.offset;
    }
}

// The first cut finds no event after 1024 and shortens the sequence to one beat, so there is no
// second part to go on with. The next entry in the list is a separate sequence and must not be
// taken for the rest. Its events at 10 and 900 are in different beats, so a cut between them would
// show in the spans.
TEST_F(SplitTest, SubdivideLeavesASequenceAfterTheRangeAlone) {
    Sequence* s = addSequence(project, 0, 0, 4096, {controller(10, 1, 0)});
    addSequence(project, 0, 8192, 9216, {controller(10, 1, 0), controller(900, 1, 0)});
    subdivideSequence(project, s, 1024);
    EXPECT_EQ(spansOf(project, 0), (Spans{{0, 256}, {8192, 9216}}));
}

// The note sounds from 0 to 512, across the point at 256. Its new end goes to 255, one tick before
// the point, because an event exactly there would belong to the second part. Split starts the note
// again at 256 and keeps the old end; Shorten drops the old end, which would otherwise have no
// note to close.
TEST_F(SplitTest, NotesAcrossTheSplitAreSplitOrShortenedAsAnswered) {
    struct Case {
        int answer;  // 1 = Split, 0 = Shorten
        SplitMode mode;
        Events events;
    };
    const Case cases[] = {
        {1,
         SplitMode::Split,
         {noteOn(0, 60, 90), noteOff(255, 60), noteOn(256, 60, 90), noteOff(512, 60)}},
        {0, SplitMode::Shorten, {noteOn(0, 60, 90), noteOff(255, 60)}},
    };
    for (const Case& c : cases) {
        test::TestProject fresh;
        Sequence* s = addSequence(fresh.project, 0, 0, 1024, {noteOn(0, 60, 90), noteOff(512, 60)});
        fresh.requester.queueAnswer(c.answer);
        // This step edits the notes and returns the chosen mode but doesn't cut the sequence, so
        // all the events are still in one list.
        EXPECT_EQ(checkSplitPoint(fresh.project, *s, 256, SplitMode::Ask), c.mode);
        ASSERT_EQ(fresh.requester.calls().size(), 1u);
        EXPECT_EQ(fresh.requester.calls()[0].text, "Notes are lying on split point");
        EXPECT_EQ(fresh.requester.calls()[0].buttons, "Split|Shorten");
        EXPECT_EQ(eventsOf(*s), c.events);
    }
}

TEST_F(SplitTest, SplitPointAsksOnlyWhenANoteLiesAcrossAndKeepsTheNotesChannel) {
    Sequence* s = addSequence(project, 0, 0, 1024, {noteOn(0, 60, 90, 5), noteOff(100, 60, 5)});
    EXPECT_EQ(checkSplitPoint(project, *s, 256, SplitMode::Ask), SplitMode::Ask);
    EXPECT_TRUE(song.requester.questions().empty());

    // Without a fixed channel on the track, the events' own channel counts. Both events added at
    // the split must carry channel 5, or the new note-off wouldn't close the note that is
    // sounding.
    project.track(0).channel = kNoFixedChannel;
    Sequence* across =
        addSequence(project, 0, 2048, 3072, {noteOn(0, 60, 90, 5), noteOff(512, 60, 5)});
    // The split point is a song tick while events count from the start of the sequence, so 2048 +
    // 256 means event position 256 here.
    EXPECT_EQ(checkSplitPoint(project, *across, 2048 + 256, SplitMode::Split), SplitMode::Split);
    EXPECT_TRUE(song.requester.questions().empty());  // the mode was known
    EXPECT_EQ(eventsOf(*across), (Events{noteOn(0, 60, 90, 5), noteOff(255, 60, 5),
                                         noteOn(256, 60, 90, 5), noteOff(512, 60, 5)}));
}

// Adds nothing to the fixture; it gives the merge tests a suite name of their own.
class MergeTest : public SplitTest {};

// The first three form a run, overlap and gap included. Positions are moved to the start of the
// first sequence: 512 + 0 = 512, 512 + 600 = 1112 and 2048 + 0 = 2048. The old 900 falls between
// them, so the lists must be interleaved and not just joined. The unmarked sequence ends the run
// and leaves the last marked one without a partner.
TEST_F(MergeTest, RunsOfMarkedSequencesBecomeOneWithEventsInOrder) {
    addMarked(project, 0, 0, 1024, {controller(0, 1, 1), controller(900, 1, 2)});
    addMarked(project, 0, 512, 1536, {controller(0, 1, 3), controller(600, 1, 4)});
    addMarked(project, 0, 2048, 3072, {controller(0, 1, 5)});
    addSequence(project, 0, 4096, 5120);
    addMarked(project, 0, 8192, 9216);
    mergeMarkedSequences(project);
    EXPECT_EQ(spansOf(project, 0), (Spans{{0, 3072}, {4096, 5120}, {8192, 9216}}));
    EXPECT_EQ(positionsOf(*sequencesOf(project, 0)[0]),
              (std::vector<Tick>{0, 512, 900, 1112, 2048}));
}

// The end comes from the second sequence even when the first reached further: 4096 becomes 2048.
TEST_F(MergeTest, TheMergedSequenceEndsWhereTheSecondEnded) {
    Sequence* a = addMarked(project, 0, 0, 4096);
    Sequence* b = addMarked(project, 0, 1024, 2048);
    EXPECT_TRUE(mergeSequences(project, *a, *b));
    EXPECT_EQ(spansOf(project, 0), (Spans{{0, 2048}}));
}

TEST_F(MergeTest, EventsDeletedFromTheFirstSequenceStayDeleted) {
    Sequence* a = addMarked(
        project, 0, 0, 1024,
        {controller(0, 1, 1), controller(10, 1, 2), controller(20, 1, 3), controller(30, 1, 4)});
    Sequence* b = addMarked(project, 0, 1024, 2048, {controller(0, 1, 5)});
    // Writes the mark of every event, 0 as well as 1, so the deletion doesn't depend on marks set
    // earlier. The values 2 and 3 belong to positions 10 and 20, in the middle of the list.
    for (EventWalker walk(a->events); !walk.done(); walk.advance())
        walk.event().marked = walk.event().data2 == 2 || walk.event().data2 == 3 ? 1 : 0;
    deleteMarkedEvents(*a);
    ASSERT_TRUE(mergeSequences(project, *a, *b));
    EXPECT_EQ(positionsOf(*a), (std::vector<Tick>{0, 30, 1024}));
}

TEST_F(MergeTest, AliasesAndSequencesWithAliasesStayApart) {
    project.trackCount = 2;
    Sequence* original = addMarked(project, 0, 0, 1024, {controller(0, 1, 1)});
    Sequence* alias = addAlias(project, 0, *original, 1024);
    // The alias is marked so that it joins the run and stands in two pairs, once as the second
    // sequence and once as the first. That accounts for the two equal messages.
    alias->marked = 1;
    addMarked(project, 0, 2048, 3072);
    Sequence* withAlias = addMarked(project, 1, 1024, 2048);
    addMarked(project, 1, 0, 512);
    // Merging keeps the first sequence of a pair and removes the second. On track 1 the second is
    // the one at 1024, which this alias still needs, so the pair is refused for a different
    // reason.
    addAlias(project, 0, *withAlias, 8192);
    mergeMarkedSequences(project);
    EXPECT_EQ(spansOf(project, 0), (Spans{{0, 1024}, {1024, 2048}, {2048, 3072}, {8192, 9216}}));
    EXPECT_EQ(spansOf(project, 1), (Spans{{0, 512}, {1024, 2048}}));
    // Each pair that can't be merged is reported once.
    EXPECT_EQ(song.requester.messages(),
              (std::vector<std::string>{
                  "Original sequences can be merged only", "Original sequences can be merged only",
                  "Sequences with aliases (possibly in clipboard)\ncannot be deleted"}));
}

TEST_F(MergeTest, RunningOutOfBlocksLeavesBothSequencesAsTheyWere) {
    Sequence* a = addMarked(project, 0, 0, 1024, {controller(0, 1, 1)});
    Sequence* b = addMarked(project, 0, 1024, 2048);
    {
        EventListAppender appender(project, b->events);
        for (int i = 0; i < 100; ++i)
            appender.append(controller(i, 1, 2));
    }
    const Events aBefore = eventsOf(*a);
    {
        // The merge needs at least one new block for the hundred events, and the first request is
        // refused. The second sequence must still own its events then, as it may be removed only
        // after they have all been taken over.
        const auto scope = AllocationFailureScope::failAll();
        EXPECT_FALSE(mergeSequences(project, *a, *b));
    }
    EXPECT_EQ(eventsOf(*a), aBefore);
    EXPECT_EQ(eventsOf(*b).size(), 100u);
    EXPECT_EQ(spansOf(project, 0), (Spans{{0, 1024}, {1024, 2048}}));
    EXPECT_EQ(song.requester.messages(),
              std::vector<std::string>{"Not enough memory for event block\n<Sequenzen>"});

    // The walk steps over the pair it could not merge instead of trying again.
    {
        const auto scope = AllocationFailureScope::failAll();
        mergeMarkedSequences(project);
    }
    EXPECT_EQ(spansOf(project, 0).size(), 2u);
}

}  // namespace
}  // namespace trelvo
