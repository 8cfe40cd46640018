#pragma once

// The program's shell started on a song in a private program folder, with
// the helpers its tests share.
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "files/ProjectFile.h"
#include "files/SmfImport.h"
#include "gui/app/MainWindow.h"
#include "gui/app/ProgramShell.h"
#include "gui/arrange/ArrangeView.h"
#include "project/Project.h"
#include "support/SmallSmf.h"
#include "support/TemporaryFolder.h"

namespace trelvo::test {

using gui::ArrangeLayout;
using gui::MainWindow;
using gui::ProgramShell;
using gui::ShellOptions;

// Answers the next modal dialog with the button labelled `label`, noting
// its text.
inline void answerNext(const QString& label, QString* text = nullptr) {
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

// Records the regions each widget of a window repaints.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget& window) {
        window.installEventFilter(this);
        for (QWidget* child : window.findChildren<QWidget*>()) child->installEventFilter(this);
    }
    std::map<QObject*, QRegion> painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted[watched] += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A point inside the first sequence of a track, clear of its name and its
// note dots (which sit between the name and the bottom edge).
inline QPoint insideFirstSequence(const Project& project, const gui::ArrangeView& view, int track) {
    const ArrangeLayout l = view.layout();
    const Sequence* first = project.track(track).sequences;
    return {l.tickToX(first->start) + 4, l.rowTop(track) + project.view.trackHeight - 4};
}

inline QWidget* visibleWindow(const QString& name) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible()) return widget;
    return nullptr;
}

inline int countWindows(const QString& name) {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible()) ++count;
    return count;
}

inline QWidget* openEditorWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "editorWindow" && widget->isVisible()) return widget;
    return nullptr;
}

}  // namespace trelvo::test
