#pragma once

#include <QWidget>

namespace trelvo {
class Project;
}

namespace trelvo::gui {

// The main window's inner area with the arrange window's frame: marker
// lanes, rulers, header column and rows as plain backgrounds, the info panel
// and transport bar areas, and the song position in the left column. The
// arrange view, transport bar and info panel take their places over it.
class ArrangeFrame final : public QWidget {
    Q_OBJECT
public:
    explicit ArrangeFrame(const Project& project, QWidget* parent = nullptr);

    // The rectangle of the position displays in the left column: all a
    // position update repaints.
    QRect positionRect() const;
    void refreshPosition() { update(positionRect()); }

    // Layout rows (inner coordinates, as the arrange window lays them out).
    static constexpr int kBarRulerTop = 58;
    static QRect transportBarRect(int height) { return {0, height - 34, 400, 30}; }
    static QRect infoPanelRect(int height) { return {3, height - 92, 594, 54}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Project& project_;
};

}  // namespace trelvo::gui
