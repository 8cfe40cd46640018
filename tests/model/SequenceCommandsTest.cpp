/*
 * Runs the editing commands on small songs and compares the spans, marks, events and alias counts
 * they leave. The commands find their sequences by the marked flag, so a test marks its targets
 * before the call and marks them again after copySequences, which clears the flags. An alias
 * shares the events of its original and is counted there, even when it sits in the clipboard, and
 * this count decides whether the original may be deleted. Playing or recording blocks the
 * commands, some with a message and some silently.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "editing/SequenceQuantize.h"
#include "model/SequenceCommands.h"
#include "model/SequenceSelection.h"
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
using test::positionsOf;
using test::sequencesOf;
using test::Span;
using test::spansOf;

using Spans = std::vector<Span>;

class SequenceCommandsTest : public ::testing::Test {
protected:
    // Four tracks give the commands room to move sequences; a new project has just one, and track
    // moves are limited by trackCount.
    SequenceCommandsTest() { project.trackCount = 4; }

    test::TestProject song;
    Project& project = song.project;
};

TEST_F(SequenceCommandsTest, CopyThenPastePlacesTheSequencesRelativeToTheEarliest) {
    Sequence* a = addMarked(project, 0, 1024, 2048, {controller(0, 1, 1)});
    Sequence* b = addMarked(project, 2, 3072, 4096);
    copySequences(project);
    EXPECT_FALSE(a->marked);
    EXPECT_EQ(a->aliasCount, 1);  // the clipboard holds an alias of each
    EXPECT_EQ(b->aliasCount, 1);
    EXPECT_EQ(project.clipboard.origin, 1024);

    // The origin 1024 goes to 8192, so everything shifts by 7168: the sequence at 3072 lands at
    // 10240 and ends at 11264. That last end is returned and becomes the edit position, so a
    // further paste there would follow on.
    const Tick end = pasteSequences(project, 8192);
    EXPECT_EQ(end, 11264);
    EXPECT_EQ(project.editPosition, 11264);
    EXPECT_EQ(spansOf(project, 0), (Spans{{1024, 2048}, {8192, 9216}}));
    EXPECT_EQ(spansOf(project, 2), (Spans{{3072, 4096}, {10240, 11264}}));
    Sequence* pasted = sequencesOf(project, 0)[1];
    EXPECT_TRUE(pasted->marked);
    EXPECT_EQ(pasted->original, a);  // pasting aliases gives aliases
    EXPECT_EQ(a->aliasCount, 2);
    EXPECT_TRUE(project.selection.somethingMarked);
}

TEST_F(SequenceCommandsTest, ACopiedOriginalCannotBeDeletedButTheRestIs) {
    addMarked(project, 0, 0, 1024);
    copySequences(project);
    Sequence* original = sequencesOf(project, 0)[0];
    // Copying took the mark away. With it back, the original is a target again, but the alias in
    // the clipboard still counts and keeps it from being deleted.
    original->marked = 1;
    addMarked(project, 1, 0, 1024);
    deleteMarkedSequences(project);
    EXPECT_EQ(sequencesOf(project, 0).size(), 1u);
    EXPECT_TRUE(sequencesOf(project, 1).empty());
    EXPECT_EQ(song.requester.messages(),
              std::vector<std::string>{
                  "Sequences with aliases (possibly in clipboard)\ncannot be deleted"});
}

TEST_F(SequenceCommandsTest, AnAliasDeletedFirstFreesItsOriginalInTheSamePass) {
    Sequence* original = addSequence(project, 1, 0, 1024);
    // The alias is in the lower track and is reached first. Its removal brings the original's
    // count to 0 before track 1 is visited, so no message appears.
    Sequence* alias = addAlias(project, 0, *original, 0);
    original->marked = alias->marked = 1;
    project.activeSequence = original;
    deleteMarkedSequences(project);
    EXPECT_TRUE(sequencesOf(project, 0).empty());
    EXPECT_TRUE(sequencesOf(project, 1).empty());
    EXPECT_TRUE(song.requester.messages().empty());
    EXPECT_EQ(project.activeSequence, nullptr);
}

TEST_F(SequenceCommandsTest, AfterTheClipboardIsMadeRealPasteGivesIndependentCopies) {
    Sequence* original = addMarked(project, 0, 0, 1024, {controller(5, 1, 1)});
    copySequences(project);
    // The clipboard now owns its events, so the original's count drops to 0 and it can be deleted
    // without taking the clipboard's contents along.
    makeClipboardReal(project);
    EXPECT_EQ(original->aliasCount, 0);
    // The song goes, as it does when another project is loaded.
    original->marked = 1;
    deleteMarkedSequences(project);
    ASSERT_TRUE(sequencesOf(project, 0).empty());

    pasteSequences(project, 4096);
    ASSERT_EQ(sequencesOf(project, 0).size(), 1u);
    Sequence* pasted = sequencesOf(project, 0)[0];
    EXPECT_FALSE(pasted->isAlias());
    EXPECT_EQ(positionsOf(*pasted), std::vector<Tick>{5});
}

TEST_F(SequenceCommandsTest, ClipboardAliasCountsCanBeTakenOutForSaving) {
    Sequence* original = addMarked(project, 0, 0, 1024);
    copySequences(project);
    // The two adjustments belong together: after -1 the count covers the tracks alone, and +1 must
    // follow before the clipboard is cleared, because clearing takes its alias off the count
    // again.
    adjustClipboardAliasCounts(project, -1);
    EXPECT_EQ(original->aliasCount, 0);
    adjustClipboardAliasCounts(project, +1);
    EXPECT_EQ(original->aliasCount, 1);
    clearClipboard(project);
    EXPECT_EQ(original->aliasCount, 0);
    EXPECT_EQ(project.clipboard.head, nullptr);
}

TEST_F(SequenceCommandsTest, AnAliasThatCannotBeMadeRealLeavesTheClipboard) {
    Sequence* original = addMarked(project, 0, 0, 1024);
    copySequences(project);
    {
        // The failure lasts just for this block. The entry is dropped rather than kept as an
        // alias, so after the call nothing in the clipboard depends on the song's events, and the
        // original's count is still lowered.
        const auto scope = AllocationFailureScope::failAll();
        makeClipboardReal(project);
    }
    EXPECT_EQ(project.clipboard.head, nullptr);
    EXPECT_EQ(original->aliasCount, 0);
}

TEST_F(SequenceCommandsTest, AliasToRealReplacesMarkedAliasesWithCopies) {
    Sequence* original = addSequence(project, 0, 0, 1024, {controller(1, 1, 1)});
    Sequence* alias = addAlias(project, 1, *original, 2048);
    alias->marked = 1;
    // The copy keeps the alias's place at 2048 but takes its name and events from the original.
    // The alias itself is freed, so the pointer to it must not be used after this.
    aliasToReal(project);
    ASSERT_EQ(sequencesOf(project, 1).size(), 1u);
    Sequence* real = sequencesOf(project, 1)[0];
    EXPECT_FALSE(real->isAlias());
    EXPECT_EQ(real->start, 2048);
    EXPECT_EQ(real->name, original->name);
    EXPECT_NE(real->events, original->events);
    EXPECT_EQ(positionsOf(*real), std::vector<Tick>{1});
    EXPECT_EQ(original->aliasCount, 0);
}

TEST_F(SequenceCommandsTest, SetLoopAroundTheMarkedSequences) {
    addMarked(project, 0, 1024, 2048);
    addMarked(project, 3, 4096, 8192);
    setLoopAroundMarked(project);
    EXPECT_EQ(project.loop.start, 1024);
    EXPECT_EQ(project.loop.end, 8192);
    EXPECT_EQ(project.loop.enabled, 1);
}

TEST_F(SequenceCommandsTest, MovesAreLimitedByTheFirstAndLastTrackAndTickZero) {
    addMarked(project, 0, 512, 1024);
    addMarked(project, 3, 2048, 3072);
    // One limit holds for the whole group, so its shape is kept. A sequence is already in the last
    // track, which makes the track step 0, and the earliest start is 512, which cuts -1000 to -512
    // for both.
    moveMarkedSequences(project, 2, -1000);
    EXPECT_EQ(spansOf(project, 0), (Spans{{0, 512}}));
    EXPECT_EQ(spansOf(project, 3), (Spans{{1536, 2560}}));

    moveMarkedSequences(project, -1, 256);
    EXPECT_EQ(spansOf(project, 0), (Spans{{256, 768}}));
    EXPECT_EQ(spansOf(project, 3), (Spans{{1792, 2816}}));
}

TEST_F(SequenceCommandsTest, MovingAcrossTracksKeepsEachListInOrder) {
    Sequence* original = addSequence(project, 0, 4096, 5120);
    Sequence* alias = addAlias(project, 0, *original, 0);
    alias->marked = 1;
    addSequence(project, 2, 512, 1024);
    project.activeSequence = addMarked(project, 1, 3000, 4000);
    // A marked sequence must move once, even though the alias lands in track 1, which holds marked
    // sequences of its own. Its span of 100 to 1124 shows a single step. The active sequence stays
    // active in its new track.
    moveMarkedSequences(project, 1, 100);
    EXPECT_EQ(project.activeSequence->track, 2);
    EXPECT_EQ(spansOf(project, 0), (Spans{{4096, 5120}}));  // the original stays
    EXPECT_EQ(spansOf(project, 1), (Spans{{100, 1124}}));
    EXPECT_EQ(spansOf(project, 2), (Spans{{512, 1024}, {3100, 4100}}));
    EXPECT_EQ(alias->track, 1);
}

TEST_F(SequenceCommandsTest, ResizingAStartKeepsTheEventsWhereTheyPlay) {
    Sequence* original = addSequence(project, 0, 1024, 2048, {controller(10, 1, 1)});
    Sequence* alias = addAlias(project, 1, *original, 4096);
    alias->marked = 1;
    // Resizing a marked alias resizes its original, and the alias follows. The event at offset 10
    // sounded at 1034; with the start at 1280 its offset becomes -246, which is 1034 again. Events
    // before the start are kept, not cut off.
    resizeMarkedStarts(project, 256);
    EXPECT_EQ(original->start, 1280);
    EXPECT_EQ(positionsOf(*original), std::vector<Tick>{-246});
    EXPECT_EQ(alias->start, 4352);
    EXPECT_EQ(alias->end, 5120);

    resizeMarkedStarts(project, 2000);  // would pass the end: refused
    EXPECT_EQ(original->start, 1280);

    // The original now lasts from 1280 to 1536, that is 256 ticks, and the alias takes this length
    // from its own start. Another -256 would leave a length of zero, which is refused like a
    // negative one.
    resizeMarkedEnds(project, -512);
    EXPECT_EQ(original->end, 1536);
    EXPECT_EQ(alias->end, 4352 + 256);
    resizeMarkedEnds(project, -256);  // would reach the start: refused
    EXPECT_EQ(original->end, 1536);
}

TEST_F(SequenceCommandsTest, InPlaceCopiesReplaceTheMarksAndBecomeActive) {
    Sequence* a = addMarked(project, 0, 0, 1024, {controller(1, 1, 1)});
    Sequence* first = aliasMarkedInPlace(project);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->original, a);
    EXPECT_EQ(project.activeSequence, first);
    EXPECT_FALSE(a->marked);
    EXPECT_TRUE(first->marked);
    EXPECT_EQ(sequencesOf(project, 0).size(), 2u);

    // The marked sequence is now the alias, so this also shows that a real copy of an alias gets
    // events of its own and does not raise the original's count.
    Sequence* copy = copyMarkedInPlace(project);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isAlias());
    EXPECT_EQ(positionsOf(*copy), std::vector<Tick>{1});
    EXPECT_EQ(sequencesOf(project, 0).size(), 3u);
    EXPECT_EQ(a->aliasCount, 1);
}

TEST_F(SequenceCommandsTest, RestructuringCommandsAreRefusedWhilePlaying) {
    // The setup below gives the commands something to work on: a filled clipboard, two touching
    // sequences, an alias and an event beyond tick 512. Unchanged spans therefore come from the
    // refusal and not from a lack of targets.
    const std::pair<const char*, std::function<void(Project&)>> commands[] = {
        {"paste", [](Project& p) { pasteSequences(p, 0); }},
        {"delete", [](Project& p) { deleteMarkedSequences(p); }},
        {"split", [](Project& p) { splitMarkedSequences(p, 512); }},
        {"subdivide", [](Project& p) { subdivideSequence(p, p.track(0).sequences, 512); }},
        {"merge", [](Project& p) { mergeMarkedSequences(p); }},
        {"alias to real", [](Project& p) { aliasToReal(p); }},
        {"quantize", [](Project& p) { quantizeMarkedSequences(p, 8); }},
    };
    for (const auto& [name, command] : commands) {
        test::TestProject fresh;
        Sequence* original = addMarked(fresh.project, 0, 0, 1024, {controller(600, 1, 1)});
        addMarked(fresh.project, 0, 1024, 2048);
        addAlias(fresh.project, 0, *original, 4096)->marked = 1;
        copySequences(fresh.project);
        for (Sequence* s : sequencesOf(fresh.project, 0))
            s->marked = 1;
        // Set after the copy, so the clipboard is filled while the song is still stopped.
        fresh.project.playState = PlayState::Playing;
        command(fresh.project);
        EXPECT_EQ(spansOf(fresh.project, 0), (Spans{{0, 1024}, {1024, 2048}, {4096, 5120}}))
            << name;
        EXPECT_EQ(fresh.requester.messages(),
                  std::vector<std::string>{"Sequences cannot be changed while the song is playing"})
            << name;
    }
}

TEST_F(SequenceCommandsTest, DragsDoNothingWhilePlaying) {
    addMarked(project, 0, 1024, 2048);
    project.playState = PlayState::Recording;
    moveMarkedSequences(project, 1, 256);
    resizeMarkedStarts(project, 256);
    resizeMarkedEnds(project, 256);
    EXPECT_EQ(aliasMarkedInPlace(project), nullptr);
    EXPECT_EQ(spansOf(project, 0), (Spans{{1024, 2048}}));
    // Unlike the commands above, these are refused without a message; aliasMarkedInPlace tells its
    // caller by returning nullptr.
    EXPECT_TRUE(song.requester.messages().empty());
}

TEST_F(SequenceCommandsTest, QuantizeMovesTheStartToTheBeatOfTheFirstEvent) {
    struct Case {
        Event first;
        Tick start;
        Tick aliasStart;
    };
    // The start goes down to the beat at or before the first event. The controller is not rounded
    // and sounds at 1030, giving 1024, a shift of +24. The note-on becomes offset 0, sounds at
    // 1000 and gives 768, a shift of -232. The alias shifts by the same amount.
    const Case cases[] = {
        {controller(30, 1, 1), 1024, 4096 + 24},  // the events keep their places in the song
        {test::noteOn(30, 60), 768, 4096 - 232},  // the note-on is rounded to 0 first
    };
    for (const Case& c : cases) {
        test::TestProject fresh;
        fresh.project.trackCount = 2;
        Sequence* s = addMarked(fresh.project, 0, 1000, 3000, {c.first, controller(500, 1, 1)});
        Sequence* alias = addAlias(fresh.project, 1, *s, 4096);
        quantizeMarkedSequences(fresh.project, 8);
        EXPECT_EQ(s->start, c.start);
        EXPECT_EQ(s->end, 3000);
        // The second controller sounded at 1000 + 500. Its offset is changed against the shift of
        // the start, so the sum must still be 1500.
        EXPECT_EQ(std::int64_t{s->start} + positionsOf(*s).back(), 1500);
        EXPECT_EQ(alias->start, c.aliasStart);
    }
}

TEST_F(SequenceCommandsTest, QuantizeOfASequenceAtTheBottomOfTheTickRange) {
    // A damaged file can start a sequence anywhere: it comes up to tick 0.
    constexpr Tick kBottom = std::numeric_limits<Tick>::min();
    Sequence* s = addMarked(project, 0, kBottom, 4096, {controller(0, 1, 1)});
    quantizeMarkedSequences(project, 8);
    EXPECT_EQ(s->start, 0);
    EXPECT_EQ(s->end, 4096);
    // The event had offset 0 from a start at kBottom. With the start at 0, the offset has to be
    // kBottom itself to name the same tick.
    EXPECT_EQ(positionsOf(*s), std::vector<Tick>{kBottom});  // where it played before
}

}  // namespace
}  // namespace trelvo
