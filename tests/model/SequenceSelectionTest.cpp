/*
 * Tests how sequences on a song's tracks are found by position, marked, measured, summarized and
 * edited as a group. Each test gets a fresh project of four tracks, places sequences through the
 * fixture's helpers, calls one of the selection functions, then checks the sequences, the per-row
 * redraw requests or the project's selection summary. Marks are plain fields on the sequences, so
 * a test can set them directly and the functions under test pick them up. A redraw request stays
 * on its row until reset, so tests that check one clear all rows after placing and before the
 * call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "model/SequenceLifecycle.h"
#include "model/SequenceSelection.h"
#include "platform/memory/Allocation.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

constexpr Tick kMaxTick = std::numeric_limits<Tick>::max();

// A song of four tracks whose sequences the tests place; every redraw
// request is cleared before the operation under test.
class SequenceSelectionTest : public ::testing::Test {
protected:
    // Four tracks are in use, yet rows past them exist and can hold sequences, which the area test
    // relies on.
    SequenceSelectionTest() { project.trackCount = 4; }

    // Range, name and mark are filled in before insertion, so the insertion sees the finished
    // sequence. Ranges are half open: the tick at end no longer belongs to the sequence.
    Sequence& place(int track, Tick start, Tick end, std::string_view name = "",
                    std::uint16_t marked = 0) {
        // Ownership leaves the smart pointer here and the row's list takes over, so a test must
        // not free the returned sequence unless it unlinks it first.
        Sequence* s = tryCreate<Sequence>().release();
        s->start = start;
        s->end = end;
        s->name.assign(name);
        s->marked = marked;
        return insert(track, s);
    }

    // Places an alias with its original's length at a new start. With an original at 0 to 1024 and
    // start 2048, the alias runs from 2048 to 3072.
    Sequence& placeAlias(int track, Sequence& original, Tick start, std::uint16_t marked = 0) {
        Sequence* alias = makeAlias(project, original);
        // The length must be taken before start is overwritten, otherwise the end would be
        // measured from the new start.
        alias->end = start + (alias->end - alias->start);
        alias->start = start;
        alias->marked = marked;
        return insert(track, alias);
    }

    // Insertion takes two steps: the sequence is parked in the row's pending slot, then
    // insertPendingSequence moves it from there into the project.
    Sequence& insert(int track, Sequence* s) {
        project.row(track).pendingSequence = s;
        insertPendingSequence(project, track);
        return *s;
    }

    // The fixture does not call this by itself. A test calls it after its last placement, so that
    // a request seen later can only come from the operation being tested.
    void clearRequests() {
        for (TrackRowState& row : project.rows)
            row.redraw = RedrawRequest::None;
    }

    RedrawRequest request(int track) { return project.row(track).redraw; }

    // song must be declared before project, because members are initialized in this order and
    // project refers into song.
    test::TestProject song;
    Project& project = song.project;
};

// --- sequenceAt ---

TEST_F(SequenceSelectionTest, SequenceAtFindsTheLastSequenceUnderThePositionAndItsZone) {
    Sequence& a = place(0, 0, 1024);
    Sequence& b = place(0, 512, 2048);  // overlaps a, later in the list
    Sequence& shortOne = place(0, 4096, 4352);
    // A beat is 256 ticks here. Sequence b ends at 2048, so its last beat starts at 1792 and 1791
    // is still body. A miss reports a null sequence with the body zone.
    const struct {
        Tick position;
        Sequence* sequence;
        SequenceZone zone;
    } cases[] = {
        {-1, nullptr, SequenceZone::Body},
        {0, &a, SequenceZone::FirstBeat},
        {10, &a, SequenceZone::FirstBeat},
        {255, &a, SequenceZone::FirstBeat},
        {256, &a, SequenceZone::Body},
        {511, &a, SequenceZone::Body},
        {512, &b, SequenceZone::FirstBeat},  // both match: the later one wins
        {1023, &b, SequenceZone::Body},
        {1024, &b, SequenceZone::Body},
        {1791, &b, SequenceZone::Body},
        {1792, &b, SequenceZone::LastBeat},
        {2038, &b, SequenceZone::LastBeat},  // 10 ticks before its end
        {2047, &b, SequenceZone::LastBeat},
        {2048, nullptr, SequenceZone::Body},  // the end is not part of it
        // In a sequence of one beat both zones hold, and the last beat wins.
        {4096, &shortOne, SequenceZone::LastBeat},
        {4200, &shortOne, SequenceZone::LastBeat},
        {4351, &shortOne, SequenceZone::LastBeat},
    };
    for (const auto& c : cases) {
        const SequenceHit hit = sequenceAt(project, 0, c.position);
        EXPECT_EQ(hit.sequence, c.sequence) << c.position;
        EXPECT_EQ(hit.zone, c.zone) << c.position;
    }
}

TEST_F(SequenceSelectionTest, SequenceAtOutsideTheTracksOrAtTheEdgesOfTheRangeIsSound) {
    // Both sequences are 100 ticks long, shorter than a beat, and touch the limits of Tick.
    // Subtracting a beat from the end of low, or adding one to the start of high, would overflow,
    // so the zones must be worked out without leaving the range.
    Sequence& low =
        place(1, std::numeric_limits<Tick>::min(), std::numeric_limits<Tick>::min() + 100);
    Sequence& high = place(1, kMaxTick - 100, kMaxTick);
    EXPECT_EQ(sequenceAt(project, -1, 0).sequence, nullptr);
    EXPECT_EQ(sequenceAt(project, kMaxTracks, 0).sequence, nullptr);
    EXPECT_EQ(sequenceAt(project, 1, std::numeric_limits<Tick>::min()).sequence, &low);
    EXPECT_EQ(sequenceAt(project, 1, std::numeric_limits<Tick>::min()).zone,
              SequenceZone::LastBeat);
    EXPECT_EQ(sequenceAt(project, 1, kMaxTick - 1).sequence, &high);
    EXPECT_EQ(sequenceAt(project, 1, kMaxTick - 1).zone, SequenceZone::LastBeat);
}

// --- marking ---

TEST_F(SequenceSelectionTest, MarkTrackSequencesMarksTheWholeTrackOnly) {
    Sequence& a = place(1, 0, 256);
    // Already marked, so the call must leave it at 1 rather than toggle it.
    Sequence& b = place(1, 512, 768, "", 1);
    Sequence& other = place(2, 0, 256);
    clearRequests();
    markTrackSequences(project, 1);
    EXPECT_EQ(a.marked, 1);
    EXPECT_EQ(b.marked, 1);
    EXPECT_EQ(other.marked, 0);
    EXPECT_EQ(request(1), RedrawRequest::Marks);
    EXPECT_EQ(request(2), RedrawRequest::None);
}

TEST_F(SequenceSelectionTest, MarkFromPositionMarksWhatEndsAfterItAndKeepsOtherMarks) {
    Sequence& endsAfter = place(0, 0, 1280);
    Sequence& endsAt = place(1, 0, 1024);
    // Ends at 512, before the position, so its mark survives from earlier and its row needs no
    // redraw.
    Sequence& alreadyMarked = place(2, 0, 512, "", 1);
    Sequence& later = place(3, 4096, 5120);
    clearRequests();
    markFromPosition(project, 1024);
    EXPECT_EQ(endsAfter.marked, 1);
    EXPECT_EQ(endsAt.marked, 0);
    EXPECT_EQ(alreadyMarked.marked, 1);
    EXPECT_EQ(later.marked, 1);
    EXPECT_EQ(request(0), RedrawRequest::Marks);
    EXPECT_EQ(request(1), RedrawRequest::None);
    EXPECT_EQ(request(2), RedrawRequest::None);
    EXPECT_EQ(request(3), RedrawRequest::Marks);
}

TEST_F(SequenceSelectionTest, UnmarkAllSequencesClearsEveryMarkAndFlagsTheRowsThatHadOne) {
    Sequence& a = place(0, 0, 256, "", 1);
    Sequence& b = place(0, 256, 512, "", 1);
    Sequence& c = place(2, 0, 256);
    clearRequests();
    unmarkAllSequences(project);
    // The marks are unsigned and are added as int, so the sum is zero only if each one is.
    EXPECT_EQ(a.marked + b.marked + c.marked, 0);
    EXPECT_EQ(request(0), RedrawRequest::Marks);
    EXPECT_EQ(request(2), RedrawRequest::None);
}

TEST_F(SequenceSelectionTest, ToggleMarksInAreaInvertsWhatOverlapsTheTicksOfTheTracksBetween) {
    // Track 1: a sequence starting at the area's right edge, one ending at its
    // left edge, one overlapping, one marked inside.
    Sequence& startsAtRight = place(1, 2048, 3072);
    Sequence& endsAtLeft = place(1, 0, 1024);
    Sequence& overlaps = place(1, 512, 1536);
    Sequence& markedInside = place(1, 1280, 1536, "", 1);
    Sequence& track2 = place(2, 1024, 2048);
    Sequence& track0 = place(0, 1024, 2048);
    // The same area is given from both opposite corners, so the result must not depend on the
    // order of tracks or positions.
    for (auto [ta, tb, pa, pb] : {std::tuple{1, 2, 1024, 2048}, {2, 1, 2048, 1024}}) {
        // The operation inverts marks, so the second pass needs the starting state restored or it
        // would undo the first.
        startsAtRight.marked = endsAtLeft.marked = overlaps.marked = track2.marked = 0;
        track0.marked = 0;
        markedInside.marked = 1;
        clearRequests();
        toggleMarksInArea(project, ta, tb, pa, pb);
        EXPECT_EQ(startsAtRight.marked, 1);
        EXPECT_EQ(endsAtLeft.marked, 0);
        EXPECT_EQ(overlaps.marked, 1);
        EXPECT_EQ(markedInside.marked, 0);
        EXPECT_EQ(track2.marked, 1);
        EXPECT_EQ(track0.marked, 0);
        EXPECT_EQ(request(0), RedrawRequest::None);
        EXPECT_EQ(request(1), RedrawRequest::Marks);
        EXPECT_EQ(request(2), RedrawRequest::Marks);
    }
}

TEST_F(SequenceSelectionTest, ToggleMarksInAreaStopsAtTheLastTrackInUse) {
    Sequence& inUse = place(3, 0, 1024);
    Sequence& beyond = place(5, 0, 1024);  // a stray sequence past the tracks in use
    // Both positions are 0, and an area without width still hits a sequence covering that tick.
    // Track 100 is cut to the last one in use, 3.
    toggleMarksInArea(project, 2, 100, 0, 0);
    EXPECT_EQ(inUse.marked, 1);
    EXPECT_EQ(beyond.marked, 0);
    toggleMarksInArea(project, -3, 0, 0, 0);  // a track before the first one
}

// --- markedSpan ---

TEST_F(SequenceSelectionTest, MarkedSpanCoversTheMarkedSequencesOnly) {
    // With nothing placed, only anyMarked is meaningful to the test.
    EXPECT_FALSE(markedSpan(project).anyMarked);
    place(0, 0, 8192);  // not marked
    place(1, 1024, 2048, "", 1);
    place(3, 512, 1536, "", 1);
    place(2, 4096, 5120, "", 1);
    // The start comes from track 3 and the end from track 2, so the span is a minimum and a
    // maximum over all tracks. The unmarked sequence would stretch it to 0 and 8192.
    const MarkedSpan span = markedSpan(project);
    EXPECT_TRUE(span.anyMarked);
    EXPECT_EQ(span.start, 512);
    EXPECT_EQ(span.end, 5120);
}

// An end of 0 is a valid result here, so anyMarked, not the end, tells whether something is
// marked. A minimum search starting from 0 or above still has to reach -2048.
TEST_F(SequenceSelectionTest, MarkedSpanReportsMarkedSequencesThatEndAtOrBeforeZero) {
    place(0, -2048, -1024, "", 1);
    place(1, -512, 0, "", 1);
    const MarkedSpan span = markedSpan(project);
    EXPECT_TRUE(span.anyMarked);
    EXPECT_EQ(span.start, -2048);
    EXPECT_EQ(span.end, 0);
}

// --- selection summary ---

TEST_F(SequenceSelectionTest, SummaryTakesTheFirstMarkedSequenceAndFlagsDifferences) {
    Sequence& original = place(0, 0, 1024, "Riff", 1);
    original.transpose = 3;
    Sequence& alias = placeAlias(1, original, 2048, 1);
    alias.transpose = 3;
    place(2, 0, 1024, "Unmarked").transpose = -12;
    summarizeMarkedSequences(project);
    // A reference into the project, so later calls to summarizeMarkedSequences show through it.
    const SelectionSummary& summary = project.selection;
    EXPECT_TRUE(summary.somethingMarked);
    EXPECT_EQ(summary.name, "Riff");
    EXPECT_FALSE(summary.namesDiffer);  // the alias shows its original's name
    EXPECT_EQ(summary.transpose, 3);
    EXPECT_FALSE(summary.transposesDiffer);
    EXPECT_EQ(summary.mute, 0);
    EXPECT_FALSE(summary.mutesDiffer);
    EXPECT_EQ(summary.aliasCountTotal, 1);

    const struct {
        const char* what;
        void (*change)(Sequence&);
        bool SelectionSummary::*differs;
    } cases[] = {
        {"name", [](Sequence& s) { s.name.assign("Other"); }, &SelectionSummary::namesDiffer},
        {"transpose", [](Sequence& s) { s.transpose = 4; }, &SelectionSummary::transposesDiffer},
        {"mute", [](Sequence& s) { s.mute = 1; }, &SelectionSummary::mutesDiffer},
    };
    for (const auto& c : cases) {
        // Track 3 comes after the other marked sequences, so the original on track 0 remains the
        // first one. Each case changes a single property of an otherwise matching sequence.
        Sequence& third = place(3, 0, 1024, "Riff", 1);
        third.transpose = 3;
        c.change(third);
        summarizeMarkedSequences(project);
        EXPECT_TRUE(summary.*c.differs) << c.what;
        // The three flags add up as 0 or 1 each, so a sum of 1 proves that no other difference was
        // reported.
        EXPECT_EQ(summary.namesDiffer + summary.transposesDiffer + summary.mutesDiffer, 1)
            << c.what;
        // The first marked sequence's values stay.
        EXPECT_EQ(summary.name, "Riff");
        EXPECT_EQ(summary.transpose, 3);
        EXPECT_EQ(summary.mute, 0);
        // Unlink before freeing, so the list keeps no pointer to freed memory. If it stayed, the
        // second case would find both the name and the transpose differing.
        unlinkSequence(project, third);
        freeSequence(&third);
    }
}

TEST_F(SequenceSelectionTest, SummaryOfNothingMarkedIsTheClearedSummary) {
    Sequence& riff = place(0, 0, 1024, "Riff", 1);
    // A value other than the cleared 0, so a leftover from the previous summary would be noticed.
    riff.mute = 1;
    summarizeMarkedSequences(project);
    EXPECT_TRUE(project.selection.somethingMarked);
    riff.marked = 0;
    summarizeMarkedSequences(project);
    EXPECT_FALSE(project.selection.somethingMarked);
    EXPECT_TRUE(project.selection.name.empty());
    EXPECT_EQ(project.selection.mute, 0);

    riff.marked = 1;
    summarizeMarkedSequences(project);
    // The sequence is still marked, so the summary is empty because of this call and not for lack
    // of marks.
    clearSelectionSummary(project);
    EXPECT_FALSE(project.selection.somethingMarked);
    EXPECT_TRUE(project.selection.name.empty());
    EXPECT_EQ(project.selection.mute, 0);
    EXPECT_EQ(project.selection.aliasCountTotal, 0);
}

// --- editing the marked sequences ---

TEST_F(SequenceSelectionTest, RenamingAMarkedAliasRenamesItsOriginalAndRedrawsWhereItShows) {
    Sequence& original = place(0, 0, 1024, "Riff");
    Sequence& alias = placeAlias(1, original, 0, 1);
    // Neither this alias nor the original is marked, yet both show the new name, so rows 0 and 2
    // must be redrawn along with the marked rows 1 and 3.
    placeAlias(2, original, 0);
    Sequence& marked = place(3, 0, 1024, "Lead", 1);
    Sequence& untouched = place(3, 2048, 3072, "Pad");
    clearRequests();
    renameMarkedSequences(project, "Chorus");
    EXPECT_EQ(original.name, "Chorus");
    EXPECT_TRUE(alias.name.empty());
    EXPECT_EQ(marked.name, "Chorus");
    EXPECT_EQ(untouched.name, "Pad");
    for (int track = 0; track < 4; ++track)
        EXPECT_EQ(request(track), RedrawRequest::Content);
}

TEST_F(SequenceSelectionTest, RenameKeepsTo127Characters) {
    Sequence& s = place(0, 0, 1024, "Riff", 1);
    // A name that is too long is cut, not refused: of 200 characters the first 127 stay.
    renameMarkedSequences(project, std::string(200, 'x'));
    EXPECT_EQ(s.name, std::string(127, 'x'));
}

TEST_F(SequenceSelectionTest, TransposeAndMuteGoIntoEachMarkedSequenceItself) {
    Sequence& original = place(0, 0, 1024, "Riff");
    // Unlike a rename, these edits stop at the marked alias. The original keeps its own values and
    // its row is not redrawn.
    Sequence& alias = placeAlias(1, original, 0, 1);
    Sequence& unmarked = place(2, 0, 1024);
    clearRequests();
    setMarkedTranspose(project, -24);
    EXPECT_EQ(alias.transpose.load(), -24);
    EXPECT_EQ(original.transpose.load(), 0);
    EXPECT_EQ(unmarked.transpose.load(), 0);
    EXPECT_EQ(request(0), RedrawRequest::None);
    EXPECT_EQ(request(1), RedrawRequest::Content);

    // Row 1 still holds the request from the transpose, which would hide a missing one from the
    // mute.
    clearRequests();
    setMarkedMute(project, 1);
    EXPECT_EQ(alias.mute.load(), 1);
    EXPECT_EQ(original.mute.load(), 0);
    EXPECT_EQ(unmarked.mute.load(), 0);
    EXPECT_EQ(request(0), RedrawRequest::None);
    EXPECT_EQ(request(1), RedrawRequest::Content);
    EXPECT_EQ(request(2), RedrawRequest::None);
}

}  // namespace
}  // namespace trelvo
