/*
 * Declares the settings page whose radio buttons and number fields edit the frame rate and start
 * time held in the project.
 */
#pragma once

#include <array>

#include <QWidget>

#include "gui/settings/ProjectSettingsLinks.h"
#include "model/SongUnits.h"

class QPushButton;
class QRadioButton;
class QSpinBox;

namespace trelvo {
class Project;
}

namespace trelvo::gui {

// The "SMPTE" page: the frame rate and the time that tick 0 corresponds to.
class SmptePage final : public QWidget {
    Q_OBJECT

public:
    SmptePage(Project& project, const ProjectSettingsLinks& links, QWidget* parent = nullptr);

    // The index runs from 0 to 2 and is the number the project stores as its frameRateIndex.
    QRadioButton* frameRateButton(int index) const { return rates_[static_cast<std::size_t>(index)]; }
    // 0 hours, 1 minutes, 2 seconds, 3 frames.
    QSpinBox* startField(int index) const { return fields_[static_cast<std::size_t>(index)]; }
    QPushButton* acceptButton() const { return accept_; }
    QPushButton* deleteButton() const { return delete_; }

private:
    void fillFields();
    // Does nothing while the player runs, so a caller that shows the start must read it back from
    // the project.
    void setStart(SongTime start);

    Project& project_;
    // Held by reference and read at each change: the object passed in must outlive the page's use
    // of it.
    const ProjectSettingsLinks& links_;
    std::array<QRadioButton*, 3> rates_{};
    std::array<QSpinBox*, 4> fields_{};
    QPushButton* accept_;
    QPushButton* delete_;
};

}  // namespace trelvo::gui
