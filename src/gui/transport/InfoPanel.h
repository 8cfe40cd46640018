#pragma once

#include <QWidget>

namespace trelvo {
class Project;
}

namespace trelvo::gui {

class PopupAsker;

// The info panel: four sections of 150 pixels (song, edit position, active
// track, marked sequences), labels in pen 2 and values in pen 1, each line
// edited by a click through a popup; the observer's redraw calls repaint it. Placed by the main window at (0, H - 92) with kSize.
class InfoPanel final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kSize{600, 54};
    static constexpr int kBottomOffset = 92;  // the panel's top is H - 92
    static constexpr int kValueColumn = 58;   // values start this far into a section

    InfoPanel(Project& project, PopupAsker& ask, QWidget* parent = nullptr);

    // drawInfoPanel: the sections of the mask (sectionBit of each; 0 all)
    // are drawn again from the project.
    void redrawSections(unsigned sections = 0);

    // A section's box inside the panel.
    static QRect sectionBox(int section);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Project& project_;
    PopupAsker& ask_;
};

}  // namespace trelvo::gui
