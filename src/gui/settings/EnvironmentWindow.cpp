/*
 * Builds the settings window from catalog texts, shows the caller's settings in it and hands them
 * back changed. The page builders create the controls, fill() copies the settings into them, and
 * shownValues() reads them back into a copy. Nothing is written to the shared settings object
 * until take() runs for the save or use button, so closing in another way leaves it as it was.
 * take() checks a new SoundFont first, then replaces the settings, optionally saves them, closes
 * the window and reports whether a screen control was touched. The pages must exist before fill(),
 * and fill() runs before the signals are connected.
 */
#include "gui/settings/EnvironmentWindow.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "catalog/MessageFormat.h"
#include "gui/draw/CatalogText.h"
#include "gui/widgets/ClampingSpinBox.h"
#include "gui/settings/FileField.h"
#include "gui/settings/SettingsWindowBox.h"
#include "platform/ui/Requester.h"
#include "settings/GestureModifier.h"
#include "settings/SettingLimits.h"

namespace trelvo::gui {

namespace {

// Numbers of catalog texts, looked up through catalogText() or catalogQString(). Some serve twice:
// kStartProjectText goes into the file request and is also the title of the frame around that
// field.
constexpr int kUseDesktopText = 42;
constexpr int kModeText = 43;
constexpr int kBackdropText = 44;
constexpr int kProjectsText = 45;
constexpr int kMidiFilesText = 46;
constexpr int kStartProjectText = 47;
constexpr int kUseForNewText = 48;
constexpr int kFileText = 49;
constexpr int kScreenText = 50;
constexpr int kPathsText = 51;
constexpr int kTitleText = 52;
constexpr int kSaveText = 53;
constexpr int kUseText = 54;
constexpr int kCancelText = 55;
constexpr int kControlText = 258;
constexpr int kTransportKeysText = 259;
// The text after this one is used too: controlPage() takes kKeypadLayoutText + 1, which is 261,
// for the second layout.
constexpr int kKeypadLayoutText = 260;
constexpr int kSysExFilesText = 273;
constexpr int kRestartText = 274;
constexpr int kPrioritiesText = 275;
constexpr int kPlayerText = 276;
constexpr int kThruText = 277;
constexpr int kSysExBufferText = 278;
constexpr int kSystemText = 279;
constexpr int kMouseWheelsText = 287;
constexpr int kWheelSwapText = 288;
constexpr int kGestureKeyText = 450;
constexpr int kMidiInputText = 347;
constexpr int kBuiltInSynthText = 348;
constexpr int kSoundFontText = 349;
constexpr int kSoundFontFailedText = 354;
constexpr int kAutosaveText = 355;
constexpr int kUndoStepsText = 412;
constexpr int kUndoMemoryText = 413;

// Reads the bytes as UTF-8. shownValues() goes back with toStdString(), which writes UTF-8, so a
// valid UTF-8 path comes through the window unchanged.
QString qtText(const std::string& text) {
    return QString::fromStdString(text);
}

QCheckBox* checkBox(QWidget* parent, int text, const char* name) {
    auto* box = new QCheckBox(catalogQString(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The range must fit the integer type shownValues() casts the value to, for example 0 to 65535 for
// std::uint16_t and -128 to 127 for std::int8_t. A stored value outside the range is moved to the
// nearest limit when fill() sets it, and that limit is what take() then stores.
QSpinBox* numberField(QWidget* parent, int minimum, int maximum, const char* name) {
    auto* field = new ClampingSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setRange(minimum, maximum);
    return field;
}

// Setting the layout hands it to the box and makes the widgets in it children of the box, although
// they were created with the page as parent.
QGroupBox* frame(QWidget* parent, const QString& title, QLayout* inside) {
    auto* box = new QGroupBox(title, parent);
    box->setLayout(inside);
    return box;
}

}  // namespace

// The order matters beyond display: a position in this list is what primaryScreenIndex() returns,
// and screen_mode stores that position plus one.
std::vector<ScreenChoice> desktopScreens() {
    std::vector<ScreenChoice> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->name(), screen->geometry().size(), screen->depth()});
    return screens;
}

// indexOf() gives -1 when there is no primary screen, and this turns it into 0. A result of 0
// therefore does not prove that a screen exists; fill() checks the count itself.
int primaryScreenIndex() {
    const int index = static_cast<int>(QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
    return std::max(index, 0);
}

// links is moved into links_ before the body runs, so the page builders read links_. Settings and
// positions are held by reference and must outlive the window.
EnvironmentWindow::EnvironmentWindow(EnvironmentSettings& settings, WindowPositions& positions,
                                     EnvironmentLinks links, QWidget* parent)
    : QWidget(parent, Qt::Window), settings_(settings), positions_(positions), links_(std::move(links)) {
    setObjectName(QStringLiteral("environmentSettings"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(catalogQString(kTitleText));

    pages_ = new QTabWidget(this);
    pages_->addTab(screenPage(), catalogQString(kScreenText));
    pages_->addTab(pathsPage(), catalogQString(kPathsText));
    pages_->addTab(controlPage(), catalogQString(kControlText));
    pages_->addTab(systemPage(), catalogQString(kSystemText));

    save_ = new QPushButton(catalogQString(kSaveText), this);
    use_ = new QPushButton(catalogQString(kUseText), this);
    cancel_ = new QPushButton(catalogQString(kCancelText), this);
    for (QPushButton* button : {save_, use_, cancel_}) button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save_);
    buttons->addStretch(1);
    buttons->addWidget(use_);
    buttons->addStretch(1);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(buttons);

    // No handler is connected yet, so setting the controls calls none of them. That is why fill()
    // calls followStates() itself.
    fill();
    placeDialogWindow(*this, positions, WindowSlot::Environment);

    // The flag records a touch, not a difference: ticking the box and unticking it again leaves
    // screenChanged_ true.
    connect(useDesktop_, &QCheckBox::toggled, this, [this] {
        screenChanged_ = true;
        followStates();
    });
    // activated comes from a choice by the user, also when the same entry is chosen again, and not
    // from setCurrentIndex().
    connect(screenMode_, &QComboBox::activated, this, [this] { screenChanged_ = true; });
    connect(backdrop_, &QCheckBox::toggled, this, [this] { screenChanged_ = true; });
    connect(startProjectActive_, &QCheckBox::toggled, this, [this] { followStates(); });
    connect(save_, &QPushButton::clicked, this, [this] { take(true); });
    connect(use_, &QPushButton::clicked, this, [this] { take(false); });
    connect(cancel_, &QPushButton::clicked, this, [this] { close(); });
}

// Entry i of the chooser stands for links_.screens[i]. fill() and shownValues() rely on this, so
// entries must not be sorted, skipped or added here alone.
QWidget* EnvironmentWindow::screenPage() {
    auto* page = new QWidget(this);
    useDesktop_ = checkBox(page, kUseDesktopText, "useDesktop");
    screenMode_ = new QComboBox(page);
    screenMode_->setObjectName(QStringLiteral("screenMode"));
    for (std::size_t i = 0; i < links_.screens.size(); ++i) {
        const ScreenChoice& screen = links_.screens[i];
        // The number shown is the one stored as screen_mode: the screen at index 1 reads "2: name
        // 1920 x 1080" and is stored as 2.
        screenMode_->addItem(QStringLiteral("%1: %2  %3 x %4")
                                 .arg(i + 1)
                                 .arg(screen.name)
                                 .arg(screen.size.width())
                                 .arg(screen.size.height()));
    }
    backdrop_ = checkBox(page, kBackdropText, "backdrop");
    auto* form = new QFormLayout(page);
    form->addRow(useDesktop_);
    form->addRow(catalogQString(kModeText), screenMode_);
    form->addRow(backdrop_);
    return page;
}

// links_.files must be set before the window is constructed, because each FileField is given a
// reference to it. The requester, in contrast, may be null.
QWidget* EnvironmentWindow::pathsPage() {
    auto* page = new QWidget(this);
    auto folder = [this, page](int title, const char* name) {
        auto* field = new FileField(*links_.files,
                                    {std::string(catalogText(title)), "", {}, FileRequestMode::Folder},
                                    32767, page);
        field->setObjectName(QString::fromLatin1(name));
        return field;
    };
    projectFolder_ = folder(kProjectsText, "projectFolder");
    midiFolder_ = folder(kMidiFilesText, "midiFolder");
    sysexFolder_ = folder(kSysExFilesText, "sysexFolder");
    sampler_ = new FileField(*links_.files, {"Korvane", "", {}, FileRequestMode::Load}, 32767, page);
    sampler_->setObjectName(QStringLiteral("sampler"));
    auto* form = new QFormLayout;
    form->addRow(catalogQString(kProjectsText), projectFolder_);
    form->addRow(catalogQString(kMidiFilesText), midiFolder_);
    form->addRow(catalogQString(kSysExFilesText), sysexFolder_);
    form->addRow(QStringLiteral("Korvane"), sampler_);

    startProjectActive_ = checkBox(page, kUseForNewText, "startProjectActive");
    startProject_ = new FileField(
        *links_.files,
        {std::string(catalogText(kStartProjectText)), "", {".trelvo"}, FileRequestMode::Load}, 32767,
        page);
    startProject_->setObjectName(QStringLiteral("startProject"));
    auto* start = new QFormLayout;
    start->addRow(startProjectActive_);
    start->addRow(catalogQString(kFileText), startProject_);

    // A widget has one layout, and this is the page's. The two forms are created without a parent
    // and get their place inside it, one directly and one through the frame.
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(frame(page, catalogQString(kStartProjectText), start));
    layout->addStretch(1);
    return page;
}

QWidget* EnvironmentWindow::controlPage() {
    auto* page = new QWidget(this);
    keyboard_ = new QComboBox(page);
    keyboard_->setObjectName(QStringLiteral("keyboardType"));
    // The order is fixed by fill() and shownValues(): index 0 is the keypad layout and is stored
    // as 0, the other is stored as 1.
    keyboard_->addItem(catalogQString(kKeypadLayoutText));
    keyboard_->addItem(catalogQString(kKeypadLayoutText + 1));
    wheelSwap_ = checkBox(page, kWheelSwapText, "wheelSwap");
    auto* wheels = new QVBoxLayout;
    wheels->addWidget(wheelSwap_);
    autosave_ = numberField(page, 0, 65535, "autosave");
    auto* autosave = new QFormLayout;
    autosave->addRow(catalogQString(kAutosaveText), autosave_);
    // Both undo fields start at 1, so a stored 0 shows as 1 and is written back as 1 once the
    // values are taken.
    undoSteps_ = numberField(page, 1, 65535, "undoSteps");
    undoMemory_ = numberField(page, 1, 65535, "undoMemory");
    autosave->addRow(catalogQString(kUndoStepsText), undoSteps_);
    autosave->addRow(catalogQString(kUndoMemoryText), undoMemory_);
    // The key names stay as the keyboard shows them.
    gestureKey_ = new QComboBox(page);
    gestureKey_->setObjectName(QStringLiteral("gestureModifier"));
    // The order must follow the values of GestureModifier, since fill() uses the enum value as the
    // index. The texts themselves are stored in the settings, so they must also be names
    // parseGestureModifier() accepts.
    for (const char* key : {"Alt", "Super", "Ctrl+Alt"}) gestureKey_->addItem(QString::fromLatin1(key));
    auto* gestureLabel = new QLabel(catalogQString(kGestureKeyText), page);
    gestureLabel->setBuddy(gestureKey_);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(catalogQString(kTransportKeysText), page));
    layout->addWidget(keyboard_);
    layout->addWidget(frame(page, catalogQString(kMouseWheelsText), wheels));
    layout->addLayout(autosave);
    layout->addWidget(gestureLabel);
    layout->addWidget(gestureKey_);
    layout->addStretch(1);
    return page;
}

QWidget* EnvironmentWindow::systemPage() {
    auto* page = new QWidget(this);
    playerPriority_ = numberField(page, -128, 127, "playerPriority");
    thruPriority_ = numberField(page, -128, 127, "thruPriority");
    sysexBuffer_ = numberField(page, kMinSysExBufferKilobytes, 65535, "sysexBuffer");
    auto* priorities = new QFormLayout;
    priorities->addRow(catalogQString(kPlayerText), playerPriority_);
    priorities->addRow(catalogQString(kThruText), thruPriority_);
    auto* input = new QFormLayout;
    input->addRow(catalogQString(kSysExBufferText), sysexBuffer_);
    // The synth loads its SoundFont when the MIDI services open, at start.
    soundFont_ = new FileField(
        *links_.files, {std::string(catalogText(kSoundFontText)), "", {".sf2"}, FileRequestMode::Load},
        32767, page);
    soundFont_->setObjectName(QStringLiteral("soundFont"));
    auto* synth = new QFormLayout;
    synth->addRow(catalogQString(kSoundFontText), soundFont_);
    auto* layout = new QVBoxLayout(page);
    auto* note = new QLabel(catalogQString(kRestartText), page);
    // Without wrapping, the whole note would stand on one line and set the least width of the
    // window.
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(frame(page, catalogQString(kPrioritiesText), priorities));
    layout->addWidget(frame(page, catalogQString(kMidiInputText), input));
    layout->addWidget(frame(page, catalogQString(kBuiltInSynthText), synth));
    layout->addStretch(1);
    return page;
}

void EnvironmentWindow::fill() {
    const EnvironmentSettings& s = settings_;
    useDesktop_->setChecked(s.wb_screen != 0);
    // Without a chosen screen the primary one stands for it.
    const int screens = static_cast<int>(links_.screens.size());
    // screen_mode counts from 1. With three screens, 2 selects index 1, while 0 or 4 falls back to
    // the primary screen.
    const int chosen = s.screen_mode >= 1 && s.screen_mode <= screens ? s.screen_mode - 1
                                                                      : links_.primaryScreen;
    // The count is tested first because std::clamp needs an upper limit that is not below the
    // lower one, and with no screens it would be -1. Index -1 leaves the chooser without a
    // selection.
    screenMode_->setCurrentIndex(screens > 0 ? std::clamp(chosen, 0, screens - 1) : -1);
    backdrop_->setChecked(s.backdrop != 0);
    projectFolder_->setText(qtText(s.path_project));
    midiFolder_->setText(qtText(s.path_midi));
    sysexFolder_->setText(qtText(s.path_sysex));
    sampler_->setText(qtText(s.path_korvane));
    startProjectActive_->setChecked(s.start_project_active != 0);
    startProject_->setText(qtText(s.start_project));
    soundFont_->setText(qtText(s.soundfont));
    keyboard_->setCurrentIndex(transportKeyLayoutOf(s) == TransportKeyLayout::Keypad ? 0 : 1);
    wheelSwap_->setChecked(s.mouse_wheel_swap != 0);
    autosave_->setValue(s.autosave_interval);
    undoSteps_->setValue(s.undo_steps);
    undoMemory_->setValue(s.undo_memory);
    // For a stored name that does not parse, this shows the entry gestureModifierOf() falls back
    // to. shownValues() compares with the same index to see whether another key was chosen.
    gestureKey_->setCurrentIndex(static_cast<int>(gestureModifierOf(s)));
    playerPriority_->setValue(s.player_priority);
    thruPriority_->setValue(s.thru_priority);
    sysexBuffer_->setValue(s.sysex_buffer_size);
    followStates();
    screenChanged_ = false;
}

// Disabling a control does not clear it. shownValues() still reads it, so the screen choice and
// the start project's path survive while their boxes switch them off.
void EnvironmentWindow::followStates() {
    const bool ownScreen = !useDesktop_->isChecked();
    screenMode_->setEnabled(ownScreen);
    backdrop_->setEnabled(ownScreen);
    startProject_->setEnabled(startProjectActive_->isChecked());
}

EnvironmentSettings EnvironmentWindow::shownValues() const {
    // Starting from a copy keeps the settings that have no control here, and the screen values
    // when no screen is selected.
    EnvironmentSettings s = settings_;
    s.wb_screen = useDesktop_->isChecked() ? 1 : 0;
    const int screen = screenMode_->currentIndex();
    if (screen >= 0 && screen < static_cast<int>(links_.screens.size())) {
        const ScreenChoice& chosen = links_.screens[static_cast<std::size_t>(screen)];
        // This also happens when the user chose nothing: a stored 0 shown as a primary screen at
        // index 0 is returned as 1.
        s.screen_mode = screen + 1;
        // The limits apply before the cast to 16 bits. A width of 70000 becomes 65535, where the
        // cast alone would give 4464.
        s.screen_width = static_cast<std::uint16_t>(std::clamp<int>(chosen.size.width(), kMinScreenWidth, 65535));
        s.screen_height =
            static_cast<std::uint16_t>(std::clamp<int>(chosen.size.height(), kMinScreenHeight, 65535));
        s.screen_depth = static_cast<std::uint8_t>(std::clamp<int>(chosen.depth, kMinScreenDepth, kMaxScreenDepth));
    }
    s.backdrop = backdrop_->isChecked() ? 1 : 0;
    s.path_project = projectFolder_->text().toStdString();
    s.path_midi = midiFolder_->text().toStdString();
    s.path_sysex = sysexFolder_->text().toStdString();
    s.path_korvane = sampler_->text().toStdString();
    s.start_project_active = startProjectActive_->isChecked() ? 1 : 0;
    s.start_project = startProject_->text().toStdString();
    s.soundfont = soundFont_->text().toStdString();
    s.keyboard_type = static_cast<std::uint8_t>(keyboard_->currentIndex() == 0 ? 0 : 1);
    s.mouse_wheel_swap = wheelSwap_->isChecked() ? 1 : 0;
    s.autosave_interval = static_cast<std::uint16_t>(autosave_->value());
    s.undo_steps = static_cast<std::uint16_t>(undoSteps_->value());
    s.undo_memory = static_cast<std::uint16_t>(undoMemory_->value());
    // A value the file had that is none of the three stays until one is chosen.
    if (gestureKey_->currentIndex() != static_cast<int>(gestureModifierOf(settings_)) ||
        parseGestureModifier(s.gesture_modifier))
        s.gesture_modifier = gestureKey_->currentText().toStdString();
    s.player_priority = static_cast<std::int8_t>(playerPriority_->value());
    s.thru_priority = static_cast<std::int8_t>(thruPriority_->value());
    s.sysex_buffer_size = static_cast<std::uint16_t>(sysexBuffer_->value());
    return s;
}

// Both buttons come through here, and write tells them apart. The values are collected in a local
// copy, so the SoundFont can still be put back before the shared settings change.
void EnvironmentWindow::take(bool write) {
    EnvironmentSettings taken = shownValues();
    // A SoundFont that does not load is said once; the synth keeps the one it has.
    if (taken.soundfont != settings_.soundfont && !taken.soundfont.empty() && links_.soundFontLoads) {
        std::string failure;
        // Reached just for a path that is new and not empty, so taking the settings again with the
        // same SoundFont does not test it again.
        if (!links_.soundFontLoads(taken.soundfont, failure)) {
            if (links_.requester != nullptr)
                links_.requester->showMessage(
                    formatMessage(catalogText(kSoundFontFailedText), {taken.soundfont, failure}));
            // A failed SoundFont is the one value given up, with or without a requester to report
            // it. The others are still taken and the window still closes.
            taken.soundfont = settings_.soundfont;
        }
    }
    // This writes into the caller's object, so both save and applied see the new values.
    settings_ = taken;
    if (write && links_.save) links_.save(settings_);
    const bool screen = screenChanged_;
    // closeEvent() stores the window's position during this call. Qt::WA_DeleteOnClose deletes the
    // window later, from the event loop, so links_ can still be used for the call that follows.
    close();
    if (links_.applied) links_.applied(screen);
}

void EnvironmentWindow::closeEvent(QCloseEvent* event) {
    // Just the first close event stores the position; a further one leaves the stored box alone.
    if (!closed_) {
        closed_ = true;
        positions_[WindowSlot::Environment] = dialogWindowBox(*this);
    }
    event->accept();
}

void EnvironmentWindow::keyPressEvent(QKeyEvent* event) {
    // Escape with a modifier held goes on to QWidget like other keys. Closing here bypasses
    // take(), so the edits are dropped.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace trelvo::gui
