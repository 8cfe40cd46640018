/*
 * Checks the real monotonic clock against elapsed time and the fake clock against exact values.
 * For the real clock the sleeps are bounded from below, including one that signals keep
 * interrupting, while times already past must return promptly. The fake clock moves only by calls,
 * records its sleeps and must stay correct when several threads move it at once.
 */
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "platform/clock/MonotonicClock.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;

TEST(MonotonicClock, SleepsAtLeastUntilTheTimeAndNeverGoesBack) {
    MonotonicClock clock;
    const ClockTime start = clock.now();
    EXPECT_GT(start.count(), 0);
    clock.sleepFor(2ms);
    const ClockTime afterSleep = clock.now();
    EXPECT_GE(afterSleep - start, 2ms);

    const ClockTime target = afterSleep + 1500us;
    clock.sleepUntil(target);
    EXPECT_GE(clock.now(), target);
}

TEST(MonotonicClock, TimesInThePastReturnAtOnce) {
    MonotonicClock clock;
    const ClockTime start = clock.now();
    clock.sleepUntil(start - 1s);
    clock.sleepUntil(ClockTime(-5));
    clock.sleepFor(-1s);
    clock.sleepFor(0ns);
    // The bound is one second because a sleepFor(-1s) that took the length as positive would reach
    // it.
    EXPECT_LT(clock.now() - start, 1s);
}

// The empty body is enough: a handler must be installed for the signal to interrupt a sleep, since
// the default action of SIGUSR1 ends the process.
void ignoreSignal(int) {}

TEST(MonotonicClock, SleepInterruptedBySignalsStillLastsToItsTime) {
    struct sigaction handler {};
    handler.sa_handler = ignoreSignal;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = 0;  // no SA_RESTART: the sleep sees EINTR
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGUSR1, &handler, &previous), 0);

    MonotonicClock clock;
    std::atomic<bool> done{false};
    // Not atomic: the sleeper writes it, and the main thread reads it after join(), which orders
    // the two.
    ClockDuration slept{};
    std::thread sleeper([&] {
        const ClockTime start = clock.now();
        clock.sleepFor(60ms);
        slept = clock.now() - start;
        done.store(true);
    });
    // Keep interrupting until the sleep is over; the first signals land in it.
    while (!done.load()) {
        // The thread is not joined until after this loop, so its handle stays valid even if it has
        // just finished.
        pthread_kill(sleeper.native_handle(), SIGUSR1);
        std::this_thread::sleep_for(5ms);
    }
    sleeper.join();
    // Restored after the join, when no signal can still be on its way to the sleeper.
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_GE(slept, 60ms);
}

TEST(FakeClock, MovesOnlyWhenAdvancedOrSlept) {
    FakeClock clock(100ns);
    EXPECT_EQ(clock.now(), 100ns);
    clock.advance(50ns);
    EXPECT_EQ(clock.now(), 150ns);
    clock.advance(-100ns);
    clock.advance(0ns);
    EXPECT_EQ(clock.now(), 150ns) << "never goes back";

    clock.sleepUntil(1000ns);
    EXPECT_EQ(clock.now(), 1000ns);
    clock.sleepUntil(400ns);
    EXPECT_EQ(clock.now(), 1000ns) << "a past time leaves it where it is";
    clock.sleepFor(20ns);
    EXPECT_EQ(clock.now(), 1020ns);

    // The list holds the wake-up times asked for, as absolute times: 400ns is kept although it had
    // passed, and sleepFor(20ns) at 1000ns is kept as 1020ns.
    EXPECT_EQ(clock.sleeps(), (std::vector<ClockTime>{1000ns, 400ns, 1020ns}));
    EXPECT_EQ(clock.sleepCount(), 3u);
    EXPECT_EQ(FakeClock().now(), 0ns);
}

TEST(FakeClock, ConcurrentAdvancesAndSleepsAddUp) {
    constexpr int kSteps = 10000;
    FakeClock clock;
    std::thread advancer([&] {
        for (int i = 0; i < kSteps; ++i)
            clock.advance(1ns);
    });
    std::thread sleeper([&] {
        // The clock may advance between now() and sleepUntil(), which makes the target a past
        // time. Setting the clock to it would lose advances, and the total would fall short of
        // 10000.
        for (int i = 0; i < kSteps; ++i)
            clock.sleepUntil(clock.now());
    });
    advancer.join();
    sleeper.join();
    EXPECT_EQ(clock.now(), ClockTime(kSteps));
    EXPECT_EQ(clock.sleepCount(), static_cast<std::size_t>(kSteps));

    // Sleeps racing towards different times leave the clock at the latest.
    std::vector<std::thread> sleepers;
    // The furthest target is 4 * 1000 beyond kSteps, from the fourth thread. Nearer targets that
    // arrive later must not pull the clock back.
    for (int t = 1; t <= 4; ++t) {
        sleepers.emplace_back([&clock, t] {
            for (int i = 1; i <= 1000; ++i)
                clock.sleepUntil(ClockTime(kSteps + t * i));
        });
    }
    for (std::thread& thread : sleepers)
        thread.join();
    EXPECT_EQ(clock.now(), ClockTime(kSteps + 4000));
}

}  // namespace
}  // namespace trelvo
