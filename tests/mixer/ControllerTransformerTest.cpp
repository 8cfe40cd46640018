/*
 * Checks the list that maps one controller number to another. New entries go to the head, and the
 * first active entry from there with a matching original and a destination of 0 or more decides;
 * without one the number comes back unchanged. Answers come from a table kept up with each edit,
 * so the tests change entries through the list's own setters and then compare mapController with
 * the expected order. The last test maps on one thread while another edits.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>

#include "mixer/ControllerTransformer.h"
#include "platform/memory/Allocation.h"

namespace trelvo {
namespace {

// One entry to add; active may be left out of a case and is then true.
struct Mapping {
    int original;
    int destination;
    bool active = true;
};

// Adds the mappings oldest first, so the last one given is at the head.
void addAll(TransformerList& list, std::initializer_list<Mapping> mappings) {
    for (const Mapping& m : mappings) {
        TransformerEntry* e = list.addTransformer("New");
        // Inside a helper a failed ASSERT leaves just the helper, and the calling test runs on.
        ASSERT_NE(e, nullptr);
        list.setOriginal(*e, static_cast<std::int8_t>(m.original));
        list.setDestination(*e, static_cast<std::int8_t>(m.destination));
        list.setActive(*e, m.active);
    }
}

// The names joined from head to tail, so a single string shows the order.
std::string names(const TransformerList& list) {
    std::string text;
    for (const TransformerEntry* e = list.first(); e != nullptr; e = e->next())
        text += e->name().view();
    return text;
}

TEST(ControllerTransformerTest, MapsThroughTheNewestActiveEntryOnce) {
    struct Case {
        const char* what;
        std::initializer_list<Mapping> mappings;
        int controller;
        int expected;
    };
    // In "mapped once", 1 becomes 2 although another entry turns 2 into 3. The last two cases hold
    // an entry for 0, which shows that -1 and 200 are not taken for controller 0.
    const Case cases[] = {
        {"newer entry first", {{1, 11}, {1, 2}}, 1, 2},
        {"inactive entry skipped", {{1, 11}, {1, 2, false}}, 1, 11},
        {"no entry", {{1, 11}}, 7, 7},
        {"mapped once, not again", {{2, 3}, {1, 2}}, 1, 2},
        {"negative destination from a file is passed over", {{1, 11}, {1, -5}}, 1, 11},
        {"not a controller number", {{0, 11}}, -1, -1},
        {"not a controller number", {{0, 11}}, 200, 200},
    };
    for (const Case& c : cases) {
        TransformerList list;
        addAll(list, c.mappings);
        EXPECT_EQ(list.mapController(c.controller), c.expected) << c.what;
    }
}

TEST(ControllerTransformerTest, NewEntriesGoInFrontWithTheirDefaults) {
    TransformerList list;
    list.addTransformer("A");
    list.addTransformer("B");
    // 200 characters are cut to 127 instead of being refused.
    TransformerEntry* c = list.addTransformer(std::string(200, 'x'));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(list.first(), c);
    EXPECT_EQ(c->name().size(), 127u);
    EXPECT_EQ(c->original(), 0);
    EXPECT_EQ(c->destination(), 0);
    EXPECT_TRUE(c->active());
    list.setName(*c, "C");
    EXPECT_EQ(names(list), "CBA");
    EXPECT_EQ(list.mapController(0), 0);
}

TEST(ControllerTransformerTest, TurningTheNewestAroundKeepsTheRestAndTheMappingFollows) {
    TransformerList list;
    addAll(list, {{1, 11}, {1, 2}, {1, 3}});
    // Names each entry after its destination; from the head the list reads 3, 2, 11.
    for (TransformerEntry* e = list.first(); e != nullptr; e = e->next())
        list.setName(*e, std::to_string(e->destination()));
    list.reverseNewest(0);
    EXPECT_EQ(names(list), "3211");
    // Only the newest two change places, and 11 stays at the end. A count beyond the length, such
    // as 99 below, turns the whole list around.
    list.reverseNewest(2);
    EXPECT_EQ(names(list), "2311");
    EXPECT_EQ(list.mapController(1), 2);  // the head wins
    list.reverseNewest(99);
    EXPECT_EQ(names(list), "1132");
    EXPECT_EQ(list.mapController(1), 11);
}

TEST(ControllerTransformerTest, ShortMemoryAddsNothing) {
    TransformerList list;
    addAll(list, {{1, 11}});
    {
        // Allocations fail only inside this block, because names() may need memory of its own
        // afterwards.
        const auto scope = AllocationFailureScope::failAll();
        EXPECT_EQ(list.addTransformer("B"), nullptr);
    }
    EXPECT_EQ(names(list), "New");
    EXPECT_EQ(list.mapController(1), 11);
}

TEST(ControllerTransformerTest, RemovingAndEditingChangeTheMapping) {
    TransformerList list;
    addAll(list, {{1, 11}, {1, 2}, {5, 6}});
    TransformerEntry* newest = list.first();
    TransformerEntry* middle = newest->next();

    // Head first, the list is 5 to 6, 1 to 2, 1 to 11. Taking out the middle one uncovers the
    // older mapping of 1.
    list.removeTransformer(middle);
    EXPECT_EQ(list.mapController(1), 11);
    list.removeTransformer(middle);  // no longer in the list: nothing happens
    list.removeTransformer(nullptr);
    EXPECT_EQ(list.mapController(5), 6);

    list.setActive(*newest, false);
    EXPECT_EQ(list.mapController(5), 5);
    list.setActive(*newest, true);
    // Changing the original touches two numbers: 5 loses its mapping and 9 gains it.
    list.setOriginal(*newest, 9);
    EXPECT_EQ(list.mapController(5), 5);
    EXPECT_EQ(list.mapController(9), 6);

    list.removeTransformer(newest);
    EXPECT_EQ(list.mapController(9), 9);
    EXPECT_EQ(list.mapController(1), 11);

    list.clearTransformers();
    EXPECT_EQ(list.first(), nullptr);
    EXPECT_EQ(list.mapController(1), 1);
}

// Filled as a project load fills it: each entry added, then its fields set.
TEST(ControllerTransformerTest, LongListFillsFastAndIsReleasedWithoutRecursion) {
    TransformerList list;
    addAll(list, {{0, 5}});
    for (int i = 0; i < 200000; ++i) {
        // A new entry maps 0 to 0 and hides the oldest one until its original becomes 7.
        // Controller 0 must then fall back to 5 each time, and searching the growing list for it
        // would make this loop very slow.
        TransformerEntry* e = list.addTransformer("x");
        ASSERT_NE(e, nullptr);
        list.setOriginal(*e, 7);
        list.setDestination(*e, static_cast<std::int8_t>(i % 100));
    }
    EXPECT_EQ(list.mapController(0), 5);
    EXPECT_EQ(list.mapController(7), 199999 % 100);
    list.clearTransformers();
    EXPECT_EQ(list.first(), nullptr);
    for (int i = 0; i < 200000; ++i)
        list.addTransformer("x");
    // and the destructor releases a full list the same way
}

// The table kept up edit by edit agrees with walking the list.
TEST(ControllerTransformerTest, TableAgreesWithTheListAfterRandomEdits) {
    TransformerList list;
    // The fixed seed repeats the same edits on each run, so a reported step can be reached again.
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto nth = [&](int n) {
        TransformerEntry* e = list.first();
        while (n-- > 0 && e->next() != nullptr)
            e = e->next();
        return e;
    };
    // The plain search that the table has to match. Negative numbers return first, since an entry
    // may hold a negative original that would otherwise match. The unary plus widens the int8
    // destination to int, so that the lambda's returns agree on one type.
    auto walk = [&](int c) {
        if (c < 0) return c;
        for (const TransformerEntry* e = list.first(); e != nullptr; e = e->next())
            if (e->active() && e->original() == c && e->destination() >= 0)
                return +e->destination();
        return c;
    };
    for (int step = 0; step < 3000; ++step) {
        const int size = [&] {
            int n = 0;
            for (const TransformerEntry* e = list.first(); e != nullptr; e = e->next())
                ++n;
            return n;
        }();
        // An empty list allows only adding, as the other edits need an entry.
        const int action = size == 0 ? 0 : pick(6);
        // A third of the picks go straight to the head, where an edit is most likely to change an
        // answer.
        TransformerEntry* e = size == 0 ? nullptr : nth(pick(3) == 0 ? 0 : pick(size));
        const auto number = static_cast<std::int8_t>(pick(12) - 2);  // a few negative ones
        switch (action) {
            case 0:
                list.addTransformer("New");
                break;
            case 1:
                list.setOriginal(*e, number);
                break;
            case 2:
                list.setDestination(*e, number);
                break;
            case 3:
                list.setActive(*e, !e->active());
                break;
            case 4:
                list.removeTransformer(e);
                break;
            default:
                // Clearing comes up about once in 120 steps, which leaves the list time to grow in
                // between.
                if (pick(20) == 0) list.clearTransformers();
                break;
        }
        // Edits store numbers from -2 to 9, so this range covers them and two that no entry ever
        // uses.
        for (int c = -2; c < 12; ++c)
            ASSERT_EQ(list.mapController(c), walk(c)) << "step " << step << " controller " << c;
    }
}

// The thru thread maps while the application edits and releases entries:
// every answer is one of the mappings the list ever held.
TEST(ControllerTransformerTest, MappingWhileTheListIsEditedGivesOnlyRealAnswers) {
    TransformerList list;
    addAll(list, {{1, 11}});
    std::atomic<bool> done{false};
    // A plain int is enough: the thread alone changes it, and it is read after the join.
    int wrong = 0;
    std::thread thru([&] {
        while (!done.load()) {
            const int mapped = list.mapController(1);
            // 0: the new entry between setting its original and destination
            if (mapped != 0 && mapped != 1 && mapped != 2 && mapped != 11) ++wrong;
        }
    });
    for (int i = 0; i < 5000; ++i) {
        TransformerEntry* e = list.addTransformer("New");
        list.setOriginal(*e, 1);
        list.setDestination(*e, 2);
        // With the new entry at the head, this is the old mapping to 11. After the removal below,
        // controller 1 gives 11 on even rounds and stays 1 on odd ones.
        list.setActive(*list.first()->next(), i % 2 == 0);
        list.removeTransformer(e);
    }
    done = true;
    thru.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace trelvo
