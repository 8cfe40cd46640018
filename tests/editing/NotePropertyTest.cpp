// The fast note operations against the plain ones of NoteTestSupport.h, on
// random lists: ordered ones, as the editor keeps them, and lists left out of
// order by a drag.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "editing/EventMerge.h"
#include "editing/NoteEditing.h"
#include "editing/NoteQuantize.h"
#include "editing/NoteRepair.h"
#include "editing/NoteTestSupport.h"
#include "editing/VelocityCompressor.h"
#include "model/EventOrder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

namespace reference = test::reference;

// Rounds divisible by 4 draw unordered lists in the tests that pass round % 4 != 0, so 75 of the
// 300 rounds run on one.
constexpr int kRounds = 300;

// One random list in a fresh project, with the fixed channel that insertion
// ORs in (or none).
struct Trial {
    test::TestProject song;
    // Starts as the input, equal to what the sequence holds. The reference operation then changes
    // it in place, which turns it into the expected result that now() is compared with.
    std::vector<Event> events;
    std::optional<int> fixedChannel;
    Sequence* sequence = nullptr;

    // Each draw advances the shared generator, so the fixed seed of a test decides all its rounds
    // together. Adding, removing or reordering a draw here changes every later list, and the round
    // number in a failure message then means another trial.
    Trial(std::mt19937& random, bool ordered) {
        const int count = std::uniform_int_distribution<int>(0, 200)(random);
        events = test::randomEvents(random, count, ordered);
        if (std::bernoulli_distribution(0.5)(random)) {
            song.project.track(0).channel = kNoFixedChannel;
        } else {
            // The random events already carry channels 0 to 3, so ORing this one in can give a
            // third channel: status 0x92 with fixed channel 5 becomes 0x97. Both sides must
            // combine the bits, not replace them.
            fixedChannel = std::uniform_int_distribution<int>(0, 15)(random);
            song.project.track(0).channel = static_cast<std::uint8_t>(*fixedChannel);
        }
        sequence = test::addSequenceWith(song.project, 0, 0, events);
    }
    std::vector<Event> now() const { return test::eventsOf(*sequence); }
};

TEST(NoteOperationProperties, DuplicateGivesTheOrderOfInsertingOneByOne) {
    std::mt19937 random(11);
    for (int round = 0; round < kRounds; ++round) {
        Trial trial(random, round % 4 != 0);
        duplicateMarkedEvents(trial.song.project, *trial.sequence);
        reference::duplicate(trial.events, trial.fixedChannel);
        ASSERT_EQ(trial.now(), trial.events) << "round " << round;
    }
}

TEST(NoteOperationProperties, MoveAndResize) {
    std::mt19937 random(12);
    std::uniform_int_distribution<int> delta(-300, 300);
    // The random keys are 58 to 63, so the ends of this range pass both limits: 58 - 70 is held at
    // 0 and 63 + 70 at 127. Different keys can then fall together on one, which the resize below
    // has to pair up.
    std::uniform_int_distribution<int> keys(-70, 70);
    for (int round = 0; round < kRounds; ++round) {
        Trial trial(random, round % 4 != 0);
        const Tick ticks = delta(random);
        const int keyDelta = keys(random);
        moveMarkedNotes(*trial.sequence, ticks, keyDelta);
        reference::move(trial.events, ticks, keyDelta);
        ASSERT_EQ(trial.now(), trial.events) << "move, round " << round;

        // Resizing goes on from the moved list, without a sort between, so it also meets notes
        // whose order the move has just broken.
        const Tick resize = delta(random);
        resizeMarkedNotes(*trial.sequence, resize);
        reference::resize(trial.events, resize);
        ASSERT_EQ(trial.now(), trial.events) << "resize, round " << round;
    }
}

TEST(NoteOperationProperties, QuantizeInEveryModeAndGrid) {
    std::mt19937 random(13);
    // The grid starts at 2 because the triplet branch of reference::target divides by g / 2. Grid
    // 1 has a period of 4 and g = 1, so that divisor would be 0.
    std::uniform_int_distribution<int> grid(2, 8);
    std::uniform_int_distribution<int> mode(0, 2);
    for (int round = 0; round < kRounds; ++round) {
        Trial trial(random, round % 4 != 0);
        const int n = grid(random);
        const int m = mode(random);
        const bool triplet = round % 2 == 0;
        // The cast relies on the enumerators having the numbers that reference::quantize uses: 0
        // Starts, 1 Ends, 2 StartsNearer.
        quantizeNotes(*trial.sequence, n, static_cast<QuantizeMode>(m), triplet);
        reference::quantize(trial.events, n, m, triplet);
        ASSERT_EQ(trial.now(), trial.events)
            << "round " << round << " grid " << n << " mode " << m << " triplet " << triplet;
    }
}

TEST(NoteOperationProperties, Compress) {
    std::mt19937 random(14);
    std::uniform_int_distribution<int> threshold(0, 127);
    std::uniform_int_distribution<int> compression(-10, 10);
    std::uniform_int_distribution<int> gain(-127, 127);
    for (int round = 0; round < kRounds; ++round) {
        Trial trial(random, true);
        const int t = threshold(random);
        const int c = compression(random);
        const int g = gain(random);
        compressValues(*trial.sequence, t, c, g);
        reference::compress(trial.events, t, c, g);
        ASSERT_EQ(trial.now(), trial.events) << "round " << round;
    }
}

TEST(NoteOperationProperties, Repair) {
    std::mt19937 random(15);
    for (int round = 0; round < kRounds; ++round) {
        Trial trial(random, round % 4 != 0);
        const bool corrected = repairNotes(trial.song.project, *trial.sequence);
        // The reference repairs trial.events while this comparison is evaluated, so the list check
        // below is only meaningful after it.
        ASSERT_EQ(corrected, reference::repair(trial.events, trial.fixedChannel))
            << "round " << round;
        ASSERT_EQ(trial.now(), trial.events) << "round " << round;
    }
}

TEST(NoteOperationProperties, MergingGivesTheOrderOfInsertEvent) {
    std::mt19937 random(16);
    for (int round = 0; round < kRounds; ++round) {
        Trial fast(random, true);
        std::vector<Event> added =
            test::randomEvents(random, std::uniform_int_distribution<int>(0, 150)(random), true);

        test::TestProject song;
        // Both projects need the same fixed channel, otherwise the two ways of inserting would OR
        // different bits into the added events.
        song.project.track(0).channel = fast.song.project.track(0).channel.load();
        Sequence& plain = *test::addSequenceWith(song.project, 0, 0, fast.events);
        // One insertion at a time puts each event behind those already on its position, so added
        // events that share a position keep their order. The merge must reproduce this for ties.
        for (const Event& e : added)
            insertEvent(song.project, plain, e.position, e.status, e.data1, e.data2, e.marked);

        ASSERT_TRUE(
            insertSortedEvents(fast.song.project, *fast.sequence, added.data(), added.size()));
        ASSERT_EQ(fast.now(), test::eventsOf(plain)) << "round " << round;
        ASSERT_TRUE(isPositionOrdered(fast.sequence->events));
    }
}

}  // namespace
}  // namespace trelvo
