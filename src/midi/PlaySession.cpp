#include "midi/PlaySession.h"

#include <algorithm>
#include <array>
#include <limits>

#include "midi/AutomationPlayback.h"
#include "midi/MetronomeClick.h"
#include "midi/PlayerClock.h"
#include "midi/RecordInput.h"
#include "midi/TrackPlayback.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr Tick kLongestWaitTicks = 32;
constexpr int kReportShift = 5;  // a position report every 32 ticks
constexpr Tick kCorrectedLoopEnd = 1024;

}  // namespace

struct PlaySession::State {
    State(Project& p, PlayerMemory& m, AutomationPlayback& a, SessionOptions o)
        : project(p), memory(m), automation(a), options(o), clock(p) {}

    bool plays(int track) const { return track != options.skippedTrack; }
    int trackCount() const { return project.trackCount; }

    Tick latencyOf(int port) const {
        return clock.latencyTicks(project.ports.output(port).latency.load());
    }

    // Once for every port and channel that some track uses with a fixed
    // channel: tracks sharing one share its curves.
    template <class Action>
    void forEachAutomatedChannel(Action action) const {
        std::array<std::uint16_t, kOutputPorts> done{};
        for (int t = 0; t < trackCount(); ++t) {
            const Track& track = project.track(t);
            const int port = track.port.load();
            const int channel = track.channel.load();
            if (!track.hasFixedChannel() || port >= kOutputPorts) continue;
            const auto bit = static_cast<std::uint16_t>(1u << channel);
            std::uint16_t& seen = done[static_cast<std::size_t>(port)];
            if ((seen & bit) != 0) continue;
            seen = static_cast<std::uint16_t>(seen | bit);
            action(port, channel);
        }
    }

    void jumpToLoopStart(Tick loopEnd, ClockTime now) {
        for (int t = 0; t < trackCount(); ++t)
            if (plays(t)) playTrackEventsBefore(project, clock, t, loopEnd);
        const ClockTime reachedEnd = clock.jumpToLoopStart(loopEnd, now);
        for (int t = 0; t < trackCount(); ++t) {
            if (!plays(t)) continue;
            silenceTrack(project, t, reachedEnd);
            restoreLoopCursor(project, t);
        }
        forEachAutomatedChannel(
            [this](int port, int channel) { automation.restoreLoopAutomation(port, channel); });
    }

    // The cursors whose sequences were given new lists since the last pass
    // move onto them.
    void followEditedLists(ClockTime now) {
        for (int t = 0; t < trackCount(); ++t)
            if (plays(t)) trelvo::followEditedLists(project, clock, t, sent, loopStart, now);
    }

    bool anythingLeft() const {
        for (int t = 0; t < trackCount(); ++t)
            if (plays(t) && trackHasEventsLeft(project, t)) return true;
        return false;
    }

    Project& project;
    PlayerMemory& memory;
    AutomationPlayback& automation;
    SessionOptions options;
    PlayerClock clock;
    Tick loopStart = 0;
    Tick sent = 0;                 // the last tick whose events went out
    std::uint64_t listCount = 0;   // the lists put out that the cursors have followed
    std::int32_t lastReportedStep = 0;
    bool recorded = false;  // the take has its first message
};

PlaySession::PlaySession(Project& project, PlayerMemory& memory, AutomationPlayback& automation,
                         SessionOptions options)
    : state_(std::make_unique<State>(project, memory, automation, options)) {}

// A session left without `end` reads no list any more either.
PlaySession::~PlaySession() {
    state_->project.listRelease.playerStops();
}

void PlaySession::begin(ClockTime now) {
    State& s = *state_;
    Project& project = s.project;
    if (project.loop.start < 0) {
        project.loop.start = 0;
        project.loop.end = kCorrectedLoopEnd;
    }
    s.loopStart = project.loop.start;
    s.listCount = project.listRelease.playerStarts();
    const Tick position = project.songPosition.load(std::memory_order_acquire);
    s.clock.start(now, position);
    s.clock.takeLoopSnapshot(s.loopStart);
    for (int t = 0; t < s.trackCount(); ++t) {
        if (!s.plays(t)) continue;
        chaseTrack(project, s.clock, t, now);
        prepareLoopCursor(project, s.clock, t, s.loopStart);
    }
    s.automation.clearCursors();
    s.forEachAutomatedChannel([&s, &project, position](int port, int channel) {
        s.automation.startAutomation(project, port, channel, position, s.loopStart,
                                     s.latencyOf(port));
    });
    s.lastReportedStep = position >> kReportShift;
    // The chase sent nothing at the position itself.
    s.sent = position > std::numeric_limits<Tick>::min() ? position - 1 : position;
    project.listRelease.passEnds(s.listCount);
}

PassReport PlaySession::pass(ClockTime now) {
    State& s = *state_;
    Project& project = s.project;
    PassReport report;
    if (const std::uint64_t lists = project.listRelease.passStarts(); lists != s.listCount) {
        s.followEditedLists(now);
        s.listCount = lists;
    }
    report.timeError = !s.clock.update(now);

    const LoopRange loop = project.loop;
    const bool loops = loop.enabled != 0 && !s.recorded;
    if (loops && loop.end > s.loopStart && s.clock.position() >= loop.end)
        s.jumpToLoopStart(loop.end, now);
    const Tick position = s.clock.position();
    project.songPosition.store(position, std::memory_order_release);

    Tick next = std::numeric_limits<Tick>::max();
    const Metronome& metronome = project.metronome;
    const bool clicks = s.options.recording ? metronome.clickWhileRecording.load() != 0
                                            : metronome.clickWhilePlaying.load() != 0;
    if (clicks) next = std::min(next, metronomeTick(project, s.clock, s.memory));

    s.forEachAutomatedChannel([&s, &project, position, now](int port, int channel) {
        s.automation.playAutomation(project, port, channel, position, s.latencyOf(port), now);
    });
    for (int t = 0; t < s.trackCount(); ++t)
        if (s.plays(t)) playTrackEvents(project, s.clock, t, next);
    // Wake for the loop end too, so that what follows the jump is not late.
    if (loops && loop.end > position) next = std::min(next, loop.end.load());

    // At least a tick: at the top of the tick range the next event time can
    // only equal the position, and a realtime thread must not spin on it.
    const std::int64_t delta =
        std::clamp<std::int64_t>(std::int64_t{next} - position, 1, kLongestWaitTicks);
    report.wait = std::chrono::microseconds(delta * s.clock.microsecondsPerTick() / 2);
    if (RecordInput* input = s.options.input; input != nullptr) {
        s.recorded = input->recordInput(s.clock) || s.recorded;
        report.recordFailure = input->takeFailure();
        // Positions come from the arrival times, so the wait only bounds how
        // long an echo and the queue wait: one tick, as the record loop takes it.
        report.wait = std::min<ClockDuration>(
            report.wait, std::chrono::microseconds(s.clock.microsecondsPerTick()));
    }

    const std::int32_t step = position >> kReportShift;
    if (step != s.lastReportedStep) {
        s.lastReportedStep = step;
        report.reportPosition = true;
    }
    // A take runs until it is stopped, whatever is left to play.
    report.finished = s.options.input == nullptr && !loops && !s.anythingLeft();
    report.markersChanged = s.clock.takeMarkersChanged();
    s.sent = position;
    project.listRelease.passEnds(s.listCount);
    return report;
}

// Due at the stop rather than at once: a backend that holds timed messages
// back by a fixed delay would otherwise let the note-offs overtake note-ons
// still waiting there, leaving them sounding.
void PlaySession::end(ClockTime now) {
    State& s = *state_;
    for (int t = 0; t < s.trackCount(); ++t)
        silenceTrack(s.project, t, now);
    s.project.listRelease.playerStops();
}

}  // namespace trelvo
