// Views on a screen of device pixel ratio 2 (the test runs with
// QT_SCALE_FACTOR=2): coordinates stay logical, and every cache is made at
// the device resolution, so that a one-pixel line is two device pixels of
// exactly its pen and text has detail finer than a logical pixel.
#include <QApplication>
#include <QImage>
#include <QtTest>

#include "gui/arrange/ArrangeView.h"
#include "gui/arrange/RowRaster.h"
#include "gui/draw/DeviceImage.h"
#include "gui/draw/PenTable.h"
#include "project/ProjectReset.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"

using namespace trelvo;
using namespace trelvo::gui;

namespace {

QRgb pen(int entry) { return PenTable::standard().color(entry).rgb(); }

// 2 x 2 device blocks on even coordinates that are not one colour: a 1x
// picture scaled up has none.
int finerThanLogical(const QImage& image, const QRect& logical) {
    int count = 0;
    for (int y = logical.top(); y <= logical.bottom(); ++y)
        for (int x = logical.left(); x <= logical.right(); ++x) {
            const QRgb a = image.pixel(2 * x, 2 * y);
            if (image.pixel(2 * x + 1, 2 * y) != a || image.pixel(2 * x, 2 * y + 1) != a ||
                image.pixel(2 * x + 1, 2 * y + 1) != a)
                ++count;
        }
    return count;
}

}  // namespace

class HighDpiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theArrangeDrawsAtTheDeviceResolution();
    void rasterSpansMeetWithoutGapsAtAFractionalRatio();
};

// 1280 x 800 logical: header column 160, 8 pixels a beat, rows of 32 from y 76.
void HighDpiTest::theArrangeDrawsAtTheDeviceResolution() {
    test::TestProject song;
    Project& project = song.project;
    newProject(project);
    project.trackCount = 5;
    test::addSequence(project, 0, 0, 4096);
    project.songPosition = 4 * 256;
    gui::ArrangeView view{project};
    view.resize(1280, 800);
    view.redrawArrange();
    QCOMPARE(view.devicePixelRatioF(), 2.0);
    const QPixmap grabbed = view.grab();
    QCOMPARE(grabbed.devicePixelRatio(), 2.0);
    const QImage image = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(2560, 1600));
    image.save(QString::fromUtf8(qgetenv("TRELVO_SCREENSHOT_DIR")) + "/arrange-2x.png");

    // The column divider, a line of pen 2 at x 161: device columns 322 and
    // 323, exactly its colour, and not the columns beside them.
    const int y = 2 * (76 + 32 * 2 + 10);
    QCOMPARE(image.pixel(322, y), pen(2));
    QCOMPARE(image.pixel(323, y), pen(2));
    QVERIFY(image.pixel(321, y) != pen(2));
    QVERIFY(image.pixel(324, y) != pen(2));

    // The raised box of the sequence (track 0 from beat 0): its light top
    // edge at y 76 is device lines 152 and 153, its fill begins at 154.
    const int x = 2 * (162 + 40);
    QCOMPARE(image.pixel(x, 152), pen(2));
    QCOMPARE(image.pixel(x, 153), pen(2));
    QCOMPARE(image.pixel(x, 154), pen(PenTable::channelPen(0)));

    // The song-position cursor, two logical pixels wide: four device columns.
    const int cursor = 2 * (162 + 8 * 4);
    const QRgb inverted = pen(28) ^ 0x00ffffff;
    const int row5 = 2 * (76 + 32 * 5 + 1);
    for (int dx = 0; dx < 4; ++dx) QCOMPARE(image.pixel(cursor + dx, row5), inverted);
    QCOMPARE(image.pixel(cursor + 4, row5), pen(28));

    // Text in the rulers and in the sequence's name has device detail.
    QVERIFY(finerThanLogical(image, QRect(162, 40, 400, 30)) > 20);
    QVERIFY(finerThanLogical(image, QRect(165, 78, 100, 12)) > 5);
    // So has the song position's text in the displays left of the rulers.
    QVERIFY(finerThanLogical(image, QRect(4, 42, 100, 30)) > 10);
}

void HighDpiTest::rasterSpansMeetWithoutGapsAtAFractionalRatio() {
    QImage image = makeDeviceImage(QSize(20, 4), 1.5, QImage::Format_RGB32);
    QCOMPARE(image.size(), QSize(30, 6));
    QCOMPARE(logicalSize(image), QSize(20, 4));
    image.fill(Qt::black);
    RowRaster raster(image);
    // Alternate pens on every logical column: each device column gets one.
    for (int x = 0; x < 20; ++x) raster.fill(x % 2 == 0 ? 2 : 3, x, 0, x, 3);
    int columns = 0;
    for (int dx = 0; dx < image.width(); ++dx) {
        const QRgb color = image.pixel(dx, 0);
        QVERIFY2(color == pen(2) || color == pen(3), qPrintable(QString("device column %1").arg(dx)));
        columns += dx == 0 || image.pixel(dx - 1, 0) != color ? 1 : 0;
    }
    QCOMPARE(columns, 20);
    // A span past the edge stays inside the image.
    raster.fill(1, 18, 2, 40, 10);
    QCOMPARE(image.pixel(29, 5), pen(1));
}

QTEST_MAIN(HighDpiTest)
#include "HighDpiTest.moc"
