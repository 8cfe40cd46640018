/*
 * Runs a real PlayerThread under the transport commands, on a clock that the test supplies.
 * startPlayback and stopPlayback reach the player through TransportLinks, and it plays the project
 * on its own thread while publishing counters, flags and a position signal. Since the threads run
 * freely, tests wait for a condition with eventually, or sleep briefly in real time and compare
 * counters to show that nothing more happens. A stop must have the player out of the song's lists
 * before it returns, because the caller may change them next.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "midi/PlayerThread.h"
#include "midi/TransportCommands.h"
#include "model/Markers.h"
#include "platform/clock/FakeClock.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;

// Polls until the condition holds; false after a generous real-time bound
// that only a broken player reaches.
template <class Condition>
bool eventually(Condition condition) {
    // Measured on the steady clock, as the player's own clock says nothing about how long the test
    // has waited.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A fake clock whose readings the test can set back, as a misbehaving
// system clock would; its sleeps keep going by the time before.
class BackwardClock final : public Clock {
public:
    ClockTime now() const override { return inner_.now() - back_.load(); }
    void sleepUntil(ClockTime time) override { inner_.sleepUntil(time); }
    void setBack(ClockDuration back) { back_.store(back); }

private:
    FakeClock inner_;
    // Atomic because the test sets it while the player thread reads the clock.
    std::atomic<ClockDuration> back_{ClockDuration::zero()};
};

class PlayerThreadTest : public ::testing::Test {
protected:
    test::TestProject song;
    NoSync sync;

    PlayerThreadTest() {
        addDefaultMarkers(song.project);
        setPositionMarkers(song.project);
    }
    Project& project() { return song.project; }
    PlayState state() { return project().playState.load(); }
};

TEST_F(PlayerThreadTest, AnIdlePlayerWakesOnlyWhenSignalled) {
    // quit leaves the project in Quitting, so each round stores the idle state again and builds a
    // fresh player with counters at 0.
    for (PlayState idle : {PlayState::Stopped, PlayState::Starting}) {
        project().playState.store(idle);
        FakeClock clock;
        PlayerThread player(project(), clock, 0);
        ASSERT_TRUE(player.running());
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(player.wakeUps(), 0u);
        // Shows that the idle player does not poll by sleeping on the clock.
        EXPECT_EQ(clock.sleepCount(), 0u);

        player.wakePlayer();
        ASSERT_TRUE(eventually([&] { return player.wakeUps() == 1; }));
        std::this_thread::sleep_for(20ms);
        EXPECT_EQ(player.wakeUps(), 1u);
        EXPECT_EQ(player.passes(), 0u);
        EXPECT_TRUE(player.waitUntilIdle(0ms));
        player.quit();
        EXPECT_FALSE(player.running());
        EXPECT_EQ(state(), PlayState::Quitting);
    }
}

TEST_F(PlayerThreadTest, PlaysStopsRestartsAndQuitsWhilePlaying) {
    // The note-off at tick 524288 lies far past the 512 waited for, so the stop normally finds key
    // 60 still down and has to release it.
    test::addSequence(project(), 0, 0, 1 << 20, {test::noteOn(0, 60), test::noteOff(1 << 19, 60)});
    FakeClock clock;
    PlayerThread player(project(), clock, 0);
    TransportLinks links{player, sync};

    startPlayback(project(), links, false);
    ASSERT_TRUE(eventually([&] { return project().songPosition.load() > 512; }));
    stopPlayback(project(), links);
    // The loop is left and the tracks silenced before the stop returns.
    const std::uint64_t passesAtStop = player.passes();
    // A copy, so that anything sent after the stop shows as a difference in size.
    const auto sentAtStop = song.midi.sent();
    ASSERT_FALSE(sentAtStop.empty());
    EXPECT_EQ(sentAtStop.back(), (test::RecordingMidiOutput::Sent{0, {0x80, 60, 0}}));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(player.passes(), passesAtStop);
    EXPECT_EQ(song.midi.sent().size(), sentAtStop.size());
    EXPECT_TRUE(player.positionSignal().clear());

    // From where it stopped, on.
    const Tick stoppedAt = project().songPosition.load();
    startPlayback(project(), links, false);
    ASSERT_TRUE(eventually([&] { return player.passes() > passesAtStop + 10; }));
    EXPECT_GE(project().songPosition.load(), stoppedAt);

    // Quitting has to end a playing thread without a stop before it.
    player.quit();
    EXPECT_FALSE(player.running());
    const std::uint64_t passesAtQuit = player.passes();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(player.passes(), passesAtQuit);
}

TEST_F(PlayerThreadTest, AStopRightAfterTheStartNeverLeavesThePlayerInTheLists) {
    FakeClock clock;
    PlayerThread player(project(), clock, 0);
    TransportLinks links{player, sync};
    for (int round = 0; round < 50; ++round) {
        startPlayback(project(), links, false);
        // Yielding gives the player a better chance to enter the song before the stop, so the
        // rounds try different timings.
        if (round % 2 == 1) std::this_thread::yield();
        stopPlayback(project(), links);
        // Restructuring the lists now must not meet the player (ThreadSanitizer watches).
        test::addSequence(project(), 0, round * 1024, round * 1024 + 512, {test::noteOn(0, 60)});
        project().songPosition.store(round * 1024);
    }
    EXPECT_EQ(state(), PlayState::Stopped);
}

TEST_F(PlayerThreadTest, ASongThatRanOutIsFinishedAndSignalled) {
    FakeClock clock;
    PlayerThread player(project(), clock, 0);
    TransportLinks links{player, sync};
    EXPECT_FALSE(player.finished());
    // The project has no sequences, so the song runs out straight away, and the position signal
    // has to announce it.
    startPlayback(project(), links, false);
    ASSERT_TRUE(eventually([&] { return player.finished(); }));
    EXPECT_TRUE(player.positionSignal().clear());
    stopPlayback(project(), links);
}

TEST_F(PlayerThreadTest, ATimeErrorIsShownByTheApplicationThreadOnce) {
    test::addSequence(project(), 0, 0, 1 << 20, {test::noteOn(1 << 19, 60)});
    BackwardClock clock;
    PlayerThread player(project(), clock, 0);
    TransportLinks links{player, sync};
    startPlayback(project(), links, false);
    ASSERT_TRUE(eventually([&] { return player.passes() > 3; }));
    EXPECT_FALSE(player.takeTimeError());

    clock.setBack(24h);  // far before the start of playing, however far the fake time ran
    ASSERT_TRUE(eventually([&] {
        showPlayerTimeError(player, song.requester);
        return !song.requester.messages().empty();
    }));
    stopPlayback(project(), links);
    EXPECT_EQ(song.requester.messages().front(), "Internal Time Error");
    // Passes between the first message and the stop may raise the error again, so the number of
    // messages is left open. Their text is fixed, and showing the error must also clear it.
    showPlayerTimeError(player, song.requester);
    for (const std::string& message : song.requester.messages())
        EXPECT_EQ(message, "Internal Time Error");
    EXPECT_FALSE(player.takeTimeError());
}

TEST_F(PlayerThreadTest, TheThreadIsNamedAndReportsTheSchedulingItGot) {
    FakeClock clock;
    PlayerThread player(project(), clock, kDefaultPlayerPriority);
    // Whether the system grants realtime scheduling differs from machine to
    // machine; what the player says must match what its thread has.
    EXPECT_TRUE(eventually([&] {
        // Linux lists the threads of the process here by id and keeps each name in comm, cut to 15
        // characters, so a longer kPlayerThreadName would not be found.
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            if (name != kPlayerThreadName) continue;
            const int policy = sched_getscheduler(std::stoi(task.path().filename().string()));
            return (policy == SCHED_FIFO) == player.realtime();
        }
        // The thread may not carry its name yet; eventually then looks again.
        return false;
    }));
}

TEST(PlayerPriorityTest, MapsTheEnvironmentPriorityToARealtimeOne) {
    struct Case {
        int priority;
        int realtime;
    };
    // The results fit a quarter of the priority, rounded down and held between 1 and 49: 7 gives
    // 1, 40 gives 10, and 1000 gives 49 instead of 250. Zero and below give 0.
    const Case cases[] = {{-128, 0}, {-1, 0},  {0, 0},    {1, 1},    {7, 1},
                          {8, 2},    {40, 10}, {127, 31}, {1000, 49}};
    for (const Case& c : cases)
        EXPECT_EQ(playerRealtimePriority(c.priority), c.realtime) << c.priority;
}

}  // namespace
}  // namespace trelvo
