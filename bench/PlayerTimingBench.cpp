// How exactly the player's notes land on JACK frames, on an idle machine and
// with every core busy, and what the player thread costs while it plays and
// while it is stopped. Prints its figures; run by hand (bench/run).
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TimingBenchSupport.h"
#include "midi/MidiNode.h"
#include "midi/PlayerControl.h"
#include "midi/PlayerThread.h"
#include "midi/TransportCommands.h"
#include "model/EventListAppender.h"
#include "model/Markers.h"
#include "model/ModelObserver.h"
#include "model/TimeConversion.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/jack/JackRouter.h"
#include "platform/thread/WorkerThread.h"
#include "platform/ui/ScriptedRequester.h"
#include "project/Project.h"
#include "support/JackCaptureClient.h"
#include "support/JackMappingWatch.h"
#include "support/JackTestServer.h"
#include "support/FrameTimeline.h"
#include "support/SongBuilder.h"
#include "support/TempoMapFrames.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;
using bench::BusyCores;
using bench::Lcg;
using bench::percentile;
using bench::Spread;
using bench::threadCpuTicks;
using bench::threadRuntimeNs;

constexpr int kTimedNotes = 1000;  // 2,000 events
constexpr Tick kTempoChangeAt = 4096;
constexpr std::uint16_t kSecondTempo = 180;
constexpr int kPeriods[] = {64, 256, 1024, 4096};
// The stalled run: a client upstream of the router overruns its period by
// this many periods, this often during the song. (Stalls of several periods
// were seen to make the server itself lose messages between two clients now
// and then.)
constexpr double kStallPeriods = 1.5;
constexpr int kStalls = 3;
// After a missed cycle the output is judged again from this many periods on.
constexpr int kRecoveryPeriods = 4;
constexpr auto kWarmUp = 15s;
constexpr int kDenseNotes = 2500;  // a note every 2 ticks: 5,000 events in 10 s
constexpr std::size_t kCaptureCapacity = 8192;

// The events of the song as the capture client should see them, in a form
// that finds each arrival's tick: every key's notes follow one another
// without overlapping, so (kind, key, occurrence) names one event.
struct SongEvents {
    std::map<std::pair<int, int>, std::vector<Tick>> ticksByKindAndKey;
    std::size_t count = 0;
    std::vector<Event> inOrder;  // relative to the sequence at tick 0
};

// Deterministic pseudo-random numbers (no global state).

// Notes with starts spread over `spacing` ticks each, varied within it, of
// varied lengths; keys cycle through 100 so one key never overlaps itself.
SongEvents addNotes(Project& project, int notes, Tick spacing, Tick longest) {
    SongEvents song;
    Lcg random(12345);
    std::vector<Event> events;
    for (int i = 0; i < notes; ++i) {
        const Tick on =
            i * spacing + static_cast<Tick>(random.next(static_cast<std::uint32_t>(spacing)));
        const Tick off =
            on + 1 + static_cast<Tick>(random.next(static_cast<std::uint32_t>(longest)));
        const int key = 20 + i % 100;
        const int velocity = 1 + static_cast<int>(random.next(127));
        events.push_back(test::noteOn(on, key, velocity));
        events.push_back(test::noteOff(off, key));
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.position < b.position; });
    const Tick end = events.back().position + 256;
    Sequence* sequence = test::addSequence(project, 0, 0, end);
    EventListAppender appender(project, sequence->events);
    for (const Event& event : events) {
        appender.append(event);
        song.ticksByKindAndKey[{event.status & 0xF0, event.data1}].push_back(event.position);
    }
    song.count = events.size();
    song.inOrder = std::move(events);
    return song;
}

std::optional<int> playerThreadId() {
    return bench::threadIdNamed(kPlayerThreadName);
}

std::pair<std::uint64_t, std::uint64_t> contextSwitches(int tid) {
    std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
    std::uint64_t voluntary = 0;
    std::uint64_t involuntary = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("voluntary_ctxt_switches:")) voluntary = std::stoull(line.substr(24));
        if (line.starts_with("nonvoluntary_ctxt_switches:"))
            involuntary = std::stoull(line.substr(27));
    }
    return {voluntary, involuntary};
}

// The song, the player and the two JACK clients for one run.
class Rig {
public:
    bool open(std::string& failure) {
        capture_ = JackCaptureClient::open("capture", failure, kCaptureCapacity);
        if (!capture_) return false;
        staller_ = JackCaptureClient::open("staller", failure, 16);
        if (!staller_) return false;
        // Its table of sends is not reused: room for the whole song.
        plain_ = JackCaptureClient::open("plain", failure, kCaptureCapacity);
        if (!plain_) return false;
        JackRouterOptions options;
        options.queueCapacity = 4096;
        options.pendingCapacity = 4096;
        router_ = JackRouter::open(clock_, failure, options);
        if (!router_) return false;
        project_ = std::make_unique<Project>(requester_, observer_);
        node_ = std::make_unique<MidiNode>(router_.get(), project_->songPosition, 64 * 1024);
        project_->setMidiOutput(*node_);
        // The staller feeds the router: while it overruns, the router's
        // periods wait for it, as when the router itself is late.
        if (!node_->openOutputLink(0, "out.capture:in") ||
            !router_->openInput(0, "in.staller:out") ||
            !plain_->connectOutputTo(capture_->inputPort())) {
            failure = "could not link the router and the plain client to the capture client";
            return false;
        }
        addDefaultMarkers(*project_);
        computeTempoTimes(*project_);
        // The player's due times are on the router's clock, as in the program.
        player_ = std::make_unique<PlayerThread>(*project_, router_->clock(), kDefaultPlayerPriority);
        if (!player_->running()) {
            failure = "could not start the player thread";
            return false;
        }
        return true;
    }
    ~Rig() {
        if (player_) player_->quit();
    }

    Project& project() { return *project_; }
    const Clock& clock() const { return clock_; }
    PlayerThread& player() { return *player_; }
    JackCaptureClient& capture() { return *capture_; }
    JackCaptureClient& staller() { return *staller_; }
    JackCaptureClient& plain() { return *plain_; }
    const JackRouter& router() const { return *router_; }
    std::uint64_t xruns() const { return router_->counts().xruns + capture_->xruns(); }

    void start() {
        project_->songPosition.store(0);
        setPositionMarkers(*project_);
        startPlayback(*project_, links(), false);
    }
    void stop() {
        stopPlayback(*project_, links());
        router_->drain(2s);
    }
    bool waitForArrivals(std::size_t count, std::chrono::seconds timeout) {
        return capture_->waitForCount(count, timeout);
    }

private:
    TransportLinks links() { return {*player_, sync_}; }

    MonotonicClock clock_;
    ScriptedRequester requester_;
    SilentObserver observer_;
    NoSync sync_;
    std::unique_ptr<JackCaptureClient> capture_;
    std::unique_ptr<JackCaptureClient> staller_;
    std::unique_ptr<JackCaptureClient> plain_;
    std::unique_ptr<JackRouter> router_;
    std::unique_ptr<Project> project_;
    std::unique_ptr<MidiNode> node_;
    std::unique_ptr<PlayerThread> player_;
};

// Of |error - offset|.
Spread spreadOf(const std::vector<double>& errors, double offset) {
    std::vector<double> distances;
    for (double error : errors)
        distances.push_back(std::abs(error - offset));
    Spread spread;
    if (distances.empty()) return spread;
    spread.p50 = percentile(distances, 0.50);
    spread.p99 = percentile(distances, 0.99);
    spread.max = *std::max_element(distances.begin(), distances.end());
    return spread;
}

// The player through the router, or the reference: a plain JACK client
// that sends the same song, each message when its time comes, at the frame
// JACK's own mapping gives that time, the same two periods later.
enum class Load { Idle, Busy, Stalled, PlainIdle, PlainBusy };

const char* labelOf(Load load) {
    switch (load) {
        case Load::Idle: return "idle";
        case Load::Busy: return "busy";
        case Load::Stalled: return "stalls";
        case Load::PlainIdle: return "plain";
        case Load::PlainBusy: return "plain/b";
    }
    return "";
}

bool plainClient(Load load) {
    return load == Load::PlainIdle || load == Load::PlainBusy;
}

// The reference's sender: a thread at the player's priority that wakes at
// each message's time on the monotonic clock and queues it in the plain
// client at JACK's frame of that time plus the output delay.
void playPlain(Rig& rig, const SongEvents& song, jack_nframes_t period) {
    std::thread sender([&] {
        becomeWorkerThread("TrelvoPlain", kDefaultPlayerPriority);
        const Clock& clock = rig.clock();
        const ClockTime start = clock.now() + 100ms;
        jack_nframes_t last = 0;
        bool first = true;
        MonotonicClock sleeper;
        for (const Event& event : song.inOrder) {
            const ClockTime due =
                start + ClockDuration(std::llround(test::nanosecondsOfTick(rig.project(), event.position)));
            sleeper.sleepUntil(due);
            jack_nframes_t frame = rig.plain().frameOfClockTime(due, clock) + 2 * period;
            if (!first && static_cast<std::int32_t>(frame - last) < 0) frame = last;
            first = false;
            last = frame;
            const std::array<std::uint8_t, 3> bytes{event.status, event.data1, event.data2};
            rig.plain().sendAt(frame, bytes);
        }
    });
    sender.join();
}

// One row of a period's table. Errors are judged on the server's frames as
// they landed, against the tempo map from an anchor: the median offset (the player's clock and the
// server's frames have an unknown constant offset). Events that land within
// kRecoveryPeriods periods after a missed cycle are counted but not judged:
// those due in the missed cycle go out late, at the start of the next.
bool timedRun(Load load, long busyCores) {
    std::unique_ptr<BusyCores> busy;
    if (load == Load::Busy || load == Load::PlainBusy) busy = std::make_unique<BusyCores>(busyCores);
    Rig rig;
    std::string failure;
    if (!rig.open(failure)) {
        std::printf("%-7s could not set up: %s\n", labelOf(load), failure.c_str());
        return false;
    }
    addMarker(rig.project(), MarkerType::Tempo, kTempoChangeAt, kSecondTempo, 0);
    computeTempoTimes(rig.project());
    SongEvents song = addNotes(rig.project(), kTimedNotes, 10, 400);
    const jack_nframes_t period = rig.capture().periodFrames();

    // As in the program, whose router runs from start-up on, the frame
    // clock has seen a few seconds of periods before the song plays.
    std::this_thread::sleep_for(kWarmUp);
    if (plainClient(load)) {
        playPlain(rig, song, period);
    } else {
        rig.start();
    }
    std::size_t stalls = 0;
    if (load == Load::Stalled) {
        // Spread over the song, which lasts about 16 s.
        for (int i = 0; i < kStalls; ++i) {
            std::this_thread::sleep_for(4s);
            const double periodUs = 1e6 * period / JackTestServer::kSampleRate;
            rig.staller().stallNextCycle(
                std::chrono::microseconds(std::llround(kStallPeriods * periodUs)));
            while (!rig.staller().stallServed())
                std::this_thread::sleep_for(1ms);
            ++stalls;
        }
    }
    // The pitch-bend centre at the start comes with the player's notes.
    const std::size_t centres = plainClient(load) ? 0 : 1;
    const bool complete = rig.waitForArrivals(song.count + centres, 60s);
    rig.stop();
    // Anything late or doubled has arrived by now.
    std::this_thread::sleep_for(200ms);

    const test::FrameTimeline timeline(rig.capture().cycles(), JackTestServer::kSampleRate);
    std::map<std::pair<int, int>, std::size_t> seen;
    std::vector<Tick> ticks;
    std::vector<std::uint32_t> frames;
    std::vector<bool> judged;
    std::size_t others = 0;
    std::size_t outOfOrder = 0;
    Tick lastTick = 0;
    for (const auto& message : rig.capture().received()) {
        const std::pair<int, int> kindAndKey{message.bytes[0] & 0xF0, message.bytes[1]};
        const auto found = song.ticksByKindAndKey.find(kindAndKey);
        std::size_t& occurrence = seen[kindAndKey];
        if (found == song.ticksByKindAndKey.end() || occurrence >= found->second.size()) {
            ++others;
            continue;
        }
        const Tick tick = found->second[occurrence++];
        if (tick < lastTick) ++outOfOrder;
        lastTick = std::max(lastTick, tick);
        ticks.push_back(tick);
        // The song runs on the server's frames, so an xrun that moves them
        // against the clock moves nothing to take out.
        frames.push_back(message.frame);
        judged.push_back(!timeline.touched(message.frame, kRecoveryPeriods));
    }
    // The dummy driver sleeps on the system's monotonic clock, the one the
    // player reads, to the nominal period: its frames run at the nominal rate
    // on that clock, exactly (the rate a fit through the capture's callbacks
    // finds wanders by a few parts per million over a song, as their
    // wake-up delays do).
    const std::vector<double> allErrors =
        test::frameErrors(rig.project(), ticks, frames, JackTestServer::kSampleRate);
    std::vector<double> errors;
    for (std::size_t i = 0; i < allErrors.size(); ++i)
        if (judged[i]) errors.push_back(allErrors[i]);
    const Spread spread = spreadOf(errors, percentile(errors, 0.5));
    if (const char* dump = std::getenv("TRELVO_TIMING_DUMP")) {
        const std::string base = std::string(dump) + "/" + std::to_string(period) + "-" + labelOf(load);
        std::ofstream out(base + "-events.csv");
        for (std::size_t i = 0; i < allErrors.size(); ++i)
            out << static_cast<std::int32_t>(frames[i] - frames[0]) << "," << ticks[i] << ","
                << allErrors[i] << "," << judged[i] << "\n";
        std::ofstream cyc(base + "-cycles.csv");
        for (const auto& c : rig.capture().cycles())
            cyc << c.frame << "," << c.wallNs << "," << c.xruns << "\n";
        const JackRouterCounts counts = rig.router().counts();
        std::printf("router rate %.4f  frame clock locks %llu  router: "
                    "dropped full %llu, too large %llu, refused %llu, periods skipped %llu\n",
                    rig.router().frameRate(),
                    static_cast<unsigned long long>(counts.frameClockLocks),
                    static_cast<unsigned long long>(counts.droppedFull),
                    static_cast<unsigned long long>(counts.droppedTooLarge),
                    static_cast<unsigned long long>(counts.refused),
                    static_cast<unsigned long long>(counts.periodsSkipped));
    }
    // The pitch-bend centre is the one message besides the song's.
    const std::size_t lost = song.count - ticks.size();
    const std::size_t extra = others > centres ? others - centres : 0;
    const std::uint64_t xruns = rig.xruns();
    const bool timingMet = spread.p99 <= 1.0 && spread.max <= 2.0;
    const bool met = complete && lost == 0 && extra == 0 && outOfOrder == 0 && timingMet &&
                     (load == Load::Stalled || xruns == 0);
    std::printf("%-7s %5zu/%zu %5zu %6.2f %6.2f %6.2f %6llu %5zu %5zu %5zu %6zu  %s\n",
                labelOf(load), ticks.size(), song.count, errors.size(), spread.p50, spread.p99,
                spread.max, static_cast<unsigned long long>(xruns), stalls, lost, extra,
                outOfOrder, plainClient(load) ? "(reference)" : met ? "met" : "MISSED");
    return met || plainClient(load);
}

void costRun() {
    Rig rig;
    std::string failure;
    if (!rig.open(failure)) {
        std::printf("cost  could not set up: %s\n", failure.c_str());
        return;
    }
    SongEvents song = addNotes(rig.project(), kDenseNotes, 2, 6);
    std::optional<int> tid;
    for (int tries = 0; tries < 100 && !tid; ++tries) {
        tid = playerThreadId();
        if (!tid) std::this_thread::sleep_for(10ms);
    }
    if (!tid) {
        std::printf("cost  no thread named %s\n", std::string(kPlayerThreadName).c_str());
        return;
    }
    const std::uint64_t ticksBefore = threadCpuTicks(*tid);
    const std::uint64_t nsBefore = threadRuntimeNs(*tid);
    const auto wallBefore = std::chrono::steady_clock::now();
    rig.start();
    const bool complete = rig.waitForArrivals(song.count, 60s);
    const auto wall = std::chrono::steady_clock::now() - wallBefore;
    const std::uint64_t ticks = threadCpuTicks(*tid) - ticksBefore;
    const std::uint64_t ns = threadRuntimeNs(*tid) - nsBefore;
    const std::uint64_t passes = rig.player().passes();
    rig.stop();
    const double wallSeconds = std::chrono::duration<double>(wall).count();
    const double statPercent = 100.0 * static_cast<double>(ticks) /
                               static_cast<double>(sysconf(_SC_CLK_TCK)) / wallSeconds;
    const double runtimePercent = 100.0 * static_cast<double>(ns) / 1e9 / wallSeconds;
    std::printf(
        "cost  playing %zu events in %.1f s%s: %.2f %% of one core by utime+stime "
        "(%.3f %% by its run time; %llu passes)  %s\n",
        song.count, wallSeconds, complete ? "" : " (INCOMPLETE)", statPercent, runtimePercent,
        static_cast<unsigned long long>(passes),
        statPercent < 2.0 ? "(target < 2 % met)" : "(TARGET < 2 % MISSED)");

    // Stopped, the thread sleeps on its signal and nothing else.
    std::this_thread::sleep_for(200ms);
    const auto before = contextSwitches(*tid);
    const std::uint64_t idleTicksBefore = threadCpuTicks(*tid);
    std::this_thread::sleep_for(3s);
    const auto after = contextSwitches(*tid);
    const std::uint64_t voluntary = after.first - before.first;
    std::printf(
        "idle  stopped for 3 s: %llu voluntary, %llu involuntary context switches, %llu clock "
        "ticks of CPU  %s\n",
        static_cast<unsigned long long>(voluntary),
        static_cast<unsigned long long>(after.second - before.second),
        static_cast<unsigned long long>(threadCpuTicks(*tid) - idleTicksBefore),
        voluntary == 0 ? "(target 0 met)" : "(TARGET 0 MISSED)");
    std::printf("      xruns %llu\n", static_cast<unsigned long long>(rig.xruns()));
}

}  // namespace
}  // namespace trelvo

// Arguments: the periods to run (default: all of kPeriods).
int main(int argc, char** argv) {
    using namespace trelvo;
    std::vector<int> periods(std::begin(kPeriods), std::end(kPeriods));
    if (argc > 1) {
        periods.clear();
        for (int i = 1; i < argc; ++i)
            periods.push_back(std::atoi(argv[i]));
    }
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const long busyCores = std::max(1L, cores / 2);
    std::printf(
        "Player timing on private dummy JACK servers (%d Hz), player at realtime priority %d\n"
        "song: %d events on varied ticks, 120 bpm, %d bpm from tick %d (about 16 s)\n"
        "error = landed frame - (anchor + the tick's time "
        "on the tempo map x the nominal rate), anchor = the median offset; events within %d "
        "periods after a missed cycle are not judged; the router has run for %lld s when the "
        "song starts\n"
        "busy: %ld busy loops at nice 19 (half the cores); stalls: %d times a client upstream of "
        "the router overruns by %.1f periods\n"
        "plain, plain/b: the reference, idle and busy: a plain JACK client at the player's "
        "priority sends the same song, each message when its time comes, at JACK's own frame "
        "of that time two periods on\n"
        "targets: p99 <= 1 frame, max <= 2 frames; no event lost, doubled or out of order; no "
        "xruns but in the stalled run\n",
        JackTestServer::kSampleRate, playerRealtimePriority(kDefaultPlayerPriority),
        2 * kTimedNotes, kSecondTempo, kTempoChangeAt, kRecoveryPeriods,
        static_cast<long long>(kWarmUp.count()), busyCores, kStalls,
        kStallPeriods);
    bool met = true;
    for (const int period : periods) {
        JackTestServer server(period);
        if (!server.running()) {
            std::printf("period %d: no private JACK server: %s\n", period,
                        server.message().c_str());
            if (server.state() == JackTestServer::State::Missing) return 0;
            met = false;
            continue;
        }
        std::printf("\nperiod %d frames\n", period);
        std::printf("run     arrived    judged    p50    p99    max  xruns stall  lost extra "
                    "order\n");
        for (const Load load :
             {Load::Idle, Load::Busy, Load::Stalled, Load::PlainIdle, Load::PlainBusy}) {
            met = timedRun(load, busyCores) && met;
            std::fflush(stdout);
        }
        if (period == JackTestServer::kPeriod) costRun();
    }
    // bench/run goes on to the next program either way; the lines say what was missed.
    std::printf("%s\n", met ? "timing targets met" : "timing targets MISSED");
    return 0;
}
