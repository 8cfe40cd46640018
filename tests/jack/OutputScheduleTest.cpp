#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/jack/OutputSchedule.h"

namespace trelvo {
namespace {

constexpr std::uint32_t kFrames = 256;
// A due time of n nanoseconds falls on frame n.
constexpr FrameMapping kSameNumbers{0, 0, 1.0};

// A message offered: its due time (none: as soon as possible) and a tag
// byte that names it in the result.
struct Offer {
    std::optional<std::int64_t> due;
    std::uint8_t tag;
};

using Sent = std::vector<std::pair<std::uint32_t, std::uint8_t>>;  // offset, tag

void offer(OutputSchedule& schedule, const Offer& message) {
    const std::uint8_t bytes[] = {0x90, message.tag, 100};
    ASSERT_TRUE(schedule.offerShort(message.due.value_or(0), !message.due, bytes));
}

Sent finish(OutputSchedule& schedule) {
    Sent sent;
    for (const auto& placed : schedule.finishPeriod()) {
        sent.emplace_back(placed.offset, placed.bytes()[1]);
    }
    return sent;
}

struct PeriodCase {
    std::string name;
    std::uint32_t start;
    std::vector<Offer> offers;
    Sent expected;
    std::size_t pendingAfter;
};

class OutputSchedulePeriod : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(OutputSchedulePeriod, PlacesSortsAndKeeps) {
    const PeriodCase& c = GetParam();
    OutputSchedule schedule(16, 16);
    schedule.beginPeriod(c.start, kFrames, kSameNumbers);
    for (const Offer& message : c.offers)
        offer(schedule, message);
    EXPECT_EQ(finish(schedule), c.expected);
    EXPECT_EQ(schedule.pendingCount(), c.pendingAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputSchedulePeriod,
    ::testing::Values(PeriodCase{"SortedByOffsetEqualOnesInOfferOrder",
                                 1000,
                                 {{1100, 1}, {1010, 2}, {1100, 3}, {1000, 4}},
                                 {{0, 4}, {10, 2}, {100, 1}, {100, 3}},
                                 0},
                      // Late ones first, oldest due first; then "now" and on-time ones at 0
                      // in the order offered.
                      PeriodCase{"LateOnesAtOffsetZeroByDueFrame",
                                 1000,
                                 {{990, 1}, {std::nullopt, 2}, {980, 3}, {1000, 4}, {1001, 5}},
                                 {{0, 3}, {0, 1}, {0, 2}, {0, 4}, {1, 5}},
                                 0},
                      PeriodCase{
                          "PeriodEndIsExclusive", 1000, {{1255, 1}, {1256, 2}}, {{255, 1}}, 1},
                      PeriodCase{"AcrossTheFrameCounterWrap",
                                 0xFFFFFF80u,
                                 {{0x10, 1}, {0xFFFFFF00u, 2}, {0x80, 3}},
                                 {{0, 2}, {0x90, 1}},
                                 1}),
    [](const auto& testInfo) { return testInfo.param.name; });

TEST(OutputScheduleTest, WaitingMessagesGoInTheirPeriodBeforeNewOnesOfTheSameFrame) {
    OutputSchedule schedule(16, 16);
    schedule.beginPeriod(1000, kFrames, kSameNumbers);
    offer(schedule, {1300, 1});
    offer(schedule, {1800, 2});
    EXPECT_TRUE(finish(schedule).empty());

    schedule.beginPeriod(1256, kFrames, kSameNumbers);
    offer(schedule, {1300, 3});
    EXPECT_EQ(finish(schedule), (Sent{{44, 1}, {44, 3}}));
    EXPECT_EQ(schedule.pendingCount(), 1u);

    // A period skipped (an xrun): the waiting message is late now.
    schedule.beginPeriod(2024, kFrames, kSameNumbers);
    EXPECT_EQ(finish(schedule), (Sent{{0, 2}}));
    EXPECT_EQ(schedule.pendingCount(), 0u);
}

// The mapping of each period applies to the messages still waiting: they
// follow a clock that was anchored afresh, and a mapping that moved back a
// little between periods never puts a message ahead of one offered before it
// with an earlier or equal due time.
TEST(OutputScheduleTest, WaitingMessagesAreMappedAgainByEachPeriodsMapping) {
    OutputSchedule schedule(16, 16);
    schedule.beginPeriod(1000, kFrames, kSameNumbers.shifted(0.4));
    offer(schedule, {1300, 1});
    offer(schedule, {1299, 2});
    offer(schedule, {3000, 3});
    // On the last frame of this period by its mapping.
    offer(schedule, {1255, 4});
    EXPECT_EQ(finish(schedule), (Sent{{255, 4}}));

    schedule.beginPeriod(1256, kFrames, kSameNumbers.shifted(-0.6));
    offer(schedule, {1300, 5});
    offer(schedule, {1255, 6});  // late now: after the one of its due time sent before
    EXPECT_EQ(finish(schedule), (Sent{{0, 6}, {42, 2}, {43, 1}, {43, 5}}));

    // Anchored afresh, 1,400 frames back: the waiting one moves with it.
    schedule.beginPeriod(1512, kFrames, kSameNumbers.shifted(-1400));
    EXPECT_EQ(finish(schedule), (Sent{{88, 3}}));
}

TEST(OutputScheduleTest, FullTablesDropAndCount) {
    OutputSchedule schedule(2, 2);
    schedule.beginPeriod(0, kFrames, kSameNumbers);
    const std::uint8_t note[] = {0x90, 60, 1};
    EXPECT_TRUE(schedule.offerShort(1000, false, note));
    EXPECT_TRUE(schedule.offerShort(1001, false, note));
    EXPECT_FALSE(schedule.offerShort(1002, false, note));  // pending table full
    EXPECT_TRUE(schedule.offerShort(0, true, note));
    EXPECT_TRUE(schedule.offerShort(5, false, note));
    EXPECT_FALSE(schedule.offerShort(6, false, note));  // the period full
    EXPECT_EQ(schedule.droppedFull(), 2u);

    // A long message the period can't take stays with the caller, uncounted.
    const std::uint8_t sysex[] = {0xF0, 1, 2, 3, 0xF7};
    EXPECT_FALSE(schedule.placeLong(0, true, sysex));
    EXPECT_EQ(schedule.droppedFull(), 2u);
    EXPECT_EQ(finish(schedule).size(), 2u);
}

TEST(OutputScheduleTest, LongMessagesKeepTheCallersBytesAndAreRefusedBeforeTheirPeriod) {
    OutputSchedule schedule(4, 4);
    schedule.beginPeriod(0, kFrames, kSameNumbers);
    const std::uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_FALSE(schedule.placeLong(kFrames, false, sysex));
    EXPECT_TRUE(schedule.placeLong(20, false, sysex));
    const std::uint8_t note[] = {0x90, 60, 1};
    EXPECT_TRUE(schedule.offerShort(10, false, note));
    const auto placed = schedule.finishPeriod();
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0].bytes().size(), 3u);
    EXPECT_EQ(placed[1].offset, 20u);
    EXPECT_EQ(placed[1].bytes().data(), sysex);
    EXPECT_EQ(placed[1].bytes().size(), sizeof sysex);
}

TEST(OutputScheduleTest, ClearForgetsWaitingMessages) {
    OutputSchedule schedule(4, 4);
    schedule.beginPeriod(0, kFrames, kSameNumbers);
    offer(schedule, {1000, 1});
    schedule.clear();
    schedule.beginPeriod(1000, kFrames, kSameNumbers);
    EXPECT_TRUE(finish(schedule).empty());
    EXPECT_EQ(schedule.pendingCount(), 0u);
}

}  // namespace
}  // namespace trelvo
