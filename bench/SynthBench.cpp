// The synth's speed and its realtime behaviour.
//
//   synth_bench [SF2]
//
// Offline: renders a 3-minute song on 16 channels (15 instruments and the
// drums, a note on every channel every eighth at 120 bpm) to a WAV file,
// and prints the CPU time against the song's length and the memory the
// render took beyond the loaded SoundFont. Live: pulls 20 seconds of
// periods from the synth's audio callback while messages keep coming, and
// counts the allocations and mutex locks made on the callback's thread.

#include <dlfcn.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/SongRender.h"
#include "midi/MidiNode.h"
#include "model/EventListAppender.h"
#include "model/Markers.h"
#include "model/ModelObserver.h"
#include "project/Project.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "model/TimeConversion.h"
#include "platform/clock/FakeClock.h"
#include "platform/synth/SynthStream.h"
#include "platform/synth/WavWriter.h"
#include "platform/ui/ScriptedRequester.h"

// Allocation and lock counting on the thread that sets `counting`: the
// program's own malloc family and pthread_mutex_lock forward to glibc's.
namespace {
// Being per thread, the flag keeps work on other threads out of the figures. The two counters are
// plain integers, so only one thread at a time may have it set.
thread_local bool counting = false;
std::size_t allocations = 0;
std::size_t locks = 0;
}  // namespace

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

// Defined in the executable, these take the place of the C library's functions for shared
// libraries too, so operator new is counted as well. free() needs no counterpart, because the
// memory still comes from glibc's own heap.
void* malloc(std::size_t size) {
    if (counting) ++allocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    if (counting) ++allocations;
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) {
    if (counting) ++allocations;
    return __libc_realloc(pointer, size);
}
int pthread_mutex_lock(pthread_mutex_t* mutex) {
    using Lock = int (*)(pthread_mutex_t*);
    // RTLD_NEXT finds the definition that comes after this one in the search order; a plain call
    // by name would come straight back here. The static keeps the result, so the lookup is made
    // once.
    static Lock next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (counting) ++locks;
    return next(mutex);
}
}

namespace trelvo {
namespace {

constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kRate = 48000;
constexpr double kSongSeconds = 180;
constexpr Tick kEighth = 128;

// CPU time of the whole process, summed over its threads; time spent waiting or preempted doesn't
// count.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Kilobytes from /proc/self/status: "VmRSS" now, "VmHWM" the peak.
long statusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The key must open the line. The number is read from behind the colon: atol() skips the
    // blanks and stops at the unit, so "VmRSS:   1234 kB" gives 1234. A missing key or an
    // unreadable file gives -1.
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size() + 1);
    return -1;
}

void buildSong(Project& project) {
    addDefaultMarkers(project);
    computeTempoTimes(project);
    // 120 bpm is two beats a second at 256 ticks each: 180 * 2 * 256 = 92160 ticks, or 720 eighths
    // per channel.
    const Tick end = static_cast<Tick>(kSongSeconds * 2 * 256);
    project.trackCount = 16;
    for (int channel = 0; channel < 16; ++channel) {
        Sequence* sequence = newSequence(project, channel, 0, true);
        sequence->start = 0;
        sequence->end = end;
        EventListAppender appender(project, sequence->events);
        const auto status = [channel](int kind) {
            return static_cast<std::uint8_t>(kind | channel);
        };
        // Channel 9 plays the drums and gets no program change. The others take programs 0, 8, 16
        // and so on up to 120, which stays within the 0 to 127 of a data byte.
        if (channel != 9)
            appender.append(Event{0, status(0xC0), static_cast<std::uint8_t>(channel * 8), 0, 0});
        for (Tick at = 0; at + kEighth <= end; at += kEighth) {
            // The drums cycle through keys 35 to 46, the instruments through 48 to 71. Adding the
            // channel shifts each instrument's cycle, so neighbouring channels play different keys
            // at the same moment.
            const auto key = static_cast<std::uint8_t>(
                channel == 9 ? 35 + (at / kEighth) % 12 : 48 + (at / kEighth + channel) % 24);
            appender.append(Event{at, status(0x90), key, 90, 0});
            // The note ends 16 ticks before the next one starts, so it sounds for 112 ticks and
            // the events are appended in ascending time.
            appender.append(Event{at + kEighth - 16, status(0x80), key, 0, 0});
        }
        insertIntoTrack(project, channel, sequence);
    }
}

int renderFigures(const std::string& soundFont) {
    ScriptedRequester requester;
    SilentObserver observer;
    Project project(requester, observer);
    // Must be read before the renderer is created, since creating it loads the SoundFont.
    const long before = statusKilobytes("VmRSS");
    SynthSetup setup;
    setup.soundFont = soundFont;
    setup.sampleRate = kRate;
    std::string failure;
    auto renderer = cli::SongRenderer::create(project, setup, 64 * 1024, failure);
    if (!renderer) {
        std::fprintf(stderr, "synth_bench: %s\n", failure.c_str());
        return 1;
    }
    // Read before the song is built, so the song's own events count as memory beyond the
    // SoundFont.
    const long withSoundFont = statusKilobytes("VmRSS");
    buildSong(project);
    renderer->linkEveryPort();
    const auto file = std::filesystem::temp_directory_path() / "trelvo-synth-bench.wav";
    WavWriter out;
    if (!out.open(file, kRate, failure)) {
        std::fprintf(stderr, "synth_bench: %s\n", failure.c_str());
        return 1;
    }
    // Both clocks cover render() alone; building the song and finishing the file stay outside.
    const double cpuStart = cpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    const bool rendered = renderer->render({}, out);
    const double cpu = cpuSeconds() - cpuStart;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // After a failed render the short circuit skips finish().
    if (!rendered || !out.finish()) {
        std::fprintf(stderr, "synth_bench: the render failed\n");
        return 1;
    }
    // The length comes from the frames written, not from kSongSeconds, so the speed figure matches
    // what was really rendered.
    const double seconds = static_cast<double>(out.framesWritten()) / kRate;
    std::printf(
        "render: %.1f s of audio (16 channels, %d notes) in %.2f s CPU, %.2f s wall: "
        "%.0fx real time on one core\n",
        seconds, 16 * static_cast<int>(kSongSeconds * 4), cpu, wall, seconds / cpu);
    std::printf(
        "memory: %.1f MB before, %.1f MB with the SoundFont loaded, peak %.1f MB: "
        "%.1f MB beyond the SoundFont\n",
        before / 1024.0, withSoundFont / 1024.0, statusKilobytes("VmHWM") / 1024.0,
        (statusKilobytes("VmHWM") - withSoundFont) / 1024.0);
    std::filesystem::remove(file);
    return 0;
}

// Pushes messages and pulls periods on this one thread, with a fake clock in place of real time,
// so the periods run back to back. A single allocation or lock inside process() makes the result
// 1.
int callbackFigures(const std::string& soundFont) {
    FakeClock clock;
    SynthSetup setup;
    setup.soundFont = soundFont;
    std::string failure;
    auto core = SynthCore::create(setup, failure);
    if (!core) {
        std::fprintf(stderr, "synth_bench: %s\n", failure.c_str());
        return 1;
    }
    SynthStream stream(std::move(core), clock);
    // The counters see what they should: one allocation here.
    counting = true;
    std::free(std::malloc(16));
    counting = false;
    // If some other malloc were in use, a later count of zero would prove nothing, so the run
    // stops here.
    if (allocations != 1) {
        std::fprintf(stderr, "synth_bench: the allocation counter does not work\n");
        return 1;
    }
    allocations = 0;
    constexpr int kPeriod = 256;
    std::vector<float> left(kPeriod);
    std::vector<float> right(kPeriod);
    // 256 frames at 48000 Hz last 5333333 ns, about 5.33 ms: the time a callback has to fill one
    // period.
    const ClockDuration period =
        std::chrono::nanoseconds(std::int64_t{kPeriod} * 1'000'000'000 / kRate);
    // 20 * 48000 / 256 = 3750 periods.
    const int periods = 20 * kRate / kPeriod;
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(periods));
    for (int i = 0; i < periods; ++i) {
        // Sixteen channels change their note every period or so.
        for (std::uint8_t channel = 0; channel < 16; ++channel) {
            const auto key = static_cast<std::uint8_t>(40 + (i + channel * 3) % 40);
            // Ends the note this channel started one period earlier: adding 39 is the same as
            // subtracting 1 modulo 40. For channel 0 and i = 1 the note off has key 40, which was
            // started at i = 0, and the note on has key 41. At i = 0 the note off finds no earlier
            // note.
            const std::uint8_t off[] = {static_cast<std::uint8_t>(0x80 | channel),
                                        static_cast<std::uint8_t>(40 + (i + 39 + channel * 3) % 40),
                                        0};
            const std::uint8_t on[] = {static_cast<std::uint8_t>(0x90 | channel), key, 80};
            stream.push(channel % 4, clock.now(), off);
            stream.push(channel % 4, clock.now(), on);
        }
        // Now and then the other kinds: controllers, bends, programs, a GM reset.
        if (i % 50 == 0) {
            // i % 128 keeps the top bit clear, as a MIDI data byte needs.
            const std::uint8_t wheel[] = {0xB0, 1, static_cast<std::uint8_t>(i % 128)};
            const std::uint8_t bend[] = {0xE1, 0, static_cast<std::uint8_t>(i % 128)};
            const std::uint8_t program[] = {0xC2, static_cast<std::uint8_t>(i % 128)};
            const std::uint8_t reset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
            for (std::span<const std::uint8_t> message :
                 {std::span<const std::uint8_t>(wheel), std::span<const std::uint8_t>(bend),
                  std::span<const std::uint8_t>(program), std::span<const std::uint8_t>(reset)})
                stream.push(0, clock.now(), message);
        }
        const double start = cpuSeconds();
        // Counting is on around process() alone, so whatever the pushes and the bookkeeping
        // allocate stays out of the figures.
        counting = true;
        stream.process(left.data(), right.data(), kPeriod);
        counting = false;
        times.push_back(cpuSeconds() - start);
        // The clock moves by one whole period, so the next round of messages is stamped one period
        // later.
        clock.advance(period);
    }
    // The figures below are picked by index, which needs ascending order: of 3750 values the
    // median is number 1875, the 99th percentile number 3712 and the longest the last.
    std::sort(times.begin(), times.end());
    std::printf(
        "callback: %d periods of %d frames with 32 notes each (and controllers, bends, "
        "programs and a GM reset every 50): %zu allocations, "
        "%zu mutex locks; a period takes %.3f ms (median), %.3f ms (99th percentile), "
        "%.3f ms (longest) of its %.3f ms\n",
        periods, kPeriod, allocations, locks, times[times.size() / 2] * 1e3,
        times[times.size() * 99 / 100] * 1e3, times.back() * 1e3,
        std::chrono::duration<double, std::milli>(period).count());
    return allocations == 0 && locks == 0 ? 0 : 1;
}

}  // namespace
}  // namespace trelvo

int main(int argc, char** argv) {
    // bench/run passes Google Benchmark's options to every program: not ours.
    std::string soundFont = trelvo::kDefaultSoundFont;
    // The last argument that doesn't start with "--" wins.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--", 0) != 0) soundFont = argv[i];
    // The render goes first because VmHWM is the peak of the whole process: a synth made earlier
    // would show up in its memory figure. The callback part runs even when the render fails, and
    // the render's failure then decides the exit code.
    const int render = trelvo::renderFigures(soundFont);
    const int callback = trelvo::callbackFigures(soundFont);
    return render != 0 ? render : callback;
}
