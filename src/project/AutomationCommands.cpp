#include "project/AutomationCommands.h"

#include <cstdint>

#include "mixer/Automation.h"
#include "mixer/Mixer.h"
#include "model/AppendEvent.h"
#include "model/SequenceLifecycle.h"
#include "model/SequenceSelection.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr std::uint8_t kControlChangeChannel1 = 0xB0;
constexpr std::int64_t kConversionStep = 32;

// The first position of the conversion's grid at or after `position`.
std::int64_t gridAtOrAfter(std::int64_t origin, std::int64_t position) {
    const std::int64_t steps = (position - origin + kConversionStep - 1) / kConversionStep;
    return origin + steps * kConversionStep;
}

// Appends the curve's control changes to the track's pending sequence. The
// first memory shortage ends it: appendEvent has said so, and going on would
// only repeat the message.
void appendCurveEvents(Project& project, int track, const AutomationCurve& curve, int controller) {
    const AutomationPoint* p = curve.first();
    const std::int64_t origin = beatFloor(p->position());
    std::int64_t position = origin;
    int lastValue = -1;
    for (;;) {
        const AutomationPoint* q = p->next();
        while (q != nullptr && q->position() <= position) {
            p = q;
            q = p->next();
        }
        // Positions stay below the last point's, so they fit in a Tick.
        if (q == nullptr) return;
        const int value = interpolateAutomation(p->position(), p->value(), q->position(),
                                                q->value(), static_cast<Tick>(position));
        if (value != lastValue) {
            if (!appendEvent(project, track, static_cast<Tick>(position), kControlChangeChannel1,
                             static_cast<std::uint8_t>(controller),
                             static_cast<std::uint8_t>(value)))
                return;
            lastValue = value;
        }
        // A flat stretch sends nothing more until its end: jump there rather
        // than step through a curve that may span the whole song.
        position = p->value() == q->value() ? gridAtOrAfter(origin, q->position())
                                            : position + kConversionStep;
    }
}

}  // namespace

std::optional<CurveAddress> shownCurve(const Track& track) {
    const std::optional<int> type = automationTypeOfLane(track.automationLane);
    if (!type || !track.hasFixedChannel()) return std::nullopt;
    return CurveAddress{track.port.load(), track.channel.load(), *type};
}

std::optional<int> automationController(const Mixer& mixer, const CurveAddress& curve) {
    if (curve.type == kAutomationVolume) return kVolumeController;
    if (curve.type == kAutomationPanorama) return kPanoramaController;
    if (curve.port < 0 || curve.port >= kOutputPorts || curve.channel < 0 ||
        curve.channel >= kMixerChannels)
        return std::nullopt;
    const int knob = curve.type - kAutomationFirstKnob;
    if (knob < 0 || knob >= kMixerKnobs) return std::nullopt;
    const MixerChannel& channel = mixer.channel(curve.port, curve.channel);
    if (!channel.knobHasController(knob)) return std::nullopt;
    return channel.knobControllers[static_cast<std::size_t>(knob)].load();
}

void requestAutomationRedraw(Project& project, int port, int channel) {
    if (channel < 0 || channel >= kAutomationChannels) return;
    for (int i = 0; i < project.trackCount; ++i) {
        const Track& track = project.track(i);
        if (track.port.load() != port || track.channel.load() != channel) continue;
        const bool showsLane = automationTypeOfLane(track.automationLane).has_value();
        project.row(i).requestRedraw(showsLane ? RedrawRequest::Content : RedrawRequest::Header);
    }
}

void convertToSequence(Project& project, int track) {
    if (track < 0 || track >= project.trackCount || project.playerRunning()) return;
    const std::optional<CurveAddress> shown = shownCurve(project.track(track));
    if (!shown) return;
    const AutomationCurve* curve =
        project.automation.curve(shown->port, shown->channel, shown->type);
    const std::optional<int> controller = automationController(project.mixer, *shown);
    if (curve == nullptr || curve->empty() || !controller) return;

    appendCurveEvents(project, track, *curve, *controller);
    // Like every sequence that comes out of a pending slot, it arrives marked.
    if (Sequence* sequence = insertPendingSequence(project, track)) {
        sequence->marked = 1;
        summarizeMarkedSequences(project);
        project.observer().redrawInfoSequenceSection();
    }
    project.observer().redrawFlaggedRows();
}

}  // namespace trelvo
