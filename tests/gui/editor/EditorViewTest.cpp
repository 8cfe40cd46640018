#include <gtest/gtest.h>

#include <filesystem>

#include <QImage>
#include <QPushButton>
#include <QScrollBar>

#include "editing/EditorCommands.h"
#include "editor/EditorFixture.h"
#include "gui/draw/ImageLibrary.h"
#include "gui/draw/PenTable.h"

namespace trelvo::gui::test {
namespace {

QRgb pen(int entry) { return PenTable::standard().color(entry).rgb() & 0xffffff; }
QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xffffff; }

bool reddish(QRgb c) { return qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120; }

void saveScreenshot(const QImage& image, const char* name) {
    const QByteArray folder = qgetenv("TRELVO_SCREENSHOT_DIR");
    if (!folder.isEmpty()) image.save(QString::fromUtf8(folder) + "/" + name);
}

class EditorViewTest : public ::testing::Test, protected EditorFixture {};

TEST_F(EditorViewTest, PianoFaceAtTheWindowsCoordinates) {
    project.songPosition = 1024 + 1024;  // x 200
    project.editPosition = 1024 + 2048;  // x 328
    view.setKeyImages(QImage(), QImage());
    const QImage image = shot();
    saveScreenshot(image, "editor-piano.png");
    EXPECT_EQ(at(image, 100, 30), pen(pens::kWhite));     // the ruler over the sequence
    EXPECT_EQ(at(image, 90, 480), pen(pens::kBlueGrey));  // the note area's background
    EXPECT_EQ(at(image, 100, 509), pen(pens::kSlate));    // the row gap over C 3
    EXPECT_TRUE(reddish(at(image, 88, 519)));             // C 3, unmarked: pen 9 shaded
    EXPECT_TRUE(reddish(at(image, 150, 490)));            // E 3
    EXPECT_FALSE(reddish(at(image, 88, 490)));            // nothing on E 3 there
    // The cursor lines invert what lies under them.
    EXPECT_EQ(at(image, 200, 300), pen(pens::kSlate) ^ 0xffffff);  // over a beat line
    EXPECT_EQ(at(image, 201, 300), pen(pens::kBlueGrey) ^ 0xffffff);
    EXPECT_EQ(at(image, 329, 300), pen(pens::kBlueGrey));
    // A marked note is sunken in pen 11.
    view.redraw(markNotesCommand(project, session, MarkRule::All));
    const QImage marked = shot();
    const QRgb amber = at(marked, 88, 519);
    EXPECT_GT(qRed(amber), 180);
    EXPECT_GT(qGreen(amber), 100);
    EXPECT_EQ(at(marked, 72, 510), pen(pens::kBlack));  // the dark edge on top and left
}

TEST_F(EditorViewTest, TheKeyboardHighlightsAndNamesThePointerKey) {
    const ImageLibrary images{std::filesystem::path(TRELVO_GRAPHICS_DIR)};
    view.setKeyImages(images.picture(Picture::KeyWhite), images.picture(Picture::KeyBlack));
    moveTo({x(1024 + 64), kC3});
    QImage image = shot();
    saveScreenshot(image, "editor-keyboard.png");
    EXPECT_EQ(at(image, 40, 519), pen(pens::kRed));  // a white key: pen 9 at 30..48
    moveTo({x(1024 + 64), kCSharp3});
    image = shot();
    EXPECT_EQ(at(image, 10, 509), pen(pens::kAmber));  // a black key: pen 11 at 4..27
    EXPECT_NE(at(image, 40, 519), pen(pens::kRed));
}

TEST_F(EditorViewTest, VelocityBarsShowWhileTheControlDragRuns) {
    press({x(1024 + 64), kC3}, Qt::ControlModifier);
    const QImage image = shot();
    // At the note-on's x: 90 / 4 = 22 pixels of pen 1 above the row bottom.
    EXPECT_EQ(at(image, 72, 521), pen(pens::kBlack));
    EXPECT_EQ(at(image, 73, 521 - 21), pen(pens::kBlack));
    EXPECT_EQ(at(image, 73, 521 - 23), pen(pens::kWhite));
    release({x(1024 + 64), kC3}, Qt::ControlModifier);
    EXPECT_NE(at(shot(), 73, 521 - 23), pen(pens::kWhite));
}

// Keys of the piano face and their limits.
TEST_F(EditorViewTest, KeysScrollZoomAndStopAtTheirLimits) {
    const EditorLayout l = view.layout();
    const int visible = l.visibleWhiteKeys();
    for (int i = 0; i < 20; ++i) view.handleKey(Qt::Key_Up, false);
    EXPECT_EQ(project.editorView.lowestWhiteKey, 75 - visible);  // cursor up at the top
    for (int i = 0; i < 20; ++i) view.handleKey(Qt::Key_Down, false);
    EXPECT_EQ(project.editorView.lowestWhiteKey, 0);
    project.editorView.leftTick = 4096;
    view.handleKey(Qt::Key_Left, false);
    EXPECT_EQ(project.editorView.leftTick, 4096 - (l.visibleSixteenths() / 3) * 64);
    view.handleKey(Qt::Key_Left, false);
    view.handleKey(Qt::Key_Left, false);
    EXPECT_EQ(project.editorView.leftTick, 0);
    project.editorView.rowHeight = 7;
    view.handleKey(Qt::Key_Down, true);
    view.handleKey(Qt::Key_Down, true);
    EXPECT_EQ(project.editorView.rowHeight, 6);
    project.editorView.zoom = 3;
    view.handleKey(Qt::Key_Left, true);
    view.handleKey(Qt::Key_Left, true);
    EXPECT_EQ(project.editorView.zoom, 2);
    EXPECT_FALSE(view.handleKey(Qt::Key_Space, false));  // for the main window
    // Del deletes the marked notes: "Delete".
    view.redraw(markNotesCommand(project, session, MarkRule::All));
    view.handleKey(Qt::Key_Delete, false);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(std::string(session.history().undoLabel()), "Delete");
}

TEST_F(EditorViewTest, TheWheelScrollsSwapsAndAltInverts) {
    const int sixteenths = view.layout().visibleSixteenths();
    auto wheel = [&](QPoint delta, Qt::KeyboardModifiers mods) {
        QWheelEvent event(QPointF(300, 300), view.mapToGlobal(QPointF(300, 300)), QPoint(), delta, Qt::NoButton,
                          mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&view, &event);
    };
    wheel({0, -120}, {});  // down: the keys go down by 3
    EXPECT_EQ(project.editorView.lowestWhiteKey, 32);
    wheel({0, -120}, Qt::AltModifier);  // Alt: the other axis
    EXPECT_EQ(project.editorView.leftTick, 1024 + (sixteenths / 6) * 64);
    view.setMouseWheelSwap(true);
    wheel({0, 120}, {});
    EXPECT_EQ(project.editorView.leftTick, 1024);
}

// The controls follow the view state and set it.
TEST_F(EditorViewTest, GridLengthAndTripletButtons) {
    view.gridButton(0)->click();
    EXPECT_EQ(project.editorView.gridExponent, 8);
    view.gridButton(5)->click();
    EXPECT_EQ(project.editorView.gridExponent, 0);
    view.lengthButton(3)->click();
    EXPECT_EQ(project.editorView.lengthIndex, 3);
    view.tripletButton()->click();
    EXPECT_TRUE(session.triplet());
    view.horizontalScroller()->setValue(40);
    EXPECT_EQ(project.editorView.leftTick, 40 * 64);
}

TEST_F(EditorViewTest, OpeningCentresTheEditPositionAndTheKeys) {
    view.showSequence(1024 + 4096);
    const EditorLayout l = view.layout();
    EXPECT_EQ(project.editorView.leftTick, (1024 + 4096 - l.visibleSixteenths() * 32) & ~63);
    // Keys 60 and 64: the middle 62 (white key 36) comes to the middle.
    EXPECT_EQ(project.editorView.lowestWhiteKey, 36 - l.visibleWhiteKeys() / 2);
}

TEST_F(EditorViewTest, ControllerFaceDrawsLanesAndRefitsTheirHeight) {
    project.trackCount = 2;
    Sequence* lanes = trelvo::test::addSequence(project, 1, 1024, 1024 + 4096,
                                                {trelvo::test::controller(0, 7, 127), trelvo::test::controller(512, 7, 0)});
    session.open(project, *lanes);
    view.switchFace();
    EXPECT_EQ(project.editorView.laneHeight, fitLaneHeight(600, 60));
    project.editorView.laneHeight = 60;
    view.redraw(EditorRedraw::Lanes);
    const QImage image = shot();
    saveScreenshot(image, "editor-lanes.png");
    // Value 127 from x 72 up to 136 (512 ticks); the label box in pen 5.
    EXPECT_NE(at(image, 100, 60), pen(pens::kBlueGrey));
    EXPECT_EQ(at(image, 150, 60), pen(pens::kBlueGrey));
    EXPECT_EQ(at(image, 60, 90), pen(pens::kSlateBlue));
}

}  // namespace
}  // namespace trelvo::gui::test
