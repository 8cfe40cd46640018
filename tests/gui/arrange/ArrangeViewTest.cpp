// The widget against the real model: pixels at the window's coordinates, the
// regions a position update repaints, and gestures sent as Qt mouse events.
#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QPaintEvent>
#include <QTest>

#include "gui/arrange/ArrangeView.h"
#include "gui/draw/ImageLibrary.h"
#include "gui/draw/PenTable.h"
#include "mixer/Automation.h"
#include "model/Markers.h"
#include "project/ProjectReset.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"

namespace trelvo::gui {
namespace {

using test::addMarked;
using test::addSequence;
using test::noteOn;
using test::Span;
using test::spansOf;
using Spans = std::vector<Span>;

// QColor::rgb() returns an opaque value, so it can be compared directly with pixels of an RGB32
// image, whose alpha byte reads as 0xff.
QRgb pen(int entry) { return PenTable::standard().color(entry).rgb(); }

// 1280 x 800: header column 160, 8 pixels a beat, 19 rows of 32 from y 76.
class ArrangeViewTest : public ::testing::Test {
protected:
    // The view member already refers to the project when this body runs. Channels count from 0, so
    // 15 is shown as channel 16. Five tracks leave the rows from 5 on empty, which later tests use
    // as plain background.
    ArrangeViewTest() {
        newProject(project);
        project.trackCount = 5;
        project.track(1).channel = 15;
        view.resize(1280, 800);
    }

    // Tests change the model directly, so the view is told to redraw before it is grabbed. The
    // conversion to RGB32 gives pixels a fixed 0xff alpha, as qRgb() and pen() do.
    QImage shot() {
        view.redrawArrange();
        return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The first beat starts two pixels right of the 160 pixel header column, so beat 4 is at x
    // 194.
    static int beatX(int beat) { return 162 + 8 * beat; }
    static int rowTop(int track) { return 76 + 32 * track; }
    // One pixel inside the beat and halfway down the row, which keeps the point off the edges:
    // at(9, 4) is (235, 220).
    static QPoint at(int beat, int track) { return {beatX(beat) + 1, rowTop(track) + 16}; }

    // Without the variable nothing is written. The folder must already exist, because
    // QImage::save() does not create it and its result is ignored here.
    void saveScreenshot(const QImage& image, const char* name) {
        const QByteArray folder = qgetenv("TRELVO_SCREENSHOT_DIR");
        if (!folder.isEmpty()) image.save(QString::fromUtf8(folder) + "/" + name);
    }

    // The order of these members matters: project refers into song and view is built from project.
    // Destruction runs backwards, so the view goes before the model it reads.
    test::TestProject song;
    Project& project = song.project;
    ArrangeView view{project};
};

TEST_F(ArrangeViewTest, RowsShowChannelColoursMarksMutesAndAutomation) {
    // Beats 0 to 8 cover x 162 to 226, so the samples at x 190 below fall inside the box.
    addSequence(project, 0, 0, 2048);                    // channel 1: red, raised
    // Beats 4 to 12 cover x 194 to 258, which is why this row is sampled at x 250 and not at 190.
    addMarked(project, 1, 1024, 3072);                   // channel 16, marked: sunken
    addSequence(project, 2, 0, 1024)->mute = 1;          // muted: pen 0
    addSequence(project, 4, 0, 2048, {noteOn(256, 127), noteOn(512, 0)});
    project.track(3).automationLane = 1;                 // volume of port 0, channel 0
    // The curve starts at beat 16 and falls to 0 at beat 24. That leaves room on the left to check
    // the line before the first point, and on the right to check that the last value is held.
    project.automation.addAutomationPoint(0, 0, 0, 16 * 256, 127);
    project.automation.addAutomationPoint(0, 0, 0, 24 * 256, 0);
    // This mutes the track, not its sequence: the header picture changes, while the box is still
    // expected in its channel colour.
    project.track(0).mute = 1;
    const ImageLibrary library{std::filesystem::path(TRELVO_GRAPHICS_DIR)};
    // An assertion, because the picture comparisons further down mean nothing if a picture failed
    // to load.
    ASSERT_EQ(library.missingCount(), 0);
    view.setHeaderImages(headerImages(library));
    const QImage image = shot();
    saveScreenshot(image, "arrange-rows.png");
    const ArrangeLayout l = view.layout();

    // The text of an entry appears in the failure message. A note dot lies at 29 - key * 28 / 128
    // below the row top in integer arithmetic: key 127 gives 29 - 27 = 2, key 0 gives 29.
    struct Pixel {
        const char* what;
        int x, y;
        QRgb color;
    } pixels[] = {
        {"channel 1 fill", 190, rowTop(0) + 20, qRgb(0xff, 0x00, 0x00)},
        {"raised: light top edge", 190, rowTop(0), pen(2)},
        {"raised: dark bottom edge", 190, rowTop(0) + 31, pen(1)},
        {"channel 16 fill", 250, rowTop(1) + 20, qRgb(0xe3, 0x00, 0x7d)},
        {"marked: dark top edge", 250, rowTop(1), pen(1)},
        {"marked: light bottom edge", 250, rowTop(1) + 31, pen(2)},
        {"muted fill", 190, rowTop(2) + 20, pen(0)},
        {"even row", 600, rowTop(0) + 20, pen(29)},
        {"odd row", 600, rowTop(1) + 20, pen(28)},
        {"automation row", 600, rowTop(3) + 20, pen(25)},
        {"automation point", beatX(16), l.automationY(3, 127) - rowTop(3) + rowTop(3), pen(1)},
        {"present volume before the first point", 200, l.automationY(3, 100), pen(4)},
        {"last value to the right edge", 900, l.automationY(3, 0), pen(4)},
        {"note dot at its key", beatX(1), rowTop(4) + 29 - 127 * 28 / 128, pen(1)},
        {"a note of key 0 on the bottom line", beatX(2), rowTop(4) + 29, pen(1)},
        {"header colour box channel 1", 10, rowTop(0) + 20, qRgb(0xff, 0x00, 0x00)},
        {"header colour box channel 16", 10, rowTop(1) + 20, qRgb(0xe3, 0x00, 0x7d)},
        {"active name field", 150, rowTop(0) + 28, pen(6)},
        {"other name field", 150, rowTop(1) + 28, pen(5)},
        {"empty row header", 100, rowTop(7) + 20, pen(0)},
        {"empty row background", 600, rowTop(7) + 20, pen(28)},
        {"bar ruler", beatX(1) + 4, 63, pen(2)},
        {"loop bar", beatX(0) + 4, 69, pen(6)},
        {"song length ends the ruler in pen 0", beatX(100), 71, pen(0)},
    };
    // EXPECT rather than ASSERT, so one run reports all the wrong pixels together.
    for (const Pixel& p : pixels)
        EXPECT_EQ(image.pixel(p.x, p.y), p.color) << p.what << " at " << p.x << "," << p.y;

    // The header pictures: mute on for track 1, off for track 2, the
    // automation picture for the track whose channel has a curve.
    const QImage& muteOn = library.picture(Picture::MuteOn);
    const QImage& muteOff = library.picture(Picture::MuteOff);
    const QImage& curve = library.picture(Picture::Automation);
    // The centre is taken from the mute-on picture and used for both, which relies on the two
    // having the same size.
    const QPoint inside(muteOn.width() / 2, muteOn.height() / 2);
    // The picture's corner is at x 30, one pixel below the row top. The alpha is forced to 0xff
    // because the screenshot has none, while the loaded picture may have its own.
    EXPECT_EQ(image.pixel(QPoint(30, rowTop(0) + 1) + inside), muteOn.pixel(inside) | 0xff000000);
    EXPECT_EQ(image.pixel(QPoint(30, rowTop(1) + 1) + inside), muteOff.pixel(inside) | 0xff000000);
    // If both pictures had the same colour at this point, the two checks above could not tell them
    // apart.
    EXPECT_NE(muteOn.pixel(inside), muteOff.pixel(inside));
    // Counts the pixels in the picture's place, 18 left of the column's end, that differ from pen
    // 5. That is the name field of a track that is not active, so the count would be meaningless
    // for track 0, whose field is pen 6.
    auto drawnOnNameField = [&](int track) {
        int drawn = 0;
        for (int y = 0; y < curve.height(); ++y)
            for (int x = 0; x < curve.width(); ++x)
                drawn += image.pixel(160 - 18 + x, rowTop(track) + 1 + y) != pen(5) ? 1 : 0;
        return drawn;
    };
    EXPECT_GT(drawnOnNameField(3), 0);  // channel 1 has a curve
    EXPECT_EQ(drawnOnNameField(1), 0);  // channel 16 has none
}

TEST_F(ArrangeViewTest, ViewStateFromADamagedFileIsKeptInRange) {
    // One case lies below the ranges, with negative positions, and one at the 16-bit maximum. The
    // left tick 1000 is also no multiple of 256, so it tests the rounding to whole beats.
    struct Case {
        std::uint16_t height, zoom, column;
        Tick left;
        int first;
    } cases[] = {{0, 0, 0, -300, -5}, {65535, 65535, 65535, 1000, 5000}};
    for (const Case& c : cases) {
        project.view.trackHeight = c.height;
        project.view.arrangeZoom = c.zoom;
        project.view.nameColumnWidth = c.column;
        project.view.arrangeLeftTick = c.left;
        project.view.firstVisibleTrack = c.first;
        const QImage image = shot();
        EXPECT_FALSE(image.isNull());
        EXPECT_GE(project.view.trackHeight, 8);
        EXPECT_LE(project.view.trackHeight, 100);
        EXPECT_GE(project.view.arrangeZoom, 2);
        EXPECT_LE(project.view.arrangeZoom, 64);
        EXPECT_GE(project.view.nameColumnWidth, 60);
        EXPECT_LE(project.view.nameColumnWidth, 350);
        // A negative multiple of 256 would pass this check too, hence the separate check for the
        // sign.
        EXPECT_EQ(project.view.arrangeLeftTick % 256, 0);
        EXPECT_GE(project.view.arrangeLeftTick, 0);
        EXPECT_GE(project.view.firstVisibleTrack, 0);
        EXPECT_LE(project.view.firstVisibleTrack, 5);  // the track count
    }
    // A window too small for any row still paints.
    addSequence(project, 0, 0, 1024);
    // The view state left by the second case still applies here, so the small windows meet the
    // extreme sizes as well.
    for (QSize size : {QSize(100, 100), QSize(1, 1), QSize(400, 200)}) {
        view.resize(size);
        EXPECT_FALSE(shot().isNull());
    }
}

// What is saved must not depend on the window: resizing and painting only
// read it, and the rows are refitted only when the window asks.
TEST_F(ArrangeViewTest, PaintingAndResizingLeaveTheSavedViewAlone) {
    project.view.trackHeight = 37;  // no whole number of rows in 1280 x 800
    project.view.arrangeZoom = 20;
    const ArrangeViewState before = project.view;
    for (QSize size : {QSize(1280, 800), QSize(700, 300), QSize(1600, 1000)}) {
        view.resize(size);
        // Grabbed directly and not through shot(), whose redrawArrange() would be more than the
        // painting and resizing under test.
        EXPECT_FALSE(view.grab().isNull());
        EXPECT_EQ(project.view.trackHeight, before.trackHeight);
        EXPECT_EQ(project.view.arrangeZoom, before.arrangeZoom);
        EXPECT_EQ(project.view.arrangeLeftTick, before.arrangeLeftTick);
        EXPECT_EQ(project.view.firstVisibleTrack, before.firstVisibleTrack);
    }
    // The transient counts follow the size all the same.
    EXPECT_EQ(project.view.visibleRows, view.layout().visibleTracks());
    // The window is still 1600 x 1000 from the last pass of the loop, so the expected height is
    // fitted to 1000.
    view.fitRows();
    EXPECT_EQ(project.view.trackHeight, fitTrackHeight(1000, 37));
}

TEST_F(ArrangeViewTest, CursorLinesAreComplementedAcrossTheRows) {
    project.songPosition = 4 * 256;
    project.editPosition = 8 * 256;
    const QImage image = shot();
    // The exclusive or flips the three colour bytes and leaves the alpha at 0xff.
    const QRgb inverted = pen(28) ^ 0x00ffffff;
    EXPECT_EQ(image.pixel(beatX(4), rowTop(5) + 1), inverted);
    EXPECT_EQ(image.pixel(beatX(4) + 1, rowTop(5) + 1), inverted);  // two pixels wide
    EXPECT_EQ(image.pixel(beatX(4) + 2, rowTop(5) + 1), pen(28));
    // Dashed four on, four off from the top of the bar ruler; a beat that
    // starts no bar has only a short line at the ruler's bottom.
    project.editPosition = 9 * 256;
    // The pattern repeats every eight pixels: 58 and 66 lie in dashes and 62 in the gap between
    // them. The sample at y 244 is 23 periods and 2 pixels below 58, still in a dash, and 248 is
    // in the next gap, so the pattern runs on from the ruler into the rows without restarting.
    const QImage dashed = shot();
    EXPECT_EQ(dashed.pixel(beatX(9), 58), pen(2) ^ 0x00ffffff);
    EXPECT_EQ(dashed.pixel(beatX(9), 62), pen(2));
    EXPECT_EQ(dashed.pixel(beatX(9), 66), pen(2) ^ 0x00ffffff);
    EXPECT_EQ(dashed.pixel(beatX(9), rowTop(5) + 10 - 2), pen(28) ^ 0x00ffffff);  // 80 from the top
    EXPECT_EQ(dashed.pixel(beatX(9), rowTop(5) + 10 + 2), pen(28));
}

// Records the regions the view repaints.
class PaintSpy : public QObject {
public:
    QRegion painted;
    // Returning false passes the event on, so the view still paints as usual while its regions are
    // collected.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(ArrangeViewTest, APositionUpdateRepaintsOnlyTheCursorLinesAndDisplays) {
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    PaintSpy spy;
    // Installed after the window is exposed, so that the first full paint is not counted.
    view.installEventFilter(&spy);
    project.songPosition = 10 * 256;
    view.songPositionChanged();
    // Repaints asked for with update() wait in the event queue, and this delivers them.
    QCoreApplication::processEvents();
    const QRect rows = view.layout().trackAreaRect();
    EXPECT_FALSE(spy.painted.isEmpty());
    for (const QRect& r : spy.painted) {
        const bool cursor = r.width() <= 2;
        // QRect::right() is the last pixel inside, so this means a rectangle wholly within the
        // header column and above the rows.
        const bool displays = r.bottom() < rows.top() && r.right() < 160;
        EXPECT_TRUE(cursor || displays) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
    // Without this check, repainting the displays alone and forgetting the new cursor line would
    // pass.
    EXPECT_TRUE(spy.painted.intersects(QRect(beatX(10), rows.top(), 2, 10)));
}

TEST_F(ArrangeViewTest, FollowingJumpsTheViewDuringPlayback) {
    project.view.followSwitch = 1;
    view.redrawArrange();
    const int beats = project.view.visibleBeats;
    project.songPosition = (beats - 4) * 256 + 32;  // less than a bar before the right edge
    view.songPositionChanged();
    // The 32 ticks past the beat are dropped, since the left edge stays on whole beats.
    EXPECT_EQ(project.view.arrangeLeftTick, (beats - 4) * 256);
}

TEST_F(ArrangeViewTest, MouseDragsAgainstTheModel) {
    // Two rows down from the last track: nothing moves past it.
    addMarked(project, 3, 0, 1024);
    addMarked(project, 4, 2048, 3072);
    // The grabbed box is already on the last of the five tracks. The box on track 3 would have
    // room for one row down, but the marked boxes move as a group, so both stay on their tracks
    // and shift by two beats, 512 ticks.
    QTest::mousePress(&view, Qt::LeftButton, {}, at(9, 4));
    QTest::mouseMove(&view, at(10, 5));
    QTest::mouseMove(&view, at(11, 6));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, at(11, 6));
    EXPECT_EQ(spansOf(project, 3), (Spans{{512, 1536}}));
    EXPECT_EQ(spansOf(project, 4), (Spans{{2560, 3584}}));

    // Alt: the original stays, a new alias moves.
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(40, 0));  // unmarks all
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(3, 3));
    QTest::mousePress(&view, Qt::LeftButton, Qt::AltModifier, at(3, 3));
    QTest::mouseMove(&view, at(3, 2));
    // The last move was still at beat 3, so the release position itself must count: 20 - 3 = 17
    // beats, or 4352 ticks.
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::AltModifier, at(20, 2));
    EXPECT_EQ(spansOf(project, 3), (Spans{{512, 1536}}));
    // An assertion, because the next check reads the first sequence of the track.
    ASSERT_EQ(spansOf(project, 2), (Spans{{512 + 17 * 256, 1536 + 17 * 256}}));
    EXPECT_TRUE(test::sequencesOf(project, 2)[0]->isAlias());
}

TEST_F(ArrangeViewTest, BarRulerClicks) {
    project.loop.start = 4096;
    project.loop.end = 8192;
    QTest::mousePress(&view, Qt::LeftButton, {}, {beatX(8) + 1, 65});
    QTest::mouseMove(&view, {beatX(6) + 1, 65});
    QTest::mouseRelease(&view, Qt::LeftButton, {}, {beatX(4) + 1, 65});
    EXPECT_EQ(project.loop.start.load(), 4096);  // drawn leftwards: unchanged
    EXPECT_EQ(project.loop.end.load(), 8192);
    // The position comes from the press at beat 8, not from the release at beat 4.
    EXPECT_EQ(project.songPosition.load(), 8 * 256);

    QTest::mouseClick(&view, Qt::LeftButton, Qt::AltModifier, {beatX(20) + 1, 65});
    EXPECT_EQ(project.songLength, 40);
}

TEST_F(ArrangeViewTest, DoubleClickOnTheActiveSequenceAsksForTheEditor) {
    Sequence* s = addSequence(project, 0, 0, 2048);
    Sequence* opened = nullptr;
    QObject::connect(&view, &ArrangeView::editorRequested, [&](Sequence* sequence) { opened = sequence; });
    QTest::mouseClick(&view, Qt::LeftButton, {}, at(3, 0));  // what precedes a double-click
    QTest::mouseDClick(&view, Qt::LeftButton, {}, at(3, 0));
    EXPECT_EQ(opened, s);
}

TEST_F(ArrangeViewTest, TheOverviewAndTheTextMarkerChooserMoveTheView) {
    project.songLength = 400;
    view.redrawArrange();
    const int beats = project.view.visibleBeats;
    const QRect overview = view.layout().overviewRect();
    // (1280 - 4 - 418) / 400 pixels a beat: x 418 + 429 is beat 200.
    QTest::mouseClick(&view, Qt::LeftButton, {}, {418 + 429, overview.center().y()});
    // The clicked beat ends up in the middle of the window, with the half width rounded down to
    // whole beats.
    EXPECT_EQ(project.view.arrangeLeftTick, (200 - beats / 2) * 256);

    Marker* intro = addMarker(project, MarkerType::Text, 4096, 0, 0);
    intro->text.assign("Intro");
    Tick located = -1;
    QObject::connect(&view, &ArrangeView::locateRequested, [&](Tick position) { located = position; });
    QStringList listed;
    // Queued before the click, because the open menu keeps the click from returning. The timer
    // then fires in the menu's own event loop, chooses an entry and closes the menu so that the
    // test can go on.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        for (QAction* action : menu->actions()) listed << action->text();
        // Entry 0 is the beginning of the song, so entry 1 is the marker added above.
        menu->actions().at(1)->trigger();
        menu->close();
    });
    QTest::mouseClick(view.findChild<QToolButton*>(), Qt::LeftButton);
    EXPECT_EQ(listed, (QStringList{"Beginning", "Intro"}));
    EXPECT_EQ(located, 4096);
}

TEST_F(ArrangeViewTest, TheWheelScrollsTracksAndBeatsAndSwapsWithAlt) {
    project.trackCount = 60;
    view.redrawArrange();
    const int beats = project.view.visibleBeats;
    // The angle is in eighths of a degree, 120 to a usual notch, and the pixel delta is left null.
    // sendEvent() returns after the view has handled the event, so the state can be checked at
    // once.
    auto turn = [&](QPoint delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent wheel(QPointF(600, 300), view.mapToGlobal(QPointF(600, 300)), QPoint(), delta,
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &wheel);
    };
    turn({0, -240}, {});  // two notches down: two rows
    EXPECT_EQ(project.view.firstVisibleTrack, 2);
    turn({0, -120}, Qt::AltModifier);  // Alt exchanges the axes
    // The division comes first, so a notch moves by a sixth of the visible beats, rounded down to
    // whole beats.
    EXPECT_EQ(project.view.arrangeLeftTick, beats / 6 * 256);
    view.setMouseWheelSwap(true);
    turn({0, -120}, {});
    EXPECT_EQ(project.view.arrangeLeftTick, 2 * (beats / 6) * 256);
    EXPECT_EQ(project.view.firstVisibleTrack, 2);
}

}  // namespace
}  // namespace trelvo::gui

namespace trelvo::gui {
namespace {

// Scrolling shifts the rows' images and paints only what came into view and
// the boxes at the edges: the result must be what a full repaint gives.
TEST_F(ArrangeViewTest, AScrolledRowLooksAsIfPaintedWhole) {
    // The boxes are 2400 ticks long and start 3000 apart, shifted by 300 per track. Most edges
    // therefore fall between beats and differ from row to row, so a shift that is off by a pixel
    // shows up.
    for (int t = 0; t < 5; ++t) {
        for (int i = 0; i < 12; ++i) {
            Sequence* s = addSequence(project, t, i * 3000 + t * 300, i * 3000 + t * 300 + 2400,
                                      {noteOn(10, 60), noteOn(700, 72)});
            s->marked = static_cast<std::uint16_t>(i % 3 == 0);
        }
    }
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int zoom : {32, 20, 64}) {
        project.view.arrangeZoom = static_cast<std::uint16_t>(zoom);
        project.view.arrangeLeftTick = 0;
        // Each zoom starts from a full redraw at beat 0, so the first scroll has complete row
        // images to shift.
        view.redrawArrange();
        QCoreApplication::processEvents();
        // The steps are +1, +2, +10, -4 and -9 beats, so short and long shifts in both directions
        // are covered.
        for (int beat : {1, 3, 13, 9, 0}) {
            view.scrollBeatsTo(beat);
            QCoreApplication::processEvents();
            const QImage scrolled = view.grab().toImage();
            // The position stays the same; only the way the picture was made differs, so the two
            // grabs must match exactly.
            view.redrawArrange();
            const QImage whole = view.grab().toImage();
            EXPECT_TRUE(scrolled == whole) << "zoom " << zoom << " beat " << beat;
            if (zoom == 64 && beat == 9) saveScreenshot(scrolled, "arrange-scrolled.png");
        }
    }
    // Rows keep their images by track when the list scrolls.
    project.trackCount = 40;
    view.redrawArrange();
    // The steps add up to 0, passing through rows 1, 3, 2 and 7, which is why the list must end at
    // its first track.
    for (int rows : {1, 2, -1, 5, -7}) {
        view.scrollTracksBy(rows);
        QCoreApplication::processEvents();
        const QImage scrolled = view.grab().toImage();
        view.redrawArrange();
        EXPECT_TRUE(scrolled == view.grab().toImage()) << rows;
    }
    EXPECT_EQ(project.view.firstVisibleTrack, 0);
}

}  // namespace
}  // namespace trelvo::gui
