// The soak song in real time on a private dummy JACK server: the player
// thread plays it in a loop into a capture client while a keyboard client
// plays through, for some minutes. Prints per minute the player's CPU, the
// process's memory, the xruns and the timing of the loop passes that began
// in it, then whether anything drifted across the passes. Run by hand
// (bench/soak-jack).
//
//   player_soak_jack_bench [MINUTES] [PERIOD]   (default 10 minutes, 1024 frames)
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "SoakSong.h"
#include "midi/AutomationPlayback.h"
#include "midi/MidiNode.h"
#include "midi/PlaySession.h"
#include "midi/PlayerControl.h"
#include "midi/PlayerThread.h"
#include "midi/ThruTask.h"
#include "midi/TransportCommands.h"
#include "mixer/Mixer.h"
#include "model/ModelObserver.h"
#include "platform/clock/FakeClock.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/jack/JackRouter.h"
#include "platform/ui/ScriptedRequester.h"
#include "platform/virtual/InProcessRouter.h"
#include "support/JackCaptureClient.h"
#include "support/FrameTimeline.h"
#include "support/JackTestServer.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;
using namespace bench;

// Frames per second of the test server. Nanoseconds become frames throughout as ns * kRate * 1e-9,
// so at 48000 Hz one millisecond would be 48 frames.
constexpr double kRate = JackTestServer::kSampleRate;
// The time between starting the player and thru threads and starting playback. The CPU baselines
// are read after it, so it does not count towards the first minute.
constexpr auto kWarmUp = 5s;
constexpr auto kKeySpacing = 250ms;

// One message as the passes are compared: its bytes and when, from the
// start of its loop pass.
struct Timed {
    // Shorter messages are padded with zeros, in the reference and in the arrivals alike, so that
    // equal messages compare equal.
    std::array<std::uint8_t, 3> bytes;
    double at;  // frames from the pass's marker
    // Bytes come first and time second, so the order of different messages landing on one frame
    // does not matter: 90 3C 64 at 480 sorts before 90 40 64 at 0. Repeats of the same message
    // stay in time order, which pairs the first with the first, the second with the second.
    bool operator<(const Timed& other) const {
        return std::tie(bytes, at) < std::tie(other.bytes, other.at);
    }
};

// The automation, and the pitch-bend centres of the start, which share the
// marker's frame and so may arrive on either side of it.
bool isAutomation(const std::array<std::uint8_t, 3>& bytes) {
    // The mask drops the channel in the low four bits, so the volume controller matches on every
    // channel.
    return ((bytes[0] & 0xF0) == 0xB0 && bytes[1] == kVolumeController) || (bytes[0] & 0xF0) == 0xE0;
}
bool isKeyboard(const std::array<std::uint8_t, 3>& bytes) {
    // The key number alone tells the keyboard from the song. A song note at or above kKeyboardKeys
    // would be counted as a forwarded key and be missing from its pass.
    const int kind = bytes[0] & 0xF0;
    return (kind == 0x90 || kind == 0x80) && bytes[1] >= kKeyboardKeys;
}
// The whole status byte is compared, so the marker key counts only on the first channel. Velocity
// 0 is a note-off in MIDI and must not start a pass.
bool isMarker(const std::array<std::uint8_t, 3>& bytes) {
    return bytes[0] == 0x90 && bytes[1] == kMarkerKey && bytes[2] != 0;
}

// One loop pass on a fake clock through the in-process router: the exact
// due times, from the pass's marker, of what the player sends (the
// automation, which the player takes as passes come by, left out).
std::vector<Timed> referencePass() {
    FakeClock clock(1s);
    InProcessRouter router(clock);
    ScriptedRequester requester;
    SilentObserver observer;
    Project project(requester, observer);
    MidiNode node(&router, project.songPosition, 64 * 1024);
    project.setMidiOutput(node);
    std::vector<Timed> sent;
    // Marks where the stream is: 0 before the first pass, 1 within it, 2 once the next has begun.
    // The receivers of all ports share it and `start`.
    int markers = 0;
    ClockTime start{};
    for (int port = 0; port < kPorts; ++port) {
        const std::string cluster = "synth" + std::to_string(port);
        router.addReceiver(cluster, [&](ClockTime due, std::span<const std::uint8_t> bytes) {
            std::array<std::uint8_t, 3> b{};
            std::memcpy(b.data(), bytes.data(), std::min<std::size_t>(3, bytes.size()));
            // The count rises only for a marker, because && skips the increment otherwise. The
            // first marker sets the origin and is itself kept, at 0. The second raises the count
            // to 2, so the test below drops it and what follows.
            if (isMarker(b) && ++markers == 1) start = due;
            if (markers != 1 || isAutomation(b)) return;
            // Kept as a fraction of a frame, not rounded, so that the comparison with the landed
            // frames has the exact due time on one side.
            sent.push_back({b, static_cast<double>((due - start).count()) * kRate * 1e-9});
        });
        node.openOutputLink(port, cluster);
    }
    addDefaultMarkers(project);
    buildSong(project);
    PlayerMemory memory;
    AutomationPlayback automation;
    project.playState.store(PlayState::Playing);
    PlaySession session(project, memory, automation);
    session.begin(clock.now());
    // The fake clock jumps by the wait each pass asks for, so this takes no real time. It ends
    // only when the song has looped back and the marker has been delivered a second time.
    while (markers < 2) {
        const PassReport report = session.pass(clock.now());
        clock.advance(report.wait);
    }
    // The arrived passes are sorted the same way before they are compared index by index.
    std::sort(sent.begin(), sent.end());
    return sent;
}

// One row of the table printed while playing. The CPU figures cover that minute alone; the memory
// figures are readings taken at its end.
struct Minute {
    double playerCpuPercent = 0;
    double processCpuPercent = 0;
    std::uint64_t residentKb = 0;
    std::size_t heapKb = 0;
    // A running total since the clients opened, not the count of this minute; the last row
    // therefore gives the figure for the run.
    std::uint64_t xruns = 0;
    // Also a running total, of everything captured so far, keys and automation included.
    std::size_t arrived = 0;
};

// User and system time of all threads of this process, so the capture and keyboard clients and
// this loop are in it as well as the player.
double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

std::size_t heapAllocatedKb() {
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps directly are counted in hblkhd and not in uordblks, so both
    // are needed to see big tables.
    return (info.uordblks + info.hblkhd) / 1024;
}

// Works in three stages: the exact pass is computed on a fake clock, the song is played in real
// time while the capture client records, and only after the threads have quit are the arrivals
// split into passes and judged. Returns the exit status, 0 for a pass and 1 for a failure.
int run(int minutes, int period) {
    JackTestServer server(period);
    if (!server.running()) {
        std::printf("no private JACK server: %s\n", server.message().c_str());
        // A machine without the server skips the run and counts as success; a server that is there
        // but did not start is a failure.
        return server.state() == JackTestServer::State::Missing ? 0 : 1;
    }
    const std::vector<Timed> reference = referencePass();
    // Left unrounded: it is multiplied by the pass number below, and a rounding error would grow
    // with it.
    const double loopFrames = static_cast<double>(loopNanoseconds()) * kRate * 1e-9;
    // Ten minutes of a 20 s loop would give 30 passes. The capacity below adds two more, as the
    // run starts and ends within a pass.
    const double passesExpected = minutes * 60.0 / (static_cast<double>(loopNanoseconds()) * 1e-9);
    // Every message of the run, with room: the automation and the keys too.
    const auto capacity = static_cast<std::size_t>((passesExpected + 2) * reference.size() * 1.3);

    std::string failure;
    // The last argument is the number of periods in the run with 4096 to spare: ten minutes at
    // 48000 Hz and 1024 frames are 28125 periods.
    auto capture = JackCaptureClient::open(
        "capture", failure, capacity,
        static_cast<std::size_t>(minutes * 60 * kRate / period + 4096));
    // The comma operator prints the reason and then yields 1 as the return value; the other set-up
    // failures below use the same form.
    if (!capture) return std::printf("capture client: %s\n", failure.c_str()), 1;
    // Its table of sends is not reused: room for every key of the run.
    auto keys = JackCaptureClient::open(
        "keys", failure, static_cast<std::size_t>(minutes * 60 * 2 * (1s / kKeySpacing) + 64));
    if (!keys) return std::printf("keyboard client: %s\n", failure.c_str()), 1;
    MonotonicClock base;
    JackRouterOptions options;
    options.queueCapacity = 8192;
    options.pendingCapacity = 8192;
    auto router = JackRouter::open(base, failure, options);
    if (!router) return std::printf("router: %s\n", failure.c_str()), 1;
    ScriptedRequester requester;
    SilentObserver observer;
    Project project(requester, observer);
    MidiNode node(router.get(), project.songPosition, 64 * 1024);
    project.setMidiOutput(node);
    for (int port = 0; port < kPorts; ++port) {
        // All ports feed the one capture input, so the arrivals are a single merged stream that
        // does not tell ports apart. The reference pass merges its ports in the same way.
        if (!node.openOutputLink(port, "out." + capture->inputPort()))
            return std::printf("could not link output %d to the capture client\n", port), 1;
    }
    if (!node.openInputLink(0, "in." + keys->outputPort()))
        return std::printf("could not link the keyboard\n"), 1;
    addDefaultMarkers(project);
    const std::size_t events = buildSong(project);
    PlayerThread player(project, router->clock(), kDefaultPlayerPriority);
    ThruTask thru(project, node);
    // The thru task is not started when the player is not running, since || stops at the first
    // failure.
    if (!player.running() || !thru.start())
        return std::printf("could not start the player and thru threads\n"), 1;
    NoSync sync;
    const TransportLinks links{player, sync};

    std::printf(
        "Soak on a private dummy JACK server, %d frames at %.0f Hz: the soak song (%zu events a "
        "loop pass of %.1f s, automation, tempo changes) in a loop for %d minutes, a key through "
        "every %lld ms; player at realtime priority %d\n",
        period, kRate, events, static_cast<double>(loopNanoseconds()) * 1e-9, minutes,
        static_cast<long long>(kKeySpacing / 1ms), playerRealtimePriority(kDefaultPlayerPriority));
    // Its tables of arrivals and of sends, of `capacity` each.
    std::printf("the capture client's tables, about %.0f MB, are in the memory figures below "
                "(allocated in advance, so they do not grow)\n",
                static_cast<double>(2 * capacity * sizeof(JackCaptureClient::Received)) / (1 << 20));
    std::printf("minute  player CPU  process CPU  resident MB  heap MB  xruns  arrived\n");
    std::fflush(stdout);
    std::this_thread::sleep_for(kWarmUp);

    // Looked up by name once the thread exists. If it is not found, the player's CPU figures stay
    // at 0 and the run goes on.
    const std::optional<int> tid = threadIdNamed(kPlayerThreadName);
    // The position and the markers that depend on it are set before playback starts, so the player
    // begins at the start of the song.
    project.songPosition.store(0);
    setPositionMarkers(project);
    startPlayback(project, links, false);
    std::vector<Minute> table;
    std::uint64_t lastPlayerNs = tid ? threadRuntimeNs(*tid) : 0;
    const std::uint64_t firstPlayerNs = lastPlayerNs;
    double lastProcess = processCpuSeconds();
    const auto began = std::chrono::steady_clock::now();
    auto nextKey = began + kKeySpacing;
    auto nextMinute = began + 60s;
    std::size_t keysSent = 0;
    int key = kKeyboardKeys;
    bool down = false;
    // The keyboard paces this loop at one message every 250 ms, about 240 rounds a minute. A row
    // is added in the first round after a minute is over, and the loop ends with the last row.
    while (static_cast<int>(table.size()) < minutes) {
        // Sleeping until a fixed time, not for a duration, keeps the work of a round from adding
        // to the spacing.
        std::this_thread::sleep_until(nextKey);
        const std::array<std::uint8_t, 3> bytes{static_cast<std::uint8_t>(down ? 0x80 : 0x90),
                                                static_cast<std::uint8_t>(key),
                                                static_cast<std::uint8_t>(down ? 0 : 90)};
        // Aimed one period ahead, so that the frame has not gone by when the client next runs.
        // Only accepted messages are counted, because the total is compared with what came
        // through.
        if (keys->sendAt(keys->frameNow() + static_cast<jack_nframes_t>(period), bytes)) ++keysSent;
        // The key moves on after its note-off, so on and off carry the same number. After 127 it
        // returns to kKeyboardKeys, which keeps it in the range that isKeyboard() recognises.
        if (down) key = key == 127 ? kKeyboardKeys : key + 1;
        down = !down;
        nextKey += kKeySpacing;
        if (std::chrono::steady_clock::now() < nextMinute) continue;
        nextMinute += 60s;
        Minute m;
        const std::uint64_t playerNs = tid ? threadRuntimeNs(*tid) : 0;
        const double process = processCpuSeconds();
        // Nanoseconds of CPU over a nominal minute: 1.2e9 ns is 1.2 s, or 2 %. The sample may be
        // taken up to about a key's spacing late, which shifts the figure slightly.
        m.playerCpuPercent = static_cast<double>(playerNs - lastPlayerNs) * 1e-9 / 60 * 100;
        m.processCpuPercent = (process - lastProcess) / 60 * 100;
        lastPlayerNs = playerNs;
        lastProcess = process;
        m.residentKb = residentKb();
        m.heapKb = heapAllocatedKb();
        // The sum of two clients' counts, so an xrun that both of them saw counts twice.
        m.xruns = router->counts().xruns + capture->xruns();
        m.arrived = capture->receivedCount();
        table.push_back(m);
        std::printf("%6zu  %8.2f %%  %9.2f %%  %11.1f  %7.1f  %5llu  %7zu\n", table.size(),
                    m.playerCpuPercent, m.processCpuPercent, static_cast<double>(m.residentKb) / 1024,
                    static_cast<double>(m.heapKb) / 1024, static_cast<unsigned long long>(m.xruns),
                    m.arrived);
        std::fflush(stdout);
    }
    const double playedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double playerSeconds = static_cast<double>(lastPlayerNs - firstPlayerNs) * 1e-9;
    stopPlayback(project, links);
    // The queued messages and then the last keys need time to reach the capture client. Reading it
    // sooner, or quitting the thru task first, could make forwarded keys look missed.
    router->drain(2s);
    std::this_thread::sleep_for(200ms);
    thru.quit();
    player.quit();

    // The passes as they arrived: split at the markers, the keys counted
    // apart, the automation left out.
    const std::vector<JackCaptureClient::Received> arrived = capture->received();
    // passes[n] begins at frame passStarts[n]. Dropping the last pass below leaves passStarts one
    // longer, but the indices still agree.
    std::vector<std::vector<Timed>> passes;
    std::vector<std::uint32_t> passStarts;
    std::size_t keysForwarded = 0;
    std::size_t automation = 0;
    for (const auto& message : arrived) {
        std::array<std::uint8_t, 3> b{};
        std::memcpy(b.data(), message.bytes.data(), std::min<std::size_t>(3, message.size));
        // Tested before the check for an open pass, so that keys arriving ahead of the first
        // marker are counted too.
        if (isKeyboard(b)) {
            ++keysForwarded;
            continue;
        }
        if (isAutomation(b)) {
            ++automation;
            continue;
        }
        if (isMarker(b)) {
            passes.emplace_back();
            passStarts.push_back(message.frame);
        }
        // What the player sends before the first marker belongs to no pass and has no counterpart
        // in the reference.
        if (passes.empty()) continue;
        // The unsigned difference stays right when the 32-bit frame counter wraps: a marker at
        // 4294967290 and a message at 10 are 16 apart. Read as signed, a message just ahead of its
        // marker gives a small negative number.
        passes.back().push_back(
            {b, static_cast<double>(static_cast<std::int32_t>(message.frame - passStarts.back()))});
    }
    // The last pass was cut short by the stop.
    if (!passes.empty()) passes.pop_back();

    // Per minute, the passes that began in it: each message against its
    // exact due time (same bytes, in time order), and each pass's start
    // against the first's plus whole loop lengths. Messages landing where
    // the server missed a cycle, or a few periods after, are counted but not
    // judged: those due in the missed time go out late, at the start of the
    // next period. A pass the server lost messages in has missed cycles.
    const test::FrameTimeline timeline(capture->cycles(), kRate);
    constexpr int kRecoveryPeriods = 4;
    std::size_t notJudged = 0;
    std::size_t lostInMissedCycles = 0;
    std::size_t lostElsewhere = 0;
    // The extra slot takes the passes that began after the last whole minute. The timing table
    // below reads only the first table.size() slots.
    std::vector<std::vector<double>> errorsByMinute(table.size() + 1);
    std::vector<std::size_t> badPasses(table.size() + 1);
    std::vector<std::size_t> passesBegun(table.size() + 1);
    double worstDrift = 0;
    bool complete = true;
    const std::uint32_t firstFrame = passStarts.empty() ? 0 : passStarts[0];
    for (std::size_t n = 0; n < passes.size(); ++n) {
        const double since = static_cast<double>(passStarts[n] - firstFrame);
        // Landed offsets are whole numbers, so rounding gives back the frame on which the message
        // arrived.
        const auto touched = [&](const Timed& t) {
            return timeline.touched(passStarts[n] + static_cast<std::uint32_t>(std::lround(t.at)),
                                    kRecoveryPeriods);
        };
        const bool disturbed = std::any_of(passes[n].begin(), passes[n].end(), touched);
        // Minutes count from the first marker: a pass beginning 61 s after it falls in slot 1.
        const std::size_t minute =
            std::min(table.size(), static_cast<std::size_t>(since / kRate / 60));
        // Measured from the first pass and not from the one before, so small errors add up and
        // show: 0.1 frame too much per loop is 3 frames after 30 passes.
        worstDrift = std::max(worstDrift, std::abs(since - static_cast<double>(n) * loopFrames));
        ++passesBegun[minute];
        std::vector<Timed>& pass = passes[n];
        std::sort(pass.begin(), pass.end());
        // Reports a pass whose messages differ from the reference. Missing messages are booked by
        // whether the pass was disturbed, and only an undisturbed one clears `complete`. A pass
        // with extra messages adds 0 to the lost count.
        const auto tellBad = [&](std::size_t at) {
            const std::size_t lost =
                reference.size() > pass.size() ? reference.size() - pass.size() : 0;
            (disturbed ? lostInMissedCycles : lostElsewhere) += lost;
            if (!disturbed) complete = false;
            // The difference may lie just past the end of the shorter list: with 99 of 100
            // messages and the first 99 equal, `at` is 99 and pass[98] is shown. Neither list is
            // empty, as each holds at least its marker.
            const Timed& got = pass[std::min(at, pass.size() - 1)];
            const Timed& want = reference[std::min(at, reference.size() - 1)];
            std::printf("pass %zu%s: %zu messages, the exact pass %zu; first difference at %zu: "
                        "%02x %02x %02x at %.0f, expected %02x %02x %02x at %.0f\n",
                        n, disturbed ? " (missed cycles)" : "", pass.size(), reference.size(), at, got.bytes[0], got.bytes[1],
                        got.bytes[2], got.at, want.bytes[0], want.bytes[1], want.bytes[2], want.at);
        };
        // Compares bytes only, in sorted order; the times are judged separately once the messages
        // are known to match.
        std::size_t differs = 0;
        while (differs < std::min(pass.size(), reference.size()) &&
               pass[differs].bytes == reference[differs].bytes)
            ++differs;
        if (pass.size() != reference.size() || differs < pass.size()) {
            ++badPasses[minute];
            tellBad(differs);
            // With a message lost or added, equal indices no longer mean the same message, so the
            // pass gives no timing figures.
            continue;
        }
        // Both lists now hold the same bytes at each index, so the difference of the times is the
        // error of that one message.
        for (std::size_t i = 0; i < pass.size(); ++i) {
            if (touched(pass[i])) {
                ++notJudged;
                continue;
            }
            // Landed frames are whole, due times not: rounding alone gives 0.5.
            errorsByMinute[minute].push_back(pass[i].at - reference[i].at);
        }
    }
    std::printf("\nminute  passes begun  messages judged    p50    p99    max  (frames, against "
                "the exact due times from each pass's start)\n");
    double worstP99 = 0;
    double worstMax = 0;
    std::size_t beyondTwo = 0;
    std::size_t judged = 0;
    for (std::size_t minute = 0; minute < table.size(); ++minute) {
        std::vector<double> distances;
        for (double e : errorsByMinute[minute]) {
            distances.push_back(std::abs(e));
            if (std::abs(e) > 2) ++beyondTwo;
        }
        judged += distances.size();
        // A minute without judged messages gets no row, and the percentile and maximum below need
        // at least one value.
        if (distances.empty()) continue;
        const double p99 = percentile(distances, 0.99);
        const double max = *std::max_element(distances.begin(), distances.end());
        worstP99 = std::max(worstP99, p99);
        worstMax = std::max(worstMax, max);
        std::printf("%6zu  %12zu  %15zu  %5.2f  %5.2f  %5.2f%s\n", minute + 1,
                    passesBegun[minute], distances.size(),
                    percentile(distances, 0.5), p99, max,
                    badPasses[minute] > 0 ? "  (passes with lost or extra messages)" : "");
    }
    const std::uint64_t xruns = table.empty() ? 0 : table.back().xruns;
    const JackRouterCounts counts = router->counts();
    // Both starts compared are whole frames, and rounding each by up to half a frame can put them
    // one frame apart without drift.
    const bool noDrift = worstDrift <= 1.0;
    // One key may still be under way at the stop: of 2400 sent, 2399 or 2400 pass. More than were
    // sent means duplicates and fails.
    const bool thruOk = keysForwarded + 1 >= keysSent && keysForwarded <= keysSent;
    // Uses the worst minute's percentile, so one bad minute is not averaged away by good ones.
    const bool timingOk = worstP99 <= 1.0 && worstMax <= 2.0;
    std::printf("timing       %zu of %zu judged messages more than 2 frames off\n", beyondTwo,
                judged);
    std::printf("loop passes  %zu complete, every one's start within %.2f frames of the first's + "
                "n x %.0f  %s\n",
                passes.size(), worstDrift, loopFrames, noDrift ? "(no drift)" : "(DRIFTS)");
    std::printf("messages     %s; %zu lost in passes where the server missed cycles (%zu missed "
                "or moved), %zu elsewhere; %zu near them not judged; %zu automation values\n",
                complete ? "every pass without missed cycles the same messages as the exact one"
                         : "PASSES WITHOUT MISSED CYCLES LOST OR GAINED MESSAGES",
                lostInMissedCycles, timeline.disturbances(), lostElsewhere, notJudged, automation);
    std::printf("thru         %zu of %zu keys forwarded  %s\n", keysForwarded, keysSent,
                thruOk ? "ok" : "MISSED");
    // The first lock of the frame clock is its start and not a move, hence one less; the test for
    // zero keeps the unsigned count from wrapping.
    std::printf("router       dropped %llu, refused %llu, sent late %llu, periods skipped %llu, "
                "frame clock moves %llu; xruns %llu\n",
                static_cast<unsigned long long>(counts.droppedFull + counts.droppedTooLarge),
                static_cast<unsigned long long>(counts.refused),
                static_cast<unsigned long long>(counts.sentLate),
                static_cast<unsigned long long>(counts.periodsSkipped),
                static_cast<unsigned long long>(counts.frameClockLocks > 0 ? counts.frameClockLocks - 1 : 0),
                static_cast<unsigned long long>(xruns));
    // Scaled to an hour of playing: 12 s of CPU in 600 s gives 72 s per hour.
    std::printf("player       %.2f s of CPU in %.0f s of playing: %.1f s per hour of song on one core\n",
                playerSeconds, playedSeconds, playerSeconds / playedSeconds * 3600);
    // Server xruns are the machine's; what they touch is told apart above.
    const bool pass = noDrift && complete && thruOk && timingOk && passes.size() >= 2;
    std::printf("%s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}

}  // namespace
}  // namespace trelvo

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, which the check below turns into the usage
    // message and exit status 2.
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
    const int period = argc > 2 ? std::atoi(argv[2]) : 1024;
    if (minutes <= 0 || period <= 0) {
        std::fprintf(stderr, "usage: player_soak_jack_bench [MINUTES] [PERIOD]\n");
        return 2;
    }
    return trelvo::run(minutes, period);
}
