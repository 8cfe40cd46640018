/*
 * Checks the marker list of a project: ordered insertion, lookup, removal, sorting, bar numbers,
 * tempo times, jumps between text markers and the user's edits. The base fixture gives short
 * access to a TestProject and can also link markers out of order; the editing fixture adds the
 * default markers and starts with an empty observer record. A project keeps two sets of pointers
 * into this list, the markers in force at the edit position and at the song position, and the
 * tests check that edits keep them up to date. A beat is 256 position units, which is the base of
 * the numbers in the bar and time tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "catalog/Catalog.h"
#include "model/Markers.h"
#include "model/TimeConversion.h"
#include "platform/memory/Allocation.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

constexpr MarkerType kTempo = MarkerType::Tempo;
constexpr MarkerType kSignature = MarkerType::Signature;
constexpr MarkerType kText = MarkerType::Text;

class MarkersTest : public ::testing::Test {
protected:
    Project& project() { return song.project; }
    MarkerList& list() { return song.project.markers; }

    Marker* add(MarkerType type, std::uint32_t position, std::uint16_t value = 0,
                std::uint16_t beats = 0) {
        return addMarker(project(), type, position, value, beats);
    }

    // Links a marker at the end whatever its position, for lists out of order.
    Marker* append(MarkerType type, std::uint32_t position) {
        // This goes around addMarker, which would put the marker in its ordered place. On an empty
        // list the tail is null, and linkAfter then makes the marker the head.
        auto* marker = new Marker;
        marker->type = type;
        marker->position = position;
        Marker* tail = list().head();
        while (tail != nullptr && tail->next != nullptr)
            tail = tail->next;
        list().linkAfter(tail, marker);
        return marker;
    }

    std::vector<Marker*> markers() {
        std::vector<Marker*> all;
        for (Marker* m = list().head(); m != nullptr; m = m->next)
            all.push_back(m);
        return all;
    }

    // The markers after the first `skipped` (the defaults).
    std::vector<Marker*> markersAfter(std::size_t skipped) {
        // `skipped` may not be greater than the number of markers, or the start iterator would
        // pass the end.
        const auto all = markers();
        return {all.begin() + static_cast<std::ptrdiff_t>(skipped), all.end()};
    }

    std::vector<std::uint32_t> positions() {
        std::vector<std::uint32_t> all;
        for (Marker* m : markers())
            all.push_back(m->position);
        return all;
    }

    // Every previous link mirrors a next link and the head has none.
    void expectLinked() {
        Marker* previous = nullptr;
        std::size_t count = 0;
        for (Marker* m = list().head(); m != nullptr; m = m->next, ++count) {
            // A failed ASSERT leaves just this helper, so the test goes on after it; the check of
            // size() below is then skipped.
            ASSERT_EQ(m->previous, previous);
            previous = m;
        }
        EXPECT_EQ(count, list().size());
    }

    test::TestProject song;
};

// --- The list -------------------------------------------------------------

TEST_F(MarkersTest, NewSongHasSignatureTempoAndTextAtZero) {
    addDefaultMarkers(project());
    const auto all = markers();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->type, kSignature);
    // The meaning of `value` depends on the type: for a signature it is the number of the bar it
    // begins, for a tempo marker it is the tempo.
    EXPECT_EQ(all[0]->value, 1);
    EXPECT_EQ(all[0]->beats, 4);
    EXPECT_EQ(all[1]->type, kTempo);
    EXPECT_EQ(all[1]->value, 120);
    EXPECT_EQ(all[2]->type, kText);
    EXPECT_EQ(all[2]->text, "Beginning");
    EXPECT_EQ(all[2]->text, catalogText(41));
    for (Marker* m : all)
        EXPECT_EQ(m->position, 0u);
    EXPECT_EQ(project().currentMarkers.signature, all[0]);
    EXPECT_EQ(project().currentMarkers.tempo, all[1]);
    EXPECT_EQ(project().currentMarkers.text, all[2]);
}

TEST_F(MarkersTest, AddedMarkerGoesAfterEveryMarkerAtOrBeforeIt) {
    struct Case {
        std::vector<std::uint32_t> before;
        std::uint32_t added;
        std::size_t index;
    };
    const Case cases[] = {
        {{}, 700, 0},
        {{0, 0, 0}, 0, 3},         // equal positions keep insertion order
        {{0, 512, 1024}, 512, 2},  // after the equal one
        {{0, 512, 1024}, 100, 1},
        {{0, 512, 1024}, 5000, 3},
        {{256, 512}, 0, 1},  // never in front of the head
    };
    for (const Case& c : cases) {
        // Emptying the list first makes the index in each case count from a known start.
        freeMarkers(project());
        for (std::uint32_t p : c.before)
            add(kText, p);
        // The new marker is a tempo among text markers, so its place depends on the position and
        // not on the type. Adding 0 to 256, 512 gives 256, 0, 512: the ordered insertion relies on
        // a head at position 0.
        Marker* added = add(kTempo, c.added);
        const auto all = markers();
        ASSERT_EQ(all.size(), c.before.size() + 1);
        EXPECT_EQ(all[c.index], added) << "adding " << c.added;
        expectLinked();
    }
}

TEST_F(MarkersTest, TempoAddedAtZeroIsTheOneInForceThere) {
    addDefaultMarkers(project());
    // The default tempo of 120 is at 0 too. The new one is linked behind it and also behind the
    // text marker, and the later of two equals is the one in force.
    Marker* added = add(kTempo, 0, 90);
    EXPECT_EQ(markers().back(), added);
    EXPECT_EQ(markerInForce(project(), kTempo, 0), added);
}

TEST_F(MarkersTest, AddingWithoutMemoryTellsAndAddsNothing) {
    addDefaultMarkers(project());
    // The defaults exist already, so the first allocation within the scope is the one for the new
    // marker.
    const auto scope = AllocationFailureScope::failOnly(1);
    EXPECT_EQ(add(kText, 256), nullptr);
    EXPECT_EQ(list().size(), 3u);
    const auto messages = song.requester.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Not enough memory for marker\n<Marker>");
    EXPECT_EQ(messages[0], catalogText(40));
}

TEST_F(MarkersTest, MarkerInForceIsTheLastOfItsTypeAtOrBeforeThePosition) {
    Marker* t0 = add(kTempo, 0, 120);
    Marker* s0 = add(kSignature, 0, 1, 4);
    Marker* t1 = add(kTempo, 1024, 100);
    Marker* t2 = add(kTempo, 1024, 90);
    Marker* x = add(kText, 2048);
    struct Case {
        MarkerType type;
        Tick position;
        // Null starts the search at the head. Otherwise it starts at this marker, itself included,
        // and does not look back: from the text marker at 2048 no tempo is found, though three lie
        // before it.
        Marker* from;
        Marker* expected;
    };
    const Case cases[] = {
        {kTempo, 0, nullptr, t0},
        {kTempo, 1023, nullptr, t0},
        {kTempo, 1024, nullptr, t2},  // the later of equal positions
        {kTempo, -5, nullptr, t0},    // before the start counts as 0
        {kSignature, 99999, nullptr, s0},
        {kText, 2047, nullptr, nullptr},
        {kText, 2048, nullptr, x},
        {kTempo, 5000, t1, t2},      // the start marker counts when its type matches
        {kTempo, 5000, x, nullptr},  // nothing of the type from there on
        {kTempo, 500, t1, nullptr},  // the start lies beyond the position
    };
    for (const Case& c : cases)
        EXPECT_EQ(markerInForce(project(), c.type, c.position, c.from), c.expected)
            << static_cast<int>(c.type) << " at " << c.position;
}

TEST_F(MarkersTest, LooksUpByPositionAndByType) {
    Marker* s0 = add(kSignature, 0, 1, 4);
    Marker* t0 = add(kTempo, 0, 120);
    Marker* x1 = add(kText, 512);
    Marker* t1 = add(kTempo, 512, 60);
    Marker* s1 = add(kSignature, 1024, 0, 3);
    // Two markers share position 0, and likewise 512; the first in list order is returned,
    // whatever its type.
    EXPECT_EQ(markerAtPosition(project(), 0), s0);
    EXPECT_EQ(markerAtPosition(project(), 512), x1);
    EXPECT_EQ(markerAtPosition(project(), 513), nullptr);
    // Marker positions are unsigned, so -1 must not be converted and matched against a large
    // position.
    EXPECT_EQ(markerAtPosition(project(), -1), nullptr);
    // Both searches leave out the marker they start from, so the last tempo has no next one and
    // the first text marker no previous one.
    EXPECT_EQ(nextMarkerOfType(*t0), t1);
    EXPECT_EQ(nextMarkerOfType(*s0), s1);
    EXPECT_EQ(nextMarkerOfType(*t1), nullptr);
    EXPECT_EQ(previousMarkerOfType(*s1), s0);
    EXPECT_EQ(previousMarkerOfType(*t1), t0);
    EXPECT_EQ(previousMarkerOfType(*x1), nullptr);
}

TEST_F(MarkersTest, RemovingRelinksAndRetakesTheMarkersInForce) {
    addDefaultMarkers(project());
    Marker* tempo = add(kTempo, 1024, 60);
    Marker* text = add(kText, 2048);
    // The edit position decides the current markers, the song position the position markers. They
    // differ here so that the tempo at 1024 is in force in both sets and the text at 2048 in just
    // one.
    project().editPosition = 3000;
    project().songPosition = 1500;
    // Both sets are filled before the removals, so they hold pointers to the markers about to go.
    // Without being taken again they would point to removed markers.
    setCurrentMarkers(project(), project().editPosition);
    setPositionMarkers(project());
    ASSERT_EQ(project().currentMarkers.text, text);
    ASSERT_EQ(project().positionMarkers.tempo, tempo);

    removeMarker(project(), *text);  // the tail
    // With this tempo gone, both 3000 and 1500 fall back to the default tempo at 0.
    removeMarker(project(), *tempo);
    const auto all = markers();
    ASSERT_EQ(all.size(), 3u);
    expectLinked();
    EXPECT_EQ(project().currentMarkers.text, all[2]);
    EXPECT_EQ(project().positionMarkers.tempo, all[1]);
    EXPECT_EQ(project().currentMarkers.tempo, all[1]);

    // No other signature is left to take over, so the pointer has to become null.
    removeMarker(project(), *all[0]);  // the head
    EXPECT_EQ(list().head(), all[1]);
    EXPECT_EQ(project().currentMarkers.signature, nullptr);
    expectLinked();

    freeMarkers(project());
    EXPECT_EQ(list().head(), nullptr);
    EXPECT_EQ(list().size(), 0u);
    // Emptying the list must also clear both sets, which would otherwise point to freed markers.
    EXPECT_EQ(project().currentMarkers.tempo, nullptr);
    EXPECT_EQ(project().positionMarkers.text, nullptr);
}

TEST_F(MarkersTest, SwapPutsTheSuccessorInFront) {
    Marker* a = add(kText, 0);
    Marker* b = add(kText, 10);
    Marker* c = add(kText, 20);
    // The second marker must directly follow the first. The markers are relinked and not
    // overwritten, so pointers to them stay valid. This pair includes the head, the next one the
    // tail.
    swapMarkers(project(), *a, *b);
    EXPECT_EQ(markers(), (std::vector<Marker*>{b, a, c}));
    expectLinked();
    swapMarkers(project(), *a, *c);
    EXPECT_EQ(markers(), (std::vector<Marker*>{b, c, a}));
    expectLinked();
}

// The list's own sort: swap the first pair whose second is strictly smaller
// and start again from the head.
std::vector<std::pair<std::uint32_t, int>> swapSorted(
    std::vector<std::pair<std::uint32_t, int>> v) {
    // The strict comparison leaves ties alone. Positions 20, 10, 10 with ids 0, 1, 2 become 10/1,
    // 20/0, 10/2 and then 10/1, 10/2, 20/0. Restarting from the head after a swap is slow, but
    // fine for the up to 39 markers used below.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 0; i + 1 < v.size(); ++i) {
            if (v[i + 1].first < v[i].first) {
                std::swap(v[i], v[i + 1]);
                swapped = true;
                break;
            }
        }
    }
    return v;
}

TEST_F(MarkersTest, SortGivesTheOrderOfSwappingNeighbours) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        freeMarkers(project());
        // The sizes run from 0 to 39, five times over, so empty and single-marker lists are
        // included.
        const int size = round % 40;
        const std::uint32_t spread = round % 3 == 0 ? 4 : 5000;  // many ties, or few
        std::vector<std::pair<std::uint32_t, int>> model;
        for (int i = 0; i < size; ++i) {
            const std::uint32_t position = random() % spread;
            // The value carries the index of creation, so the comparison with the model shows the
            // order among equal positions. With a spread of 4 many markers share one.
            append(kText, position)->value = static_cast<std::uint16_t>(i);
            model.emplace_back(position, i);
        }
        if (round % 5 == 0) {  // some lists arrive in order
            std::stable_sort(model.begin(), model.end(),
                             [](auto& a, auto& b) { return a.first < b.first; });
            // The list is rebuilt from the sorted model, keeping the old ids, so list and model
            // again hold the same markers in the same order.
            freeMarkers(project());
            for (auto [position, id] : model)
                append(kText, position)->value = static_cast<std::uint16_t>(id);
        }
        sortMarkers(project());
        std::vector<std::pair<std::uint32_t, int>> sorted;
        for (Marker* m : markers())
            sorted.emplace_back(m->position, m->value);
        ASSERT_EQ(sorted, swapSorted(model)) << "round " << round;
        expectLinked();
    }
}

TEST_F(MarkersTest, CurrentAndPositionMarkersAreThoseInForce) {
    addDefaultMarkers(project());
    Marker* tempo = add(kTempo, 1024, 60);
    Marker* text = add(kText, 2048);
    // A marker exactly at the given position counts as in force, here the text at 2048. At 1000
    // the tempo at 1024 has not begun yet, so the defaults apply.
    setCurrentMarkers(project(), 2048);
    EXPECT_EQ(project().currentMarkers.tempo, tempo);
    EXPECT_EQ(project().currentMarkers.text, text);
    EXPECT_EQ(project().currentMarkers.signature, markers()[0]);
    project().songPosition = 1000;
    setPositionMarkers(project());
    EXPECT_EQ(project().positionMarkers.tempo, markers()[1]);
    EXPECT_EQ(project().positionMarkers.text, markers()[2]);
}

// --- Bar numbers ----------------------------------------------------------

TEST_F(MarkersTest, BarNumbersCountWholeBarsSinceTheSignatureBefore) {
    Marker* s0 = add(kSignature, 0, 1, 4);
    Marker* s1 = add(kSignature, 2560, 0, 3);                  // 10 beats in: bar 1 + (10 + 3) / 4
    Marker* s2 = add(kSignature, 2560 + 6 * 256, 0, 7);        // 6 beats of 3/4: two bars
    Marker* s3 = add(kSignature, 2560 + 6 * 256 + 256, 0, 4);  // one beat starts a bar
    add(kTempo, 1024, 100);                                    // other types are skipped
    // The signatures after the first were added with value 0 and get their bars here. A bar is the
    // one before plus the beats between, divided by the beats per bar and rounded up: 2560 / 256
    // is 10 beats, which is 3 bars of 4, so s1 begins bar 4.
    computeBarNumbers(project());
    EXPECT_EQ(s0->value, 1);
    EXPECT_EQ(s1->value, 4);
    EXPECT_EQ(s2->value, 6);
    EXPECT_EQ(s3->value, 7);
}

TEST_F(MarkersTest, BarNumbersStartFromTheFirstSignaturesOwnBar) {
    // The first signature is not at 0 and keeps its own bar 5. From 512 to 1536 are 4 beats, two
    // bars of 2, so the next one begins bar 7.
    Marker* s0 = add(kSignature, 512, 5, 2);
    Marker* s1 = add(kSignature, 1536, 0, 2);
    computeBarNumbers(project());
    EXPECT_EQ(s0->value, 5);
    EXPECT_EQ(s1->value, 7);
}

TEST_F(MarkersTest, BarNumbersGuardDamagedValues) {
    Marker* s0 = add(kSignature, 0, 1, 0);  // 0 beats per bar counts as 1
    // Five beats of one beat per bar make five bars, 1 + 5 = 6. Dividing by the stored 0 would be
    // undefined.
    Marker* s1 = add(kSignature, 5 * 256, 0, 4);
    // This is over 8 million beats behind s1, about 2 million bars of 4. The value has 16 bits, so
    // the result must stop at 65535 and not wrap to a small number.
    Marker* s2 = add(kSignature, 0x7FFFFF00u, 0, 4);  // beyond bar 65535
    computeBarNumbers(project());
    EXPECT_EQ(s0->value, 1);
    EXPECT_EQ(s1->value, 6);
    EXPECT_EQ(s2->value, 65535);

    freeMarkers(project());
    Marker* tempo = add(kTempo, 0, 120);
    // The lone tempo marker also uses `value`, and it must come out untouched.
    computeBarNumbers(project());  // no signature marker: nothing to do
    EXPECT_EQ(tempo->value, 120);
}

// --- Text-marker locating -------------------------------------------------

TEST_F(MarkersTest, LocatesBetweenTextMarkers) {
    addDefaultMarkers(project());
    add(kText, 4096);
    add(kText, 8192);
    struct Case {
        Tick position;
        Tick next;
        Tick previous;
    };
    // With text markers at 0, 4096 and 8192, position 5000 goes on to 8192 and back to 4096, the
    // marker it is in. At exactly 4096 the way back leads to 0, so repeated steps back do not
    // stick on one marker.
    const Case cases[] = {
        {0, 4096, 0},                            // on the marker at 0
        {100, 4096, 0},     {4096, 8192, 0},     // exactly on a marker: the one before
        {5000, 8192, 4096}, {8192, 8192, 4096},  // no marker after the last
        {9000, 9000, 8192},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextTextMarkerPosition(project(), c.position), c.next) << c.position;
        EXPECT_EQ(previousTextMarkerPosition(project(), c.position), c.previous) << c.position;
    }
}

TEST_F(MarkersTest, LocatingWithoutATextMarkerInForce) {
    add(kTempo, 0, 120);
    add(kText, 1024);
    add(kText, 2048);
    // No text marker is in force before 1024, so the search forward has to begin at the head and
    // pass over the tempo marker.
    EXPECT_EQ(nextTextMarkerPosition(project(), 0), 1024);  // the first beyond
    EXPECT_EQ(nextTextMarkerPosition(project(), 500), 1024);
    EXPECT_EQ(previousTextMarkerPosition(project(), 500), 0);   // back to the start
    EXPECT_EQ(previousTextMarkerPosition(project(), 1024), 0);  // nothing before the first

    freeMarkers(project());
    // With an empty list the step forward stays where it is and the step back goes to the start of
    // the song.
    EXPECT_EQ(nextTextMarkerPosition(project(), 300), 300);
    EXPECT_EQ(previousTextMarkerPosition(project(), 300), 0);
}

// --- Editing --------------------------------------------------------------

class MarkerEditingTest : public MarkersTest {
protected:
    void SetUp() override {
        addDefaultMarkers(project());
        // Clearing the record after the defaults are in place means that a later check sees just
        // the calls made by the test itself.
        song.observer.calls.clear();
    }
};

TEST_F(MarkerEditingTest, NewSignatureCopiesTheOneInForceThenTakesItsBeats) {
    Marker* later = add(kSignature, 8 * 256, 0, 4);
    // The signature 8 beats in begins bar 1 + 8 / 4 = 3. createMarker takes its place from
    // editPosition, so that is set before the call.
    computeBarNumbers(project());
    ASSERT_EQ(later->value, 3);
    project().editPosition = 4 * 256;
    Marker* made = createMarker(project(), kSignature);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->position, 1024u);
    EXPECT_EQ(made->beats, 4);
    EXPECT_EQ(made->value, 2);  // copied, then counted: it begins bar 2
    EXPECT_EQ(later->value, 3);
    EXPECT_EQ(project().currentMarkers.signature, made);

    // The new signature begins bar 2 and the later one is 4 beats on. In bars of 3 this rounds up
    // to 2, so the later one moves from bar 3 to bar 4: a change of beats has to renumber what
    // follows.
    ASSERT_TRUE(setMarkerBeats(project(), *made, 3));  // 4 beats of 3/4 to the later one
    EXPECT_EQ(made->beats, 3);
    EXPECT_EQ(later->value, 4);
    EXPECT_TRUE(song.observer.called("redrawMarkerLanes"));
    EXPECT_TRUE(song.observer.called("redrawBarRuler"));
}

TEST_F(MarkerEditingTest, NewTempoCopiesTheOneInForceThenTakesItsTempo) {
    Marker* later = add(kTempo, 4096, 100);
    computeTempoTimes(project());
    // A beat lasts 36000 / tempo time units, 300 at tempo 120, so 16 beats give 4800.
    ASSERT_EQ(later->time, 16u * 36000 / 120);
    project().editPosition = 2048;
    Marker* made = createMarker(project(), kTempo);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->value, 120);
    EXPECT_EQ(made->time, 2400u);
    EXPECT_EQ(project().currentMarkers.tempo, made);

    ASSERT_TRUE(setMarkerTempo(project(), *made, 60));
    // The new marker is 8 beats in, at 8 * 300 = 2400. The other 8 beats now run at 60 and last
    // 600 each, so the later marker moves to 7200.
    EXPECT_EQ(later->time, 2400u + 8 * 36000 / 60);
}

TEST_F(MarkerEditingTest, NewTextMarkerIsUnnamedUntilItsTextIsEntered) {
    project().editPosition = 1024;
    Marker* made = createMarker(project(), kText);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->text, "Unnamed");
    EXPECT_EQ(made->text, catalogText(60));
    // A text longer than 127 characters is cut and still accepted, so the call returns true.
    ASSERT_TRUE(setMarkerText(project(), *made, std::string(200, 'x')));
    EXPECT_EQ(made->text.size(), 127u);
    EXPECT_EQ(project().currentMarkers.text, made);
}

TEST_F(MarkerEditingTest, ValuesStayInTheirRangesAndOnTheirType) {
    Marker* signature = markers()[0];
    Marker* tempo = markers()[1];
    Marker* text = markers()[2];
    // A value out of range is not refused but moved to the nearest limit, 40 to 240 for a tempo
    // and 2 to 18 for beats. False is kept for a marker of the wrong type, which stays as it was.
    EXPECT_TRUE(setMarkerTempo(project(), *tempo, 500));
    EXPECT_EQ(tempo->value, 240);
    EXPECT_TRUE(setMarkerTempo(project(), *tempo, 0));
    EXPECT_EQ(tempo->value, 40);
    EXPECT_TRUE(setMarkerBeats(project(), *signature, 1));
    EXPECT_EQ(signature->beats, 2);
    EXPECT_TRUE(setMarkerBeats(project(), *signature, 99));
    EXPECT_EQ(signature->beats, 18);
    EXPECT_FALSE(setMarkerTempo(project(), *signature, 100));
    EXPECT_FALSE(setMarkerBeats(project(), *text, 3));
    EXPECT_FALSE(setMarkerText(project(), *tempo, "x"));
    EXPECT_EQ(signature->beats, 18);
}

TEST_F(MarkerEditingTest, NothingIsEditedWhilePlaying) {
    Marker* tempo = add(kTempo, 1024, 90);
    for (PlayState state : {PlayState::Playing, PlayState::Recording}) {
        project().playState = state;
        EXPECT_EQ(createMarker(project(), kText), nullptr);
        EXPECT_FALSE(setMarkerTempo(project(), *tempo, 100));
        EXPECT_FALSE(setMarkerBeats(project(), *markers()[0], 3));
        EXPECT_FALSE(setMarkerText(project(), *markers()[2], "x"));
        EXPECT_FALSE(moveMarker(project(), *tempo, 2048));
        // While playing, the shift has no first marker, so a caller can tell from the null that no
        // drag began.
        EXPECT_EQ(beginMarkerShift(project(), *tempo).first, nullptr);
        EXPECT_FALSE(shiftMarkers(project(), *tempo, 2048));
        EXPECT_FALSE(endMarkerShift(project()));
        EXPECT_FALSE(deleteMarker(project(), *tempo));
    }
    EXPECT_EQ(list().size(), 4u);
    EXPECT_EQ(tempo->value, 90);
    EXPECT_EQ(tempo->position, 1024u);
    // The marker at the top was added through addMarker after SetUp cleared the record, so plain
    // adding must not call the observer either.
    EXPECT_TRUE(song.observer.calls.empty());
    EXPECT_TRUE(song.requester.messages().empty());
}

TEST_F(MarkerEditingTest, DraggedMarkerLandsAtBeat1OrLaterAndNeverLeavesZero) {
    Marker* tempo = add(kTempo, 1024, 60);
    // Position 0 is kept for the markers that start the song, so a drag stops at 256, one beat in.
    // The negative target is limited in the same way.
    EXPECT_TRUE(moveMarker(project(), *tempo, 100));
    EXPECT_EQ(tempo->position, 256u);
    EXPECT_TRUE(moveMarker(project(), *tempo, -3000));
    EXPECT_EQ(tempo->position, 256u);
    EXPECT_EQ(tempo->time, 300u);  // recomputed: one beat at 120
    // The tempo at 0 can be neither moved nor deleted, so a tempo stays in force from the start.
    EXPECT_FALSE(moveMarker(project(), *markers()[1], 2048));
    EXPECT_FALSE(deleteMarker(project(), *markers()[1]));
    EXPECT_EQ(markers()[1]->position, 0u);
}

TEST_F(MarkerEditingTest, DraggedMarkerSwapsPastNeighboursButNotEqualOnes) {
    Marker* a = add(kText, 1024);
    Marker* b = add(kText, 2048);
    Marker* c = add(kText, 2048);
    Marker* d = add(kText, 4096);
    Marker* x = add(kTempo, 512, 100);
    // The list is read again at each call, and the three defaults at 0 are skipped.
    const auto order = [&] { return markersAfter(3); };
    ASSERT_EQ(order(), (std::vector<Marker*>{x, a, b, c, d}));

    // The same target gives a different order by direction. Coming from 512, x passes a and stops
    // in front of b and c at 2048; coming back from 5000 it passes d and stops behind them. The
    // marker thus swaps with as few neighbours as possible.
    EXPECT_TRUE(moveMarker(project(), *x, 2048));  // right: stops before equal positions
    EXPECT_EQ(order(), (std::vector<Marker*>{a, x, b, c, d}));
    EXPECT_TRUE(moveMarker(project(), *x, 5000));
    EXPECT_EQ(order(), (std::vector<Marker*>{a, b, c, d, x}));
    EXPECT_TRUE(moveMarker(project(), *x, 2048));  // left: stops after equal positions
    EXPECT_EQ(order(), (std::vector<Marker*>{a, b, c, x, d}));
    // Position 300 is in front of a at 1024 but behind the defaults at 0, so x becomes the first
    // after them.
    EXPECT_TRUE(moveMarker(project(), *x, 300));
    EXPECT_EQ(order(), (std::vector<Marker*>{x, a, b, c, d}));
    expectLinked();
}

TEST_F(MarkerEditingTest, ShiftDragMovesEverythingFromThePressedPositionOn) {
    Marker* s1 = add(kSignature, 1024, 0, 3);
    Marker* t1 = add(kTempo, 2048, 60);
    Marker* x1 = add(kText, 2048);
    Marker* s2 = add(kSignature, 3072, 0, 4);
    computeBarNumbers(project());

    // Pressed on the text marker: the tempo marker before it at the same position moves too.
    const MarkerShift shift = beginMarkerShift(project(), *x1);
    ASSERT_EQ(shift.first, t1);
    // The delta is 512 - 2048 = -1536, so the markers from t1 on go to 512, 512 and 1536 while s1
    // stays at 1024. The list is out of order until the drag ends.
    EXPECT_TRUE(dragMarkerShift(project(), shift, 512));  // left past s1: order kept while dragging
    EXPECT_EQ(positions(), (std::vector<std::uint32_t>{0, 0, 0, 1024, 512, 512, 1536}));
    // The target counts from the positions held in `shift` and not from the last drag step. The
    // delta is now +512, so the earlier move to the left leaves no trace.
    EXPECT_TRUE(dragMarkerShift(project(), shift, 2048 + 512));
    // Bars and times are checked after this call, which ends the drag and brings them up to date.
    EXPECT_TRUE(endMarkerShift(project()));
    EXPECT_EQ(positions(), (std::vector<std::uint32_t>{0, 0, 0, 1024, 2560, 2560, 3584}));
    // s1 begins bar 2, and s2 at 3584 is now 10 beats behind it. In bars of 3 that rounds up to 4,
    // so s2 begins bar 6.
    EXPECT_EQ(s2->value, 1 + 1 + (10 + 2) / 3);  // bars recomputed
    EXPECT_EQ(t1->time, 10u * 36000 / 120);      // times recomputed
    (void)s1;
}

TEST_F(MarkerEditingTest, ShiftDragSortsWhenItEnds) {
    Marker* a = add(kText, 1024);
    Marker* b = add(kText, 2048);
    Marker* c = add(kText, 3072);
    // This one call begins, drags and ends the shift. The result is therefore already sorted: b at
    // 512 comes in front of a at 1024, and c follows at 1536.
    EXPECT_TRUE(shiftMarkers(project(), *b, 512));  // b and c move 1536 left, past a
    EXPECT_EQ(positions(), (std::vector<std::uint32_t>{0, 0, 0, 512, 1024, 1536}));
    EXPECT_EQ(markersAfter(3), (std::vector<Marker*>{b, a, c}));
    EXPECT_FALSE(shiftMarkers(project(), *markers()[0], 512));  // not from 0
    expectLinked();
}

TEST_F(MarkerEditingTest, DeletingTakesTheCurrentMarkerOfItsTypeAgain) {
    Marker* s1 = add(kSignature, 1024, 0, 3);
    Marker* s2 = add(kSignature, 2048, 0, 4);
    computeBarNumbers(project());
    // Bar 2 begins at s1, and the 4 beats to s2 in bars of 3 round up to two bars, so s2 begins
    // bar 4.
    ASSERT_EQ(s2->value, 4);
    // This position lies between s1 and s2, so s1 is in force and its removal has to bring back
    // the default signature.
    project().editPosition = 1500;
    setCurrentMarkers(project(), project().editPosition);
    ASSERT_EQ(project().currentMarkers.signature, s1);

    EXPECT_TRUE(deleteMarker(project(), *s1));
    EXPECT_EQ(project().currentMarkers.signature, markers()[0]);
    EXPECT_EQ(s2->value, 3);  // 8 beats of 4/4 from bar 1
    EXPECT_EQ(list().size(), 4u);
    EXPECT_TRUE(song.observer.called("redrawBarRuler"));
}

}  // namespace
}  // namespace trelvo
