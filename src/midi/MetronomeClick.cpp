#include "midi/MetronomeClick.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "midi/PlaySession.h"
#include "midi/PlayerClock.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr int kMaxGridExponent = 31;
constexpr std::int64_t kBeatsWithoutSignature = 4;

Tick clampTick(std::int64_t value) {
    return static_cast<Tick>(std::clamp<std::int64_t>(value, std::numeric_limits<Tick>::min(),
                                                      std::numeric_limits<Tick>::max()));
}

bool clickPortOpen(const Project& project) {
    const int port = project.metronome.clickPort.load();
    return port < kOutputPorts && project.midiOutput().linked(port);
}

// A click channel above 15 clicks on the first channel.
int clickChannel(const Metronome& metronome) {
    const int channel = metronome.clickChannel.load();
    return channel > 15 ? 0 : channel;
}

// The note-on and at once its note-off, which repeats the velocity byte.
void click(const Project& project, ClockTime due, bool mainBeat) {
    const Metronome& metronome = project.metronome;
    const int port = metronome.clickPort.load();
    const int channel = clickChannel(metronome);
    const auto key =
        static_cast<std::uint8_t>(mainBeat ? metronome.mainKey.load() : metronome.sideKey.load());
    const auto velocity = static_cast<std::uint8_t>(mainBeat ? metronome.mainVelocity.load()
                                                             : metronome.sideVelocity.load());
    MidiOutput& output = project.midiOutput();
    output.sendShortAt(port, due, static_cast<std::uint8_t>(kNoteOn | channel), key, velocity);
    output.sendShortAt(port, due, static_cast<std::uint8_t>(kNoteOff | channel), key, velocity);
}

// Beats counted from the signature marker in force; a bar of 0 beats counts
// as one beat, and no signature as four beats from the song's start.
bool isMainBeat(const Marker* signature, std::int64_t tick) {
    const std::int64_t from = signature != nullptr ? signature->position : 0;
    const std::int64_t perBar =
        signature != nullptr ? std::max<std::int64_t>(signature->beats, 1) : kBeatsWithoutSignature;
    const std::int64_t beats = (tick - from) >> 8;
    return ((beats % perBar) + perBar) % perBar == 0;
}

}  // namespace

Tick metronomeTick(Project& project, const PlayerClock& clock, PlayerMemory& memory) {
    if (!clickPortOpen(project)) return std::numeric_limits<Tick>::max();
    const int port = project.metronome.clickPort.load();
    const Tick latency = clock.latencyTicks(project.ports.output(port).latency.load());
    const int exponent = std::min(project.metronome.gridExponent(), kMaxGridExponent);
    const std::int64_t lookedUp = clampTick(std::int64_t{clock.position()} + latency);
    const std::int64_t step = lookedUp >> exponent;
    const Tick nextClick = clampTick(((step + 1) << exponent) - latency);
    if (step == memory.lastClickStep) return nextClick;
    // The click belongs to its step's first tick, not to the moment the
    // pass noticed it.
    const std::int64_t stepTick = step << exponent;
    click(project, clock.timeOfTick(clampTick(stepTick - latency)),
          isMainBeat(clock.markers().signature, stepTick));
    memory.lastClickStep = static_cast<std::int32_t>(step);
    return nextClick;
}

void metronomeTest(Project& project, bool mainBeat) {
    if (!clickPortOpen(project)) return;
    click(project, kSendNow, mainBeat);
}

}  // namespace trelvo
