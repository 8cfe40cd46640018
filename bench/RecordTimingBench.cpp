// How exactly a take keeps the timing it was played with, and how long the
// thru task takes from an input frame to the output frame, on a private JACK
// server, on an idle machine and with every core busy. Prints its figures;
// run by hand (bench/run).
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TimingBenchSupport.h"
#include "midi/MidiNode.h"
#include "midi/PlayerControl.h"
#include "midi/PlayerThread.h"
#include "midi/ThruTask.h"
#include "midi/TransportCommands.h"
#include "model/EventList.h"
#include "model/Markers.h"
#include "model/ModelObserver.h"
#include "model/TimeConversion.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/jack/JackRouter.h"
#include "platform/ui/ScriptedRequester.h"
#include "project/Project.h"
#include "support/FrameTimeline.h"
#include "support/JackCaptureClient.h"
#include "support/JackTestServer.h"
#include "support/StartNotingClock.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;
using bench::BusyCores;
using bench::Lcg;
using bench::percentile;
using bench::Spread;

constexpr int kRecordedMessages = 500;
constexpr int kThruMessages = 500;
constexpr std::size_t kClientCapacity = 4096;

using test::StartNotingClock;

// A keyboard ("sender") on input port 0 and an instrument ("capture") on
// output port 0, the player and the thru task.
class Rig {
public:
    bool open(std::string& failure) {
        sender_ = JackCaptureClient::open("sender", failure, kClientCapacity);
        if (!sender_) return false;
        capture_ = JackCaptureClient::open("capture", failure, kClientCapacity);
        if (!capture_) return false;
        router_ = JackRouter::open(routerClock_, failure);
        if (!router_) return false;
        project_ = std::make_unique<Project>(requester_, observer_);
        node_ = std::make_unique<MidiNode>(router_.get(), project_->songPosition, 64 * 1024);
        project_->setMidiOutput(*node_);
        if (!node_->openOutputLink(0, "out.capture:in") ||
            !node_->openInputLink(0, "in.sender:out")) {
            failure = "could not link the program's ports to the clients";
            return false;
        }
        addDefaultMarkers(*project_);
        computeTempoTimes(*project_);
        project_->metronome.clickWhileRecording = 0;
        player_ = std::make_unique<PlayerThread>(*project_, playerClock_, kDefaultPlayerPriority);
        thru_ = std::make_unique<ThruTask>(*project_, *node_);
        if (!player_->running() || !thru_->start()) {
            failure = "could not start the player or the thru task";
            return false;
        }
        player_->setInputNode(node_.get());
        return true;
    }
    ~Rig() {
        if (thru_) thru_->quit();
        if (player_) player_->quit();
    }

    Project& project() { return *project_; }
    const Clock& routerClock() const { return routerClock_; }
    StartNotingClock& playerClock() { return playerClock_; }
    PlayerThread& player() { return *player_; }
    JackCaptureClient& sender() { return *sender_; }
    JackCaptureClient& capture() { return *capture_; }
    std::uint64_t xruns() const {
        return router_->counts().xruns + sender_->xruns() + capture_->xruns();
    }
    std::uint64_t droppedArrivals() const { return node_->droppedArrivals(); }
    TransportLinks links() { return {*player_, sync_}; }
    void stop() {
        stopPlayback(*project_, links());
        router_->drain(2s);
    }

private:
    MonotonicClock routerClock_;
    StartNotingClock playerClock_;
    ScriptedRequester requester_;
    SilentObserver observer_;
    NoSync sync_;
    std::unique_ptr<JackCaptureClient> sender_;
    std::unique_ptr<JackCaptureClient> capture_;
    std::unique_ptr<JackRouter> router_;
    std::unique_ptr<Project> project_;
    std::unique_ptr<MidiNode> node_;
    std::unique_ptr<PlayerThread> player_;
    std::unique_ptr<ThruTask> thru_;
};

Spread spreadOf(const std::vector<double>& values) {
    Spread spread;
    if (values.empty()) return spread;
    spread.p50 = percentile(values, 0.50);
    spread.p99 = percentile(values, 0.99);
    spread.max = *std::max_element(values.begin(), values.end());
    return spread;
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// How far ahead of its time each message is handed to the sender: JACK's
// mapping between time and frames, extrapolated seconds ahead, drifts by a
// fraction of a tick, and the truth is the mapping of the cycle that holds
// the frame.
constexpr auto kSendAhead = 60ms;

// Notes at times spaced 2..12 ms apart at random, so they fall anywhere in
// their ticks and periods; a take records them at 120 bpm. The tick each
// sending frame corresponds to: the time the frame began (by the sender's
// earliest callbacks) from the take's start, at 512 ticks a second,
// truncated as the player's clock truncates.
bool recordRun(const char* label, Rig& rig) {
    Project& project = rig.project();
    project.songPosition.store(0);
    setPositionMarkers(project);
    rig.playerClock().arm();
    startRecording(project, rig.links());
    if (!waitFor([&] { return rig.playerClock().noted().has_value(); }, 5s)) {
        std::printf("%-5s record: the player did not start\n", label);
        return false;
    }
    const ClockTime start = *rig.playerClock().noted();

    JackCaptureClient& sender = rig.sender();
    const Clock& clock = rig.routerClock();
    MonotonicClock sleeper;  // the same timeline
    Lcg random(4711);
    std::vector<std::int64_t> ticks;
    std::vector<double> boundaryNs;
    std::vector<jack_nframes_t> frames;
    std::size_t late = 0;
    ClockTime at = clock.now() + 2 * kSendAhead;
    jack_nframes_t frame = 0;
    for (int i = 0; i < kRecordedMessages; ++i) {
        at += std::chrono::microseconds(2000 + random.next(10000));
        sleeper.sleepUntil(at - kSendAhead);
        frame = sender.frameOfClockTime(at, clock);
        if (static_cast<std::int32_t>(frame - sender.frameNow()) <=
            static_cast<std::int32_t>(sender.periodFrames()))
            ++late;
        const std::uint8_t status = i % 2 == 0 ? 0x90 : 0x80;
        const auto key = static_cast<std::uint8_t>(30 + (i / 2) % 60);
        const std::uint8_t message[] = {status, key, static_cast<std::uint8_t>(i % 2 ? 0 : 64)};
        sender.sendAt(frame, message);
        frames.push_back(frame);
    }
    const jack_nframes_t last = frame;
    waitFor([&] { return static_cast<std::int32_t>(sender.frameNow() - last) > 24000; }, 60s);
    rig.stop();
    // When each frame began: the dummy driver counts its frames at the
    // nominal rate on the clock, and the sender's earliest callbacks give
    // where that line lies.
    const test::FrameTimeline timeline(sender.cycles(), JackTestServer::kSampleRate);
    for (const jack_nframes_t sentFrame : frames) {
        const ClockTime sent(timeline.clockNsOf(sentFrame));
        const std::int64_t scaled = (sent - start).count() * 512;
        ticks.push_back(scaled / 1'000'000'000);
        // To the nearer tick boundary, in nanoseconds.
        const std::int64_t into = scaled % 1'000'000'000;
        boundaryNs.push_back(static_cast<double>(std::min(into, 1'000'000'000 - into)) / 512);
    }

    std::vector<double> errors;
    std::size_t exact = 0;
    std::size_t recorded = 0;
    double nearestMiss = 0;  // the largest distance to a boundary among the misses
    if (const Sequence* take = project.activeSequence; take != nullptr) {
        for (EventWalker walk(take->events); !walk.done(); walk.advance()) {
            if (recorded < ticks.size()) {
                const std::int64_t error =
                    std::int64_t{take->start} + walk.event().position - ticks[recorded];
                errors.push_back(static_cast<double>(std::abs(error)));
                if (error == 0) ++exact;
                if (error != 0) nearestMiss = std::max(nearestMiss, boundaryNs[recorded]);
            }
            ++recorded;
        }
    }
    const Spread spread = spreadOf(errors);
    // A frame lasts 20.8 us and the line of the earliest callbacks is good
    // to a few: a frame that close to a tick boundary belongs to either tick.
    const double frameNs = 1e9 / JackTestServer::kSampleRate;
    const bool met =
        recorded == ticks.size() && spread.max <= 1 && nearestMiss <= frameNs && rig.xruns() == 0;
    std::printf(
        "%-5s record  %zu/%zu messages  |recorded - sent tick| p50 %.0f  p99 %.0f  max %.0f "
        "ticks  (%zu exact, %zu handed over late)  xruns %llu  dropped %llu  %s\n",
        label, recorded, ticks.size(), spread.p50, spread.p99, spread.max, exact, late,
        static_cast<unsigned long long>(rig.xruns()),
        static_cast<unsigned long long>(rig.droppedArrivals()),
        met ? "(target met)" : "(TARGET MISSED)");
    if (exact < recorded) {
        std::printf(
            "      (the sending frames of the misses lay within %.1f us of a tick boundary; "
            "target: within a frame, %.1f us)\n",
            nearestMiss / 1000, frameNs / 1000);
    }
    return met;
}

// Notes into the stopped program, forwarded by the thru task: from the
// frame the sender put each on to the frame the capture client got it on.
bool thruRun(const char* label, Rig& rig) {
    JackCaptureClient& sender = rig.sender();
    JackCaptureClient& capture = rig.capture();
    const std::size_t before = capture.receivedCount();
    Lcg random(815);
    std::vector<jack_nframes_t> sent;
    jack_nframes_t frame = sender.frameNow() + 8 * sender.periodFrames();
    for (int i = 0; i < kThruMessages; ++i) {
        frame += 96 + random.next(480);
        const std::uint8_t status = i % 2 == 0 ? 0x90 : 0x80;
        const auto key = static_cast<std::uint8_t>(30 + (i / 2) % 60);
        const std::uint8_t message[] = {status, key, static_cast<std::uint8_t>(i % 2 ? 0 : 64)};
        sender.sendAt(frame, message);
        sent.push_back(frame);
    }
    const bool complete = capture.waitForCount(before + sent.size(), 60s);
    const auto received = capture.received();
    std::vector<double> latencies;
    for (std::size_t i = 0; i < sent.size() && before + i < received.size(); ++i) {
        latencies.push_back(
            static_cast<double>(static_cast<std::int32_t>(received[before + i].frame - sent[i])));
    }
    const Spread spread = spreadOf(latencies);
    const double period = sender.periodFrames();
    const bool met = complete && spread.max <= period && rig.xruns() == 0;
    std::printf(
        "%-5s thru    %zu/%zu messages  input frame -> output frame p50 %.0f  p99 %.0f  max %.0f "
        "frames (period %.0f)  xruns %llu  %s\n",
        label, latencies.size(), sent.size(), spread.p50, spread.p99, spread.max, period,
        static_cast<unsigned long long>(rig.xruns()), met ? "(target met)" : "(TARGET MISSED)");
    return met;
}

bool run(const char* label, long busy) {
    std::unique_ptr<BusyCores> load;
    if (busy > 0) load = std::make_unique<BusyCores>(busy);
    Rig rig;
    std::string failure;
    if (!rig.open(failure)) {
        std::printf("%-5s could not set up: %s\n", label, failure.c_str());
        return false;
    }
    const bool recorded = recordRun(label, rig);
    const bool forwarded = thruRun(label, rig);
    return recorded && forwarded;
}

}  // namespace
}  // namespace trelvo

int main() {
    using namespace trelvo;
    JackTestServer server;
    if (!server.running()) {
        std::printf("record_timing_bench: no private JACK server: %s\n", server.message().c_str());
        return server.state() == JackTestServer::State::Missing ? 0 : 1;
    }
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    std::printf(
        "Recording and thru on a private dummy JACK server (%d Hz, %d-frame periods), player at "
        "realtime priority %d\n",
        JackTestServer::kSampleRate, JackTestServer::kPeriod,
        playerRealtimePriority(kDefaultPlayerPriority));
    std::printf(
        "record: %d notes at random times 2..12 ms apart, 120 bpm; sent tick = the frame's time "
        "(by the sender's earliest callbacks) from the take's start (the player's first clock reading) x 512/s, truncated; "
        "target: exact, but for frames within a frame's length of a tick boundary\n"
        "thru: %d notes into the stopped program; target: at most one period (%d frames) from "
        "input to output frame\n",
        kRecordedMessages, kThruMessages, JackTestServer::kPeriod);
    bool met = run("idle", 0);
    const long busy = std::max(1L, cores / 2);
    std::printf("(busy: %ld busy-loop processes at nice 19, on half the cores)\n", busy);
    met = run("busy", busy) && met;
    // bench/run goes on to the next program either way; the lines say what was missed.
    std::printf("%s\n", met ? "record and thru targets met" : "record and thru targets MISSED");
    return 0;
}
