/*
 * Lets the user set the project's frame rate and the time its song starts at, and writes both into
 * the project. The page keeps no copy of its own: fillFields reads the start from the project into
 * the four fields, and setStart stores a new one. A click on a rate acts at once, while typed
 * numbers count only when the accept button is pressed. The positionDisplaysChanged link, where
 * set, is called after a change.
 */
#include "gui/settings/SmptePage.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/draw/CatalogText.h"
#include "gui/widgets/ClampingSpinBox.h"
#include "model/TimeConversion.h"
#include "project/Project.h"

namespace trelvo::gui {

namespace {

constexpr int kStartTimeText = 33;
constexpr int kDeleteText = 34;
constexpr int kAcceptText = 35;
constexpr int kFirstRateText = 344;
constexpr int kFrameRateText = 353;
// The highest frame number by rate index. Frames count from 0, so 23 means 24 frames in a second.
constexpr std::array<int, 3> kHighestFrame = {23, 24, 29};
constexpr int kHighestHour = 99;

}  // namespace

SmptePage::SmptePage(Project& project, const ProjectSettingsLinks& links, QWidget* parent)
    : QWidget(parent), project_(project), links_(links) {
    auto* rateBox = new QGroupBox(catalogQString(kFrameRateText), this);
    auto* rateLayout = new QVBoxLayout(rateBox);
    auto* group = new QButtonGroup(this);
    for (int index = 0; index < 3; ++index) {
        auto* rate = new QRadioButton(catalogQString(kFirstRateText + index), rateBox);
        rate->setObjectName(QStringLiteral("frameRate%1").arg(index));
        group->addButton(rate, index);
        rateLayout->addWidget(rate);
        rates_[static_cast<std::size_t>(index)] = rate;
    }
    // An index of 3 or more checks no button, while fillFields takes it as 2.
    if (project.frameRateIndex < 3) rates_[project.frameRateIndex]->setChecked(true);

    auto* startBox = new QGroupBox(catalogQString(kStartTimeText), this);
    auto* startLayout = new QHBoxLayout(startBox);
    const std::array<int, 3> highest = {kHighestHour, 59, 59};
    for (int index = 0; index < 4; ++index) {
        auto* field = new ClampingSpinBox(startBox);
        field->setObjectName(QStringLiteral("start%1").arg(index));
        field->setRange(0, index < 3 ? highest[static_cast<std::size_t>(index)] : kHighestFrame[0]);
        field->setKeyboardTracking(false);
        startLayout->addWidget(field);
        if (index < 3) startLayout->addWidget(new QLabel(QStringLiteral(":"), startBox));
        fields_[static_cast<std::size_t>(index)] = field;
    }
    accept_ = new QPushButton(catalogQString(kAcceptText), this);
    delete_ = new QPushButton(catalogQString(kDeleteText), this);
    for (QPushButton* button : {accept_, delete_}) button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(accept_);
    buttons->addWidget(delete_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rateBox);
    layout->addWidget(startBox);
    layout->addLayout(buttons);
    layout->addStretch(1);
    fillFields();

    // idClicked comes from a user's click only, so setChecked above does not lead here. The stored
    // start stays as it is; fillFields shows its frames in the new rate.
    connect(group, &QButtonGroup::idClicked, this, [this](int index) {
        project_.frameRateIndex = static_cast<std::uint8_t>(index);
        if (links_.positionDisplaysChanged) links_.positionDisplaysChanged();
        fillFields();
    });
    connect(accept_, &QPushButton::clicked, this, [this] {
        setStart(smpteToTime(project_, fields_[0]->value(), fields_[1]->value(), fields_[2]->value(),
                             fields_[3]->value()));
    });
    connect(delete_, &QPushButton::clicked, this, [this] {
        // The refill shows 0, or the old start when a running player made setStart return early.
        setStart(0);
        fillFields();
    });
}

void SmptePage::fillFields() {
    const SongTime start = project_.smpteStart;
    const std::size_t rate = std::min<std::size_t>(project_.frameRateIndex, 2);
    // The maximum goes before the value, as a spin box cuts a value to its range: on a change from
    // index 0 to 2, frame 27 would be cut to 23.
    fields_[3]->setMaximum(kHighestFrame[rate]);
    fields_[0]->setValue(static_cast<int>(start / kTimePerHour));
    // A start of 1:02:03 holds 62 whole minutes, and 62 % 60 leaves 2.
    fields_[1]->setValue(static_cast<int>((start / kTimePerMinute) % 60));
    fields_[2]->setValue(static_cast<int>((start / kTimePerSecond) % 60));
    fields_[3]->setValue(timeToFrames(project_, start));
}

void SmptePage::setStart(SongTime start) {
    // The player converts times through the tempo map without a lock: the
    // start moves only while it is stopped.
    if (project_.playerRunning()) return;
    project_.smpteStart = start;
    // Runs after the start is stored and before the displays are told, so that they read times
    // that fit the new start.
    computeTempoTimes(project_);
    if (links_.positionDisplaysChanged) links_.positionDisplaysChanged();
}

}  // namespace trelvo::gui
