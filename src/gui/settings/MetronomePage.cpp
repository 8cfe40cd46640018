/*
 * Builds the metronome controls from the project's values and writes each change straight back
 * into the project's atomic fields. The constructor fills every control before its handler is
 * connected, so opening the page changes nothing and plays no click. The port button works in two
 * steps: it opens a popup through the links, and the answer arrives later in takeClickPort(),
 * which checks it, stores it and rewrites the button. The page keeps references to the project and
 * the links, so both must outlive it.
 */
#include "gui/settings/MetronomePage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "catalog/MessageFormat.h"
#include "gui/draw/CatalogText.h"
#include "gui/transport/InfoPanelEdits.h"
#include "midi/MetronomeClick.h"
#include "project/Project.h"

namespace trelvo::gui {

namespace {

constexpr int kClickPortText = 16;
constexpr int kFirstGridText = 23;  // "1/8 Notes" ... "Bars"
constexpr int kGridText = 28;
constexpr int kMainBeatText = 29;
constexpr int kKeyText = 30;
constexpr int kVelocityText = 31;
constexpr int kSideBeatText = 32;
constexpr int kFirstGridExponent = 7;  // eighths
constexpr int kGridChoices = 4;
// The part of clickGrid that the grid chooser replaces; the bits above it are carried over
// unchanged.
constexpr std::uint16_t kGridExponentBits = 0x3F;

}  // namespace

MetronomePage::MetronomePage(Project& project, const ProjectSettingsLinks& links, QWidget* parent)
    : QWidget(parent), project_(project), links_(links) {
    clickPort_ = new QPushButton(this);
    clickPort_->setObjectName(QStringLiteral("clickPort"));
    clickPort_->setAutoDefault(false);
    showClickPort();

    grid_ = new QComboBox(this);
    grid_->setObjectName(QStringLiteral("grid"));
    for (int i = 0; i < kGridChoices; ++i) grid_->addItem(catalogQString(kFirstGridText + i));
    // Rows count up from exponent 7, so exponent 9 selects row 2. The handler below adds the same
    // offset back.
    grid_->setCurrentIndex(project.metronome.gridExponent() - kFirstGridExponent);
    auto* gridRow = new QFormLayout;
    gridRow->addRow(catalogQString(kGridText), grid_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(clickPort_);
    layout->addLayout(gridRow);
    // beatSlider() hands back the slider and, through its last argument, the label with the
    // number; both are then moved into the group box by its layout.
    for (const bool mainBeat : {true, false}) {
        auto* beat = new QGroupBox(catalogQString(mainBeat ? kMainBeatText : kSideBeatText), this);
        auto* rows = new QGridLayout(beat);
        QLabel* keyShown = nullptr;
        QLabel* velocityShown = nullptr;
        QSlider* key = beatSlider(mainBeat, true, keyShown);
        QSlider* velocity = beatSlider(mainBeat, false, velocityShown);
        rows->addWidget(new QLabel(catalogQString(kKeyText), beat), 0, 0);
        rows->addWidget(key, 0, 1);
        rows->addWidget(keyShown, 0, 2);
        rows->addWidget(new QLabel(catalogQString(kVelocityText), beat), 1, 0);
        rows->addWidget(velocity, 1, 1);
        rows->addWidget(velocityShown, 1, 2);
        rows->setColumnStretch(1, 1);
        layout->addWidget(beat);
    }
    layout->addStretch(1);

    connect(clickPort_, &QPushButton::clicked, this, [this] { chooseClickPort(); });
    // activated comes from the user's choice and not from setCurrentIndex(), so filling the
    // chooser never writes to the project.
    connect(grid_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= kGridChoices) return;
        // Swaps the low six bits and keeps the rest: with 0x0147 stored and row 2 chosen, 0x0140
        // is kept and 9 is put in, giving 0x0149.
        const auto kept = static_cast<std::uint16_t>(project_.metronome.clickGrid.load() & ~kGridExponentBits);
        project_.metronome.clickGrid = static_cast<std::uint16_t>(kept | (index + kFirstGridExponent));
    });
}

QSlider* MetronomePage::beatSlider(bool mainBeat, bool key, QLabel*& shown) {
    Metronome& metronome = project_.metronome;
    // Refers to the project's own field. The handler below captures it by reference and so still
    // reaches that field after this function has returned.
    RelaxedAtomic<std::int8_t>& value =
        mainBeat ? (key ? metronome.mainKey : metronome.mainVelocity)
                 : (key ? metronome.sideKey : metronome.sideVelocity);
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("%1%2").arg(mainBeat ? QStringLiteral("main")
                                                               : QStringLiteral("side"),
                                                      key ? QStringLiteral("Key")
                                                          : QStringLiteral("Velocity")));
    slider->setAccessibleName(catalogQString(mainBeat ? kMainBeatText : kSideBeatText) + QLatin1Char(' ') +
                              catalogQString(key ? kKeyText : kVelocityText));
    slider->setRange(0, 127);
    // The stored byte is signed, so a negative value is shown as 0. The field itself keeps its
    // value until the slider is moved.
    slider->setValue(std::clamp<int>(value.load(), 0, 127));
    shown = new QLabel(QString::number(slider->value()), this);
    // Room for three digits keeps the slider from changing width as the number goes from 9 to 127.
    shown->setMinimumWidth(shown->fontMetrics().horizontalAdvance(QStringLiteral("000")));
    (key ? (mainBeat ? mainKey_ : sideKey_) : (mainBeat ? mainVelocity_ : sideVelocity_)) = slider;
    connect(slider, &QSlider::valueChanged, this, [this, &value, shown, mainBeat](int chosen) {
        // The slider's range of 0 to 127 fits the signed byte. The value is stored before the test
        // click is asked for, so that the click can use it.
        value = static_cast<std::int8_t>(chosen);
        shown->setText(QString::number(chosen));
        metronomeTest(project_, mainBeat);
    });
    return slider;
}

void MetronomePage::showClickPort() {
    const int port = project_.metronome.clickPort.load();
    // The remainder keeps the index within the outputs: a stored port equal to kOutputPorts reads
    // as output 0.
    const Name& cluster = project_.ports.output(port % kOutputPorts).clusterName;
    // Channels are stored from 0 and shown from 1, so a stored 9 appears as 10.
    clickPort_->setText(QString::fromStdString(formatMessage(
        catalogText(kClickPortText),
        {std::string_view(cluster.view()), project_.metronome.clickChannel.load() + 1})));
}

void MetronomePage::chooseClickPort() {
    if (!links_.askChannel) return;
    const ChannelChoice was{project_.metronome.clickChannel.load(), project_.metronome.clickPort.load()};
    // The bottom left corner of the button, in screen coordinates.
    const QPoint at = clickPort_->mapToGlobal(QPoint(0, clickPort_->height()));
    // The page may be gone by the time the popup answers.
    links_.askChannel(at, was, outputPortNames(project_), [page = QPointer<MetronomePage>(this)](ChannelChoice chosen) {
        if (page) page->takeClickPort(chosen);
    });
}

// Port and channel are checked separately, so an answer with one unusable part still applies the
// other. The button is rewritten in either case.
void MetronomePage::takeClickPort(ChannelChoice chosen) {
    if (chosen.port >= 0 && chosen.port < kOutputPorts)
        project_.metronome.clickPort = static_cast<std::uint8_t>(chosen.port);
    // The click needs a channel of its own: "(Thru)" keeps the one it has.
    if (chosen.channel >= 0 && chosen.channel < ChannelPopup::kThruChannel)
        project_.metronome.clickChannel = static_cast<std::uint8_t>(chosen.channel);
    showClickPort();
}

}  // namespace trelvo::gui
