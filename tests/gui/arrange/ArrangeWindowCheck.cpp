// The arrange view in a real top-level window, for the runs under Xvfb that
// drive it with xdotool (ArrangeWindowCheck.sh). Prints "ready" once shown;
// on the key q it prints what the song became and quits.
#include <cstdio>

#include <QApplication>
#include <QKeyEvent>

#include "gui/arrange/ArrangeView.h"
#include "gui/draw/ImageLibrary.h"
#include "project/ProjectReset.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"

namespace {

class CheckWindow final : public trelvo::gui::ArrangeView {
public:
    using ArrangeView::ArrangeView;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Everything but q goes on to the view's own handler, so the keys the script sends still
        // work on the arrange view.
        if (event->key() != Qt::Key_Q) return ArrangeView::keyPressEvent(event);
        report();
        QApplication::quit();
    }

private:
    void report() const;
};

// Set in main before the window exists. It points at main's local project, which outlives the
// event loop, so it is valid whenever a key event calls report().
trelvo::Project* song = nullptr;

void CheckWindow::report() const {
    const trelvo::Project& p = *song;
    std::printf("mute0=%d songLength=%d", p.track(0).mute.load(), p.songLength);
    for (int t = 0; t < p.trackCount; ++t) {
        std::printf(" track%d=", t);
        // Walks the track's linked list and prints "start..end," for each entry, with an "a"
        // before the comma for an alias. A track without sequences prints only its "trackN=".
        for (const trelvo::Sequence* s = p.track(t).sequences; s != nullptr; s = s->next)
            std::printf("%d..%d%s,", s->start, s->end, s->isAlias() ? "a" : "");
    }
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    trelvo::Project project;
    song = &project;
    trelvo::newProject(project);
    project.trackCount = 4;
    // One sequence on each of the four tracks, with 0, 1024, 2048 and 3072 passed as the position.
    for (int t = 0; t < 4; ++t) {
        trelvo::Sequence* s = trelvo::newSequence(project, t, 1024 * t, true);
        trelvo::insertIntoTrack(project, t, s);
    }
    CheckWindow window(project);
    window.setHeaderImages(trelvo::gui::headerImages(trelvo::gui::ImageLibrary(std::filesystem::path(TRELVO_GRAPHICS_DIR))));
    window.setWindowTitle(QStringLiteral("Trelvo Arrange Check"));
    window.resize(1280, 800);
    window.show();
    window.activateWindow();
    window.setFocus();
    std::printf("ready\n");
    // Output to a pipe or file is buffered, and exec() blocks next, so without the flush a waiting
    // script would not see "ready".
    std::fflush(stdout);
    return QApplication::exec();
}
