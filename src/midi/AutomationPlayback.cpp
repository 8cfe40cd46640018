/*
 * Turns automation curves into controller messages while the song plays. Starting a channel finds
 * the point in force for each curve at the song position and at the loop start. Each pass then
 * moves the cursors forward from where the last one left them, works out the value and passes it
 * on only if the mixer holds another one. The mixer's fields thus serve as the memory of what was
 * last sent, and a jump back needs the cursors set anew or restored first.
 */
#include "midi/AutomationPlayback.h"

#include <cstdint>
#include <limits>

#include "midi/PortSends.h"
#include "mixer/Mixer.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr std::uint8_t kControlChange = 0xB0;

bool validChannel(int port, int channel) {
    return port >= 0 && port < kOutputPorts && channel >= 0 && channel < kAutomationChannels;
}

// The position the curves are looked up at: later by the latency, kept in
// the tick range so a song position near its top cannot wrap.
Tick lookupPosition(Tick position, Tick latencyTicks) {
    // The sum is made in 64 bits: a position 5 below the top with a latency of 10 gives 5 above
    // the top, which comes back as the top.
    const std::int64_t c = std::int64_t{position} + latencyTicks;
    if (c > std::numeric_limits<Tick>::max()) return std::numeric_limits<Tick>::max();
    if (c < std::numeric_limits<Tick>::min()) return std::numeric_limits<Tick>::min();
    return static_cast<Tick>(c);
}

// The last point at or before the position; none when the first lies after it.
const AutomationPoint* pointInForce(const AutomationCurve* curve, Tick at) {
    // Walks from the start of the curve and relies on points in ascending order. With points at 0,
    // 100 and 200, position 150 gives the one at 100, and so does position 100 itself.
    if (curve == nullptr) return nullptr;
    const AutomationPoint* p = curve->first();
    if (p == nullptr || p->position() > at) return nullptr;
    for (const AutomationPoint* q = p->next(); q != nullptr && q->position() <= at; q = q->next())
        p = q;
    return p;
}

// Stores the value in the mixer's field and sends it when it differs from
// what the field holds.
void sendWhenChanged(Project& project, int port, int channel, ClockTime due,
                     std::atomic<std::int8_t>& field, std::uint8_t controller, int value,
                     std::uint8_t changedPart) {
    // The value has to fit a signed byte. A 200 would be stored as -56, never compare equal and be
    // sent again on every pass.
    if (field.load(std::memory_order_relaxed) == value) return;
    sendToPortAt(project, port, channel, due, kControlChange, controller,
                 static_cast<std::uint8_t>(value));
    field.store(static_cast<std::int8_t>(value), std::memory_order_relaxed);
    project.mixer.channel(port, channel).markChanged(changedPart);
}

}  // namespace

// The remembered first points are cleared as well, so no old address is left to compare with.
void AutomationPlayback::clearCursors() {
    current_ = {};
    loop_ = {};
}

void AutomationPlayback::startAutomation(const Project& project, int port, int channel,
                                         Tick position, Tick loopStart, Tick latencyTicks) {
    if (!validChannel(port, channel)) return;
    const auto portIndex = static_cast<std::size_t>(port);
    const auto channelIndex = static_cast<std::size_t>(channel);
    CursorSet& current = current_[portIndex][channelIndex];
    CursorSet& loop = loop_[portIndex][channelIndex];
    const Tick at = lookupPosition(position, latencyTicks);
    const Tick loopAt = lookupPosition(loopStart, latencyTicks);
    for (int type = 0; type < kAutomationTypes; ++type) {
        const AutomationCurve* curve = project.automation.curve(port, channel, type);
        const auto t = static_cast<std::size_t>(type);
        // The first point is recorded even when it lies after the position and the cursor is none.
        // playAutomation can then tell a curve not yet reached from one that was replaced.
        current.first[t] = loop.first[t] = curve->first();
        current.at[t] = pointInForce(curve, at);
        loop.at[t] = pointInForce(curve, loopAt);
    }
}

void AutomationPlayback::restoreLoopAutomation(int port, int channel) {
    if (!validChannel(port, channel)) return;
    const auto portIndex = static_cast<std::size_t>(port);
    const auto channelIndex = static_cast<std::size_t>(channel);
    // Copies the remembered first points along with the cursors, so a curve replaced since the
    // start is still noticed on the next pass. The jump itself needs no search through the curves.
    current_[portIndex][channelIndex] = loop_[portIndex][channelIndex];
}

void AutomationPlayback::playAutomation(Project& project, int port, int channel, Tick position,
                                        Tick latencyTicks, ClockTime due) {
    if (!validChannel(port, channel)) return;
    CursorSet& cursors =
        current_[static_cast<std::size_t>(port)][static_cast<std::size_t>(channel)];
    MixerChannel& mixer = project.mixer.channel(port, channel);
    const Tick at = lookupPosition(position, latencyTicks);
    for (int type = 0; type < kAutomationTypes; ++type) {
        const AutomationCurve* curve = project.automation.curve(port, channel, type);
        const AutomationPoint* first = curve->first();
        // An empty curve sends nothing, and the mixer keeps the value it has.
        if (first == nullptr) continue;
        const auto t = static_cast<std::size_t>(type);
        const AutomationPoint*& cursor = cursors.at[t];
        // Only addresses are compared here; the old cursor is dropped without being followed.
        if (cursors.first[t] != first) {
            cursors.first[t] = first;
            cursor = nullptr;
        }
        const AutomationPoint* p = cursor;
        // Before the first point a curve has no value. The cursor stays none and nothing is sent
        // until the position reaches that point.
        if (p == nullptr && at >= first->position()) p = first;
        if (p == nullptr) continue;
        const AutomationPoint* q = p->next();
        // Points passed since the last pass are skipped, not sent one by one. With points at 0,
        // 100 and 200, a cursor at 0 and a position of 250, the loop ends on 200 and only that
        // value counts.
        while (q != nullptr && at >= q->position()) {
            p = q;
            q = p->next();
        }
        // Behind the last point its value holds; between two points the value is interpolated.
        const int value = q == nullptr ? p->value()
                                       : interpolateAutomation(p->position(), p->value(),
                                                               q->position(), q->value(), at);
        if (type == kAutomationVolume) {
            sendWhenChanged(project, port, channel, due, mixer.volume, kVolumeController, value,
                            kChangedVolume);
        } else if (type == kAutomationPanorama) {
            sendWhenChanged(project, port, channel, due, mixer.panorama, kPanoramaController, value,
                            kChangedPanorama);
        } else {
            // The types that are neither volume nor panorama are knobs, numbered from 0 here. A
            // knob whose assigned number is no controller sends nothing and leaves its mixer value
            // alone, but its cursor still moves on.
            const int knob = type - kAutomationFirstKnob;
            const auto k = static_cast<std::size_t>(knob);
            const std::uint8_t controller =
                mixer.knobControllers[k].load(std::memory_order_relaxed);
            if (isController(controller))
                sendWhenChanged(project, port, channel, due, mixer.knobValues[k], controller, value,
                                changedKnob(knob));
        }
        cursor = p;
    }
}

}  // namespace trelvo
