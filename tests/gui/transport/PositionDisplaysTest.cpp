/*
 * Runs the position display column over a test project and checks its texts, its pixels and what
 * it repaints. The project is the shared state: a test changes its fields, then calls
 * refreshPosition or followColumnWidth so that the column takes them up. The first test grabs an
 * image without showing a window, while the repaint test needs an exposed window and an event
 * filter that gathers the paint regions.
 */
#include <QPaintEvent>
#include <QTest>

#include "gui/draw/PenTable.h"
#include "gui/widgets/PositionDisplays.h"
#include "model/Markers.h"
#include "model/PositionText.h"
#include "model/TimeConversion.h"
#include "support/TestProject.h"
#include "Screenshots.h"

using namespace trelvo;
using namespace trelvo::gui;

namespace {

// Collects the regions a widget paints.
class PaintWatch final : public QObject {
public:
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        // False lets the event go on to the widget, which still paints.
        return false;
    }
};

QRgb pen(int entry) {
    // Drops the alpha byte, as the pixel reads below do, so that just red, green and blue are
    // compared.
    return PenTable::standard().color(entry).rgb() & 0xffffff;
}

bool inked(const QImage& image, const QRect& area, QRgb ink) {
    // Right and bottom of a QRect are its last pixels, so a 60 wide area at x 25 is scanned from
    // 25 to 84. The area must lie inside the image.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == ink) return true;
    return false;
}

}  // namespace

class PositionDisplaysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheSongPositionAndTheCurrentMarkers() {
        test::TestProject song;
        Project& p = song.project;
        addDefaultMarkers(p);
        // A 3/4 signature from bar 5 (tick 4096) on.
        Marker* waltz = addMarker(p, MarkerType::Signature, 4096, 0, 3);
        computeBarNumbers(p);
        // The 1024 ticks past the signature are one 3/4 bar of 768 and one beat of 256; the last
        // 128 are two sixteenths of 64.
        p.songPosition = 4096 + 4 * 256 + 2 * 64;  // bar 6, beat 2, third sixteenth
        setCurrentMarkers(p, 4096);
        PositionDisplays displays(p);
        QCOMPARE(displays.barText(), QStringLiteral("6 | 2 | 3"));
        QCOMPARE(displays.timeText(),
                 QString::fromStdString(timeText(p, tickToTime(p, p.songPosition))));
        QCOMPARE(displays.markerText(), QStringLiteral("Beginning"));
        QCOMPARE(displays.tempoText(), QStringLiteral("120 bpm"));
        QCOMPARE(displays.signatureText(), QStringLiteral("3/4"));
        QVERIFY(waltz != nullptr);

        QCOMPARE(displays.width(), p.view.nameColumnWidth - 1);
        const QImage image = displays.grab().toImage();
        test::saveScreenshot(displays, QStringLiteral("position-displays"));
        // Lane backgrounds in pens 9, 15 and 20, the rulers' rows in pen 2,
        // all text in pen 1 from its x.
        QCOMPARE(image.pixel(3, 3) & 0xffffff, pen(9));
        QCOMPARE(image.pixel(3, 16) & 0xffffff, pen(15));
        QCOMPARE(image.pixel(3, 29) & 0xffffff, pen(20));
        QCOMPARE(image.pixel(3, 43) & 0xffffff, pen(2));
        QCOMPARE(image.pixel(3, 59) & 0xffffff, pen(2));
        QVERIFY(inked(image, QRect(25, 2, 60, 11), pen(1)));
        QVERIFY(!inked(image, QRect(2, 2, 22, 11), pen(1)));  // the chooser's corner
        QVERIFY(inked(image, QRect(6, 43, 50, 10), pen(1)));
        QVERIFY(inked(image, QRect(6, 59, 50, 10), pen(1)));
        // The text starts at x 6, so columns 2 to 5 must hold no ink.
        QVERIFY(!inked(image, QRect(2, 43, 4, 13), pen(1)));
    }

    // A position update repaints the two position rows only, and only when
    // their texts changed.
    void aPositionUpdateRepaintsOnlyThePositionRows() {
        test::TestProject song;
        Project& p = song.project;
        addDefaultMarkers(p);
        PositionDisplays displays(p);
        displays.show();
        QVERIFY(QTest::qWaitForWindowExposed(&displays));
        QCoreApplication::processEvents();  // the first paint of the whole column
        PaintWatch watch;
        // Installed after the first paint has been delivered, so the count starts at zero.
        displays.installEventFilter(&watch);

        p.songPosition = 8;  // the same sixteenth, the same frame
        displays.refreshPosition();
        QCoreApplication::processEvents();
        QCOMPARE(watch.paints, 0);

        p.songPosition = 1024;
        displays.refreshPosition();
        QCoreApplication::processEvents();
        QVERIFY(watch.paints > 0);
        const QRegion rows = QRegion(displays.timeRow()) + QRegion(displays.barRow());
        // Empty when nothing outside the two rows was painted; a row painted in part passes as
        // well.
        QCOMPARE(watch.painted - rows, QRegion());
        QCOMPARE(displays.barText(), QStringLiteral("2 | 1 | 1"));
    }

    void theColumnFollowsTheNameColumn() {
        test::TestProject song;
        song.project.view.nameColumnWidth = 60;
        PositionDisplays displays(song.project);
        QCOMPARE(displays.width(), 59);
        song.project.view.nameColumnWidth = 350;
        displays.followColumnWidth();
        QCOMPARE(displays.width(), 349);
        // Both corners belong to the row: it ends at x 348, the last column of a widget 349 wide.
        QCOMPARE(displays.barRow(), QRect(QPoint(2, 58), QPoint(348, 72)));
    }
};

QTEST_MAIN(PositionDisplaysTest)
#include "PositionDisplaysTest.moc"
