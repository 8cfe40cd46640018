// The program's shell on the real model: start-up, the keys and menus, the
// requesters that guard quitting and deleting, and the files it writes.
#include <fstream>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QUrl>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "files/ProjectFile.h"
#include "files/SmfImport.h"
#include "files/SongFiles.h"
#include "gui/app/MainWindow.h"
#include "gui/app/MenuActions.h"
#include "gui/app/MenuTable.h"
#include "gui/app/ProgramShell.h"
#include "gui/arrange/ArrangeView.h"
#include "gui/draw/PenTable.h"
#include "gui/transport/InfoPanel.h"
#include "gui/widgets/PositionDisplays.h"
#include "gui/transport/TransportBar.h"
#include "midi/PlayerThread.h"
#include "project/Project.h"
#include "settings/WindowsConfig.h"
#include "support/SmallSmf.h"
#include "support/TemporaryFolder.h"
#include "ShellFixture.h"

using namespace trelvo;
using namespace trelvo::gui;
using namespace trelvo::test;

// Drives a running shell through Qt Test with real key, mouse, drop and close events as well as
// direct menu commands, then checks the project, the windows and the written files. Each slot
// builds its own Songs first and a Shell over them second, so no song state passes between slots;
// what they share is the one application object and its event loop. Where an action raises a
// requester, answerNext is called before the action, because the answer has to be in place while
// the action runs. Results that need the event loop are awaited with QTRY macros or signal spies,
// the others are checked at once.
class ShellTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void titleShowsBeforeTheMainWindowForAtLeastItsTime();
    void aMidiFileIsImportedWhateverItsName();
    void spaceStartsAndStopsPlaybackAndTheStructureMenusFollow();
    void ctrlSSavesWhatConvertingWrites();
    void aPortNameTheServiceLacksIsReported();
    void aDroppedFileOpensAfterTheQuestion();
    void shiftWithALaneEntryShowsItInEveryTrack();
    void deletingATrackWithSequencesAsksFirst();
    void snapshotWritesTheMainWindowBox();
    void theArrangeViewShowsTheSongBelowTheMenus();
    void aPositionUpdateWhilePlayingRepaintsOnlyCursorsAndDisplays();
    void aDoubleClickOpensTheEditorThatDeletingTheSequenceCloses();
    void ctrlZBringsADeletedSequenceBackAndCtrlShiftZRemovesItAgain();
    void aDropWithUnsavedChangesAsksToSaveThem();
    void theSettingsWindowsOpenOnceWithTheToolStrip();
    void aScreenChangeReopensTheMainWindowAroundTheSong();
    // Last: a Yes ends the application's event loops for good.
    void closingAsksTheQuitQuestion();
};

// The shell gets a minimum title time of 400 ms. The clock starts before start(), so the time
// measured up to the signal includes the loading of the song and cannot come out shorter than the
// title's own time.
void ShellTest::titleShowsBeforeTheMainWindowForAtLeastItsTime() {
    Songs songs;
    Shell shell(songs, songs.project, std::chrono::milliseconds(400));
    // Connected before start(), so that the signal cannot slip by before anything listens.
    QSignalSpy opened(shell.shell.get(), &ProgramShell::mainWindowOpened);
    QElapsedTimer clock;
    clock.start();
    shell.shell->start();
    // No event loop has run since start() returned: the title is up and the song loaded by the
    // call itself, while the main window waits for the loop.
    QVERIFY(shell.shell->titleWindow() != nullptr);
    QVERIFY(shell.shell->titleWindow()->isVisible());
    QVERIFY(shell.window() == nullptr);
    // The song is in before the window opens.
    QCOMPARE(shell.project().trackCount, songs.tracks);
    // Runs the event loop until the signal arrives, and fails after five seconds. The title must
    // be gone by the time the signal has been handled, not at some later turn of the loop.
    QVERIFY(opened.wait(5000));
    QVERIFY(clock.elapsed() >= 400);
    QVERIFY(shell.shell->titleWindow() == nullptr);
    QVERIFY(shell.window()->isVisible());
    QVERIFY(shell.window()->windowTitle().startsWith("Trelvo [ ..."));
    QVERIFY(shell.window()->windowTitle().endsWith("song.trelvo ]"));
}

// A MIDI file copied under the project extension must still be recognised by its content.
void ShellTest::aMidiFileIsImportedWhateverItsName() {
    Songs songs;
    const auto disguised = songs.folder / "take.trelvo";
    std::filesystem::copy_file(songs.midi, disguised);
    Shell shell(songs, disguised);
    shell.startAndOpen();
    QCOMPARE(shell.project().trackCount, songs.tracks);
    // An import fills midiFilePath and leaves projectPath empty, which tells an imported song from
    // a loaded project. The window title still shows the imported file's name.
    QVERIFY(shell.project().projectPath.empty());
    QCOMPARE(QString(shell.project().midiFilePath.c_str()), QString::fromStdString(disguised.string()));
    QVERIFY(shell.window()->windowTitle().endsWith("take.trelvo ]"));
}

// Follows the play state through the Space key and checks that commands changing the song's
// structure are locked while it plays.
void ShellTest::spaceStartsAndStopsPlaybackAndTheStructureMenusFollow() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    Project& project = shell.project();
    MenuActions& menus = shell.window()->menus();

    QTest::keyClick(shell.window(), Qt::Key_Space);
    QCOMPARE(project.playState.load(), PlayState::Playing);
    // Adding a track and pasting a sequence are off during playback; muting stays available
    // because it is meant to be used while the song runs.
    QVERIFY(!menus.action(code::kTrackAdd)->isEnabled());
    QVERIFY(!menus.action(code::kSeqPaste)->isEnabled());
    QVERIFY(menus.action(code::kTrackMute)->isEnabled());
    // The player's position signal reaches the loop.
    QTRY_VERIFY_WITH_TIMEOUT(project.songPosition.load() > 0, 5000);

    QTest::keyClick(shell.window(), Qt::Key_Space);
    QCOMPARE(project.playState.load(), PlayState::Stopped);
    QVERIFY(menus.action(code::kTrackAdd)->isEnabled());
    // Stopping keeps the position where the player left it; going back to the start takes a key of
    // its own, tested next.
    QVERIFY(project.songPosition.load() > 0);
    // 0 rewinds a stopped song.
    QTest::keyClick(shell.window(), Qt::Key_0);
    QCOMPARE(project.songPosition.load(), 0);
}

// Save from the window and a plain open and write of the same song must give identical files. The
// shell works on a copy, so songs.project stays untouched as the source for the second way.
void ShellTest::ctrlSSavesWhatConvertingWrites() {
    Songs songs;
    const auto saved = songs.folder / "saved.trelvo";
    std::filesystem::copy_file(songs.project, saved);
    Shell shell(songs, saved);
    shell.startAndOpen();
    // What trelvo-cli convert writes for the file, with the view state the
    // arrange view fitted to the window (its track height).
    const auto converted = songs.folder / "converted.trelvo";
    {
        Project project;
        QVERIFY(openSong(project, songs.project));
        // The view state is part of the written file, so it is taken over before writing;
        // otherwise the two files could differ although the song is the same.
        project.view = shell.project().view;
        QVERIFY(writeSong(project, converted));
    }
    // The song is already in memory here. Before this cut the file was a plain copy of the source,
    // so a Ctrl+S that did nothing might have gone unnoticed; four bytes cannot match the
    // converted file.
    std::filesystem::resize_file(saved, 4);  // Save writes it anew
    QTest::keyClick(shell.window(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(test::readTextFile(saved), test::readTextFile(converted));
}

// The project file is rewritten first with an output port name the MIDI service does not offer,
// and the shell then opens that file. The inner scope ends the helper project before the shell
// loads its own.
void ShellTest::aPortNameTheServiceLacksIsReported() {
    Songs songs;
    {
        Project project;
        QVERIFY(loadProject(project, songs.project));
        project.ports.output(0).clusterName = Name("out.synth:midi_in");
        QVERIFY(saveProject(project, songs.project));
    }
    QString message;
    // The message comes up during start-up, so the answer is prepared before the shell is even
    // built.
    answerNext("Okay", &message);
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    QCOMPARE(message, QString("This project was created in another midi configuration.\n"
                              "Please adjust port settings."));
    // The song is there all the same.
    QCOMPARE(shell.project().trackCount, songs.tracks);
}

// The shell starts without a file, so there are no unsaved changes and the drop asks the plain
// question.
void ShellTest::aDroppedFileOpensAfterTheQuestion() {
    Songs songs;
    Shell shell(songs, std::nullopt);
    shell.startAndOpen();
    // sendEvent returns after the handler has run, which lets the mime data live on the stack and
    // lets the caller check the outcome right after drop(). The enter event goes first, as in a
    // real drag, where a window must accept the drag before it is given the drop.
    auto drop = [&] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(songs.midi.string()))});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(shell.window(), &enter);
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shell.window(), &event);
    };
    QString question;
    answerNext("No", &question);
    drop();
    QCOMPARE(question, QString("Really open project?"));
    // A refused drop leaves the start project in place, which has a single track.
    QCOMPARE(shell.project().trackCount, 1);
    answerNext("Yes");
    drop();
    QCOMPARE(shell.project().trackCount, songs.tracks);
    QVERIFY(shell.window()->windowTitle().endsWith("song.mid ]"));
}

// Goes through the three outcomes of closing: No to the quit question, Cancel to the question
// about unsaved changes, and Yes, which sets quitting.
void ShellTest::closingAsksTheQuitQuestion() {
    Songs songs;
    Shell shell(songs, std::nullopt);
    shell.startAndOpen();
    QString question;
    answerNext("No", &question);
    shell.window()->close();
    QCOMPARE(question, QString("Really quit program?"));
    QVERIFY(!shell.shell->quitting());
    QVERIFY(shell.window()->isVisible());

    // A muted track is an unsaved change: the question is about it, and
    // Cancel stays. Undone, the project is as it was and the quit question
    // is back.
    shell.window()->activateWindow();
    // Shortcuts are matched against the active window, and the requester had taken that role.
    // Without the wait Ctrl+M could be lost and the project would stay unchanged.
    QVERIFY(QTest::qWaitForWindowActive(shell.window()));
    QTest::keyClick(shell.window(), Qt::Key_M, Qt::ControlModifier);
    QVERIFY(shell.project().history.hasUnsavedChanges());
    answerNext("Cancel", &question);
    shell.window()->close();
    QCOMPARE(question, QString("The project has unsaved changes.\nSave them first?"));
    QVERIFY(!shell.shell->quitting());
    shell.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shell.window()));
    QTest::keyClick(shell.window(), Qt::Key_Z, Qt::ControlModifier);
    // Undo brings the history back to its saved point, so it counts as unchanged again, although a
    // command has been carried out and taken back.
    QVERIFY(!shell.project().history.hasUnsavedChanges());
    answerNext("Yes", &question);
    shell.window()->close();
    QVERIFY(shell.shell->quitting());
}

// The last argument of runMenuCommand stands for the Shift key. Without it the lane changes in the
// active track alone, with it in the other tracks as well.
void ShellTest::shiftWithALaneEntryShowsItInEveryTrack() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    Project& project = shell.project();
    // Lane entries have consecutive codes and lanes count from 1: kLaneVolume + 0 gives lane 1,
    // kLaneVolume + 1 gives lane 2. Track 1 keeps its 0.
    runMenuCommand(shell.shell->commands(), code::kLaneVolume + 1, false);  // Panorama
    QCOMPARE(project.track(0).automationLane, 2);
    QCOMPARE(project.track(1).automationLane, 0);
    // Track 0 goes from 2 to 1 and track 1 from 0 to 1, so the command replaces a lane already
    // shown as well as filling in a missing one.
    runMenuCommand(shell.shell->commands(), code::kLaneVolume, true);
    QCOMPARE(project.track(0).automationLane, 1);
    QCOMPARE(project.track(1).automationLane, 1);
}

// The same command is run twice with different answers: No must leave the track count alone, Yes
// must lower it by exactly one.
void ShellTest::deletingATrackWithSequencesAsksFirst() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    Project& project = shell.project();
    QString question;
    answerNext("No", &question);
    runMenuCommand(shell.shell->commands(), code::kTrackDelete, false);
    QCOMPARE(question, QString("Really delete track?"));
    QCOMPARE(project.trackCount, songs.tracks);
    answerNext("Yes");
    runMenuCommand(shell.shell->commands(), code::kTrackDelete, false);
    QCOMPARE(project.trackCount, songs.tracks - 1);
}

// The positions are read back from disk into a fresh object, so the check covers the written file
// and not just the shell's memory.
void ShellTest::snapshotWritesTheMainWindowBox() {
    Songs songs;
    Shell shell(songs, std::nullopt);
    shell.startAndOpen();
    shell.window()->setGeometry(30, 40, 700, 500);
    runMenuCommand(shell.shell->commands(), code::kSnapshot, false);
    WindowPositions read;
    QVERIFY(readWindowsConfig(read, shell.paths()));
    const WindowBox box = read[WindowSlot::Main];
    // setGeometry places the inner area, whereas the main window's box holds the outer frame with
    // its decoration. The expected values therefore come from frameGeometry and not from the
    // numbers set above.
    const QRect outer = shell.window()->frameGeometry();
    QCOMPARE(box, (WindowBox{static_cast<std::int16_t>(outer.left()),
                             static_cast<std::int16_t>(outer.top()),
                             static_cast<std::int16_t>(outer.width()),
                             static_cast<std::int16_t>(outer.height())}));
}

// Checks the view in three steps: the colours it paints, its layout after resizing, and the keys
// that move its zoom slider and scroller.
void ShellTest::theArrangeViewShowsTheSongBelowTheMenus() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    MainWindow& window = *shell.window();
    gui::ArrangeView& view = window.arrange();
    const Project& project = shell.project();
    QCOMPARE(window.centralWidget(), &view);
    // One set of position displays, the view's own, in its corner.
    const QList<PositionDisplays*> displays = window.findChildren<PositionDisplays*>();
    QCOMPARE(displays.size(), 1);
    QCOMPARE(displays.front()->parentWidget(), &view);
    QCOMPARE(displays.front()->pos(), QPoint(0, 0));

    // RGB32 has no transparency, so a pixel can be compared directly with the pen's opaque colour.
    const QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int shown = 0;
    for (int track = 0; track < songs.tracks; ++track) {
        // Tracks without a sequence have no box to sample. The count of sampled tracks is checked
        // after the loop, so that a song with nothing to show cannot pass.
        if (project.track(track).sequences == nullptr) continue;
        ++shown;
        const QPoint at = insideFirstSequence(project, view, track);
        const int pen = PenTable::channelPen(project.track(track).channel);
        QCOMPARE(QColor(image.pixel(at)), PenTable::standard().color(pen));
    }
    QCOMPARE(shown, 2);

    // Panels and scrollers follow a change of the window's size.
    for (const QSize size : {QSize(900, 700), QSize(700, 420)}) {
        window.resize(size);
        // The new size reaches the view through the event loop, hence the retry. At a window
        // height of 700 the view must end up at 700 less the menu bar's height. The layout is
        // fetched only after that, since it depends on the view's size.
        QTRY_COMPARE(view.height(), size.height() - window.menuBar()->height());
        const ArrangeLayout l = view.layout();
        QCOMPARE(window.infoPanel().geometry().topLeft(), l.infoPanelRect().topLeft());
        QCOMPARE(window.transportBar().geometry().topLeft(), l.transportBarRect().topLeft());
        QScrollBar* beats = nullptr;
        // The view holds more than one kind of slider and scroller, so the accessible name picks
        // out the right one.
        for (QScrollBar* bar : view.findChildren<QScrollBar*>())
            if (bar->accessibleName() == "Beats") beats = bar;
        QVERIFY(beats != nullptr);
        QCOMPARE(beats->geometry(), l.horizontalScrollerRect());
    }

    // The main keys that zoom and scroll reach the view's slider and
    // scroller.
    auto control = [&view](const char* name) {
        for (QAbstractSlider* slider : view.findChildren<QAbstractSlider*>())
            if (slider->accessibleName() == name) return slider;
        // The cast gives this return the same type as the one in the loop; a lambda without a
        // declared return type does not compile if the two differ.
        return static_cast<QAbstractSlider*>(nullptr);
    };
    const int zoom = project.view.arrangeZoom;
    QTest::keyClick(&window, Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(project.view.arrangeZoom > zoom);
    QCOMPARE(control("Zoom")->value(), int(project.view.arrangeZoom));
    QTest::keyClick(&window, Qt::Key_Right);
    QVERIFY(project.view.arrangeLeftTick > 0);
    // The scroller counts in steps of 256 ticks and the division drops the rest: a left edge at
    // tick 512 stands at 2, and so does one at 600.
    QCOMPARE(control("Beats")->value(), project.view.arrangeLeftTick / 256);
}

// Guards the cost of playback: a moving position may repaint narrow cursor strips and the position
// displays, but not the whole view or the panels.
void ShellTest::aPositionUpdateWhilePlayingRepaintsOnlyCursorsAndDisplays() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    Project& project = shell.project();
    MainWindow& window = *shell.window();
    gui::ArrangeView& view = window.arrange();
    // With following on, the view could scroll after the position and repaint far more than the
    // cursor.
    project.view.followSwitch = 0;
    QTest::keyClick(&window, Qt::Key_Space);
    QCOMPARE(project.playState.load(), PlayState::Playing);
    QTRY_VERIFY_WITH_TIMEOUT(project.songPosition.load() > 0, 5000);
    QTest::qWait(50);  // the Play button's and the menus' repaints are done

    // Created after the wait above, so that the repaints caused by starting playback are not
    // counted.
    PaintSpy spy(window);
    for (int step = 0; step < 5; ++step) {
        // Moves the song through ticks 1024, 1280, 1536, 1792 and 2048 and serves the signal by
        // hand. Events are processed after each step because Qt merges pending updates; left to
        // the end, the steps would show as one repaint.
        project.songPosition.store(Tick{(step + 4) * 256});
        shell.shell->servePositionSignal();
        QCoreApplication::processEvents();
    }
    QTest::keyClick(&window, Qt::Key_Space);  // stopped before the checks can fail

    const QRect displays = window.positionDisplays().geometry();
    // Without this check a view that painted nothing would pass the loop below unnoticed.
    QVERIFY(!spy.painted[&view].isEmpty());
    for (const QRect& r : spy.painted[&view]) {
        // A strip up to two pixels wide counts as a cursor. Anything wider must lie wholly inside
        // the displays' rectangle.
        const bool cursor = r.width() <= 2;
        QVERIFY2(cursor || displays.contains(r),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
    }
    // Nothing else of the window but the displays and what they hold.
    for (const auto& [widget, region] : spy.painted) {
        // The view's own rectangles have been checked above, and an empty region means that
        // nothing was painted.
        if (widget == &view || region.isEmpty()) continue;
        const auto* painted = qobject_cast<QWidget*>(widget);
        QVERIFY2(painted == &window.positionDisplays() ||
                     window.positionDisplays().isAncestorOf(painted),
                 qPrintable(widget->metaObject()->className()));
    }
}

// Ties an editor window to its sequence: it opens on a double-click, is reused by the next one,
// and goes when the sequence is deleted.
void ShellTest::aDoubleClickOpensTheEditorThatDeletingTheSequenceCloses() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    Project& project = shell.project();
    MainWindow& window = *shell.window();
    gui::ArrangeView& view = window.arrange();
    const Sequence& sequence = *project.track(1).sequences;
    const QPoint at = insideFirstSequence(project, view, 1);
    QVERIFY(openEditorWindow() == nullptr);

    QTest::mouseClick(&view, Qt::LeftButton, {}, at);  // marks it and makes it the active one
    QTest::mouseDClick(&view, Qt::LeftButton, {}, at);
    QTRY_VERIFY(openEditorWindow() != nullptr);  // once the double-click's handler has ended
    // A QPointer turns null when the window is destroyed, so it can still be asked after the
    // deletion below.
    QPointer<QWidget> editor = openEditorWindow();
    const QString expected = QStringLiteral("Editor [ %1: %2 ]")
                                 .arg(project.track(1).name.c_str(), sequence.source().name.c_str());
    QVERIFY2(editor->windowTitle().startsWith(expected), qPrintable(editor->windowTitle()));
    QVERIFY(editor->findChild<QMenuBar*>() != nullptr);

    // A second double-click brings the same window.
    QTest::mouseDClick(&view, Qt::LeftButton, {}, at);
    // Comparing the pointers shows that the existing window was reused and not closed and
    // replaced.
    QCOMPARE(openEditorWindow(), editor.data());

    // Its sequence goes: the window with it.
    QTest::keyClick(&window, Qt::Key_Delete);
    // After the deletion just the address of the sequence is compared, its contents are not read.
    // The track may be empty now or start with another sequence.
    QVERIFY(project.track(1).sequences == nullptr || project.track(1).sequences != &sequence);
    // Hidden or destroyed both count as closed, and either may take a few turns of the event loop.
    QTRY_VERIFY(editor.isNull() || !editor->isVisible());
}

// Checks one deletion through undo and redo: the song, the menu texts, the enabled state and the
// mark in the title move together.
void ShellTest::ctrlZBringsADeletedSequenceBackAndCtrlShiftZRemovesItAgain() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    Project& project = shell.project();
    MainWindow& window = *shell.window();
    gui::ArrangeView& view = window.arrange();
    // Kept to check identity: undo must put the very same object back into the track, not an equal
    // copy, so the deletion may not destroy it while the history can still restore it.
    Sequence* sequence = project.track(1).sequences;
    const Tick start = sequence->start;
    const QString title = window.windowTitle();
    QAction* undo = window.menus().action(code::kUndo);
    QAction* redo = window.menus().action(code::kRedo);
    QVERIFY(!undo->isEnabled() && !redo->isEnabled());

    QTest::mouseClick(&view, Qt::LeftButton, {}, insideFirstSequence(project, view, 1));
    QVERIFY(sequence->marked);
    QTest::keyClick(&window, Qt::Key_Delete);
    QVERIFY(project.track(1).sequences != sequence);
    QCOMPARE(undo->text(), QString("Undo Delete Sequences"));
    QVERIFY(undo->isEnabled() && !redo->isEnabled());
    // The star goes in after the six letters of the program's name: "Trelvo [ ..." becomes
    // "Trelvo* [ ...".
    QCOMPARE(window.windowTitle(), title.left(6) + "*" + title.mid(6));

    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(project.track(1).sequences, sequence);
    QCOMPARE(project.track(1).sequences->start, start);
    QCOMPARE(redo->text(), QString("Redo Delete Sequences"));
    QCOMPARE(window.windowTitle(), title);  // back as loaded
    // The arrange view shows it again: its row was asked to be redrawn and
    // the view served the request.
    QCOMPARE(project.row(1).redraw, RedrawRequest::None);

    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(project.track(1).sequences != sequence);
    QCOMPARE(undo->text(), QString("Undo Delete Sequences"));
    QVERIFY(!redo->isEnabled());
    // With nothing left to redo, the entry drops the command's name and shows the bare word.
    QCOMPARE(redo->text(), QString("Redo"));
}

// Unlike the drop on an unchanged project, this one asks about saving. Cancel must stop the drop,
// Save must write the old project before the new song takes its place.
void ShellTest::aDropWithUnsavedChangesAsksToSaveThem() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    auto drop = [&] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(songs.midi.string()))});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(shell.window(), &enter);
        QDropEvent event(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shell.window(), &event);
    };
    // Muting the active track, here track 0, is the unsaved change.
    QTest::keyClick(shell.window(), Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(shell.project().track(0).mute.load(), std::uint16_t{1});
    QString question;
    answerNext("Cancel", &question);
    drop();
    QCOMPARE(question, QString("The project has unsaved changes.\nSave them first?"));
    QCOMPARE(shell.project().track(0).mute.load(), std::uint16_t{1});

    // Save writes the project to its file and the drop goes on, with no
    // second question.
    answerNext("Save");
    drop();
    QVERIFY(!shell.project().history.hasUnsavedChanges());
    QVERIFY(shell.window()->windowTitle().endsWith("song.mid ]"));
    // By now the shell holds the dropped song, so the saved change can be seen only by loading the
    // project file into a separate object.
    Project saved;
    QVERIFY(loadProject(saved, songs.project));
    QCOMPARE(saved.track(0).mute.load(), std::uint16_t{1});
}

// Supplies main() with an application object and runs the slots in the order of their declaration
// in the class. The two tests defined below therefore still run before the closing test.
QTEST_MAIN(ShellTest)
#include "ShellTest.moc"

void ShellTest::theSettingsWindowsOpenOnceWithTheToolStrip() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    // Both windows stay open after the loop; the snapshot check further down relies on that.
    for (const auto& [command, name] : {std::pair{code::kSettings, "projectSettings"},
                                        std::pair{code::kEnvironment, "environmentSettings"}}) {
        runMenuCommand(shell.shell->commands(), command, false);
        QWidget* window = visibleWindow(QString::fromLatin1(name));
        QVERIFY2(window != nullptr, name);
        auto* strip = window->findChild<QMenuBar*>();
        QVERIFY(strip != nullptr);
        QStringList titles;
        for (QAction* menu : strip->actions()) titles << menu->text();
        QCOMPARE(titles, (QStringList{"Program", "Project"}));
        // Again: the open one comes to the front.
        runMenuCommand(shell.shell->commands(), command, false);
        QCOMPARE(countWindows(QString::fromLatin1(name)), 1);
    }

    // The transport keys reach the player from a tool window too.
    QWidget* settings = visibleWindow(QStringLiteral("projectSettings"));
    settings->setFocus();
    QTest::keyClick(settings, Qt::Key_Space);
    QCOMPARE(shell.project().playState.load(), PlayState::Playing);
    QTest::keyClick(settings, Qt::Key_Space);
    QCOMPARE(shell.project().playState.load(), PlayState::Stopped);

    // Snapshot records the open windows with their inner size.
    settings->move(60, 70);
    settings->resize(700, 640);
    runMenuCommand(shell.shell->commands(), code::kSnapshot, false);
    WindowPositions read;
    QVERIFY(readWindowsConfig(read, shell.paths()));
    // For this window the recorded size is the one given to resize(), without the frame, so the
    // numbers set above come back unchanged.
    QCOMPARE(read[WindowSlot::ProjectSettings].width, std::int16_t{700});
    QCOMPARE(read[WindowSlot::ProjectSettings].height, std::int16_t{640});
    QVERIFY(read[WindowSlot::Environment].width > 0);

    // New replaces the project under the open window: it shows the new one,
    // and closing it leaves nothing of the old one in the new.
    auto samplerField = [settings] {
        return settings->findChild<QWidget*>(QStringLiteral("samplerProject"))->findChild<QLineEdit*>();
    };
    QLineEdit* sampler = samplerField();
    QVERIFY(sampler != nullptr);
    // The text is put in without leaving the field. If the window kept it past New, closing could
    // write the old path into the new project.
    sampler->setText(QStringLiteral("/old.kproj"));
    answerNext("Yes");
    runMenuCommand(shell.shell->commands(), code::kNew, false);
    QVERIFY(samplerField()->text().isEmpty());

    settings->close();
    QTRY_VERIFY(visibleWindow(QStringLiteral("projectSettings")) == nullptr);
    QVERIFY(shell.project().samplerProjectPath.empty());
    // The closed window's box stays in the shell's positions, with the width it had when it was
    // open.
    QCOMPARE(shell.shell->windowPositions()[WindowSlot::ProjectSettings].width, std::int16_t{700});
}

// Applies a changed screen setting while the song plays. The main window is replaced, but project
// and player must live on untouched.
void ShellTest::aScreenChangeReopensTheMainWindowAroundTheSong() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    const QPointer<MainWindow> first = shell.window();
    runMenuCommand(shell.shell->commands(), code::kSettings, false);
    runMenuCommand(shell.shell->commands(), code::kEnvironment, false);
    QWidget* environment = visibleWindow(QStringLiteral("environmentSettings"));
    QVERIFY(environment != nullptr);
    auto* useDesktop = environment->findChild<QCheckBox*>(QStringLiteral("useDesktop"));
    useDesktop->click();
    QTest::keyClick(environment, Qt::Key_Space);
    QCOMPARE(shell.project().playState.load(), PlayState::Playing);
    // Created after the first opening, so the wait below can be ended by the reopening alone.
    QSignalSpy reopened(shell.shell.get(), &ProgramShell::mainWindowOpened);
    for (QPushButton* button : environment->findChildren<QPushButton*>())
        if (button->text() == "Use") button->click();
    // wait() counts signals that arrive while it runs, so this also requires the window to be
    // reopened from the event loop and not inside the button's click.
    QVERIFY(reopened.wait(5000));
    // The old window must really be destroyed by now, not just hidden.
    QVERIFY(first.isNull());
    QVERIFY(shell.window() != nullptr);
    QVERIFY(shell.window()->isFullScreen());
    QCOMPARE(shell.shell->settings().wb_screen, std::uint16_t{0});
    QCOMPARE(shell.project().trackCount, songs.tracks);
    QVERIFY(shell.project().track(0).sequences != nullptr);
    // The project settings went with the old main window; the song plays on.
    QCOMPARE(countWindows(QStringLiteral("projectSettings")), 0);
    QCOMPARE(shell.project().playState.load(), PlayState::Playing);
    // The new window's keys must act on the same playback that was started before the change.
    QTest::keyClick(shell.window(), Qt::Key_Space);
    QCOMPARE(shell.project().playState.load(), PlayState::Stopped);
}
