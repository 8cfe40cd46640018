#pragma once

#include <QImage>
#include <QTest>

#include "editing/EditorSession.h"
#include "gui/editor/EditorView.h"
#include "model/EventList.h"
#include "project/ProjectReset.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"

namespace trelvo::gui::test {

using trelvo::test::noteOff;
using trelvo::test::noteOn;

// 800 x 600, the view at tick 1024 with 8 pixels a sixteenth (a tick is
// 1/8 pixel), rows of 12 from C 3 (key 60) at the bottom: the C 3 bar is
// y 510..521, the D 3 bar 497..508, the E 3 bar 484..495. The sequence
// starts at 1024 on track 0 (port 1, channel 3) with C 3 over 0..256 and
// E 3 over 512..768.
struct EditorFixture {
    EditorFixture() {
        newProject(project);
        project.track(0).port = 1;
        project.track(0).channel = 2;
        sequence = trelvo::test::addSequence(project, 0, 1024, 1024 + 4096,
                                             {noteOn(0, 60, 90), noteOff(256, 60), noteOn(512, 64, 70),
                                              noteOff(768, 64)});
        session.open(project, *sequence);
        view.resize(800, 600);
        view.show();
        view.showSequence(1024);
        place();
        song.midi.clear();
    }
    // The view state the coordinates above belong to.
    void place() {
        EditorViewState& v = project.editorView;
        v.leftTick = 1024;
        v.zoom = 8;
        v.rowHeight = 12;
        v.lowestWhiteKey = 35;
        v.gridExponent = 6;
        v.lengthIndex = 2;
        v.editorMode = 0;
        view.redraw(EditorRedraw::Events);
    }
    static int x(Tick absolute) { return 72 + static_cast<int>((absolute - 1024) / 8); }
    // The lower halves of the rows (the upper half of C or D is the black key).
    static constexpr int kC3 = 519;
    static constexpr int kCSharp3 = 512;
    static constexpr int kD3 = 506;
    static constexpr int kE3 = 490;

    QImage shot() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }
    std::vector<Event> events() const { return trelvo::test::eventsOf(*sequence); }

    void press(QPoint at, Qt::KeyboardModifiers mods = {}) { QTest::mousePress(&view, Qt::LeftButton, mods, at); }
    void moveTo(QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&view, &move);
    }
    void release(QPoint at, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseRelease(&view, Qt::LeftButton, mods, at);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
        press(from, mods);
        moveTo(to);
        release(to, mods);
    }

    trelvo::test::TestProject song;
    Project& project = song.project;
    Sequence* sequence = nullptr;
    EditorSession session;
    EditorView view{project, session};
};

}  // namespace trelvo::gui::test
