// The program's shell on the real model: start-up, the keys and menus, the
// requesters that guard quitting and deleting, and the files it writes.
#include <fstream>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMimeData>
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
#include "gui/app/MenuTable.h"
#include "gui/app/ProgramShell.h"
#include "midi/PlayerThread.h"
#include "project/Project.h"
#include "settings/WindowsConfig.h"
#include "support/SmallSmf.h"
#include "support/TemporaryFolder.h"

using namespace trelvo;
using namespace trelvo::gui;

namespace {

// Answers the next modal dialog with the button labelled `label`, noting
// its text.
void answerNext(const QString& label, QString* text = nullptr) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, label, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        timer->stop();
        timer->deleteLater();
        if (text != nullptr) *text = box->text();
        for (QPushButton* button : box->findChildren<QPushButton*>())
            if (button->text() == label) button->click();
    });
    timer->start();
}

// Two tracks with notes, as a MIDI file and as the project converting it
// gives.
struct Songs {
    test::TemporaryFolder folder;
    std::filesystem::path midi;
    std::filesystem::path project;
    int tracks = 0;  // what importing the MIDI file gives

    Songs() {
        std::vector<test::SmfNote> notes;
        for (int i = 0; i < 64; ++i) {
            notes.push_back(test::smfOn(static_cast<std::uint32_t>(i * 256), 60 + i % 12, 100, i % 2));
            notes.push_back(test::smfOff(static_cast<std::uint32_t>(i * 256 + 200), 60 + i % 12, i % 2));
        }
        midi = folder.write("song.mid", test::smallSmf(notes));
        Project converted;
        importSmf(converted, midi);
        tracks = converted.trackCount;
        project = folder / "song.trelvo";
        saveProject(converted, project);
    }
};

class Shell {
public:
    Shell(const Songs& songs, std::optional<std::filesystem::path> file,
          std::chrono::milliseconds titleTime = std::chrono::milliseconds(0))
        : paths_(songs.folder / "progdir", songs.folder / "user") {
        std::filesystem::create_directories(songs.folder / "progdir/System");
        // No sound card here: the built-in synth stays off, or its message
        // would wait for an answer at start-up.
        std::ofstream(songs.folder / "progdir/System/environment.config") << "soundfont=\n";
        // The program's pictures, for the title window.
        const std::filesystem::path installed = qEnvironmentVariable("TRELVO_PROGDIR").toStdString();
        if (!installed.empty())
            std::filesystem::create_directory_symlink(installed / "System/Graphics",
                                                      songs.folder / "progdir/System/Graphics");
        ShellOptions options{paths_, [](std::string_view name) -> std::optional<std::string> {
                                 if (name == "TRELVO_MIDI") return "internal";
                                 return std::nullopt;
                             },
                             std::move(file), "internal", titleTime};
        shell = std::make_unique<ProgramShell>(std::move(options));
    }

    void startAndOpen() {
        QSignalSpy opened(shell.get(), &ProgramShell::mainWindowOpened);
        shell->start();
        QVERIFY(opened.count() == 1 || opened.wait(5000));
        window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }

    MainWindow* window() const { return shell->mainWindow(); }
    Project& project() const { return shell->project(); }
    const ProgramPaths& paths() const { return paths_; }

    std::unique_ptr<ProgramShell> shell;

private:
    ProgramPaths paths_;
};

}  // namespace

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
    // Last: a Yes ends the application's event loops for good.
    void closingAsksTheQuitQuestion();
};

void ShellTest::titleShowsBeforeTheMainWindowForAtLeastItsTime() {
    Songs songs;
    Shell shell(songs, songs.project, std::chrono::milliseconds(400));
    QSignalSpy opened(shell.shell.get(), &ProgramShell::mainWindowOpened);
    QElapsedTimer clock;
    clock.start();
    shell.shell->start();
    QVERIFY(shell.shell->titleWindow() != nullptr);
    QVERIFY(shell.shell->titleWindow()->isVisible());
    QVERIFY(shell.window() == nullptr);
    // The song is in before the window opens.
    QCOMPARE(shell.project().trackCount, songs.tracks);
    QVERIFY(opened.wait(5000));
    QVERIFY(clock.elapsed() >= 400);
    QVERIFY(shell.shell->titleWindow() == nullptr);
    QVERIFY(shell.window()->isVisible());
    QVERIFY(shell.window()->windowTitle().startsWith("Trelvo [ ..."));
    QVERIFY(shell.window()->windowTitle().endsWith("song.trelvo ]"));
}

void ShellTest::aMidiFileIsImportedWhateverItsName() {
    Songs songs;
    const auto disguised = songs.folder / "take.trelvo";
    std::filesystem::copy_file(songs.midi, disguised);
    Shell shell(songs, disguised);
    shell.startAndOpen();
    QCOMPARE(shell.project().trackCount, songs.tracks);
    QVERIFY(shell.project().projectPath.empty());
    QCOMPARE(QString(shell.project().midiFilePath.c_str()), QString::fromStdString(disguised.string()));
    QVERIFY(shell.window()->windowTitle().endsWith("take.trelvo ]"));
}

void ShellTest::spaceStartsAndStopsPlaybackAndTheStructureMenusFollow() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    Project& project = shell.project();
    MenuActions& menus = shell.window()->menus();

    QTest::keyClick(shell.window(), Qt::Key_Space);
    QCOMPARE(project.playState.load(), PlayState::Playing);
    QVERIFY(!menus.action(code::kTrackAdd)->isEnabled());
    QVERIFY(!menus.action(code::kSeqPaste)->isEnabled());
    QVERIFY(menus.action(code::kTrackMute)->isEnabled());
    // The player's position signal reaches the loop.
    QTRY_VERIFY_WITH_TIMEOUT(project.songPosition.load() > 0, 5000);

    QTest::keyClick(shell.window(), Qt::Key_Space);
    QCOMPARE(project.playState.load(), PlayState::Stopped);
    QVERIFY(menus.action(code::kTrackAdd)->isEnabled());
    QVERIFY(project.songPosition.load() > 0);
    // 0 rewinds a stopped song.
    QTest::keyClick(shell.window(), Qt::Key_0);
    QCOMPARE(project.songPosition.load(), 0);
}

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
        project.view = shell.project().view;
        QVERIFY(writeSong(project, converted));
    }
    std::filesystem::resize_file(saved, 4);  // Save writes it anew
    QTest::keyClick(shell.window(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(test::readTextFile(saved), test::readTextFile(converted));
}

void ShellTest::aPortNameTheServiceLacksIsReported() {
    Songs songs;
    {
        Project project;
        QVERIFY(loadProject(project, songs.project));
        project.ports.output(0).clusterName = Name("out.synth:midi_in");
        QVERIFY(saveProject(project, songs.project));
    }
    QString message;
    answerNext("Okay", &message);
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    QCOMPARE(message, QString("This project was created in another midi configuration.\n"
                              "Please adjust port settings."));
    // The song is there all the same.
    QCOMPARE(shell.project().trackCount, songs.tracks);
}

void ShellTest::aDroppedFileOpensAfterTheQuestion() {
    Songs songs;
    Shell shell(songs, std::nullopt);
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
    QString question;
    answerNext("No", &question);
    drop();
    QCOMPARE(question, QString("Really open project?"));
    QCOMPARE(shell.project().trackCount, 1);
    answerNext("Yes");
    drop();
    QCOMPARE(shell.project().trackCount, songs.tracks);
    QVERIFY(shell.window()->windowTitle().endsWith("song.mid ]"));
}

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
    answerNext("Yes");
    shell.window()->close();
    QVERIFY(shell.shell->quitting());
}

void ShellTest::shiftWithALaneEntryShowsItInEveryTrack() {
    Songs songs;
    Shell shell(songs, songs.project);
    shell.startAndOpen();
    Project& project = shell.project();
    runMenuCommand(shell.shell->commands(), code::kLaneVolume + 1, false);  // Panorama
    QCOMPARE(project.track(0).automationLane, 2);
    QCOMPARE(project.track(1).automationLane, 0);
    runMenuCommand(shell.shell->commands(), code::kLaneVolume, true);
    QCOMPARE(project.track(0).automationLane, 1);
    QCOMPARE(project.track(1).automationLane, 1);
}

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

void ShellTest::snapshotWritesTheMainWindowBox() {
    Songs songs;
    Shell shell(songs, std::nullopt);
    shell.startAndOpen();
    shell.window()->setGeometry(30, 40, 700, 500);
    runMenuCommand(shell.shell->commands(), code::kSnapshot, false);
    WindowPositions read;
    QVERIFY(readWindowsConfig(read, shell.paths()));
    const WindowBox box = read[WindowSlot::Main];
    const QRect outer = shell.window()->frameGeometry();
    QCOMPARE(box, (WindowBox{static_cast<std::int16_t>(outer.left()),
                             static_cast<std::int16_t>(outer.top()),
                             static_cast<std::int16_t>(outer.width()),
                             static_cast<std::int16_t>(outer.height())}));
}

QTEST_MAIN(ShellTest)
#include "ShellTest.moc"
