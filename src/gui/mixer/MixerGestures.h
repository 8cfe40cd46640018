#pragma once

#include <functional>
#include <optional>

#include <QPoint>

#include "gui/arrange/ArrangeGestures.h"
#include "gui/mixer/MixerLayout.h"
#include "project/StepRecording.h"

namespace trelvo {
class Project;
}

namespace trelvo::gui {

// What the mixer's gestures need of the window around them.
class MixerHost {
public:
    virtual ~MixerHost() = default;
    // Opens the controller choice for a knob of a port and channel with the
    // knob's controller (255 when it has none) and returns at once; the
    // answer comes later, from the event loop: the chosen controller 0..127,
    // anything else for none.
    using ControllerAnswer = std::function<void(int controller)>;
    virtual void chooseController(int port, int channel, int current, ControllerAnswer answer) = 0;
    // A strip's look changed, or the look of all of them.
    virtual void redrawStrip(int strip) = 0;
    virtual void redrawAllStrips() = 0;

protected:
    MixerHost() = default;
    MixerHost(const MixerHost&) = default;
    MixerHost& operator=(const MixerHost&) = default;
};

// What a press on a strip started, until its release. Every step goes
// through the project's mixer commands, which store the value and send it at
// once; a gesture from press to release is one step of the project history.
class MixerGestures {
public:
    enum class Drag { None, Knob, KnobButton, Panorama, Volume, Mute };

    MixerGestures(Project& project, MixerHost& host) : project_(project), host_(host) {}

    void press(const MixerLayout& layout, QPoint at, Modifiers modifiers);
    void move(const MixerLayout& layout, QPoint at);
    void release(const MixerLayout& layout, QPoint at, Modifiers modifiers);

    Drag drag() const { return drag_; }
    // The strip and knob of the pressed button while it is held, to draw it
    // pressed.
    MixerHit pressed() const { return drag_ == Drag::None ? MixerHit{} : hit_; }

private:
    void pressPart(const MixerLayout& layout, QPoint at, Modifiers modifiers);
    void releasePart(const MixerLayout& layout, QPoint at, Modifiers modifiers);
    void pressVolume(QPoint at);
    int volumeAt(QPoint at) const;
    void releaseMute(Modifiers modifiers);

    Project& project_;
    MixerHost& host_;
    Drag drag_ = Drag::None;
    std::optional<StepRecording> step_;
    MixerHit hit_;
    QPoint last_;
    // The volume drag: the value and height it started from.
    int startValue_ = 0;
    int startY_ = 0;
    int lastVolume_ = -1;
};

}  // namespace trelvo::gui
