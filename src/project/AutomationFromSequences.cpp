#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "catalog/Catalog.h"
#include "mixer/Automation.h"
#include "model/EventList.h"
#include "project/AutomationCommands.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr int kNoFittingEventsText = 0;
constexpr int kNoLaneText = 1;
constexpr std::int64_t kNoBeat = -1;  // never a multiple of 256
constexpr int kNoValue = -1;

bool fits(const Event& event, int controller) {
    return event.isControlChange() && event.data1 == controller;
}

bool anyFittingEvent(const Track& track, int controller) {
    for (const Sequence* s = track.sequences; s != nullptr; s = s->next) {
        if (!s->marked) continue;
        for (EventWalker walk(s->source().events); !walk.done(); walk.advance())
            if (fits(walk.event(), controller)) return true;
    }
    return false;
}

Tick clampedTick(std::int64_t value) {
    return static_cast<Tick>(std::clamp<std::int64_t>(value, std::numeric_limits<Tick>::min(),
                                                      std::numeric_limits<Tick>::max()));
}

// Turns the beats of the marked sequences into points of one curve. The
// value seen last (current) is sampled at the first event of every beat;
// a change adds a point, or stretches the last point along when the new
// beat continues its line within one step per beat.
class CurveCapture {
public:
    CurveCapture(Automation& automation, const CurveAddress& curve, int controller)
        : automation_(automation), curve_(curve), controller_(controller) {}

    void captureSequence(const Sequence& sequence) {
        automation_.removePointsInRange(curve_.port, curve_.channel, curve_.type, sequence.start,
                                        sequence.end);
        // The last point may have gone with that span (sequences overlap).
        if (last_ != nullptr && last_->position() >= sequence.start &&
            last_->position() <= sequence.end)
            last_ = nullptr;
        for (EventWalker walk(sequence.source().events); !walk.done(); walk.advance()) {
            const Event& event = walk.event();
            if (fits(event, controller_)) current_ = event.data2;
            const std::int64_t beat =
                beatFloor(clampedTick(std::int64_t{sequence.start} + event.position));
            if (beat != previousBeat_) enterBeat(beat);
        }
    }

    // Whether any value was taken into the curve.
    bool capturedAny() const { return held_ != kNoValue; }

private:
    void enterBeat(std::int64_t beat) {
        if (current_ != kNoValue && current_ != held_ && !extendLine(beat)) {
            if (held_ != kNoValue && last_ != nullptr && previousBeat_ != kNoBeat &&
                (beat - last_->position()) / kTicksPerBeat > 2)
                add(beat, held_);  // the old value held up to here
            last_ = add(beat, current_);
        }
        held_ = current_;
        previousBeat_ = beat;
    }

    // Moves the last point to (beat, current) when the slope per beat from
    // its previous point to it and from it to the new value differ by at
    // most 1 (divisions truncating, as they always have).
    bool extendLine(std::int64_t beat) {
        if (last_ == nullptr || last_->previous() == nullptr) return false;
        const AutomationPoint& before = *last_->previous();
        const std::int64_t span = std::int64_t{last_->position()} - before.position();
        const std::int64_t gap = beat - last_->position();
        if (span <= 255 || gap < kTicksPerBeat) return false;
        const std::int64_t slope = (last_->value() - before.value()) / (span / kTicksPerBeat) -
                                   (current_ - last_->value()) / (gap / kTicksPerBeat);
        if (slope < -1 || slope > 1) return false;
        automation_.moveAutomationPoint(curve_.port, curve_.channel, curve_.type, last_,
                                        static_cast<Tick>(beat));
        last_->setValue(current_);
        return true;
    }

    AutomationPoint* add(std::int64_t beat, int value) {
        return automation_.addAutomationPoint(curve_.port, curve_.channel, curve_.type,
                                              static_cast<Tick>(beat), value);
    }

    Automation& automation_;
    CurveAddress curve_;
    int controller_;
    int current_ = kNoValue;  // none until the first fitting control change
    int held_ = kNoValue;     // the value of the last beat taken
    std::int64_t previousBeat_ = kNoBeat;
    AutomationPoint* last_ = nullptr;  // none also when its allocation failed
};

}  // namespace

void getFromSequences(Project& project, int track) {
    if (track < 0 || track >= project.trackCount || project.playerRunning()) return;
    const Track& source = project.track(track);
    if (!automationTypeOfLane(source.automationLane)) {
        project.requester().showMessage(catalogText(kNoLaneText));
        return;
    }
    const std::optional<CurveAddress> shown = shownCurve(source);
    const std::optional<int> controller =
        shown ? automationController(project.mixer, *shown) : std::nullopt;
    if (!controller || !anyFittingEvent(source, *controller)) {
        project.requester().showMessage(catalogText(kNoFittingEventsText));
        return;
    }

    CurveCapture capture(project.automation, *shown, *controller);
    for (const Sequence* s = source.sequences; s != nullptr; s = s->next)
        if (s->marked) capture.captureSequence(*s);
    // A fitting control change that never opened a beat leaves nothing.
    if (!capture.capturedAny()) project.requester().showMessage(catalogText(kNoFittingEventsText));
    requestAutomationRedraw(project, shown->port, shown->channel);
    project.observer().redrawFlaggedRows();
}

}  // namespace trelvo
