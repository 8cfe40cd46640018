#pragma once

#include <QWidget>

#include "gui/settings/ProjectSettingsLinks.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

namespace trelvo {
class Project;
}

namespace trelvo::gui {

// The "Metronome" page: the click's port and channel, its grid, and the key
// and velocity of the main and side beat, each change heard at once as a
// test click of its beat.
class MetronomePage final : public QWidget {
    Q_OBJECT

public:
    MetronomePage(Project& project, const ProjectSettingsLinks& links, QWidget* parent = nullptr);

    QPushButton* clickPortButton() const { return clickPort_; }
    QComboBox* gridChooser() const { return grid_; }
    QSlider* keySlider(bool mainBeat) const { return mainBeat ? mainKey_ : sideKey_; }
    QSlider* velocitySlider(bool mainBeat) const { return mainBeat ? mainVelocity_ : sideVelocity_; }

private:
    void showClickPort();
    void chooseClickPort();
    void takeClickPort(ChannelChoice chosen);
    QSlider* beatSlider(bool mainBeat, bool key, QLabel*& shown);

    Project& project_;
    const ProjectSettingsLinks& links_;
    QPushButton* clickPort_;
    QComboBox* grid_;
    QSlider* mainKey_ = nullptr;
    QSlider* mainVelocity_ = nullptr;
    QSlider* sideKey_ = nullptr;
    QSlider* sideVelocity_ = nullptr;
};

}  // namespace trelvo::gui
