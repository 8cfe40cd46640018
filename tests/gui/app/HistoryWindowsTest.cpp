// The open windows after an undo or a redo from the main window: each shows
// what the step put back.
#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QRadioButton>
#include <QSlider>
#include <QtTest>

#include "gui/app/EditorWindow.h"
#include "gui/app/MenuActions.h"
#include "gui/app/MenuTable.h"
#include "gui/app/StudioWindows.h"
#include "gui/mixer/MixerLayout.h"
#include "gui/mixer/MixerView.h"
#include "gui/settings/MetronomePage.h"
#include "gui/settings/ProjectSettingsWindow.h"
#include "gui/settings/SmptePage.h"
#include "gui/transport/InfoPanel.h"
#include "gui/transport/InfoPanelContent.h"
#include "project/HistoryLabels.h"
#include "project/StepRecording.h"
#include "ShellFixture.h"
#include "support/SongBuilder.h"

using namespace trelvo;
using namespace trelvo::gui;
using namespace trelvo::test;

namespace {

// Undo and Redo are triggered here as menu actions of the main window while another window is
// open, and the test then reads what that window shows. A test builds its own Songs folder and
// Shell, calls startAndOpen, and makes a change either through a window's widgets or inside a
// StepRecording block that ends before the undo. The result is read back from sliders, buttons,
// titles, painted regions or grabbed pictures. The helpers fetch menu entries and widgets anew
// from the shell or the window, because an undo may have rebuilt what an older pointer named.
QAction& entry(Shell& shell, int code) {
    return *shell.window()->menus().action(code);
}

// Null if no visible window has that object name or it is of another class, so callers check the
// result before using it.
ProjectSettingsWindow* openSettings(Shell& shell) {
    entry(shell, code::kSettings).trigger();
    return qobject_cast<ProjectSettingsWindow*>(visibleWindow("projectSettings"));
}

// Asks the window for its page and slider at each call, because an undo can replace the pages and
// leave an older slider pointer dangling.
int shownMainKey(const ProjectSettingsWindow& window) {
    return window.metronomePage()->keySlider(true)->value();
}

// Gives -1 when none of the three buttons is checked, so a page without a choice cannot match an
// index from 0 to 2.
int checkedFrameRate(const ProjectSettingsWindow& window) {
    for (int index = 0; index < 3; ++index)
        if (window.smptePage()->frameRateButton(index)->isChecked()) return index;
    return -1;
}

}  // namespace

class HistoryWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theProjectSettingsWindowShowsWhatUndoAndRedoPutBack();
    void theProjectSettingsWindowRecordsWhatItChangesAfterALoad();
    void theMixerRedrawsTheStripsAnUndoChanged();
    void theMixerNamesItsKnobsAfterTheInstrumentAnUndoPutBack();
    void theInfoPanelRedrawsTheSongAnUndoChanged();
    void theEditorTitleFollowsAnUndoneRename();
    void theEditMenuFollowsWhatTheEditorAndTheSettingsChangedSoFar();
};

void HistoryWindowsTest::theProjectSettingsWindowShowsWhatUndoAndRedoPutBack() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    Project& project = shell.project();
    QAction& undo = entry(shell, code::kUndo);
    QAction& redo = entry(shell, code::kRedo);
    const int key = project.metronome.mainKey.load();

    // One session, opening to closing, is one step.
    QPointer<ProjectSettingsWindow> settings = openSettings(shell);
    QVERIFY(settings);
    // QSlider clamps setValue to its range, so the song's key must lie at least five below the
    // slider's maximum for the comparisons with key + 5 to hold.
    settings->metronomePage()->keySlider(true)->setValue(key + 5);
    settings->close();
    QCOMPARE(undo.text(), QString("Undo Project Settings"));

    settings = openSettings(shell);
    QVERIFY(settings);
    QCOMPARE(shownMainKey(*settings), key + 5);
    // The reopened window has changed nothing yet, so Undo reaches the step of the first session,
    // and the open window has to show the old key.
    undo.trigger();
    QCOMPARE(int{project.metronome.mainKey.load()}, key);
    QCOMPARE(shownMainKey(*settings), key);
    redo.trigger();
    QCOMPARE(shownMainKey(*settings), key + 5);

    // A change made in the open window is the newest step: Undo takes it
    // back first, and closing the window afterwards records nothing more.
    const int rate = project.frameRateIndex;
    // Another valid index whatever the song has: 0 gives 1, 1 gives 2, and 2 wraps to 0.
    const int other = (rate + 1) % 3;
    settings->smptePage()->frameRateButton(other)->click();
    QCOMPARE(int{project.frameRateIndex}, other);
    undo.trigger();
    QCOMPARE(int{project.frameRateIndex}, rate);
    QCOMPARE(checkedFrameRate(*settings), rate);
    // The key belongs to the older step, so taking back the frame rate must leave it at key + 5.
    QCOMPARE(shownMainKey(*settings), key + 5);
    QCOMPARE(redo.text(), QString("Redo Project Settings"));
    settings->close();
    // A step recorded by closing the window would have dropped the redo, so an enabled entry shows
    // that closing recorded nothing.
    QVERIFY(redo.isEnabled());
    redo.trigger();
    QCOMPARE(int{project.frameRateIndex}, other);
    QVERIFY(!redo.isEnabled());
}

// A load while the window is open clears the history; what the window
// changes after it is a step of the loaded song, and an unsaved change.
void HistoryWindowsTest::theProjectSettingsWindowRecordsWhatItChangesAfterALoad() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    Project& project = shell.project();
    QPointer<ProjectSettingsWindow> settings = openSettings(shell);
    QVERIFY(settings);
    // The drag events keep a pointer to the mime data, so it has to outlive both of them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(songs.midi.string()))});
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(shell.window(), &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Has to be armed before the drop: sendEvent returns once the handler is done, and a question
    // asked in the handler would wait there for an answer.
    answerNext("Yes");
    QCoreApplication::sendEvent(shell.window(), &drop);
    QVERIFY(shell.window()->windowTitle().endsWith("song.mid ]"));
    QVERIFY(!project.history.hasUnsavedChanges());

    // The QPointer turns null if the load destroyed the window, so this checks that the same
    // window is still there.
    QVERIFY(settings);
    // Read after the load, because the loaded song brings its own key.
    const int key = project.metronome.mainKey.load();
    settings->metronomePage()->keySlider(true)->setValue(key + 3);
    settings->close();
    QVERIFY(project.history.hasUnsavedChanges());
    QCOMPARE(entry(shell, code::kUndo).text(), QString("Undo Project Settings"));
}

void HistoryWindowsTest::theMixerRedrawsTheStripsAnUndoChanged() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    Project& project = shell.project();
    entry(shell, code::kMixer).trigger();
    MixerView* mixer = shell.shell->studioWindows()->mixer();
    QVERIFY(mixer != nullptr);
    // A window that is not exposed gets no paint events, and the spy below would have nothing to
    // record.
    QVERIFY(QTest::qWaitForWindowExposed(mixer->window()));
    QVERIFY(project.mixer.stripCount() > 0);
    {
        // The braces end the recording before Undo is triggered, so the volume change is a
        // finished step by then.
        StepRecording step(project, kLabelChangeMixer, facet::kMixer);
        project.mixer.stripChannel(0).volume = 30;
    }
    // Paints the changed volume and empties the event queue before the spy exists, so that what
    // the spy records comes from the undo.
    mixer->redrawChangedStrips();
    QCoreApplication::processEvents();

    PaintSpy spy(*mixer->window());
    entry(shell, code::kUndo).trigger();
    QCoreApplication::processEvents();
    // A widget that was not painted has an empty region in the map, which intersects nothing and
    // fails the check. More than the strip may be repainted.
    QVERIFY(spy.painted[mixer].intersects(mixer->layout().stripRect(0)));
}

void HistoryWindowsTest::theMixerNamesItsKnobsAfterTheInstrumentAnUndoPutBack() {
    Songs songs;
    Shell shell(songs, songs.project);
    // An instrument whose name for controller 91, the first knob's, is its own.
    const std::filesystem::path instruments = songs.folder / "progdir/System/Instruments";
    // The instrument files must be there before startAndOpen, after which the project is expected
    // to know the instrument.
    std::filesystem::create_directories(instruments);
    // The unnamed stream closes at the end of its statement, so the file is complete on disk
    // before the shell starts.
    std::ofstream(instruments / "Synth") << "TRELVO INSTRUMENT\n*Standard\n#PROGRAM 0\nSound\n";
    std::ofstream(instruments / "Synth.controller") << "TRELVO INSTRUMENT CONTROLLER\n91 Shimmer\n";
    shell.startAndOpen();
    Project& project = shell.project();
    QVERIFY(project.instruments.findInstrument("Synth") != nullptr);
    entry(shell, code::kMixer).trigger();
    MixerView* mixer = shell.shell->studioWindows()->mixer();
    QVERIFY(mixer != nullptr);
    // The instrument has to go to the port that strip 0 plays on, or its knobs would keep their
    // names.
    const int port = project.mixer.strip(0).port;
    const QImage before = mixer->grab().toImage();
    {
        StepRecording step(project, kLabelProjectSettings, facet::kSongValues);
        project.ports.output(port).instrumentSlots[0].instrument.assign("Synth");
    }
    mixer->redrawMixerStrips();
    // Shows that the new instrument is visible at all; without this the last comparison would also
    // pass if nothing had ever changed.
    QVERIFY(mixer->grab().toImage() != before);
    entry(shell, code::kUndo).trigger();
    // No redraw is asked for after the undo, so the undo itself has to bring back the same pixels.
    QCOMPARE(mixer->grab().toImage(), before);
}

// The song section shows the title (a song value) and the length (kept
// with the tracks): an undo of either repaints it.
void HistoryWindowsTest::theInfoPanelRedrawsTheSongAnUndoChanged() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    Project& project = shell.project();
    InfoPanel& panel = shell.window()->infoPanel();
    const QRect songBox = InfoPanel::sectionBox(kSongSection);
    // Two changes under different facets, since the panel has to react to an undo of either one.
    const std::function<void()> changes[] = {
        [&] {
            StepRecording step(project, kLabelChangeSong, facet::kSongValues);
            project.name.assign("Another title");
        },
        [&] {
            StepRecording step(project, kLabelChangeSong, facet::kSequences);
            // The sum is an int and is cut back to 16 bits: a length of 65530 would become 4,
            // which still differs from the old one.
            project.songLength = static_cast<std::uint16_t>(project.songLength + 10);
        },
    };
    for (const auto& change : changes) {
        change();
        QCoreApplication::processEvents();
        // A new spy in each round starts with an empty map, so the paints of the first change
        // cannot satisfy the check of the second.
        PaintSpy spy(panel);
        entry(shell, code::kUndo).trigger();
        QCoreApplication::processEvents();
        QVERIFY(spy.painted[&panel].intersects(songBox));
    }
}

// The editor's title names the track and the sequence.
void HistoryWindowsTest::theEditorTitleFollowsAnUndoneRename() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    Project& project = shell.project();
    ArrangeView& view = shell.window()->arrange();
    const QPoint at = insideFirstSequence(project, view, 1);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, at);
    QTRY_VERIFY(openEditorWindow() != nullptr);  // once the double-click's handler has ended
    // Held in a QPointer so that an undo which closed the editor would show as null at the later
    // check and not as a dangling pointer.
    QPointer<QWidget> editor = openEditorWindow();
    QVERIFY(editor);
    {
        StepRecording step(project, kLabelChangeTrack, facet::kSequences);
        project.track(1).name.assign("Renamed");
    }
    // No events are processed since the rename, so the title must have followed by the time the
    // recording ended.
    QVERIFY(editor->windowTitle().contains("Renamed"));
    entry(shell, code::kUndo).trigger();
    QVERIFY(editor);
    QVERIFY(!editor->windowTitle().contains("Renamed"));
}

// Undo in the main window acts first on what the editor or the settings
// window changed and has not recorded: its entry says so, and the title
// marks the change, as soon as it is made.
void HistoryWindowsTest::theEditMenuFollowsWhatTheEditorAndTheSettingsChangedSoFar() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    Project& project = shell.project();
    MainWindow& window = *shell.window();
    QAction& undo = entry(shell, code::kUndo);
    QAction& redo = entry(shell, code::kRedo);
    const QString title = window.windowTitle();
    ArrangeView& view = window.arrange();
    // Used again after the undo, so the events have to come back in this same Sequence object.
    Sequence* sequence = project.track(1).sequences;
    const std::size_t events = test::eventsOf(*sequence).size();
    const QPoint at = insideFirstSequence(project, view, 1);
    QTest::mouseClick(&view, Qt::LeftButton, {}, at);
    QTest::mouseDClick(&view, Qt::LeftButton, {}, at);
    QTRY_VERIFY(openEditorWindow() != nullptr);
    auto* editor = qobject_cast<EditorWindow*>(openEditorWindow());
    QVERIFY(editor != nullptr);
    // Opening the editor is not a change by itself.
    QVERIFY(!undo.isEnabled());

    constexpr int kMarkAllNotes = 605;
    constexpr int kDeleteNotes = 600;
    editor->runEditorCommand(kMarkAllNotes);
    QVERIFY(!undo.isEnabled());  // marks change nothing saved
    // Acts on the notes marked by the command before, so the two have to run in this order.
    editor->runEditorCommand(kDeleteNotes);
    QCOMPARE(undo.text(), QString("Undo Edit Notes"));
    QVERIFY(undo.isEnabled() && !redo.isEnabled());
    // The title starts with the six letters of "Trelvo", so the asterisk goes right behind them:
    // "Trelvo [ x ]" becomes "Trelvo* [ x ]".
    QCOMPARE(window.windowTitle(), title.left(6) + "*" + title.mid(6));
    constexpr int kEditorUndo = 300;
    editor->runEditorCommand(kEditorUndo);  // the editor's own: back as it opened
    QVERIFY(!undo.isEnabled());
    QCOMPARE(window.windowTitle(), title);

    // The same edit once more, this time taken back from the main window, which has to turn it
    // into a step first so that Redo can offer it.
    editor->runEditorCommand(kMarkAllNotes);
    editor->runEditorCommand(kDeleteNotes);
    QVERIFY(undo.isEnabled());
    undo.trigger();
    QCOMPARE(test::eventsOf(*sequence).size(), events);
    QCOMPARE(redo.text(), QString("Redo Edit Notes"));
    QCOMPARE(window.windowTitle(), title);

    // The settings window's changes show as they are made...
    QPointer<ProjectSettingsWindow> settings = openSettings(shell);
    QVERIFY(settings);
    // Valid until the undo below rebuilds the pages; after that the slider is fetched again.
    QSlider* key = settings->metronomePage()->keySlider(true);
    const int value = key->value();
    QTest::keyClick(key, Qt::Key_Right);
    QCOMPARE(key->value(), value + 1);
    // The entry and the title follow the key press from the event loop, so it has to run before
    // they are read.
    QCoreApplication::processEvents();
    QCOMPARE(undo.text(), QString("Undo Project Settings"));
    QVERIFY(window.windowTitle().contains('*'));
    undo.trigger();
    QCOMPARE(shownMainKey(*settings), value);  // on pages built anew
    QCOMPARE(redo.text(), QString("Redo Project Settings"));
    // ... and, made by no input at all, once the Edit menu opens.
    settings->metronomePage()->keySlider(true)->setValue(value + 2);
    QCOMPARE(undo.text(), QString("Undo"));
    QMenu* edit = nullptr;
    // An action knows the menus and widgets it was added to, which leads from the Undo entry to
    // the Edit menu without knowing its place in the bar.
    for (QObject* holder : undo.associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(holder)) edit = menu;
    QVERIFY(edit != nullptr);
    // popup returns at once, unlike exec, and announces the menu before showing it, so the entry
    // can be read on the next line.
    edit->popup(window.mapToGlobal(QPoint(20, 20)));
    QCOMPARE(undo.text(), QString("Undo Project Settings"));
    edit->close();
    // The new change drops the redo that the undo above had left.
    QVERIFY(!redo.isEnabled());
    QVERIFY(window.windowTitle().contains('*'));

    // Saved with the window open, what it changed is in the file: closing
    // it afterwards leaves nothing unsaved.
    entry(shell, code::kSave).trigger();
    QVERIFY(!project.history.hasUnsavedChanges());
    settings->close();
    QVERIFY(!project.history.hasUnsavedChanges());
    // Saving keeps the history, so the saved change can still be undone.
    QCOMPARE(undo.text(), QString("Undo Project Settings"));
}

QTEST_MAIN(HistoryWindowsTest)
#include "HistoryWindowsTest.moc"
