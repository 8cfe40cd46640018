/*
 * Builds the row of transport buttons from one table and connects them to the project. Momentary
 * buttons go to pressed(), which hands the work to TransportCommands; checkable ones go to
 * toggled(), which sets a project switch, or asks the commands in the case of Sync, and then emits
 * switchChanged. In the other direction, updateTransportToggles() and showTransportState() copy
 * the project's state onto the buttons. That path blocks the toggle signals, so showing a state is
 * not taken for a user's click.
 */
#include "gui/transport/TransportBar.h"

#include <optional>

#include <QSignalBlocker>

#include "gui/draw/CatalogText.h"
#include "gui/draw/ImageLibrary.h"
#include "gui/draw/PenTable.h"
#include "gui/transport/ImageButton.h"
#include "gui/transport/TransportCommands.h"
#include "model/Markers.h"
#include "project/HistoryLabels.h"
#include "project/PanelCommands.h"
#include "project/Project.h"
#include "project/StepRecording.h"

namespace trelvo::gui {

namespace {

struct ButtonPlace {
    TransportButton id;
    int x;
    int width;
    ButtonImage image;
    // Decides the wiring: true makes the button checkable and connects toggled(), false connects
    // pressed().
    bool toggle;
    int tip;  // catalog number of the tooltip
};

// Both the constructor and buttonBox() read this table, so a button's place is changed here alone.
// Play, for example, covers x 120 to 159.
constexpr std::array<ButtonPlace, 11> kButtons = {{
    {TransportButton::Prev, 6, 27, ButtonImage::Prev, false, 430},
    {TransportButton::Next, 36, 27, ButtonImage::Next, false, 431},
    {TransportButton::Stop, 76, 40, ButtonImage::Stop, false, 432},
    {TransportButton::Play, 120, 40, ButtonImage::Play, false, 433},
    {TransportButton::Rec, 164, 40, ButtonImage::Rec, false, 434},
    {TransportButton::MRec, 222, 27, ButtonImage::MRec, true, 435},
    {TransportButton::MPlay, 252, 27, ButtonImage::MPlay, true, 436},
    {TransportButton::Loop, 282, 27, ButtonImage::Loop, true, 437},
    {TransportButton::Follow, 312, 27, ButtonImage::Follow, true, 438},
    {TransportButton::Thru, 342, 27, ButtonImage::Thru, true, 439},
    {TransportButton::Sync, 372, 27, ButtonImage::Sync, true, 440},
}};

std::size_t slot(TransportButton button) {
    // The enum value is the index into buttons_, so each button in the table needs a value of its
    // own below that array's size.
    return static_cast<std::size_t>(button);
}

}  // namespace

TransportBar::TransportBar(Project& project, TransportCommands& commands,
                           const ImageLibrary& images, QWidget* parent)
    : QWidget(parent), project_(project), commands_(commands) {
    setAccessibleName(QStringLiteral("Transport bar"));
    setFixedSize(kSize);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, PenTable::standard().color(PenTable::kBackground));
    setPalette(colours);
    setAutoFillBackground(true);
    for (const ButtonPlace& place : kButtons) {
        auto* button = new ImageButton(images, place.image, this);
        button->setGeometry(buttonBox(place.id));
        const QString tip = catalogQString(place.tip);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        const TransportButton id = place.id;
        if (place.toggle) {
            button->setCheckable(true);
            // Qt emits this signal for setChecked() from code too, not just for clicks, which is
            // why the code below blocks signals when it only wants to show a state.
            connect(button, &ImageButton::toggled, this, [this, id](bool on) { toggled(id, on); });
        } else {
            connect(button, &ImageButton::clicked, this, [this, id] { pressed(id); });
        }
        buttons_[slot(id)] = button;
    }
    // Only Play and Rec get an active image; they are the two that showTransportState() lights.
    buttons_[slot(TransportButton::Play)]->setActiveImage(ButtonImage::PlayActive);
    buttons_[slot(TransportButton::Rec)]->setActiveImage(ButtonImage::RecActive);
    // The buttons start from the project's present state, as nothing else in the constructor sets
    // them.
    updateTransportToggles();
    const PlayState state = project.playState.load(std::memory_order_acquire);
    showTransportState(state == PlayState::Playing, state == PlayState::Recording);
}

QRect TransportBar::buttonBox(TransportButton button) {
    for (const ButtonPlace& place : kButtons)
        if (place.id == button) return QRect(place.x, 0, place.width, kSize.height());
    // A button that is not in the table gets an empty rectangle.
    return {};
}

ImageButton* TransportBar::button(TransportButton button) const {
    const std::size_t i = slot(button);
    // A value outside the array gives null, so the caller has to check the result.
    return i < buttons_.size() ? buttons_[i] : nullptr;
}

void TransportBar::pressed(TransportButton button) {
    // The position can move while the player runs. It is read once, so the marker search and the
    // comparison for Next work from the same value.
    const Tick position = project_.songPosition.load(std::memory_order_acquire);
    switch (button) {
        case TransportButton::Prev:
            commands_.locate(previousTextMarkerPosition(project_, position));
            break;
        case TransportButton::Next: {
            const Tick next = nextTextMarkerPosition(project_, position);
            // When the search gives back the position it was passed, there is nowhere to go and no
            // locate is sent.
            if (next != position) commands_.locate(next);
            break;
        }
        case TransportButton::Stop:
            // Stop is passed on whether or not the player runs, unlike Play and Rec, which are
            // ignored while it does.
            commands_.stopOrRewind();
            break;
        case TransportButton::Play:
            if (!project_.playerRunning()) commands_.startPlayback();
            break;
        case TransportButton::Rec:
            if (!project_.playerRunning()) commands_.startRecording();
            break;
        default:
            break;
    }
}

void TransportBar::toggled(TransportButton button, bool on) {
    // The switches the project saves are steps of its history; following
    // and sync are not.
    std::optional<StepRecording> step;
    // The step is opened before the switch changes and stays open until the function returns, so
    // it also spans the switchChanged signal.
    if (button == TransportButton::Loop) {
        step.emplace(project_, kLabelChangeLoop, facet::kSongValues);
    } else if (button == TransportButton::MRec || button == TransportButton::MPlay ||
               button == TransportButton::Thru) {
        step.emplace(project_, kLabelProjectSettings, facet::kSongValues);
    }
    switch (button) {
        case TransportButton::MRec:
            setTransportSwitch(project_, TransportSwitch::ClickWhileRecording, on);
            break;
        case TransportButton::MPlay:
            setTransportSwitch(project_, TransportSwitch::ClickWhilePlaying, on);
            break;
        case TransportButton::Loop:
            setTransportSwitch(project_, TransportSwitch::Loop, on);
            break;
        case TransportButton::Follow:
            setTransportSwitch(project_, TransportSwitch::Follow, on);
            break;
        case TransportButton::Thru:
            setTransportSwitch(project_, TransportSwitch::Thru, on);
            break;
        case TransportButton::Sync: {
            // Refused while the player runs: the button goes back.
            const bool shown = commands_.syncButtonChanged(on);
            if (shown != on) {
                // Without the blocker, setting the button back would emit toggled and call this
                // function again, sending a second sync request.
                const QSignalBlocker quiet(buttons_[slot(button)]);
                buttons_[slot(button)]->setChecked(shown);
            }
            break;
        }
        default:
            // An unexpected button leaves here without emitting switchChanged.
            return;
    }
    // This is also emitted after a refused Sync, when the button is back where it was, so a
    // listener should read the state rather than assume a change.
    Q_EMIT switchChanged(button);
}

void TransportBar::updateTransportToggles() {
    const auto set = [this](TransportButton button, bool on) {
        ImageButton* b = buttons_[slot(button)];
        // Without the blocker, each button that changes here would run toggled(): the switch would
        // be written back, a history step opened for the saved ones, and a sync request sent for
        // Sync.
        const QSignalBlocker quiet(b);
        b->setChecked(on);
    };
    set(TransportButton::MRec, transportSwitch(project_, TransportSwitch::ClickWhileRecording));
    set(TransportButton::MPlay, transportSwitch(project_, TransportSwitch::ClickWhilePlaying));
    set(TransportButton::Loop, transportSwitch(project_, TransportSwitch::Loop));
    set(TransportButton::Follow, transportSwitch(project_, TransportSwitch::Follow));
    set(TransportButton::Thru, transportSwitch(project_, TransportSwitch::Thru));
    set(TransportButton::Sync, project_.sync.connected != 0);
}

// The two flags are set independently; passing false for both shows the stopped state.
void TransportBar::showTransportState(bool playing, bool recording) {
    buttons_[slot(TransportButton::Play)]->setActive(playing);
    buttons_[slot(TransportButton::Rec)]->setActive(recording);
}

}  // namespace trelvo::gui
