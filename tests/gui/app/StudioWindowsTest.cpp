// The mixer, SysEx manager and controller transformer windows in the
// program: opened from their menu entries, kept at their boxes, and served
// by the main loop's position signal and received-SysEx paths.
#include <QAction>
#include <QCheckBox>
#include <QTimer>
#include <QApplication>
#include <QMenuBar>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <QSignalSpy>
#include <QtTest>
#include <fstream>
#include <memory>

#include "gui/app/MainWindow.h"
#include "gui/app/MenuTable.h"
#include "gui/app/ProgramShell.h"
#include "gui/app/ShellCommands.h"
#include "gui/app/StudioWindows.h"
#include "gui/draw/PenTable.h"
#include "gui/instruments/ControllerChoice.h"
#include "gui/mixer/MixerLayout.h"
#include "gui/mixer/MixerView.h"
#include "gui/sysex/SysExManager.h"
#include "midi/MidiServices.h"
#include "midi/PlayerThread.h"
#include "midi/ThruTask.h"
#include "project/MixerCommands.h"
#include "project/Project.h"
#include "settings/WindowsConfig.h"
#include "support/TemporaryFolder.h"

using namespace trelvo;
using namespace trelvo::gui;

namespace {

// Runs a whole ProgramShell on a temporary folder, so settings written by one test never meet
// another's. The folder is declared before the paths because members are initialised in
// declaration order and the paths are built from it.
class Shell {
public:
    Shell() : paths_(folder_ / "progdir", folder_ / "user") {
        // The System folder has to exist first, since an ofstream creates a missing file but not a
        // missing directory.
        std::filesystem::create_directories(folder_ / "progdir/System");
        // No sound card here: the built-in synth stays off.
        std::ofstream(folder_ / "progdir/System/environment.config") << "soundfont=\n";
        // The lookup function answers nullopt for whatever name it is asked, so no setting can
        // come in through it.
        ShellOptions options{paths_, [](std::string_view) -> std::optional<std::string> { return std::nullopt; },
                             std::nullopt, "internal", std::chrono::milliseconds(0)};
        shell = std::make_unique<ProgramShell>(std::move(options));
        // The spy is attached before start(), because the main window may already open during that
        // call. Only when nothing was counted by then does the test wait for the signal, for up to
        // five seconds.
        QSignalSpy opened(shell.get(), &ProgramShell::mainWindowOpened);
        shell->start();
        if (opened.count() == 0) opened.wait(5000);
    }

    Project& project() const { return shell->project(); }
    const ProgramPaths& paths() const { return paths_; }

    // Picks the entry of the main window's menus; the window it opened.
    QWidget* open(int command, const char* windowName) {
        // A command without a menu entry gives nullptr, the same answer as a window that did not
        // appear, so callers have one failure to check.
        QAction* entry = shell->mainWindow()->menus().action(command);
        if (entry == nullptr) return nullptr;
        entry->trigger();
        // Looks the window up by object name among the top-level widgets. The visibility test
        // keeps a closed but still existing window from being taken for the opened one.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String(windowName) && widget->isVisible()) return widget;
        return nullptr;
    }

    std::unique_ptr<ProgramShell> shell;

private:
    test::TemporaryFolder folder_;
    ProgramPaths paths_;
};

// One row per window: the menu command that opens it, its object name, its caption and the slot
// under which its box is stored.
struct Window {
    int command;
    const char* name;
    const char* title;
    WindowSlot slot;
};

const Window kWindows[] = {
    {code::kMixer, "mixerWindow", "Mixer", WindowSlot::Mixer},
    {code::kSysExManager, "sysexManagerWindow", "SysEx Manager", WindowSlot::SysExManager},
    {code::kTransformer, "controllerTransformerWindow", "Controller Transformer",
     WindowSlot::ControllerTransformer},
};

}  // namespace

// Each test slot builds its own Shell, so no window, project or saved box carries over from one to
// the next.
class StudioWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachOpensFromItsMenuWithTheToolStripAndKeepsItsBox();
    void snapshotRecordsTheOpenWindows();
    void theMixerOpensBesideTheMainWindowAndFollowsTheTracks();
    void thePositionSignalLetsTheMetersFall();
    void receivedSysExReachesTheManagersLists();
    void theTransportKeysWorkFromTheWindows();
    void aKnobButtonOpensTheControllerChoice();
};

void StudioWindowsTest::eachOpensFromItsMenuWithTheToolStripAndKeepsItsBox() {
    Shell shell;
    for (const Window& w : kWindows) {
        QWidget* window = shell.open(w.command, w.name);
        QVERIFY2(window != nullptr, w.name);
        QCOMPARE(window->windowTitle(), QString::fromLatin1(w.title));
        // The tool strip: Program and Project only.
        QMenuBar* strip = window->findChild<QMenuBar*>();
        QVERIFY(strip != nullptr);
        QCOMPARE(strip->actions().size(), 2);
        // Opening it again brings the same window forward.
        QCOMPARE(shell.open(w.command, w.name), window);

        // An explicit place and size give the window a box the test knows, so the values read back
        // can be told from defaults.
        window->move(33, 44);
        window->resize(500, 520);
        QVERIFY(window->close());
        // The box is read only after close(), as closing is the step that has to record it.
        const WindowBox box = shell.shell->windowPositions()[w.slot];
        // Slots of the Inner kind store the width without the frame, here 500. The others store
        // the frame's width, which depends on the platform's borders and so is asked of the
        // window.
        QCOMPARE(box.width, windowSizeKind(w.slot) == WindowSizeKind::Inner ? 500 : window->frameGeometry().width());
        QVERIFY(shell.shell->windowPositions().hasSavedBox(w.slot));

        QWidget* again = shell.open(w.command, w.name);
        QVERIFY(again != nullptr);
        // Whichever kind of width was stored, reopening must give back the inner size of 500 by
        // 520, so a frame width has to be converted on the way.
        QCOMPARE(again->size(), QSize(500, 520));
        again->close();
    }
}

// The window stays open here, so the snapshot has to take the size from the living widget and not
// from a box recorded by an earlier close.
void StudioWindowsTest::snapshotRecordsTheOpenWindows() {
    Shell shell;
    QWidget* sysex = shell.open(code::kSysExManager, "sysexManagerWindow");
    QVERIFY(sysex != nullptr);
    sysex->resize(500, 520);
    runMenuCommand(shell.shell->commands(), code::kSnapshot, false);
    // A fresh object is filled from the configuration on disk. Comparing with the shell's own
    // positions would not show that anything was written.
    WindowPositions read;
    QVERIFY(readWindowsConfig(read, shell.paths()));
    QCOMPARE(read[WindowSlot::SysExManager].width, 500);
    QCOMPARE(read[WindowSlot::SysExManager].height, 520);
    // Never opened, the mixer keeps its first place.
    QCOMPARE(read[WindowSlot::Mixer].top, -1);
}

void StudioWindowsTest::theMixerOpensBesideTheMainWindowAndFollowsTheTracks() {
    Shell shell;
    Project& project = shell.project();
    project.trackCount = 2;
    // Two different channels, set before the window opens, are what gives the mixer its two
    // strips.
    project.track(0).channel = 0;
    project.track(1).channel = 4;
    QWidget* window = shell.open(code::kMixer, "mixerWindow");
    QVERIFY(window != nullptr);
    QCOMPARE(window->frameGeometry().topLeft(),
             shell.shell->mainWindow()->frameGeometry().topLeft() + QPoint(80, 40));
    QCOMPARE(project.mixer.stripCount(), 2);
    // A new channel for a track, as the info panel sets it, gives a strip.
    project.track(0).channel = 9;
    project.track(0).port = 1;
    // The fields above are plain assignments; this observer call is the step that stands between
    // them and the new strips.
    project.observer().redrawFlaggedRows();
    QCOMPARE(project.mixer.stripCount(), 2);
    // The strip of port 1, channel 9 stands at index 1 although it belongs to track 0, so strips
    // do not follow track order. The count stays 2 because the track's former strip is gone.
    QCOMPARE(project.mixer.strip(1), (MixerStrip{1, 9}));
}

void StudioWindowsTest::thePositionSignalLetsTheMetersFall() {
    Shell shell;
    Project& project = shell.project();
    project.trackCount = 1;
    project.track(0).port = 0;
    project.track(0).channel = 0;
    QVERIFY(shell.open(code::kMixer, "mixerWindow") != nullptr);
    MixerView& mixer = *shell.shell->studioWindows()->mixer();
    // A pixel just inside the volume slider, on the line where the knob's top edge lies when the
    // value is 33.
    const QPoint knobAt33(kSliderLeft + 3, sliderKnobTop(33));
    const QColor light = PenTable::standard().color(PenTable::kLight);
    // The pixel must not be light beforehand, or the same check after the control change would
    // prove nothing.
    QVERIFY(mixer.grab().toImage().pixelColor(knobAt33) != light);
    // What the player does while playing: a level and a control change 7.
    project.mixer.noteLevel(0, 0, 64);
    // Sent after the note level, so the level is still scaled by the default volume and not by 33.
    project.mixer.controllerSent(0, 0, 7, 33);
    // Called directly instead of waiting for the main loop, so exactly one step of the meters'
    // fall is measured.
    shell.shell->servePositionSignal();
    // The level is scaled by volume / 128 and then loses 5 in one step; a volume of 100, for
    // example, would give 64 * 100 / 128 = 50, then 45. The int braces are there because QCOMPARE
    // wants both sides of one type.
    QCOMPARE(int{project.mixer.stripChannel(0).level.load()}, 64 * kDefaultVolume / 128 - 5);
    QCOMPARE(mixer.grab().toImage().pixelColor(knobAt33), light);
}

void StudioWindowsTest::receivedSysExReachesTheManagersLists() {
    Shell shell;
    Project& project = shell.project();
    QWidget* window = shell.open(code::kSysExManager, "sysexManagerWindow");
    QVERIFY(window != nullptr);
    SysExManager& manager = *shell.shell->studioWindows()->sysexManager();
    // Recording has to be switched on before the message arrives; the button is found by its
    // object name.
    manager.findChild<QPushButton*>(QStringLiteral("record"))->click();
    QVERIFY(project.sysex.recordSysEx());
    // The thru task's side: the message queued and the loop woken.
    const std::uint8_t message[] = {0xF0, 0x7E, 0x7F, 0xF7};
    QVERIFY(project.sysex.receiveSysEx(message));
    ThruTask* thru = shell.shell->services().thru();
    QVERIFY(thru != nullptr);
    thru->sysexSignal().raise();
    // raise() only wakes the main loop, so the row appears once events have been processed.
    // QTRY_COMPARE keeps processing them until it does or the time runs out.
    QTRY_COMPARE(manager.messageList().model()->rowCount(), 1);
    QCOMPARE(manager.messageList().model()->index(0, 0).data().toString(), QStringLiteral("Standard 1"));
    QCOMPARE(manager.groupList().model()->index(0, 0).data().toString(), QStringLiteral("Standard  (1)"));
    // Closing the window switches recording off.
    window->close();
    QVERIFY(!project.sysex.recordSysEx());

    // The session is one step of the Edit menu; the reopened window follows
    // its undo and redo.
    QVERIFY(shell.open(code::kSysExManager, "sysexManagerWindow") != nullptr);
    // The manager is fetched anew, because the earlier reference belongs to the window that was
    // closed.
    SysExManager& reopened = *shell.shell->studioWindows()->sysexManager();
    QAction* undo = shell.shell->mainWindow()->menus().action(code::kUndo);
    QAction* redo = shell.shell->mainWindow()->menus().action(code::kRedo);
    QCOMPARE(undo->text(), QStringLiteral("Undo Receive SysEx"));
    undo->trigger();
    QCOMPARE(reopened.messageList().model()->rowCount(), 0);
    // With its only message undone the group row remains but loses the count, from "Standard  (1)"
    // to "Standard".
    QCOMPARE(reopened.groupList().model()->index(0, 0).data().toString(), QStringLiteral("Standard"));
    QCOMPARE(redo->text(), QStringLiteral("Redo Receive SysEx"));
    redo->trigger();
    QCOMPARE(reopened.messageList().model()->rowCount(), 1);
}

void StudioWindowsTest::theTransportKeysWorkFromTheWindows() {
    Shell shell;
    Project& project = shell.project();
    QWidget* window = shell.open(code::kMixer, "mixerWindow");
    QVERIFY(window != nullptr);
    window->activateWindow();
    // The key handling is tried from an active window, so the test waits until the window system
    // has really made it so.
    QVERIFY(QTest::qWaitForWindowActive(window));
    MixerView& mixer = *shell.shell->studioWindows()->mixer();
    QTest::keyClick(&mixer, Qt::Key_Space);
    // The player's state may change some time after the key press, hence the polling here and
    // after the second Space.
    QTRY_VERIFY(project.playerRunning());
    QTest::keyClick(&mixer, Qt::Key_Space);
    QTRY_VERIFY(!project.playerRunning());
    // Keys that are not the transport's stay with the window.
    project.trackCount = 2;
    // Track 0 of two is active, so Down would have a track to move to if the main window got the
    // key.
    project.activeTrack = 0;
    QTest::keyClick(&mixer, Qt::Key_Down);
    QCOMPARE(project.activeTrack, 0);
}

void StudioWindowsTest::aKnobButtonOpensTheControllerChoice() {
    Shell shell;
    Project& project = shell.project();
    project.trackCount = 1;
    project.track(0).port = 0;
    project.track(0).channel = 0;
    QVERIFY(shell.open(code::kMixer, "mixerWindow") != nullptr);
    MixerView& mixer = *shell.shell->studioWindows()->mixer();
    // The choice opens with the knob's controller (none for knob 2): Show
    // All on, 74 chosen with Okay.
    bool answered = false;
    // The timer has to run before the click: the modal dialog may hold mouseClick() until it is
    // answered, and only a timeout served inside the dialog's own loop can answer it.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&answer, &answered] {
        auto* dialog = qobject_cast<ControllerChoiceDialog*>(QApplication::activeModalWidget());
        // qobject_cast gives null both for no modal widget and for one of another class; the next
        // timeout, 10 ms later, tries again.
        if (dialog == nullptr) return;
        answer.stop();
        // Ticked before the rows are read, since the row of 74 is looked up in the full list.
        dialog->showAllBox()->setChecked(true);
        const std::vector<int>& values = dialog->rowValues();
        const auto row = std::find(values.begin(), values.end(), 74) - values.begin();
        dialog->list()->setCurrentIndex(dialog->list()->model()->index(static_cast<int>(row), 0));
        dialog->okayButton()->click();
        answered = true;
    });
    answer.start();
    // Knobs are stacked kKnobHeight apart, so two heights and 5 pixels below the first one's top
    // lies inside the knob of index 2.
    QTest::mouseClick(&mixer, Qt::LeftButton, {}, QPoint(10, kKnobTop + 2 * kKnobHeight + 5));
    QTRY_VERIFY(answered);
    QCOMPARE(int{project.mixer.stripChannel(0).knobControllers[2].load()}, 74);
}

// Supplies main() with a QApplication and runs the private slots in order. The .moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(StudioWindowsTest)
#include "StudioWindowsTest.moc"
