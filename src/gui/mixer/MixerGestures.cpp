/*
 * Turns a press, the moves after it and the release on a mixer strip into changes of its volume,
 * panorama, knobs and mute. The press hit-tests once and keeps the part in hit_ and the kind of
 * drag in drag_; moves and the release then act on that part wherever the pointer has gone. A step
 * of the history stays open in step_ from the press to the release, so a whole drag is undone at
 * once. The mute and controller buttons act only on release. The strip list can change during a
 * gesture, so moves and releases check the strip again.
 */
#include "gui/mixer/MixerGestures.h"

#include <algorithm>

#include "project/HistoryLabels.h"
#include "project/MixerCommands.h"
#include "project/Project.h"

namespace trelvo::gui {

void MixerGestures::press(const MixerLayout& layout, QPoint at, Modifiers modifiers) {
    // A step left open by a press whose release never came ends here, before the new one begins.
    step_.reset();
    step_.emplace(project_, kLabelChangeMixer, facet::kMixer);
    pressPart(layout, at, modifiers);
    // A press that began no drag (an Alt reset) is its own step.
    if (drag_ == Drag::None) step_.reset();
}

void MixerGestures::pressPart(const MixerLayout& layout, QPoint at, Modifiers modifiers) {
    // Each early return below leaves None here, which tells press to close the step at once.
    drag_ = Drag::None;
    hit_ = layout.hitTest(at);
    last_ = at;
    Mixer& mixer = project_.mixer;
    if (!mixer.hasStrip(hit_.strip)) return;
    switch (hit_.part) {
        case StripPart::Knob:
            // A knob without a controller has no value to drag or reset.
            if (!mixer.stripChannel(hit_.strip).knobHasController(hit_.knob)) return;
            if (modifiers.alt) {
                resetKnob(project_, hit_.strip, hit_.knob);
                host_.redrawStrip(hit_.strip);
                return;
            }
            drag_ = Drag::Knob;
            return;
        // The button only changes its look now; the choice waits for the release.
        case StripPart::KnobButton:
            drag_ = Drag::KnobButton;
            host_.redrawStrip(hit_.strip);
            return;
        case StripPart::Panorama:
            if (modifiers.alt) {
                resetPanorama(project_, hit_.strip);
                host_.redrawStrip(hit_.strip);
                return;
            }
            drag_ = Drag::Panorama;
            return;
        case StripPart::Volume:
            pressVolume(at);
            return;
        case StripPart::Mute:
            drag_ = Drag::Mute;
            return;
        case StripPart::None:
            return;
    }
}

void MixerGestures::pressVolume(QPoint at) {
    drag_ = Drag::Volume;
    const int volume = project_.mixer.stripChannel(hit_.strip).volume.load(std::memory_order_relaxed);
    const int knobTop = sliderKnobTop(volume);
    // A press on the knob takes hold of it where it is; elsewhere on the
    // track the knob jumps to the pointer first.
    startValue_ = at.y() >= knobTop && at.y() < knobTop + kSliderKnobHeight ? volume
                                                                              : sliderValueAt(at.y());
    startY_ = at.y();
    lastVolume_ = startValue_;
    if (startValue_ != volume) {
        setVolume(project_, hit_.strip, startValue_);
        host_.redrawStrip(hit_.strip);
    }
}

int MixerGestures::volumeAt(QPoint at) const {
    // Reckoned from the start of the drag, not from the last move, so that the losses of the
    // truncating division do not add up. Starting from 100, 13 pixels up give 13 * 127 / 130 = 12,
    // thus 112.
    return std::clamp(startValue_ + (startY_ - at.y()) * 127 / kSliderTravel, 0, 127);
}

void MixerGestures::move(const MixerLayout&, QPoint at) {
    // The strip went away during the drag: the rest of the gesture does nothing.
    if (!project_.mixer.hasStrip(hit_.strip)) {
        drag_ = Drag::None;
        step_.reset();
        return;
    }
    switch (drag_) {
        case Drag::Knob:
            if (at.y() == last_.y()) return;
            // Up raises the value.
            moveKnob(project_, hit_.strip, hit_.knob, last_.y() - at.y());
            host_.redrawStrip(hit_.strip);
            break;
        case Drag::Panorama:
            if (at.x() == last_.x()) return;
            movePanorama(project_, hit_.strip, at.x() - last_.x());
            host_.redrawStrip(hit_.strip);
            break;
        case Drag::Volume: {
            const int value = volumeAt(at);
            // Several pixels can give the same value; it is sent once.
            if (value == lastVolume_) break;
            lastVolume_ = value;
            setVolume(project_, hit_.strip, value);
            host_.redrawStrip(hit_.strip);
            break;
        }
        case Drag::None:
        case Drag::KnobButton:
        case Drag::Mute:
            break;
    }
    // Knob and panorama add the difference to the last position, so it must follow each move they
    // handled.
    last_ = at;
}

void MixerGestures::release(const MixerLayout& layout, QPoint at, Modifiers modifiers) {
    // Runs while the step is still open, so that the final volume or the mute belongs to it.
    releasePart(layout, at, modifiers);
    step_.reset();
}

void MixerGestures::releasePart(const MixerLayout& layout, QPoint at, Modifiers modifiers) {
    // Cleared before the redraws below, since pressed() must no longer report the button as held.
    const Drag ended = drag_;
    drag_ = Drag::None;
    if (!project_.mixer.hasStrip(hit_.strip)) return;
    switch (ended) {
        case Drag::Volume:
            // During the drag only the pressed strip followed; with Shift the release gives its
            // value to all.
            if (modifiers.shift) {
                setAllVolumes(project_, volumeAt(at));
                host_.redrawAllStrips();
            } else {
                setVolume(project_, hit_.strip, volumeAt(at));
                host_.redrawStrip(hit_.strip);
            }
            return;
        case Drag::KnobButton: {
            host_.redrawStrip(hit_.strip);
            // Released off the button: nothing chosen.
            if (layout.hitTest(at) != hit_) return;
            const MixerStrip strip = project_.mixer.strip(hit_.strip);
            const int current = project_.mixer.stripChannel(hit_.strip)
                                    .knobControllers[static_cast<std::size_t>(hit_.knob)]
                                    .load(std::memory_order_relaxed);
            // Copied for the answer, because another press may have changed hit_ by then.
            const MixerHit button = hit_;
            host_.chooseController(strip.port, strip.channel, current, [this, button, strip](int chosen) {
                // The strips may have changed while the choice was open.
                Mixer& mixer = project_.mixer;
                if (!mixer.hasStrip(button.strip) || mixer.strip(button.strip) != strip) return;
                // The gesture's own step has ended before the answer comes, so the choice records
                // one of its own.
                StepRecording step(project_, kLabelChangeMixer, facet::kMixer);
                mixer.setKnobController(button.strip, button.knob, chosen);
                host_.redrawStrip(button.strip);
            });
            return;
        }
        case Drag::Mute:
            // The hit compares part and strip, so sliding onto another strip's button changes
            // nothing.
            if (layout.hitTest(at) == hit_) releaseMute(modifiers);
            return;
        case Drag::None:
        case Drag::Knob:
        case Drag::Panorama:
            return;
    }
}

void MixerGestures::releaseMute(Modifiers modifiers) {
    // Alt wins when Shift is held too.
    if (modifiers.alt) {
        project_.mixer.unmuteAllStrips();
    } else if (modifiers.shift) {
        soloStrip(project_, hit_.strip);
    } else {
        const bool muted = project_.mixer.stripChannel(hit_.strip).mute.load(std::memory_order_relaxed) != 0;
        setMute(project_, hit_.strip, !muted);
        host_.redrawStrip(hit_.strip);
        return;
    }
    // The buttons show the model again.
    host_.redrawAllStrips();
}

}  // namespace trelvo::gui
