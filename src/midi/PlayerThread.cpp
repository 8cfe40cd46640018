#include "midi/PlayerThread.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include "catalog/Catalog.h"
#include "midi/RecordInput.h"
#include "platform/thread/WorkerThread.h"
#include "platform/ui/Requester.h"
#include "project/Project.h"

namespace trelvo {

namespace {

// The longest the player sleeps before it looks at the play state again, so
// that a stop is noticed quickly even at the slowest tempo a damaged file
// can bring; the wake-up time itself is never moved by it.
constexpr ClockDuration kLongestSleep = std::chrono::milliseconds(20);

bool playing(PlayState state) {
    return state == PlayState::Playing || state == PlayState::Recording;
}

bool ending(PlayState state) {
    return state == PlayState::Quitting || state == PlayState::Starting;
}

}  // namespace

int playerRealtimePriority(int priority) {
    return realtimePriorityFor(priority);
}

PlayerThread::PlayerThread(Project& project, Clock& clock, int priority)
    : project_(project), clock_(clock) {
    // Without its wake-up signal the thread could only spin.
    if (!wake_.valid()) return;
    try {
        thread_ = std::thread([this, priority] { run(priority); });
    } catch (const std::system_error&) {
        // No thread: running() tells the caller, who reports it.
    }
}

PlayerThread::~PlayerThread() {
    quit();
}

void PlayerThread::wakePlayer() {
    wake_.raise();
}

bool PlayerThread::waitUntilIdle(ClockDuration timeout) {
    std::unique_lock lock(loopMutex_);
    return loopLeft_.wait_for(lock, timeout, [this] { return !inLoop_; });
}

void PlayerThread::quit() {
    if (!thread_.joinable()) return;
    project_.playState.store(PlayState::Quitting, std::memory_order_release);
    wake_.raise();
    thread_.join();
}

void PlayerThread::run(int priority) {
    realtime_.store(becomeWorkerThread(kPlayerThreadName, priority), std::memory_order_release);

    for (;;) {
        const PlayState state = project_.playState.load(std::memory_order_acquire);
        if (state == PlayState::Quitting) return;
        if (playing(state)) {
            if (enterLoop()) {
                playLoop();
                leaveLoop();
                if (ending(project_.playState.load(std::memory_order_acquire))) return;
            }
            continue;
        }
        // Stopped, or start-up not finished: only the signal wakes the thread.
        wake_.wait();
        wakeUps_.fetch_add(1, std::memory_order_relaxed);
    }
}

// The play state is looked at again under the lock that waitUntilIdle takes:
// a stop stored before it keeps the thread out, and a stop stored after it
// finds the thread in its loop and waits for it to leave.
bool PlayerThread::enterLoop() {
    const std::lock_guard lock(loopMutex_);
    if (!playing(project_.playState.load(std::memory_order_acquire))) return false;
    inLoop_ = true;
    return true;
}

void PlayerThread::leaveLoop() {
    {
        const std::lock_guard lock(loopMutex_);
        inLoop_ = false;
    }
    loopLeft_.notify_all();
}

bool PlayerThread::keepPlaying() const {
    return playing(project_.playState.load(std::memory_order_acquire));
}

void PlayerThread::playLoop() {
    finished_.store(false, std::memory_order_release);
    // Recording plays as playing does, clicking by its own switch, and
    // records into the track active at its start for the whole take.
    SessionOptions options;
    options.recording = project_.playState.load(std::memory_order_acquire) == PlayState::Recording;
    std::optional<RecordInput> input;
    if (options.recording) {
        const int track = project_.activeTrack;
        if (track >= 0 && track < project_.trackCount) {
            options.skippedTrack = track;
            if (MidiNode* node = inputNode_.load(std::memory_order_acquire); node != nullptr)
                options.input = &input.emplace(project_, *node, track);
        }
    }
    PlaySession session(project_, memory_, automation_, options);
    session.begin(clock_.now());
    while (keepPlaying()) {
        const ClockTime now = clock_.now();
        const PassReport report = session.pass(now);
        passes_.fetch_add(1, std::memory_order_relaxed);
        bool tell = report.reportPosition;
        if (report.timeError) {
            timeError_.store(true, std::memory_order_release);
            tell = true;
        }
        if (report.recordFailure != 0) {
            recordFailure_.store(report.recordFailure, std::memory_order_release);
            tell = true;
        }
        if (report.markersChanged) {
            markersChanged_.store(true, std::memory_order_release);
            tell = true;
        }
        if (report.finished != finished_.load(std::memory_order_relaxed)) {
            finished_.store(report.finished, std::memory_order_release);
            tell = tell || report.finished;
        }
        if (tell) positionSignal_.raise();
        sleepUntil(now, now + report.wait);
    }
    session.end(clock_.now());
}

// In slices from the pass's time, so that the sleep ends exactly at its
// target and reads no clock of its own.
void PlayerThread::sleepUntil(ClockTime from, ClockTime time) {
    for (ClockTime slice = from + kLongestSleep; keepPlaying(); slice += kLongestSleep) {
        if (slice >= time) {
            clock_.sleepUntil(time);
            return;
        }
        clock_.sleepUntil(slice);
    }
}

void showPlayerTimeError(PlayerThread& player, Requester& requester) {
    if (player.takeTimeError()) requester.showMessage(kInternalTimeErrorText);
}

void showPlayerRecordFailure(PlayerThread& player, Requester& requester) {
    if (const int failure = player.takeRecordFailure(); failure != 0)
        requester.showMessage(catalogText(failure));
}

}  // namespace trelvo
