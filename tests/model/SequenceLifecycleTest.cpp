/*
 * Checks how sequences are created, linked into tracks, sorted, aliased, copied and freed. A new
 * sequence belongs to its caller until it goes through a track's pending slot into the list, which
 * is ordered by start; unlinking hands it back for freeing. Aliases point at the original's events
 * and are counted in its aliasCount, so freeing one lowers the count and leaves the events alone.
 * After an original changes its length or its event list, updateAliases has to bring its aliases
 * in step. Failing allocations are forced within a scope to show what each function reports and
 * leaves behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "model/EventList.h"
#include "model/SequenceLifecycle.h"
#include "platform/memory/Allocation.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

constexpr Tick kMaxTick = std::numeric_limits<Tick>::max();

// Makes a bare sequence without events or track. The result is a raw pointer owned by the caller,
// who has to link it into a list or free it.
Sequence* record(Tick start, Tick end, std::string_view name = "") {
    Sequence* s = tryCreate<Sequence>().release();
    s->start = start;
    s->end = end;
    s->name.assign(name);
    return s;
}

// Puts a sequence into a track the way every command does: through the
// track's pending slot.
Sequence& insert(Project& project, int track, Sequence* sequence) {
    // The sequence must not be null: with an empty slot insertPendingSequence returns nullptr,
    // which the next line would dereference.
    project.row(track).pendingSequence = sequence;
    return *insertPendingSequence(project, track);
}

Sequence& place(Project& project, int track, Tick start, Tick end, std::string_view name = "") {
    return insert(project, track, record(start, end, name));
}

std::vector<Sequence*> listOf(const Project& project, int track) {
    std::vector<Sequence*> list;
    for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next)
        list.push_back(s);
    return list;
}

// Aliases of an original in the tracks and the clipboard: what its alias
// count must say.
int aliasesOf(const Project& project, const Sequence& original) {
    int count = 0;
    // Goes through all kMaxTracks tracks and not just trackCount, so an alias in a track beyond
    // the used ones is counted too.
    for (int t = 0; t < kMaxTracks; ++t)
        for (Sequence* s = project.track(t).sequences; s != nullptr; s = s->next)
            count += s->original == &original;
    for (Sequence* s = project.clipboard.head; s != nullptr; s = s->next)
        count += s->original == &original;
    return count;
}

// An original with a few events in its first block.
Sequence& placeWithEvents(Project& project, int track, Tick start, Tick end, int events) {
    Sequence* s = record(start, end, "Riff");
    s->events = allocEventBlock();
    // Event i sits at i * 64 with note 60 + i, so the third of three is at 128 with note 62. One
    // block is allocated, so the events must fit into it and leave room for the end marker.
    for (int i = 0; i < events; ++i) {
        s->events->slots[static_cast<std::size_t>(i)] =
            Event{i * 64, 0x90, static_cast<std::uint8_t>(60 + i), 100};
    }
    return insert(project, track, s);
}

// --- newSequence ---

TEST(SequenceLifecycleTest, NewSequenceStartsOnTheBeatLastsFourBeatsAndIsNamedAfterItsTrack) {
    test::TestProject song;
    song.project.track(2).name.assign("Bass");
    // Position 1000 goes down to the beat at 768, and four beats of 256 ticks give the end 1792.
    // The sequence is not linked into track 2, which is why the test frees it itself.
    Sequence* s = newSequence(song.project, 2, 1000, true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "Bass");
    EXPECT_EQ(s->start, 768);
    EXPECT_EQ(s->end, 1792);
    EXPECT_EQ(s->transpose.load(), 0);
    EXPECT_EQ(s->marked, 0);
    EXPECT_EQ(s->mute.load(), 0);
    EXPECT_FALSE(s->isAlias());
    EXPECT_EQ(s->aliasCount, 0);
    EXPECT_EQ(s->next, nullptr);
    ASSERT_NE(s->events, nullptr);
    EXPECT_TRUE(s->events->slots[0].isEndMarker());
    freeSequence(s);

    Sequence* bare = newSequence(song.project, 2, 1000, false);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->events, nullptr);
    freeSequence(bare);
}

TEST(SequenceLifecycleTest, NewSequenceStartsAtTheBeatAtOrBeforeThePositionAcrossTheRange) {
    test::TestProject song;
    const struct {
        Tick position, start, end;
    } cases[] = {
        {0, 0, 1024},
        {255, 0, 1024},
        {256, 256, 1280},
        {-1, -256, 768},
        // The end keeps to the range instead of wrapping below the start.
        {kMaxTick, kMaxTick - 255, kMaxTick},
    };
    for (const auto& c : cases) {
        Sequence* s = newSequence(song.project, 0, c.position, false);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->start, c.start) << c.position;
        EXPECT_EQ(s->end, c.end) << c.position;
        freeSequence(s);
    }
}

TEST(SequenceLifecycleTest, NewSequenceReportsAShortageOnlyByItsResult) {
    test::TestProject song;
    {
        // The first allocation is the record itself, so there is nothing to return.
        const auto scope = AllocationFailureScope::failOnly(1);
        EXPECT_EQ(newSequence(song.project, 0, 0, true), nullptr);
    }
    {
        // The record is had, its first block is not: a sequence without events.
        const auto scope = AllocationFailureScope::failOnly(2);
        Sequence* s = newSequence(song.project, 0, 0, true);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->events, nullptr);
        freeSequence(s);
    }
    // Neither shortage shows a message, so a caller has to look at both the pointer and its events
    // and report the problem itself.
    EXPECT_TRUE(song.requester.calls().empty());
}

// --- insertPendingSequence and the song length ---

TEST(SequenceLifecycleTest, InsertPendingSequenceGoesInFrontOfTheFirstSequenceStartingAtOrAfterIt) {
    const struct {
        Tick start;
        std::size_t index;
    } cases[] = {{-256, 0}, {0, 0}, {512, 1}, {1024, 1}, {1536, 2}, {2048, 2}, {4096, 3}};
    // With starts 0, 1024 and 2048 in the list, a new 1024 goes to index 1, ahead of its equal,
    // while 1536 goes to index 2. Only a start beyond 2048 reaches the end of the list.
    for (const auto& c : cases) {
        test::TestProject song;
        for (Tick start : {0, 1024, 2048})
            place(song.project, 1, start, start + 512);
        // Placing the three sequences has already asked for a redraw. Clearing the request shows
        // that the insertion below makes its own.
        song.project.row(1).redraw = RedrawRequest::None;

        Sequence* s = record(c.start, c.start + 256);
        song.project.row(1).pendingSequence = s;
        EXPECT_EQ(insertPendingSequence(song.project, 1), s);

        const std::vector<Sequence*> list = listOf(song.project, 1);
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list[c.index], s) << c.start;
        EXPECT_EQ(s->track, 1);
        EXPECT_EQ(song.project.row(1).pendingSequence, nullptr);
        EXPECT_EQ(song.project.row(1).redraw, RedrawRequest::Content);
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                                   [](auto* a, auto* b) { return a->start < b->start; }));
    }
}

TEST(SequenceLifecycleTest, InsertPendingSequenceWithAnEmptySlotDoesNothing) {
    test::TestProject song;
    // An empty slot is no error: nothing is linked and no redraw is requested.
    EXPECT_EQ(insertPendingSequence(song.project, 3), nullptr);
    EXPECT_EQ(song.project.row(3).redraw, RedrawRequest::None);
    EXPECT_EQ(song.project.track(3).sequences, nullptr);
}

TEST(SequenceLifecycleTest, InsertingASequenceGrowsTheSongWhenItEndsBeyondIt) {
    test::TestProject song;
    place(song.project, 0, 0, 25600);
    EXPECT_EQ(song.project.songLength, 100);
    // The song is 100 beats long, or 25600 ticks. An end at 25856 is 101 beats, and the song grows
    // to 30 beats more than that, 131.
    place(song.project, 0, 0, 25856);
    EXPECT_EQ(song.project.songLength, 131);
}

TEST(SequenceLifecycleTest, SongLengthRuleInWholeBeatsKeepsToSixteenBits) {
    const struct {
        std::uint16_t length;
        Tick end;
        // The end is divided into whole beats first, so 25855 still counts as 100. Growth adds 30
        // beats: 10496 / 256 is 41, giving 71. At 65505 beats the sum is exactly 65535, and one
        // beat more would no longer fit.
        std::uint16_t grown;
    } cases[] = {
        {100, 25600, 100},  // 100 beats: not beyond
        {100, 25855, 100},  // still 100 whole beats
        {100, 25856, 131},  // 101 beats + 30
        {100, -5000, 100},  // negative ends never shrink it
        {40, 10240, 40},    // equal
        {40, 10496, 71},    // one more
        {100, 65505 * 256, 65535},
        // Beyond the 16-bit count it stays at the top instead of wrapping.
        {100, 65506 * 256, 65535},
        {100, kMaxTick, 65535},
        {65535, kMaxTick, 65535},
    };
    for (const auto& c : cases) {
        test::TestProject song;
        song.project.songLength = c.length;
        growSongTo(song.project, c.end);
        EXPECT_EQ(song.project.songLength, c.grown) << c.length << " " << c.end;
    }
}

// --- resortTrack ---

// Links sequences with the given starts into track 0 in this order, each
// tagged with its place in the file identity.
void linkStarts(Project& project, const std::vector<Tick>& starts, Tick length = 256) {
    // The list is linked by hand because insertPendingSequence would put the sequences in order
    // itself and leave nothing to sort. The link points at the place where the next sequence is to
    // be hooked in, so the head needs no special case.
    Sequence** link = &project.track(0).sequences;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        Sequence* s = record(starts[i], starts[i] + length);
        s->track = 0;
        s->fileIdentity = static_cast<std::uint32_t>(i);
        *link = s;
        link = &s->next;
    }
}

std::vector<std::uint32_t> tagsOf(const Project& project) {
    std::vector<std::uint32_t> tags;
    for (Sequence* s : listOf(project, 0))
        tags.push_back(s->fileIdentity);
    return tags;
}

// What sorting by start with equal starts in list order gives.
std::vector<std::uint32_t> stableOrder(const std::vector<Tick>& starts) {
    std::vector<std::uint32_t> tags(starts.size());
    for (std::size_t i = 0; i < tags.size(); ++i)
        tags[i] = static_cast<std::uint32_t>(i);
    // Sorts the tags, not the starts, so the result can be compared directly with tagsOf. For
    // starts 256, 0, 256 it gives 1, 0, 2.
    std::stable_sort(tags.begin(), tags.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return starts[a] < starts[b]; });
    return tags;
}

TEST(SequenceLifecycleTest, ResortTrackOrdersByStartKeepingTheListOrderOfEqualStarts) {
    // Covers the empty list, a single sequence, sorted and reversed lists, equal starts and a
    // single sequence out of place at either end. Equal starts must keep their order, which the
    // tags make visible.
    const std::vector<std::vector<Tick>> cases = {
        {},
        {512},
        {0, 256, 512},
        {512, 256, 0},
        {256, 0, 256, 0, 256},
        {1024, 1024, 1024},
        {0, 0, 1024, -512, 1024, 0},
        {2048, 0, 256, 512, 768},  // one out of place at the head
        {0, 256, 512, 768, -256},  // and at the tail
    };
    for (const auto& starts : cases) {
        test::TestProject song;
        linkStarts(song.project, starts);
        resortTrack(song.project, 0);
        EXPECT_EQ(tagsOf(song.project), stableOrder(starts)) << ::testing::PrintToString(starts);
    }
}

TEST(SequenceLifecycleTest, ResortTrackMatchesAStableSortOnRandomLists) {
    // The seed is fixed so that a failing round can be repeated. The expected order is worked out
    // from the same starts, so the test does not depend on which numbers come out.
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round) {
        const int size = round < 150 ? round % 40 : 1000;
        // A range of 4 allows five different starts, 0 to 1024, so longer lists are full of ties
        // that test stability. The first 150 rounds have 0 to 39 sequences, the last 50 have 1000.
        const Tick range = round % 3 == 0 ? 4 : 1000;  // many or few equal starts
        std::uniform_int_distribution<Tick> pick(0, range);
        std::vector<Tick> starts(static_cast<std::size_t>(size));
        for (Tick& start : starts)
            start = pick(random) * 256;

        test::TestProject song;
        linkStarts(song.project, starts);
        resortTrack(song.project, 0);
        ASSERT_EQ(tagsOf(song.project), stableOrder(starts)) << "round " << round;
    }
}

TEST(SequenceLifecycleTest, ResortTrackNeedsNoMemoryAndShowsNothing) {
    test::TestProject song;
    linkStarts(song.project, {768, 512, 256, 0});
    // Sorting has to work by relinking the existing sequences. If it asked for memory, it could
    // fail here and leave the track out of order.
    const auto scope = AllocationFailureScope::failAll();
    resortTrack(song.project, 0);
    EXPECT_EQ(tagsOf(song.project), (std::vector<std::uint32_t>{3, 2, 1, 0}));
    EXPECT_TRUE(song.requester.calls().empty());
}

TEST(SequenceLifecycleTest, ResortTrackGrowsTheSongToTheEndOfTheLastSequenceOfTheList) {
    const struct {
        Tick laterEnd, earlierEnd;  // ends of the sequences starting at 1024 and at 0
        std::uint16_t length;
    } cases[] = {
        {200 * 256, 256, 230},
        // The last sequence counts, not the one ending last.
        {44 * 256, 200 * 256, 100},
    };
    for (const auto& c : cases) {
        test::TestProject song;
        linkStarts(song.project, {1024, 0});
        // Before sorting, the head is still the sequence starting at 1024 and the one starting at
        // 0 follows it, so the later one gets laterEnd.
        song.project.track(0).sequences->end = c.laterEnd;
        song.project.track(0).sequences->next->end = c.earlierEnd;
        resortTrack(song.project, 0);
        EXPECT_EQ(song.project.songLength, c.length) << c.laterEnd;
    }
}

// --- unlinking and freeing ---

TEST(SequenceLifecycleTest, UnlinkSequenceClosesTheEditorOnItAndTakesItOutOfItsList) {
    // Head, middle and tail take different links: removing the head changes the track's own
    // pointer, the others change the next of the sequence before them.
    for (std::size_t which : {0u, 1u, 2u}) {
        test::TestProject song;
        Sequence* list[] = {&place(song.project, 4, 0, 256, "A"),
                            &place(song.project, 4, 256, 512, "B"),
                            &place(song.project, 4, 512, 768, "C")};
        Sequence& s = *list[which];
        song.project.row(4).redraw = RedrawRequest::None;
        song.project.activeSequence = &s;

        unlinkSequence(song.project, s);

        EXPECT_EQ(song.observer.calls,
                  std::vector<std::string>{"closeEditorFor " + std::string(s.name.view())});
        // The sequence is cut loose completely but not freed. It no longer names a track or a
        // neighbour, so it can be freed here or put into another list.
        EXPECT_EQ(s.next, nullptr);
        EXPECT_EQ(s.track, -1);
        EXPECT_EQ(song.project.activeSequence, nullptr);
        EXPECT_EQ(song.project.row(4).redraw, RedrawRequest::Content);
        std::vector<Sequence*> rest(std::begin(list), std::end(list));
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(which));
        EXPECT_EQ(listOf(song.project, 4), rest);
        freeSequence(&s);
    }
}

TEST(SequenceLifecycleTest, UnlinkSequenceKeepsAnotherActiveSequence) {
    test::TestProject song;
    Sequence& a = place(song.project, 0, 0, 256);
    Sequence& b = place(song.project, 0, 256, 512);
    song.project.activeSequence = &b;
    unlinkSequence(song.project, a);
    EXPECT_EQ(song.project.activeSequence, &b);
    freeSequence(&a);
}

TEST(SequenceLifecycleTest, FreeingAnAliasLowersItsOriginalsCountAndLeavesTheEvents) {
    test::TestProject song;
    Sequence& original = placeWithEvents(song.project, 0, 0, 1024, 3);
    Sequence* alias = makeAlias(song.project, original);
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(original.aliasCount, 1);
    // The alias's events pointer is the original's. Freeing tells the two apart by the link to the
    // original: an alias lowers the count, while an original gives up its event list.
    freeSequence(alias);
    EXPECT_EQ(original.aliasCount, 0);
    EXPECT_EQ(countEvents(original.events), 3u);  // still there (the sanitizer would object)
    // Null is accepted, so callers need no check of their own.
    freeSequence(nullptr);
}

TEST(SequenceLifecycleTest, FreeTrackSequencesClosesTheEditorOnEachInListOrderAndEmptiesTheList) {
    test::TestProject song;
    Sequence& original = placeWithEvents(song.project, 0, 0, 1024, 2);
    place(song.project, 1, 0, 256, "A");
    Sequence* alias = makeAlias(song.project, original);
    // A start of 512 puts the alias between A at 0 and C at 1024, so the expected calls also show
    // the list order. An alias has no name of its own, and the observer reports its original's,
    // "Riff".
    alias->start = 512;
    alias->end = 1536;
    insert(song.project, 1, alias);
    Sequence& c = place(song.project, 1, 1024, 1280, "C");
    song.project.activeSequence = &c;
    song.observer.calls.clear();

    freeTrackSequences(song.project, 1);

    EXPECT_EQ(song.project.track(1).sequences, nullptr);
    EXPECT_EQ(
        song.observer.calls,
        (std::vector<std::string>{"closeEditorFor A", "closeEditorFor Riff", "closeEditorFor C"}));
    EXPECT_EQ(song.project.activeSequence, nullptr);
    EXPECT_EQ(song.project.row(1).redraw, RedrawRequest::Content);
    // The caller adjusts the counts: the alias's count is left as it was.
    EXPECT_EQ(original.aliasCount, 1);
    EXPECT_EQ(countEvents(original.events), 2u);
    // No alias is left, but the count still says 1. The test does the caller's part and sets it
    // right before the project goes.
    original.aliasCount = 0;
}

TEST(SequenceLifecycleTest, FreeTrackSequencesTellsTheEditorBeforeAnOriginalGoesAheadOfItsAlias) {
    test::TestProject song;
    Sequence& original = placeWithEvents(song.project, 0, 0, 1024, 2);
    Sequence* alias = makeAlias(song.project, original);
    // The later start puts the alias behind its original in the same list. The editor must hear of
    // both before either is freed, since the alias's call reads the original's name.
    alias->start = 2048;
    alias->end = 3072;
    insert(song.project, 0, alias);
    song.observer.calls.clear();
    // The observer looks at the alias's original, released first in the list.
    freeTrackSequences(song.project, 0);
    EXPECT_EQ(song.observer.calls,
              (std::vector<std::string>{"closeEditorFor Riff", "closeEditorFor Riff"}));
}

// --- aliases and real copies ---

TEST(SequenceLifecycleTest, MakeAliasTakesPositionAndSettingsFromItsSequenceAndSharesTheEvents) {
    test::TestProject song;
    Sequence& original = placeWithEvents(song.project, 2, 512, 1536, 3);
    original.transpose = 5;
    original.mute = 1;

    Sequence* alias = makeAlias(song.project, original);
    ASSERT_NE(alias, nullptr);
    // The name stays empty and is found through source(), so renaming the original also renames
    // its aliases. Position, transpose and mute are the alias's own values and can be changed
    // apart from the original.
    EXPECT_TRUE(alias->name.empty());
    EXPECT_EQ(alias->start, 512);
    EXPECT_EQ(alias->end, 1536);
    EXPECT_EQ(alias->transpose.load(), 5);
    EXPECT_EQ(alias->mute.load(), 1);
    EXPECT_EQ(alias->track, 2);
    // The alias comes back marked and with its track set, yet it is in no list. The caller still
    // has to insert it or free it.
    EXPECT_EQ(alias->marked, 1);
    EXPECT_EQ(alias->original, &original);
    EXPECT_EQ(alias->events, original.events);
    EXPECT_EQ(alias->aliasCount, 0);
    EXPECT_EQ(alias->next, nullptr);
    EXPECT_EQ(original.aliasCount, 1);
    EXPECT_EQ(alias->source().name, "Riff");
    freeSequence(alias);
}

TEST(SequenceLifecycleTest, AnAliasOfAnAliasRefersToTheFirstOriginal) {
    test::TestProject song;
    Sequence& original = placeWithEvents(song.project, 0, 0, 1024, 1);
    Sequence& first = insert(song.project, 1, makeAlias(song.project, original));
    first.start = 4096;
    first.end = 5120;
    Sequence* second = makeAlias(song.project, first);
    ASSERT_NE(second, nullptr);
    // Aliases never form a chain: the second takes its position from the first, 4096, but its link
    // and count go to the original. The first can therefore be freed without leaving the second
    // pointing at it.
    EXPECT_EQ(second->original, &original);
    EXPECT_EQ(second->start, 4096);
    EXPECT_EQ(original.aliasCount, 2);
    EXPECT_EQ(first.aliasCount, 0);
    freeSequence(second);
}

TEST(SequenceLifecycleTest, MakeAliasWithoutMemoryShowsTheAliasMessageAndLeavesTheCount) {
    // Pins the wording of the catalog entry first, so the later comparison with the same entry
    // says something about the text shown.
    EXPECT_EQ(catalogText(176), "Not enough memory for alias\n<Sequenzen>");
    test::TestProject song;
    Sequence& original = placeWithEvents(song.project, 0, 0, 1024, 1);
    {
        const auto scope = AllocationFailureScope::failAll();
        EXPECT_EQ(makeAlias(song.project, original), nullptr);
    }
    EXPECT_EQ(song.requester.messages(), std::vector<std::string>{std::string(catalogText(176))});
    // The count goes up only once the alias exists. Counting first would leave an original that
    // seems to have an alias and cannot be deleted.
    EXPECT_EQ(original.aliasCount, 0);
}

TEST(SequenceLifecycleTest, MakeAliasRefusesOneMoreThanTheCountCanHold) {
    test::TestProject song;
    Sequence& original = placeWithEvents(song.project, 0, 0, 1024, 1);
    // The count is a signed 16-bit number. One more than 32767 would not fit, so makeAlias gives
    // up with a message and leaves the count as it is.
    original.aliasCount = std::numeric_limits<std::int16_t>::max();
    EXPECT_EQ(makeAlias(song.project, original), nullptr);
    EXPECT_EQ(original.aliasCount, std::numeric_limits<std::int16_t>::max());
    EXPECT_EQ(song.requester.messages().size(), 1u);
    // The count was set by hand and stands for no real aliases, so it goes back to 0 before the
    // project is torn down.
    original.aliasCount = 0;
}

TEST(SequenceLifecycleTest, MakeRealCopyOfAnAliasIsAnOriginalWithItsOwnCopyOfTheEvents) {
    test::TestProject song;
    Sequence& original = placeWithEvents(song.project, 0, 0, 1024, 3);
    Sequence& alias = insert(song.project, 3, makeAlias(song.project, original));
    // These values differ from the original's to show where the copy gets them: position,
    // transpose and mute from the alias, name and events from the original.
    alias.start = 2048;
    alias.end = 3072;
    alias.transpose = -7;
    alias.mute = 1;

    Sequence* copy = makeRealCopy(song.project, alias);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Riff");
    EXPECT_EQ(copy->start, 2048);
    EXPECT_EQ(copy->end, 3072);
    EXPECT_EQ(copy->transpose.load(), -7);
    EXPECT_EQ(copy->mute.load(), 1);
    EXPECT_EQ(copy->track, 3);
    EXPECT_EQ(copy->marked, 1);
    EXPECT_FALSE(copy->isAlias());
    EXPECT_EQ(copy->aliasCount, 0);
    EXPECT_EQ(copy->next, nullptr);
    ASSERT_NE(copy->events, nullptr);
    EXPECT_NE(copy->events, original.events);
    EXPECT_EQ(countEvents(copy->events), 3u);
    // The third event carries note 60 + 2, so the contents were copied and not just the number of
    // events.
    EXPECT_EQ(copy->events->slots[2].data1, 62);
    EXPECT_EQ(original.aliasCount, 1);  // a real copy is no alias

    freeSequence(copy);
    // Freeing the copy gives up its own event list. Had it shared the original's, the events
    // counted here would be gone.
    EXPECT_EQ(countEvents(original.events), 3u);
}

TEST(SequenceLifecycleTest, MakeRealCopyWithoutMemoryForTheRecordShowsTheSequenceMessage) {
    EXPECT_EQ(catalogText(174), "Not enough memory for sequence\n<Sequenzen>");
    test::TestProject song;
    Sequence& original = placeWithEvents(song.project, 0, 0, 1024, 3);
    {
        // Fails the first allocation, the record. The message is entry 174 for a sequence, not
        // entry 176, which makeAlias shows.
        const auto scope = AllocationFailureScope::failOnly(1);
        EXPECT_EQ(makeRealCopy(song.project, original), nullptr);
    }
    EXPECT_EQ(song.requester.messages(), std::vector<std::string>{std::string(catalogText(174))});
}

// --- updateAliases ---

TEST(SequenceLifecycleTest, UpdateAliasesGivesEveryAliasTheOriginalsLengthAndList) {
    test::TestProject song;
    song.project.trackCount = 4;
    Sequence& original = placeWithEvents(song.project, 0, 0, 2048, 2);
    Sequence& a = insert(song.project, 1, makeAlias(song.project, original));
    Sequence* b = makeAlias(song.project, original);
    b->start = 8192;
    b->end = 10240;
    insert(song.project, 3, b);
    Sequence& unrelated = place(song.project, 2, 0, 2048);
    // The insertions above asked for redraws. With the requests cleared, the ones found later come
    // from updateAliases.
    for (TrackRowState& row : song.project.rows)
        row.redraw = RedrawRequest::None;

    // Shortened, with a new first block.
    original.end = 1024;
    // From the moment the old block is freed, the aliases point at memory that is gone.
    // updateAliases must run before anything reads events through an alias, and it has to replace
    // their pointers without following them.
    EventBlock* replaced = original.events;
    original.events = allocEventBlock();
    freeEventList(replaced);
    updateAliases(song.project, original, 0);

    // An alias keeps its start and gets the original's length of 1024, so the one at 8192 now ends
    // at 9216. Only rows holding an alias of this original are redrawn; the original's own row is
    // left to the caller.
    EXPECT_EQ(a.start, 0);
    EXPECT_EQ(a.end, 1024);
    EXPECT_EQ(b->start, 8192);
    EXPECT_EQ(b->end, 9216);
    EXPECT_EQ(a.events, original.events);
    EXPECT_EQ(b->events, original.events);
    EXPECT_EQ(unrelated.end, 2048);
    EXPECT_EQ(song.project.row(0).redraw, RedrawRequest::None);
    EXPECT_EQ(song.project.row(1).redraw, RedrawRequest::Content);
    EXPECT_EQ(song.project.row(2).redraw, RedrawRequest::None);
    EXPECT_EQ(song.project.row(3).redraw, RedrawRequest::Content);

    // The events moved 512 ticks to the left: so do the aliases.
    updateAliases(song.project, original, -512);
    EXPECT_EQ(a.start, -512);
    EXPECT_EQ(a.end, 512);
    EXPECT_EQ(b->start, 7680);
    EXPECT_EQ(b->end, 8704);
}

TEST(SequenceLifecycleTest, UpdateAliasesAlsoKeepsTheClipboardsAliasesInStep) {
    test::TestProject song;
    Sequence& original = placeWithEvents(song.project, 0, 0, 2048, 2);
    Sequence* copied = makeAlias(song.project, original);
    copied->start = 4096;
    copied->end = 6144;
    // The copied alias is in no track and is found only through the clipboard. If it were passed
    // over, pasting it later would bring back the old length.
    song.project.clipboard.head = copied;

    original.end = 1024;
    updateAliases(song.project, original, 256);
    // The start moves from 4096 by 256 to 4352, and the original's new length of 1024 gives the
    // end 5376.
    EXPECT_EQ(copied->start, 4352);
    EXPECT_EQ(copied->end, 5376);
}

TEST(SequenceLifecycleTest, UpdateAliasesKeepsStartsAndEndsInTheTickRange) {
    test::TestProject song;
    Sequence& original = placeWithEvents(song.project, 0, 0, 2048, 1);
    Sequence* alias = makeAlias(song.project, original);
    alias->start = kMaxTick - 4096;
    insert(song.project, 1, alias);
    // The start is 4096 below the top and the shift is 8192, so the sum passes the range. Both
    // start and end stop at kMaxTick, which leaves the alias with no length instead of wrapping to
    // a negative tick.
    updateAliases(song.project, original, 8192);
    EXPECT_EQ(alias->start, kMaxTick);
    EXPECT_EQ(alias->end, kMaxTick);
}

TEST(SequenceLifecycleTest, UpdateAliasesOfAnOriginalWithoutAliasesTouchesNothing) {
    test::TestProject song;
    Sequence& original = placeWithEvents(song.project, 0, 0, 2048, 1);
    song.project.row(0).redraw = RedrawRequest::None;
    updateAliases(song.project, original, 1024);
    // The shift is meant for aliases alone. The original keeps its start even when a shift is
    // given, so a caller moves it separately.
    EXPECT_EQ(original.start, 0);
    EXPECT_EQ(song.project.row(0).redraw, RedrawRequest::None);
}

TEST(SequenceLifecycleTest, AliasCountFollowsTheAliasesInTracksAndClipboard) {
    test::TestProject song;
    song.project.trackCount = 3;
    Sequence& original = placeWithEvents(song.project, 0, 0, 1024, 1);
    Sequence& inTrack = insert(song.project, 1, makeAlias(song.project, original));
    insert(song.project, 2, makeAlias(song.project, inTrack));  // alias of the alias
    Sequence* clipped = makeAlias(song.project, inTrack);
    song.project.clipboard.head = clipped;
    // All three count on the original, although two were made from an alias. aliasesOf counts the
    // links independently, so the two numbers check each other.
    EXPECT_EQ(original.aliasCount, 3);
    EXPECT_EQ(aliasesOf(song.project, original), 3);

    // Unlinking comes first, while the sequence is still valid; freeing it in the list would leave
    // the track pointing at released memory. The count goes from 3 to 2.
    unlinkSequence(song.project, inTrack);
    freeSequence(&inTrack);
    EXPECT_EQ(original.aliasCount, aliasesOf(song.project, original));

    // The copy is made before the clipped alias is freed, because it is read from it. The
    // clipboard's head is switched in between, so it never points at a freed sequence. The alias
    // in track 2 is the one that remains.
    Sequence* real = makeRealCopy(song.project, *clipped);
    song.project.clipboard.head = real;
    freeSequence(clipped);
    EXPECT_EQ(original.aliasCount, 1);
    EXPECT_EQ(original.aliasCount, aliasesOf(song.project, original));
}

}  // namespace
}  // namespace trelvo
