#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QImage>
#include <QWidget>

#include "gui/arrange/TextStamps.h"
#include "gui/mixer/MixerGestures.h"
#include "gui/mixer/MixerLayout.h"
#include "gui/mixer/MixerStripPainter.h"

class QScrollBar;
class QTimer;

namespace trelvo {
class Project;
}

namespace trelvo::gui {

// The mixer: a row of channel strips over a scroller. Strips are painted
// into per-strip images that the gestures, the rebuilds and the changed
// bits the player sets invalidate; the level meters are painted over them
// from the mixer's levels.
//
// Application thread only. The player writes the levels, values and
// changed bits; the view reads them when the shell hands it the position
// signal (updateOnPositionSignal), never from the player's thread.
class MixerView : public QWidget, private MixerHost {
    Q_OBJECT

public:
    explicit MixerView(Project& project, QWidget* parent = nullptr);
    ~MixerView() override;

    // The controller choice a knob's button opens: the chosen controller
    // 0..127, anything else for none. It runs once the mouse handler has
    // ended, from the event loop. By default nothing is chosen and the knob
    // keeps its controller.
    using ControllerChooser = std::function<int(QWidget* over, int port, int channel, int current)>;
    void setControllerChooser(ControllerChooser chooser) { chooser_ = std::move(chooser); }

    // Rebuilds the strip list from the tracks and redraws every strip.
    void redrawMixerStrips();
    // Tracks were added, deleted or changed: the strip list again, and a
    // redraw of what it changed (strips, the tracks they list, their names).
    void followTracks();
    // The meters fall by 5 and are redrawn where they changed.
    void updateMeters();
    // Redraws the strips whose values playback or automation changed and
    // clears their changed bits.
    void redrawChangedStrips();
    // What every position signal brings while the window is open. Once the
    // player has stopped, and its signals with it, the meters go on falling
    // at the pace of the signals until they are down.
    void updateOnPositionSignal();

    MixerLayout layout() const;
    // The tooltip of the control under a point; empty where there is none.
    QString toolTipAt(QPoint at) const;
    int firstStrip() const { return first_; }
    void scrollToStrip(int first);
    QScrollBar& scroller() { return *scroller_; }
    const MixerGestures& gestures() const { return gestures_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // MixerHost
    void chooseController(int port, int channel, int current, ControllerAnswer answer) override;
    void redrawStrip(int strip) override;
    void redrawAllStrips() override;

    struct StripCache {
        QImage image;
        StripFace face;  // what the image shows
        bool valid = false;
    };
    void resetCaches();
    void followStripCount();
    void fallAfterStop();
    // What the strips show: their ports, channels and tracks.
    struct StripUse {
        MixerStrip strip;
        std::array<std::int16_t, kTracksPerStrip> tracks;
        bool operator==(const StripUse&) const = default;
    };
    std::vector<StripUse> stripUses() const;
    const QImage& stripImage(int strip);
    void paintClusterNames(QPainter& painter, const MixerLayout& layout, const QRect& dirty);
    void updateScroller();

    Project& project_;
    MixerGestures gestures_;
    ControllerChooser chooser_;
    TextStamps text_;
    std::vector<StripCache> caches_;
    std::vector<StripUse> shownUses_;
    // The level each strip's meter was last painted with.
    std::vector<int> shownLevels_;
    int first_ = 0;
    QScrollBar* scroller_ = nullptr;
    QTimer* fall_ = nullptr;
    bool updatingScroller_ = false;
};

}  // namespace trelvo::gui
