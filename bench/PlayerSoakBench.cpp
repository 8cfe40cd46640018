// Hours of playing in minutes: a dense 128-track song with automation, the
// loop on, tempo changes inside the loop and a keyboard playing through,
// played pass by pass on a fake clock through the in-process router. Checks
// that every loop pass sends the same messages at the same times from its
// start, that the loop passes follow one another at the loop's exact length,
// that what the keyboard plays comes out once each, that the song position
// and the loop cursors stay consistent, and that memory stays flat after the
// first pass. Prints its figures and PASS or FAIL; run by hand (bench/run).
//
//   player_soak_bench [HOURS]   (default 8 hours of song time)
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "SoakSong.h"
#include "midi/AutomationPlayback.h"
#include "midi/MidiNode.h"
#include "midi/PlaySession.h"
#include "midi/ThruTask.h"
#include "mixer/AutomationCurve.h"
#include "mixer/Mixer.h"
#include "model/EventListAppender.h"
#include "model/Markers.h"
#include "model/ModelObserver.h"
#include "model/TimeConversion.h"
#include "platform/clock/FakeClock.h"
#include "platform/memory/Allocation.h"
#include "platform/ui/ScriptedRequester.h"
#include "platform/virtual/InProcessRouter.h"
#include "project/Project.h"
#include "support/SongBuilder.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;
using namespace bench;

constexpr ClockDuration kKeyboardSpacing = 250ms;
// What the thru task may lag behind a key's arrival: the longest wait of a
// pass (16 ticks) at the slowest tempo of the song, halved.
constexpr ClockDuration kThruLagLimit = 42ms;
// Growth of the heap in use allowed after the first loop pass.
constexpr std::size_t kHeapSlack = 64 * 1024;
// How far behind its due time a value may lie: the longest wait of a pass.
constexpr Tick kAutomationLagTicks = 17;

struct Sent {
    std::int64_t sinceStart;  // nanoseconds from the loop pass's start
    std::uint8_t port;
    std::uint8_t size;
    std::array<std::uint8_t, 3> bytes;
    bool operator==(const Sent&) const = default;
};

std::uint64_t processCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000ull +
           static_cast<std::uint64_t>(ts.tv_nsec);
}

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

struct LoopCursor {
    Sequence* sequence;
    EventSlot cursor;
    bool operator==(const LoopCursor& other) const {
        return sequence == other.sequence && cursor == other.cursor;
    }
};

// The checks, fed with every message the router delivers.
class Judge {
public:
    void delivered(int port, ClockTime due, std::span<const std::uint8_t> bytes) {
        const int kind = bytes[0] & 0xF0;
        if ((kind == 0x90 || kind == 0x80) && bytes.size() == 3 && bytes[1] >= kKeyboardKeys) {
            thruDelivered(port, due, bytes);
            return;
        }
        if (kind == 0x90 && port == 0 && bytes[1] == kMarkerKey && bytes[2] != 0) startPass(due);
        if (pass_ < 0) {
            ++preamble_;
            return;
        }
        if (stopped_) return;
        if (kind == 0xB0 && port < kAutomatedPorts && bytes[1] == kVolumeController) {
            automationDelivered((due - passStart_).count(), bytes[2]);
            return;
        }
        Sent sent{(due - passStart_).count(), static_cast<std::uint8_t>(port),
                  static_cast<std::uint8_t>(bytes.size()), {}};
        std::memcpy(sent.bytes.data(), bytes.data(), std::min<std::size_t>(bytes.size(), 3));
        ++sentThisPass_;
        if (pass_ == 0) {
            reference_.push_back(sent);
            return;
        }
        if (index_ >= reference_.size() || !(reference_[index_] == sent)) noteMismatch(sent);
        ++index_;
    }

    // The stop's note-offs end the last pass, which is not compared.
    void stop() { stopped_ = true; }
    // The keyboard played a key at `arrival`.
    void keyPlayed(ClockTime arrival) { arrivals_.push_back(arrival); }

    int passes() const { return pass_ + 1; }
    std::size_t referenceSize() const { return reference_.size(); }
    std::size_t preamble() const { return preamble_; }
    std::uint64_t mismatches() const { return mismatches_; }
    const std::string& firstMismatch() const { return firstMismatch_; }
    std::uint64_t shortPasses() const { return shortPasses_; }
    std::int64_t worstDrift() const { return worstDrift_; }
    std::int64_t loopLength() const { return loopLength_; }
    std::uint64_t thruForwarded() const { return thruNext_; }
    std::uint64_t thruWrong() const { return thruWrong_; }
    ClockDuration worstThruLag() const { return worstThruLag_; }
    std::size_t keysPlayed() const { return arrivals_.size(); }
    std::uint64_t automationSent() const { return automationSent_; }
    std::uint64_t automationWrong() const { return automationWrong_; }
    std::uint64_t fewestAutomationInAPass() const { return fewestAutomation_; }
    void reserveKeys(std::size_t count) { arrivals_.reserve(count); }

private:
    // A value of the curve from the due time's tick or up to a pass's wait
    // before it.
    void automationDelivered(std::int64_t sinceStart, int value) {
        ++automationSent_;
        ++automationThisPass_;
        const auto tick = static_cast<Tick>(std::floor(tickAt(sinceStart)));
        const int now = curveValueAt(tick);
        const int before = curveValueAt(std::max<Tick>(0, tick - kAutomationLagTicks));
        if (value < std::min(now, before) || value > std::max(now, before)) ++automationWrong_;
    }
    void startPass(ClockTime due) {
        if (pass_ >= 0) fewestAutomation_ = std::min(fewestAutomation_, automationThisPass_);
        automationThisPass_ = 0;
        if (pass_ >= 1) {
            // The pass that ended sent what the reference did, no more.
            if (index_ != reference_.size()) ++shortPasses_;
        }
        if (pass_ >= 0) {
            // Each pass starts the tempo map's loop length after the one
            // before: from the first, n of them.
            loopLength_ = (due - passStart_).count();
            const std::int64_t expected = firstStart_.count() + (pass_ + 1) * loopNanoseconds();
            worstDrift_ = std::max(worstDrift_, std::abs(due.count() - expected));
        } else {
            firstStart_ = due;
        }
        ++pass_;
        passStart_ = due;
        index_ = 0;
        sentThisPass_ = 0;
    }
    void noteMismatch(const Sent& sent) {
        if (mismatches_++ > 0) return;
        char text[200];
        std::snprintf(text, sizeof text, "pass %d message %zu: got port %d %02x %02x %02x at %lld ns",
                      pass_, index_, sent.port, sent.bytes[0], sent.bytes[1], sent.bytes[2],
                      static_cast<long long>(sent.sinceStart));
        firstMismatch_ = text;
    }
    // Each key comes out once, in order, on the active track's port and
    // channel, soon after it arrived.
    void thruDelivered(int port, ClockTime due, std::span<const std::uint8_t> bytes) {
        const bool onTrack = port == kActiveTrack % kPorts && (bytes[0] & 0x0F) == kActiveTrack / kPorts;
        if (!onTrack || thruNext_ >= arrivals_.size()) {
            ++thruWrong_;
            return;
        }
        const ClockDuration lag = due - arrivals_[thruNext_];
        worstThruLag_ = std::max(worstThruLag_, lag);
        if (lag < ClockDuration::zero() || lag > kThruLagLimit) ++thruWrong_;
        ++thruNext_;
    }

    int pass_ = -1;
    bool stopped_ = false;
    ClockTime firstStart_{};
    ClockTime passStart_{};
    std::int64_t loopLength_ = 0;
    std::int64_t worstDrift_ = 0;
    std::vector<Sent> reference_;
    std::size_t index_ = 0;
    std::size_t sentThisPass_ = 0;
    std::size_t preamble_ = 0;
    std::uint64_t mismatches_ = 0;
    std::uint64_t shortPasses_ = 0;
    std::string firstMismatch_;
    std::vector<ClockTime> arrivals_;
    std::uint64_t automationSent_ = 0;
    std::uint64_t automationWrong_ = 0;
    std::uint64_t automationThisPass_ = 0;
    std::uint64_t fewestAutomation_ = UINT64_MAX;
    std::uint64_t thruNext_ = 0;
    std::uint64_t thruWrong_ = 0;
    ClockDuration worstThruLag_{};
};

int run(double hours) {
    const ClockTime start = 1s;
    FakeClock clock(start);
    InProcessRouter router(clock);
    ScriptedRequester requester;
    SilentObserver observer;
    Project project(requester, observer);
    MidiNode node(&router, project.songPosition, 64 * 1024);
    project.setMidiOutput(node);
    Judge judge;
    for (int port = 0; port < kPorts; ++port) {
        const std::string cluster = "synth" + std::to_string(port);
        router.addReceiver(cluster, [&judge, port](ClockTime due, std::span<const std::uint8_t> bytes) {
            judge.delivered(port, due, bytes);
        });
        node.openOutputLink(port, cluster);
    }
    router.addCluster("keys");
    node.openInputLink(0, "keys");
    addDefaultMarkers(project);
    const std::size_t events = buildSong(project);
    ThruTask thru(project, node);

    const ClockDuration songTime = std::chrono::duration_cast<ClockDuration>(
        std::chrono::duration<double, std::ratio<3600>>(hours));
    judge.reserveKeys(static_cast<std::size_t>(2 * (songTime / kKeyboardSpacing) + 16));
    std::printf(
        "Soak: %d tracks on %d ports, %zu events a loop pass (0..%d, 120/150/90 bpm), "
        "automation on 8 channels, a key through every %lld ms; %.2f hours of song time on a "
        "fake clock through the in-process router\n",
        kTracks, kPorts, events, kLoopEnd, static_cast<long long>(kKeyboardSpacing / 1ms), hours);
    std::fflush(stdout);

    PlayerMemory memory;
    AutomationPlayback automation;
    project.songPosition = 0;
    setPositionMarkers(project);
    project.playState.store(PlayState::Playing);
    PlaySession session(project, memory, automation);
    std::vector<LoopCursor> loopCursors;
    session.begin(clock.now());
    for (int t = 0; t < kTracks; ++t)
        loopCursors.push_back({project.row(t).loopSequence, project.row(t).loopCursor});

    const auto countScope = AllocationFailureScope::countOnly();
    std::uint64_t hookAttemptsAfterFirst = 0;
    std::size_t heapAfterFirst = 0;
    std::size_t heapWorst = 0;
    bool measuredFirst = false;
    std::uint64_t positionErrors = 0;
    std::uint64_t cursorErrors = 0;
    std::uint64_t jumps = 0;
    std::uint64_t passCount = 0;
    std::uint64_t reports = 0;
    std::uint64_t timeErrors = 0;
    Tick lastPosition = 0;
    ClockTime nextKey = start + kKeyboardSpacing;
    bool keyDown = false;
    int key = kKeyboardKeys;
    const std::uint64_t cpuBefore = processCpuNs();
    const auto wallBefore = std::chrono::steady_clock::now();
    double nextProgress = 1;

    while (clock.now() - start < songTime) {
        // What the keyboard played since the last pass, stamped when it played.
        while (nextKey <= clock.now()) {
            const std::array<std::uint8_t, 3> bytes{
                static_cast<std::uint8_t>(keyDown ? 0x80 : 0x90), static_cast<std::uint8_t>(key),
                static_cast<std::uint8_t>(keyDown ? 0 : 90)};
            judge.keyPlayed(nextKey);
            router.sendToCluster("keys", bytes, nextKey);
            if (keyDown) key = key == 127 ? kKeyboardKeys : key + 1;
            keyDown = !keyDown;
            nextKey += kKeyboardSpacing;
        }
        const PassReport report = session.pass(clock.now());
        ++passCount;
        if (report.timeError) ++timeErrors;
        if (report.reportPosition) ++reports;
        {
            const std::lock_guard turn(node.consumerLock());
            thru.forwardInput();
        }
        const Tick position = project.songPosition.load();
        if (position < 0 || position >= kLoopEnd) ++positionErrors;
        if (position < lastPosition) {
            ++jumps;
            // Back at the loop start, by no more than the pass's lateness.
            if (position > 64) ++positionErrors;
            for (int t = 0; t < kTracks; ++t) {
                const LoopCursor now{project.row(t).loopSequence, project.row(t).loopCursor};
                if (!(now == loopCursors[static_cast<std::size_t>(t)])) ++cursorErrors;
            }
            if (!measuredFirst && judge.passes() >= 2) {
                measuredFirst = true;
                heapAfterFirst = heapInUse();
                hookAttemptsAfterFirst = countScope.attempts();
            }
        }
        if (measuredFirst) heapWorst = std::max(heapWorst, heapInUse());
        lastPosition = position;
        clock.advance(report.wait);
        const double doneHours = std::chrono::duration<double, std::ratio<3600>>(clock.now() - start).count();
        if (doneHours >= nextProgress) {
            std::printf("  %.0f h: %d loop passes, %llu mismatches\n", doneHours, judge.passes(),
                        static_cast<unsigned long long>(judge.mismatches()));
            std::fflush(stdout);
            nextProgress += 1;
        }
    }
    judge.stop();
    session.end(clock.now());
    project.playState.store(PlayState::Stopped);
    const double cpuSeconds = static_cast<double>(processCpuNs() - cpuBefore) * 1e-9;
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const std::uint64_t hookGrowth = countScope.attempts() - hookAttemptsAfterFirst;
    const std::size_t heapGrowth = heapWorst > heapAfterFirst ? heapWorst - heapAfterFirst : 0;
    // The keys still down at the end may not have been forwarded yet.
    const std::uint64_t thruMissing = judge.keysPlayed() - judge.thruForwarded();

    const bool same = judge.mismatches() == 0 && judge.shortPasses() == 0;
    // A nanosecond of rounding in each of the loop's three tempo segments.
    const bool noDrift = judge.worstDrift() <= 3;
    const bool thruOk = judge.thruWrong() == 0 && thruMissing <= 1;
    // Every ramp of every automated channel moves the volume many times a pass.
    const bool automationOk = judge.automationWrong() == 0 &&
                              judge.fewestAutomationInAPass() >= 16 * kAutomatedPorts * 20;
    const bool cursorsOk = positionErrors == 0 && cursorErrors == 0 && timeErrors == 0 &&
                           jumps + 1 == static_cast<std::uint64_t>(judge.passes());
    const bool memoryOk = measuredFirst && hookGrowth == 0 && heapGrowth <= kHeapSlack;
    const bool pass = same && noDrift && thruOk && automationOk && cursorsOk && memoryOk &&
                      judge.passes() >= 3;
    const double songHours = std::chrono::duration<double, std::ratio<3600>>(clock.now() - start).count();
    std::printf("loop passes          %d of %.3f s each (%llu jumps), %zu messages each after a "
                "preamble of %zu\n",
                judge.passes(), static_cast<double>(judge.loopLength()) * 1e-9,
                static_cast<unsigned long long>(jumps), judge.referenceSize(), judge.preamble());
    std::printf("same messages        %s (%llu differing, %llu passes short or long)%s%s\n",
                same ? "yes" : "NO", static_cast<unsigned long long>(judge.mismatches()),
                static_cast<unsigned long long>(judge.shortPasses()),
                judge.firstMismatch().empty() ? "" : "; first: ", judge.firstMismatch().c_str());
    std::printf("drift                %lld ns at most from the first pass + n x the tempo map's loop length  %s\n",
                static_cast<long long>(judge.worstDrift()), noDrift ? "ok" : "DRIFTS");
    std::printf("automation           %llu values, at least %llu a pass, %llu off the curve  %s\n",
                static_cast<unsigned long long>(judge.automationSent()),
                static_cast<unsigned long long>(judge.fewestAutomationInAPass()),
                static_cast<unsigned long long>(judge.automationWrong()),
                automationOk ? "ok" : "FAILED");
    std::printf("thru                 %llu of %zu keys forwarded, %llu wrong or late, lag at most "
                "%.2f ms  %s\n",
                static_cast<unsigned long long>(judge.thruForwarded()), judge.keysPlayed(),
                static_cast<unsigned long long>(judge.thruWrong()),
                std::chrono::duration<double, std::milli>(judge.worstThruLag()).count(),
                thruOk ? "ok" : "FAILED");
    std::printf("position and cursors %llu passes, %llu position reports, %llu positions out of "
                "the loop, %llu loop cursors moved, %llu time errors  %s\n",
                static_cast<unsigned long long>(passCount), static_cast<unsigned long long>(reports),
                static_cast<unsigned long long>(positionErrors),
                static_cast<unsigned long long>(cursorErrors),
                static_cast<unsigned long long>(timeErrors), cursorsOk ? "ok" : "FAILED");
    std::printf("memory               heap in use %.1f kB after the first pass, at most %.1f kB "
                "later; %llu allocations through the hook after the first pass  %s\n",
                static_cast<double>(heapAfterFirst) / 1024, static_cast<double>(heapWorst) / 1024,
                static_cast<unsigned long long>(hookGrowth), memoryOk ? "flat" : "GROWS");
    std::printf("cost                 %.1f s of CPU for %.2f h of song (%.2f s per hour; %.1f s "
                "wall), the player's passes, the router, the thru task and these checks\n",
                cpuSeconds, songHours, cpuSeconds / songHours, wallSeconds);
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

}  // namespace
}  // namespace trelvo

int main(int argc, char** argv) {
    const double hours = argc > 1 ? std::atof(argv[1]) : 8.0;
    if (!(hours > 0)) {
        std::fprintf(stderr, "usage: player_soak_bench [HOURS]\n");
        return 2;
    }
    return trelvo::run(hours);
}
