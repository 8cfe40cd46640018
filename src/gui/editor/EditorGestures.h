#pragma once

#include <optional>

#include <QPoint>
#include <QRect>

#include "editing/EditorCommands.h"
#include "gui/editor/EditorLayout.h"
#include "model/Event.h"

namespace trelvo {
class Project;
class EditorSession;
struct Sequence;
}  // namespace trelvo

namespace trelvo::gui {

struct EditorModifiers {
    bool shift = false;
    bool alt = false;
    bool control = false;
};

// What the mouse gestures need of the window around them.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    // The note preview: a new key stops the old one first.
    virtual void soundKey(int key, int velocity, int channel) = 0;
    virtual void stopSound() = 0;
    // A press on the ruler: the song position goes there.
    virtual void setSongPosition(Tick position) = 0;
    // The edit position moved: the cursor lines in both windows, the info panel.
    virtual void editPositionMoved() = 0;
    // The length buttons follow the dragged length of a new note.
    virtual void showLength(int lengthIndex) = 0;
    // Alt below the last lane label: a controller is to be chosen for a new lane.
    virtual void requestLaneAdd() = 0;
    // What to repaint after a step.
    virtual void changed(EditorRedraw what) = 0;

protected:
    EditorHost() = default;
    EditorHost(const EditorHost&) = default;
    EditorHost& operator=(const EditorHost&) = default;
};

// What a press in the editor started, until its release: each step calls the
// core's operations on the edited sequence; a release that changed events
// records one undo step with its label. The face is the view's editorMode.
class EditorGestures {
public:
    enum class Drag {
        None,
        Move,       // marked notes, snapped ticks
        Resize,     // the ends of the marked notes, unsnapped ticks
        Velocity,   // Control on a note
        Create,     // Alt on empty space
        RubberBand,
        Keyboard,   // the preview glides over the keys
        MarkControllers,
        DrawControllers,
    };

    EditorGestures(Project& project, EditorSession& session, EditorViewState& view, EditorHost& host)
        : project_(project), session_(session), view_(view), host_(host) {}
    ~EditorGestures() { dropBefore(); }
    EditorGestures(const EditorGestures&) = delete;
    EditorGestures& operator=(const EditorGestures&) = delete;

    void press(const EditorLayout& layout, QPoint at, EditorModifiers modifiers);
    void move(const EditorLayout& layout, QPoint at);
    void release(const EditorLayout& layout, QPoint at);
    // The mouse moves without a button: the pointer key and the edit position follow.
    void hover(const EditorLayout& layout, QPoint at);
    // The press ends without its release (the window closes, loses the
    // focus or changes face): the sound stops, what changed is recorded.
    void abandon();
    // Escape: the drag ends and puts the events back as they were at the
    // press; no step is recorded.
    void abort();

    Drag drag() const { return drag_; }
    int pointerKey() const { return pointerKey_; }

    // The note being created, for the window to draw.
    struct NewNote {
        Tick on = 0, off = 0;
        int key = 0;
    };
    std::optional<NewNote> newNote() const;
    // The rubber band's corners in the window, while one is drawn.
    std::optional<QRect> rubberBand() const;

private:
    void pressPiano(const EditorLayout& layout, QPoint at, EditorModifiers modifiers);
    void pressNote(Sequence& sequence, Event& noteOn, bool inLastThird, Tick tick, Tick snapped, int key,
                   EditorModifiers modifiers);
    void pressControllers(const EditorLayout& layout, QPoint at, EditorModifiers modifiers);
    void drawControllerAt(const EditorLayout& layout, QPoint at);
    void markControllerAt(const EditorLayout& layout, QPoint at);
    void moveNotes(const EditorLayout& layout, QPoint at);
    void finish();
    // The list as it was at the press, for abort; taken before the first change.
    void keepBefore();
    void dropBefore();
    void setEditPosition(Tick tick);
    Tick snapped(Tick tick) const;
    Sequence* sequence() const;

    Project& project_;
    EditorSession& session_;
    EditorViewState& view_;
    EditorHost& host_;

    Drag drag_ = Drag::None;
    bool changed_ = false;
    bool created_ = false;  // a controller drag inserted events
    EditorModifiers modifiers_;
    int pointerKey_ = -1;

    QPoint pressPoint_;
    QPoint current_;
    Tick currentTick_ = 0;
    int currentKey_ = 0;
    int lane_ = 0;  // the controller drag's lane, counted from the first of the list

    NewNote note_;
    EventBlock* before_ = nullptr;
    bool haveBefore_ = false;
};

}  // namespace trelvo::gui
