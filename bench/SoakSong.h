#pragma once

// The song both soak benchmarks play: 128 tracks on 16 ports, dense notes
// and controllers, automation, tempo changes inside a loop of 16 bars.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "TimingBenchSupport.h"
#include "mixer/Automation.h"
#include "mixer/AutomationCurve.h"
#include "model/EventListAppender.h"
#include "model/Markers.h"
#include "model/TimeConversion.h"
#include "project/Project.h"
#include "support/SongBuilder.h"

namespace trelvo::bench {

inline constexpr int kTracks = 128;
inline constexpr int kPorts = 16;
inline constexpr Tick kLoopEnd = 16384;  // 16 bars
inline constexpr Tick kNoteSpacing = 64;
// Song keys stay below this; the keyboard plays from it up, so that what
// the thru task forwards is told from what the player sends.
inline constexpr int kKeyboardKeys = 120;
// The pass marker: track 0's note at tick 0, nowhere else.
inline constexpr std::uint8_t kMarkerKey = 23;
inline constexpr int kActiveTrack = 5;
// The tempo map inside the loop: 120 bpm, 150 from 4096, 90 from 10240.
inline constexpr Tick kSecondTempoAt = 4096;
inline constexpr Tick kThirdTempoAt = 10240;
inline constexpr int kTempos[] = {120, 150, 90};
// Automation: channel 0 of the first ports, a volume curve from 20 to 110
// and back every 1024 ticks. The player takes it when a pass comes by, so
// its values are judged against the curve, not against the first pass.
inline constexpr int kAutomatedPorts = 8;
inline constexpr Tick kAutomationStep = 1024;

inline int curveValueAt(Tick at) {
    const Tick from = at / kAutomationStep * kAutomationStep;
    const int fromValue = (from / kAutomationStep % 2) == 0 ? 20 : 110;
    return interpolateAutomation(from, fromValue, from + kAutomationStep, 130 - fromValue, at);
}

inline double nsPerTick(int tempo) {
    return 60e9 / (tempo * 256.0);
}

// The loop's length on its tempo map (whole nanoseconds at these tempos).
inline std::int64_t loopNanoseconds() {
    return std::llround(kSecondTempoAt * nsPerTick(kTempos[0]) +
                        (kThirdTempoAt - kSecondTempoAt) * nsPerTick(kTempos[1]) +
                        (kLoopEnd - kThirdTempoAt) * nsPerTick(kTempos[2]));
}

// The tick reached `ns` after the loop start, on the loop's tempo map.
inline double tickAt(std::int64_t ns) {
    const double first = kSecondTempoAt * nsPerTick(kTempos[0]);
    const double second = first + (kThirdTempoAt - kSecondTempoAt) * nsPerTick(kTempos[1]);
    const auto t = static_cast<double>(ns);
    if (t < first) return t / nsPerTick(kTempos[0]);
    if (t < second) return kSecondTempoAt + (t - first) / nsPerTick(kTempos[1]);
    return kThirdTempoAt + (t - second) / nsPerTick(kTempos[2]);
}

// Notes on every track (a 16th apart, each track offset by some ticks so
// that the song has events on most ticks), controllers on every other track,
// and automation curves on the first eight ports' channel 0.
inline std::size_t buildSong(Project& project) {
    project.trackCount = kTracks;
    project.activeTrack = kActiveTrack;
    Lcg random(777);
    std::size_t events = 0;
    for (int t = 0; t < kTracks; ++t) {
        Track& track = project.track(t);
        track.port = static_cast<std::uint8_t>(t % kPorts);
        track.channel = static_cast<std::uint8_t>(t / kPorts);
        const Tick offset = t == 0 ? 0 : 1 + (t * 5) % (kNoteSpacing - 1);
        Sequence* sequence = test::addSequence(project, t, 0, kLoopEnd);
        EventListAppender appender(project, sequence->events);
        for (Tick at = offset; at + kNoteSpacing <= kLoopEnd; at += kNoteSpacing) {
            const int key =
                t == 0 && at == 0 ? kMarkerKey : 24 + static_cast<int>(random.next(96));
            const Tick length = 8 + static_cast<Tick>(random.next(48));
            appender.append(test::noteOn(at, key, 1 + static_cast<int>(random.next(126))));
            if (t % 2 == 0 && at % 256 == offset % 256) {
                appender.append(test::controller(at + 1, 74, static_cast<int>(random.next(128))));
                ++events;
            }
            appender.append(test::noteOff(at + length, key));
            events += 2;
        }
    }
    for (int port = 0; port < kAutomatedPorts; ++port) {
        for (Tick at = 0; at <= kLoopEnd; at += kAutomationStep)
            project.automation.addAutomationPoint(port, 0, kAutomationVolume, at, curveValueAt(at));
    }
    // Tempo changes inside the loop; the jump comes back to the first tempo.
    addMarker(project, MarkerType::Tempo, kSecondTempoAt, kTempos[1], 0);
    addMarker(project, MarkerType::Tempo, kThirdTempoAt, kTempos[2], 0);
    computeTempoTimes(project);
    project.loop.start = 0;
    project.loop.end = kLoopEnd;
    project.loop.enabled = 1;
    return events;
}

}  // namespace trelvo::bench
