/*
 * Exercises the fallible allocation helpers together with the scopes that make them refuse. A
 * scope applies its rule from its creation to its destruction, and meanwhile counts attempts and
 * refusals. The parameterised suite runs a row of attempts under one rule, compares the resulting
 * pattern of '+' and '-', and then checks that the rule has gone. The remaining tests cover the
 * contents of created objects, nested scopes and two threads sharing one scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "platform/memory/Allocation.h"

namespace trelvo {
namespace {

// An aggregate without a constructor, so creating one from arguments has to fill the members in
// declaration order.
struct Record {
    std::int32_t position;
    std::int16_t value;
};

// Has no default constructor, so it can be created only from two arguments.
struct Pair {
    Pair(int a, int b) noexcept : first(a), second(b) {}
    int first;
    int second;
};

// "+" for an allocation that succeeded, "-" for one that was refused.
std::string outcomes(int count) {
    std::string result;
    for (int i = 0; i < count; ++i)
        result += tryCreate<Record>() ? '+' : '-';
    return result;
}

struct RuleCase {
    const char* label;
    // A function and not a ready scope, because a scope acts from the moment it exists: the rule
    // must start inside the test, not while the table is built.
    AllocationFailureScope (*makeScope)();
    // Holds one character per attempt, so its length also sets how many attempts the test makes.
    std::string expected;
};

class AllocationRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(AllocationRule, RefusesTheAttemptsItNames) {
    const RuleCase& c = GetParam();
    const int count = static_cast<int>(c.expected.size());
    {
        const AllocationFailureScope scope = c.makeScope();
        EXPECT_EQ(outcomes(count), c.expected);
        EXPECT_EQ(scope.attempts(), static_cast<std::uint64_t>(count));
        // For "++---" this expects 5 attempts and 3 refusals.
        EXPECT_EQ(scope.refusals(), static_cast<std::uint64_t>(
                                        std::count(c.expected.begin(), c.expected.end(), '-')));
    }
    EXPECT_EQ(outcomes(3), "+++") << "the end of the scope lifts its rule";
}

// failAfter takes the number of attempts to grant, so 2 gives "++---". failOnly takes a position
// counted from one, so 3 gives "++-++" and 0 matches no attempt.
INSTANTIATE_TEST_SUITE_P(
    Rules, AllocationRule,
    ::testing::Values(
        RuleCase{"FailAll", [] { return AllocationFailureScope::failAll(); }, "----"},
        RuleCase{"FailAfterTwo", [] { return AllocationFailureScope::failAfter(2); }, "++---"},
        RuleCase{"FailAfterZero", [] { return AllocationFailureScope::failAfter(0); }, "---"},
        RuleCase{"FailOnlyThird", [] { return AllocationFailureScope::failOnly(3); }, "++-++"},
        RuleCase{"FailOnlyFirst", [] { return AllocationFailureScope::failOnly(1); }, "-++"},
        RuleCase{"FailOnlyZeroRefusesNothing", [] { return AllocationFailureScope::failOnly(0); },
                 "+++"},
        RuleCase{"CountOnly", [] { return AllocationFailureScope::countOnly(); }, "+++"}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(Allocation, EveryFormAsksTheHook) {
    const auto scope = AllocationFailureScope::failAll();
    EXPECT_EQ(tryCreate<Record>(), nullptr);
    EXPECT_EQ(tryCreate<Pair>(1, 2), nullptr);
    EXPECT_EQ(tryAllocateBytes(16), nullptr);
    EXPECT_EQ(tryAllocateZeroedBytes(16), nullptr);
    EXPECT_EQ(scope.attempts(), 4u);
}

TEST(Allocation, CreatesInitialisedObjects) {
    const auto record = tryCreate<Record>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->position, 0);
    EXPECT_EQ(record->value, 0);

    const auto filled = tryCreate<Record>(7, std::int16_t{-2});
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->position, 7);
    EXPECT_EQ(filled->value, -2);

    const auto pair = tryCreate<Pair>(3, 4);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->first, 3);
    EXPECT_EQ(pair->second, 4);

    const ByteBuffer zeroed = tryAllocateZeroedBytes(64);
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(zeroed[i], std::byte{0}) << i;
    EXPECT_NE(tryAllocateBytes(64), nullptr);
}

TEST(Allocation, InnerScopeDecidesAndItsAttemptsCountForTheOuterOne) {
    const auto outer = AllocationFailureScope::failOnly(3);
    EXPECT_EQ(outcomes(1), "+");
    {
        const auto inner = AllocationFailureScope::failAll();
        EXPECT_EQ(outcomes(1), "-");
        EXPECT_EQ(inner.attempts(), 1u);
    }
    // The inner refusal was attempt 2 for the outer scope, so these are attempts 3 and 4. The
    // outer rule refuses the third itself, which with the inner one makes two refusals.
    EXPECT_EQ(outcomes(2), "-+") << "the outer scope's third attempt";
    EXPECT_EQ(outer.attempts(), 4u);
    EXPECT_EQ(outer.refusals(), 2u);
}

TEST(Allocation, ThreadsShareOneCountWithoutLosingAttempts) {
    constexpr int kPerThread = 5000;
    const auto scope = AllocationFailureScope::failAfter(kPerThread);
    // Each thread writes its own element, so plain ints are enough; they are read after both
    // joins.
    int granted[2] = {0, 0};
    auto allocate = [](int& count) {
        for (int i = 0; i < kPerThread; ++i) {
            if (tryAllocateBytes(8)) ++count;
        }
    };
    std::thread first(allocate, std::ref(granted[0]));
    std::thread second(allocate, std::ref(granted[1]));
    first.join();
    second.join();
    // How the 5000 grants split between the threads depends on scheduling, so only the sum is
    // fixed. The other 5000 of the 10000 attempts are refused.
    EXPECT_EQ(granted[0] + granted[1], kPerThread);
    EXPECT_EQ(scope.attempts(), 2u * kPerThread);
    EXPECT_EQ(scope.refusals(), static_cast<std::uint64_t>(kPerThread));
}

}  // namespace
}  // namespace trelvo
