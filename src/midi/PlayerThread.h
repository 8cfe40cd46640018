#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>

#include "midi/AutomationPlayback.h"
#include "midi/PlaySession.h"
#include "midi/PlayerControl.h"
#include "platform/clock/Clock.h"
#include "platform/thread/WakeSignal.h"

namespace trelvo {

class MidiNode;
class Project;
class Requester;

inline constexpr int kDefaultPlayerPriority = 40;
inline constexpr std::string_view kPlayerThreadName = "TrelvoPlayer";
// Shown by the application thread, never by the player; not from the catalog.
inline constexpr std::string_view kInternalTimeErrorText = "Internal Time Error";

// The realtime priority the player asks for at the player_priority setting
// (see realtimePriorityFor in platform/thread/WorkerThread.h).
int playerRealtimePriority(int priority);

// The player thread: idle on its wake-up signal until the play state turns
// 1 (playing) or 2 (recording), then the play loop until it falls to 0 or
// below; it ends on -1, and on -128 once a loop is over. The application
// thread starts and stops it through the play state and wakePlayer(), and
// hears from it through the position signal, the time-error flag and
// finished().
//
// Realtime scheduling (SCHED_FIFO) where the system grants it; refused, the
// thread runs with normal scheduling and says nothing.
//
// Threads: the constructor, quit() and the destructor on the application
// thread; the signal, the flags and the counters may be read anywhere.
class PlayerThread final : public PlayerControl {
public:
    PlayerThread(Project& project, Clock& clock, int priority = kDefaultPlayerPriority);
    ~PlayerThread() override;  // quit()
    PlayerThread(const PlayerThread&) = delete;
    PlayerThread& operator=(const PlayerThread&) = delete;

    // False when the thread could not be created ("Could not create player
    // process"); the program runs on without a player.
    bool running() const { return thread_.joinable(); }
    // Whether the system granted the realtime priority (false until the
    // thread has asked).
    bool realtime() const { return realtime_.load(std::memory_order_acquire); }

    void wakePlayer() override;
    bool waitUntilIdle(ClockDuration timeout) override;

    // Where a recording takes its input from; none records nothing (the
    // record track is still left out of playing). Application thread, player
    // stopped.
    void setInputNode(MidiNode* node) { inputNode_.store(node, std::memory_order_release); }

    // Play state -1, wake the thread and join it: once it returns, the
    // player reads nothing of the song any more. Later calls do nothing.
    void quit();

    // Raised whenever the song position entered a new 32-tick step, a marker
    // in force changed, a time error was found or the song ran out; an event
    // loop watches its descriptor.
    WakeSignal& positionSignal() { return positionSignal_; }
    // True once for every run of time errors the player met since the last
    // call: the clock read earlier than its segment start.
    bool takeTimeError() { return timeError_.exchange(false, std::memory_order_acq_rel); }
    // True once after a marker in force at the song position changed: the
    // next position update redraws the marker column too.
    bool takeMarkersChanged() { return markersChanged_.exchange(false, std::memory_order_acq_rel); }
    // The catalog number of a memory shortage that lost a recorded event
    // since the last call (the latest of them), else 0.
    int takeRecordFailure() { return recordFailure_.exchange(0, std::memory_order_acq_rel); }
    // The running loop has nothing more to send (every track ran out, the
    // loop is off); false again when a new loop starts.
    bool finished() const { return finished_.load(std::memory_order_acquire); }

    // How often the thread came back from its wake-up signal, and how many
    // passes of the play loop it ran, since it was created.
    std::uint64_t wakeUps() const { return wakeUps_.load(std::memory_order_relaxed); }
    std::uint64_t passes() const { return passes_.load(std::memory_order_relaxed); }

private:
    void run(int priority);
    bool enterLoop();
    void playLoop();
    void leaveLoop();
    bool keepPlaying() const;
    void sleepUntil(ClockTime from, ClockTime time);

    Project& project_;
    Clock& clock_;
    WakeSignal wake_;
    WakeSignal positionSignal_;
    PlayerMemory memory_;
    AutomationPlayback automation_;  // player thread only

    std::mutex loopMutex_;
    std::condition_variable loopLeft_;
    bool inLoop_ = false;  // under loopMutex_

    std::atomic<bool> realtime_{false};
    std::atomic<bool> timeError_{false};
    std::atomic<bool> markersChanged_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> recordFailure_{0};
    std::atomic<MidiNode*> inputNode_{nullptr};
    std::atomic<std::uint64_t> wakeUps_{0};
    std::atomic<std::uint64_t> passes_{0};
    std::thread thread_;
};

// The application thread's half of the time error: "Internal Time Error"
// through the requester when the player met one since the last call.
void showPlayerTimeError(PlayerThread& player, Requester& requester);
// The same for a recorded event lost to a memory shortage: "Not enough memory
// for sequence/event block" (catalog 59) or the event block's (173).
void showPlayerRecordFailure(PlayerThread& player, Requester& requester);

}  // namespace trelvo
