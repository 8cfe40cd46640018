#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QPoint>

#include "gui/arrange/ArrangeLayout.h"
#include "gui/widgets/PopupAsker.h"
#include "project/AutomationCommands.h"
#include "model/Markers.h"
#include "project/Project.h"
#include "model/SequenceSelection.h"

namespace trelvo {
class AutomationPoint;
}

namespace trelvo::gui {

struct Modifiers {
    bool shift = false;
    bool alt = false;
    bool control = false;
};

// What the mouse gestures need of the window around them.
class ArrangeHost {
public:
    virtual ~ArrangeHost() = default;
    // Stopped: the song position goes there (its time, the position markers
    // and displays follow and the player is told).
    virtual void setSongPosition(Tick position) = 0;
    // The loop range changed: the player and the transport switches hear it.
    virtual void loopChanged() = 0;
    // A double-click on the active sequence.
    virtual void openEditor(Sequence& sequence) = 0;
    // Where a new marker's value is asked, and at which point of the screen.
    virtual PopupAsker& popups() = 0;
    virtual QPoint popupPoint() const = 0;

protected:
    ArrangeHost() = default;
    ArrangeHost(const ArrangeHost&) = default;
    ArrangeHost& operator=(const ArrangeHost&) = default;
};

// What a press in the arrange area started, until its release. Each step
// calls the song model's operations, which set the per-track redraw
// requests; the view serves them after every event.
class ArrangeGestures {
public:
    enum class Drag {
        None,
        Automation,
        RubberBand,
        SequenceBody,
        SequenceStart,
        SequenceEnd,
        TrackMove,
        ColumnDivider,
        LoopStart,
        LoopEnd,
        LoopMove,
        LoopNew,
        Marker,
        MarkerShift,
    };

    ArrangeGestures(Project& project, ArrangeHost& host) : project_(project), host_(host) {}

    void press(const ArrangeLayout& layout, QPoint at, Modifiers modifiers, bool doubleClick);
    void move(const ArrangeLayout& layout, QPoint at);
    void release(const ArrangeLayout& layout, QPoint at);

    Drag drag() const { return drag_; }
    // The edge scrolling of a drag moved the view: everything is redrawn.
    bool takeScrolled() {
        const bool scrolled = scrolled_;
        scrolled_ = false;
        return scrolled;
    }
    // The rubber band's corners in tracks and ticks, while one is drawn.
    struct Band {
        int trackA = 0, trackB = 0;
        Tick tickA = 0, tickB = 0;
    };
    std::optional<Band> rubberBand() const;
    // The span of the dragged sequence, shown in the bar ruler.
    struct Span {
        Tick start = 0, end = 0;
    };
    std::optional<Span> draggedSpan() const;
    MarkerType lastLane() const { return lastLane_; }

private:
    void pressTrackArea(const ArrangeLayout& layout, QPoint at, Modifiers modifiers, bool doubleClick);
    bool pressAutomation(const ArrangeLayout& layout, QPoint at, Modifiers modifiers, int track);
    void pressSequence(Sequence& sequence, SequenceZone zone, Modifiers modifiers, bool doubleClick);
    void pressHeader(const ArrangeLayout& layout, QPoint at, Modifiers modifiers);
    void pressBarRuler(const ArrangeLayout& layout, QPoint at, Modifiers modifiers);
    void pressMarkerLane(const ArrangeLayout& layout, QPoint at, Modifiers modifiers, MarkerType lane);
    void createMarkerAtEditPosition(MarkerType lane);

    void moveAutomation(const ArrangeLayout& layout, QPoint at);
    void moveSequences(int track, Tick tick);
    void moveTrack(int track);
    void moveLoop(Tick tick);
    // Beyond the left or right edge of the track area a drag scrolls the
    // view by the distance; the tick under the pointer after that.
    Tick scrollAtEdges(const ArrangeLayout& layout, int x);
    Sequence* firstMarked() const;
    void summarize();

    Project& project_;
    ArrangeHost& host_;
    Drag drag_ = Drag::None;
    bool scrolled_ = false;
    MarkerType lastLane_ = MarkerType::Text;

    Modifiers modifiers_;
    QPoint pressPoint_;
    int pressTrack_ = 0;
    Tick pressTick_ = 0;
    int currentTrack_ = 0;
    Tick currentTick_ = 0;

    // Sequence drags follow one marked sequence: each step passes the
    // difference between where it should be and where it is, so the limits
    // the model applies never accumulate into an offset.
    Sequence* reference_ = nullptr;
    int referenceTrack_ = 0;
    Tick referenceStart_ = 0;
    Tick referenceEnd_ = 0;

    CurveAddress curve_;
    AutomationPoint* point_ = nullptr;
    bool pointMoved_ = false;

    int movingTrack_ = 0;
    Tick loopStart_ = 0;
    Tick loopEnd_ = 0;
    Marker* marker_ = nullptr;
    MarkerShift shift_;
};

}  // namespace trelvo::gui
