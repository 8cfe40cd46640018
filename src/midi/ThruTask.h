#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>
#include <thread>

#include "platform/memory/Allocation.h"
#include "platform/thread/WakeSignal.h"

namespace trelvo {

class MidiNode;
class Project;

inline constexpr int kDefaultThruPriority = 30;
inline constexpr std::string_view kThruThreadName = "TrelvoThru";

// The thru task: while the song is stopped or playing it forwards what the
// keyboard plays to the active track's port, so that it plays the
// instrument of the track the user works on, and it takes received SysEx
// into the library while SysEx recording is on. While recording, the player
// takes the messages instead.
//
// The thread waits for the node's arrival signal or its own wake-up and
// ends when the play state is -1 or quit() is called. It asks for realtime
// scheduling at the priority the player's mapping gives thru_priority;
// refused, it runs with normal scheduling.
//
// Threads: the constructor, start(), quit() and the destructor on the
// application thread; forwardInput on the thru thread (or a test's, while
// the thread is not started).
class ThruTask {
public:
    ThruTask(Project& project, MidiNode& node);
    ~ThruTask();  // quit()
    ThruTask(const ThruTask&) = delete;
    ThruTask& operator=(const ThruTask&) = delete;

    // Starts the "TrelvoThru" thread; false when it could not be created.
    bool start(int priority = kDefaultThruPriority);
    bool running() const { return thread_.joinable(); }
    // Wakes the thread and joins it. Later calls do nothing.
    void quit();

    // Empties the receive queue while the play state stays 0 or 1: channel
    // messages go to the active track's port when it has a link and its thru
    // switch is on, on the track's fixed channel, controllers mapped;
    // real-time and system messages are dropped; SysEx is handed to the
    // library while SysEx recording is on, else skipped. Returns how many
    // messages were taken. The caller holds the node's consumer lock.
    std::size_t forwardInput();

    // Raised when received SysEx is waiting for the application thread
    // (SysExLibrary::takeReceivedSysEx); an event loop watches its descriptor.
    WakeSignal& sysexSignal() { return sysexSignal_; }
    // True once after SysEx was received since the last call.
    bool takeSysExReceived() { return sysexReceived_.exchange(false, std::memory_order_acq_rel); }

private:
    void run(int priority);
    void waitForInput();
    bool ending() const;
    void forwardChannelMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void receiveSysEx(std::size_t length);

    Project& project_;
    MidiNode& node_;
    WakeSignal wake_;
    WakeSignal sysexSignal_;
    std::atomic<bool> sysexReceived_{false};
    std::atomic<bool> quit_{false};
    // Thru thread only: the copy of a received SysEx message, grown as needed.
    ByteBuffer sysexBytes_;
    std::size_t sysexCapacity_ = 0;
    std::thread thread_;
};

}  // namespace trelvo
