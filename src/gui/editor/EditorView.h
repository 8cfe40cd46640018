#pragma once

#include <array>
#include <vector>

#include <QImage>
#include <QWidget>

#include "editing/EditorCommands.h"
#include "gui/editor/EditorGestures.h"
#include "gui/editor/EditorLayout.h"
#include "gui/editor/NotePreview.h"
#include "gui/editor/NoteSpans.h"

class QPushButton;
class QScrollBar;
class QSlider;

namespace trelvo {
class Project;
class EditorSession;
}  // namespace trelvo

namespace trelvo::gui {

// The editor's face, covering the window's inner area below its menu strip:
// the face button, the ruler, the keyboard or lane labels, the notes or
// lanes, the sliders and scrollers, the info strip and the grid and length
// buttons, at the window's coordinates. It reads the project's editor view
// state, which only its own controls, keys and wheel change; painting only
// reads it. Mouse gestures go to EditorGestures, which calls the core.
class EditorView final : public QWidget, private EditorHost {
    Q_OBJECT

public:
    EditorView(Project& project, EditorSession& session, QWidget* parent = nullptr);
    ~EditorView() override;

    void setKeyImages(QImage white, QImage black);
    void setMouseWheelSwap(bool swap) { wheelSwap_ = swap; }

    // After openEditor: the sequence's track sounds the previews; the view
    // is placed as opening places it (the edit position in the middle, the
    // sequence's keys centred) and everything is drawn.
    void showSequence(Tick editPosition);
    // What a command changed, drawn again.
    void redraw(EditorRedraw what);
    // The song position or the edit position moved: the cursor lines.
    void cursorsMoved();
    // Switches the face (marks cleared, lane height refitted on entering
    // the controller face).
    void switchFace();
    // Ends a press and its sound (the window closes or loses the focus, the
    // player starts or stops).
    void stopSounding();

    EditorLayout layout() const;
    const EditorGestures& gestures() const { return gestures_; }
    NotePreview& preview() { return preview_; }

    // The controls, for the window and the tests.
    QPushButton* faceButton() const { return face_; }
    QPushButton* gridButton(int i) const { return grid_[static_cast<std::size_t>(i)]; }
    QPushButton* lengthButton(int i) const { return length_[static_cast<std::size_t>(i)]; }
    QPushButton* tripletButton() const { return triplet_; }
    QSlider* zoomSlider() const { return zoom_; }
    QSlider* heightSlider() const { return height_; }
    QScrollBar* horizontalScroller() const { return horizontal_; }
    QScrollBar* verticalScroller() const { return vertical_; }

    // The keys of the editor; false for keys it leaves to the main window.
    bool handleKey(int qtKey, bool shift);

Q_SIGNALS:
    // A press on the ruler set the song position.
    void songPositionSet(trelvo::Tick position);
    // The edit position followed the mouse.
    void editPositionFollowed();
    // Events changed: the sequence's arrange row, the undo labels.
    void eventsChanged(trelvo::EditorRedraw what);
    // Alt below the last lane label: a controller is to be chosen.
    void laneAddRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // EditorHost
    void soundKey(int key, int velocity, int channel) override { preview_.sound(key, velocity, channel); }
    void stopSound() override { preview_.stop(); }
    void setSongPosition(Tick position) override { Q_EMIT songPositionSet(position); }
    void editPositionMoved() override;
    void showLength(int lengthIndex) override;
    void changed(EditorRedraw what) override;
    void requestLaneAdd() override { Q_EMIT laneAddRequested(); }

    bool controllerFace() const;
    void placeControls();
    void updateControls();
    void refitLanes();
    void scrollTo(Tick leftTick);
    void setLowestWhiteKey(int white);
    void setFirstLane(int lane);
    void invalidate();
    const std::vector<NoteSpan>& notes();
    const QImage& noteArea();
    void paintCursorLines(QPainter& painter);
    int cursorX(Tick tick) const;

    Project& project_;
    EditorSession& session_;
    EditorGestures gestures_;
    NotePreview preview_;
    QImage whiteKey_;
    QImage blackKey_;
    bool wheelSwap_ = false;
    bool updatingControls_ = false;

    std::vector<NoteSpan> notes_;
    bool notesValid_ = false;
    QImage noteArea_;  // background and notes (without the marked ones while they are dragged)
    bool noteAreaValid_ = false;
    bool noteAreaForDrag_ = false;
    int pointerKeyShown_ = -1;

    QPushButton* face_ = nullptr;
    QSlider* height_ = nullptr;
    QScrollBar* vertical_ = nullptr;
    QSlider* zoom_ = nullptr;
    QScrollBar* horizontal_ = nullptr;
    std::array<QPushButton*, kGridButtons> grid_{};
    QPushButton* triplet_ = nullptr;
    std::array<QPushButton*, kLengthButtons> length_{};
};

}  // namespace trelvo::gui
