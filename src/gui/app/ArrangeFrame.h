#pragma once

#include <QWidget>

namespace trelvo {
class Project;
}

namespace trelvo::gui {

// The main window's inner area with the arrange window's frame: marker
// lanes, rulers, header column and rows as plain backgrounds, and the places
// of the scrollers and the overview. The position displays, the info panel
// and the transport bar are its children at their places; the arrange view
// comes over the rows.
class ArrangeFrame final : public QWidget {
    Q_OBJECT
public:
    explicit ArrangeFrame(const Project& project, QWidget* parent = nullptr);

    // The widgets placed at the bottom rows and in the left column; they
    // follow the frame's height.
    void setPanels(QWidget* positions, QWidget* infoPanel, QWidget* transportBar);

    static constexpr int kBarRulerTop = 58;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePanels();

    const Project& project_;
    QWidget* positions_ = nullptr;
    QWidget* infoPanel_ = nullptr;
    QWidget* transportBar_ = nullptr;
};

}  // namespace trelvo::gui
