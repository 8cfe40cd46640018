/*
 * Checks the drawing primitives pixel by pixel: each case paints on a small off-screen image and
 * compares single pixels with pen table colours or with the untouched canvas colour. Most cases go
 * through drawn(), which fills the canvas, prepares a painter and runs the given drawing step;
 * rgb() and pen() then reduce both sides of a comparison to plain 24-bit colours. Besides the
 * pixels that must be painted, the cases probe those just outside a shape, so an edge that is off
 * by one shows up. Functions ending in _data supply the rows that the test of the same name runs
 * through.
 */
#include <functional>

#include <QImage>
#include <QPainter>
#include <QTest>

#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/GuiFont.h"
#include "gui/draw/PenTable.h"

using namespace trelvo::gui;

namespace {

// Kept without an alpha byte, to match what rgb() and pen() return.
constexpr QRgb kCanvas = 0x123456;  // no pen has this colour

QRgb rgb(const QImage& image, int x, int y) {
    // An RGB32 image reports its pixels as opaque, so the canvas reads back as 0xff123456; without
    // the mask it would not equal kCanvas.
    return image.pixel(x, y) & 0xffffff;
}

QRgb pen(int entry) {
    return PenTable::standard().color(entry).rgb() & 0xffffff;
}

// A 40 x 20 canvas painted by one drawing step.
QImage drawn(const std::function<void(QPainter&)>& draw, int width = 40, int height = 20) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kCanvas);
    QPainter painter(&image);
    prepareGuiPainter(painter);
    draw(painter);
    return image;
}

// The plain sum of the channels, 0 to 765, is enough to tell which end of a shade is lighter.
int brightness(QRgb c) {
    return qRed(c) + qGreen(c) + qBlue(c);
}

}  // namespace

class DrawingPrimitivesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void penColours_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<uint>("colour");
        QTest::newRow("0 grey background") << 0 << 0xaaaaaau;
        QTest::newRow("1 dark edge and text") << 1 << 0x000000u;
        QTest::newRow("2 light edge") << 2 << 0xffffffu;
        QTest::newRow("4") << 4 << 0x8e8e8eu;
        QTest::newRow("8") << 8 << 0xccccccu;
        QTest::newRow("9 channel 1") << 9 << 0xff0000u;
        QTest::newRow("16") << 16 << 0x00b251u;
        QTest::newRow("24 channel 16") << 24 << 0xe3007du;
        QTest::newRow("29 last") << 29 << 0x8a9aaau;
        // This row and the next step just past either end of the table, 0 to 29, and expect the
        // black of entry 1 in place of a failed lookup.
        QTest::newRow("30 out of range: text colour") << 30 << 0x000000u;
        QTest::newRow("-1 out of range: text colour") << -1 << 0x000000u;
    }
    void penColours() {
        QFETCH(int, entry);
        QFETCH(uint, colour);
        // Both corners are part of the fill, so (0, 0) to (39, 19) covers the whole 40 x 20
        // canvas.
        const QImage image = drawn([&](QPainter& p) { fillRect(p, entry, 0, 0, 39, 19); });
        QCOMPARE(rgb(image, 20, 10), QRgb(colour));
    }

    void channelsAreTheColourWheel() {
        // Channels count from 0 here and their pens start at entry 9, so channel 0 gives the red
        // of entry 9 and channel 15 the colour of entry 24.
        QCOMPARE(pen(PenTable::channelPen(0)), QRgb(0xff0000));
        QCOMPARE(pen(PenTable::channelPen(15)), QRgb(0xe3007d));
        QCOMPARE(PenTable::channelPen(16), 0);  // no fixed channel
    }

    void fillRectIncludesBothCornersOnly() {
        const QImage image = drawn([](QPainter& p) { fillRect(p, 9, 2, 3, 5, 6); });
        QCOMPARE(rgb(image, 2, 3), pen(9));
        QCOMPARE(rgb(image, 5, 6), pen(9));
        // The next three pixels lie one step outside the left, right and bottom edges.
        QCOMPARE(rgb(image, 1, 3), kCanvas);
        QCOMPARE(rgb(image, 6, 6), kCanvas);
        QCOMPARE(rgb(image, 5, 7), kCanvas);
        // Corners given in reverse order paint nothing; they are not swapped. (3, 4) would be
        // inside the rectangle if they were.
        const QImage reversed = drawn([](QPainter& p) { fillRect(p, 9, 5, 6, 2, 3); });
        QCOMPARE(rgb(reversed, 3, 4), kCanvas);
    }

    // Edges of (2, 2, 10, 8): top and left in the first entry (with the
    // top-right and bottom-left corners), bottom and right in the second.
    void bevelsAndBoxes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("topLeft");
        QTest::addColumn<int>("bottomRight");
        QTest::addColumn<uint>("inside");
        QTest::newRow("bevel 9/24") << 0 << 9 << 24 << uint(kCanvas);
        QTest::newRow("sunken, plain fill") << 1 << 1 << 2 << uint(pen(13));
        QTest::newRow("raised, plain fill") << 2 << 2 << 1 << uint(pen(13));
        QTest::newRow("sunken, no fill") << 3 << 1 << 2 << uint(kCanvas);
        QTest::newRow("frame in") << 4 << 4 << 8 << uint(kCanvas);
        QTest::newRow("frame out") << 5 << 8 << 4 << uint(kCanvas);
    }
    void bevelsAndBoxes() {
        QFETCH(int, kind);
        QFETCH(int, topLeft);
        QFETCH(int, bottomRight);
        QFETCH(uint, inside);
        const QImage image = drawn([&](QPainter& p) {
            // The kind column picks the call. In the box calls the argument after the fill entry
            // is the shading style, 0 for a plain fill.
            switch (kind) {
                case 0: bevelBox(p, 9, 24, 2, 2, 10, 8); break;
                case 1: sunkenBox(p, 13, 0, 2, 2, 10, 8); break;
                case 2: raisedBox(p, 13, 0, 2, 2, 10, 8); break;
                case 3: sunkenBox(p, kNoFill, 0, 2, 2, 10, 8); break;
                case 4: frameIn(p, 2, 2, 10, 8); break;
                default: frameOut(p, 2, 2, 10, 8); break;
            }
        });
        QCOMPARE(rgb(image, 2, 2), pen(topLeft));
        QCOMPARE(rgb(image, 6, 2), pen(topLeft));
        // The two shared corners belong to the top-left colour, here the top right and at (2, 8)
        // the bottom left. Painting the edges in another order would change them.
        QCOMPARE(rgb(image, 10, 2), pen(topLeft));
        QCOMPARE(rgb(image, 2, 5), pen(topLeft));
        QCOMPARE(rgb(image, 2, 8), pen(topLeft));
        QCOMPARE(rgb(image, 6, 8), pen(bottomRight));
        QCOMPARE(rgb(image, 10, 8), pen(bottomRight));
        QCOMPARE(rgb(image, 10, 5), pen(bottomRight));
        // (3, 3) and (9, 7) are the innermost corners next to the edges, so they show both that
        // the bevel is one pixel thick and that a fill reaches right up to it.
        QCOMPARE(rgb(image, 3, 3), QRgb(inside));
        QCOMPARE(rgb(image, 9, 7), QRgb(inside));
        QCOMPARE(rgb(image, 11, 8), kCanvas);
        QCOMPARE(rgb(image, 10, 9), kCanvas);
    }

    void shadedFillsRunTheirWay_data() {
        // The styles combine two choices: which end is light, and whether the dark end is the
        // entry's own colour or a darker one.
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("lightOnTop");
        QTest::addColumn<bool>("darkEndIsTheEntry");
        QTest::newRow("1") << 1 << true << false;
        QTest::newRow("2") << 2 << false << false;
        QTest::newRow("3") << 3 << false << true;
        QTest::newRow("4") << 4 << true << true;
    }
    void shadedFillsRunTheirWay() {
        QFETCH(int, style);
        QFETCH(bool, lightOnTop);
        QFETCH(bool, darkEndIsTheEntry);
        const QImage image =
            drawn([&](QPainter& p) { shadeRect(p, 5, style, 0, 2, 39, 17); });
        // Rows 2 and 17 are the first and last of the shaded area, so they hold the two ends of
        // the gradient.
        const QRgb top = rgb(image, 20, 2);
        const QRgb bottom = rgb(image, 20, 17);
        QCOMPARE(brightness(top) > brightness(bottom), lightOnTop);
        // With style 1 the light end is on top, so the bottom row is the dark end and must differ
        // from entry 5 by 12 or more; with style 4 the bottom row must come within 12 of it.
        const QRgb darkEnd = lightOnTop ? bottom : top;
        // Within the gradient's last step of the entry itself, or clearly darker.
        QCOMPARE(std::abs(brightness(darkEnd) - brightness(pen(5))) < 12, darkEndIsTheEntry);
        QCOMPARE(rgb(image, 20, 1), kCanvas);
        QCOMPARE(rgb(image, 20, 18), kCanvas);
        // A shaded fill inside a sunken box stays inside the bevel.
        const QImage boxed = drawn([&](QPainter& p) { sunkenBox(p, 5, style, 0, 0, 39, 19); });
        // Rows 0 and 19 are the box's own edges and must keep the sunken pens, 1 above and 2
        // below, whatever the shading does.
        QCOMPARE(rgb(boxed, 20, 0), pen(1));
        QCOMPARE(rgb(boxed, 20, 19), pen(2));
    }

    void linesIncludeBothEnds() {
        const QImage image = drawn([](QPainter& p) {
            line(p, 9, 1, 1, 8, 8);    // diagonal
            // Drawn from x 20 back to x 12, to show that the direction does not cost an end pixel:
            // both 12 and 20 must be painted and 21 must not.
            line(p, 24, 20, 5, 12, 5);  // horizontal, right to left
        });
        QCOMPARE(rgb(image, 1, 1), pen(9));
        QCOMPARE(rgb(image, 5, 5), pen(9));
        QCOMPARE(rgb(image, 8, 8), pen(9));
        QCOMPARE(rgb(image, 9, 9), kCanvas);
        QCOMPARE(rgb(image, 12, 5), pen(24));
        QCOMPARE(rgb(image, 20, 5), pen(24));
        QCOMPARE(rgb(image, 21, 5), kCanvas);
    }

    void dashedLinesFollowTheirPattern_data() {
        QTest::addColumn<uint>("pattern");
        QTest::newRow("0x5555") << uint(kDottedPattern);
        QTest::newRow("0xF0F0") << uint(kDashedPattern);
    }
    void dashedLinesFollowTheirPattern() {
        QFETCH(uint, pattern);
        const auto bits = static_cast<std::uint16_t>(pattern);
        const QImage horizontal =
            drawn([&](QPainter& p) { dashedLine(p, 1, 0, 3, 39, 3, bits); });
        const QImage vertical =
            drawn([&](QPainter& p) { dashedLine(p, 1, 7, 0, 7, 19, bits); });
        for (int i = 0; i < 40; ++i) {
            // The pattern is read from its top bit and repeats every 16 pixels. For 0xF0F0, pixels
            // 0 to 3 are on, 4 to 7 off, and pixel 16 starts again with the top bit; for 0x5555,
            // pixel 0 is off and pixel 1 on.
            const bool on = bits & (0x8000u >> (i % 16));
            QCOMPARE(rgb(horizontal, i, 3), on ? pen(1) : kCanvas);
            // The canvas is only 20 pixels high, so the vertical line is compared for the first
            // half of the loop.
            if (i < 20) QCOMPARE(rgb(vertical, 7, i), on ? pen(1) : kCanvas);
        }
    }

    // Drawing twice in complement mode restores the background: the cursor
    // lines come and go without a redraw of what lies under them.
    void complementDrawnTwiceRestores() {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(kCanvas);
        QPainter painter(&image);
        // The fill ends at x 19, so the line at x 10 crosses pen 9 and the dashed one at x 30
        // crosses bare canvas.
        fillRect(painter, 9, 0, 0, 19, 19);
        prepareGuiPainter(painter);
        setComplement(painter, true);
        line(painter, 1, 10, 0, 10, 19);
        dashedLine(painter, 1, 30, 0, 30, 19, kDashedPattern);
        // The result depends on what lies below and not on the pen: red 0xff0000 turns into
        // 0x00ffff, and the canvas 0x123456 into 0xedcba9. The mask drops the top byte that the
        // inversion sets.
        QCOMPARE(rgb(image, 10, 5), QRgb(~pen(9) & 0xffffff));
        QCOMPARE(rgb(image, 30, 0), QRgb(~kCanvas & 0xffffff));
        QCOMPARE(rgb(image, 30, 4), kCanvas);  // a gap of the pattern
        line(painter, 1, 10, 0, 10, 19);
        dashedLine(painter, 1, 30, 0, 30, 19, kDashedPattern);
        QCOMPARE(rgb(image, 10, 5), pen(9));
        QCOMPARE(rgb(image, 30, 0), kCanvas);
        // With the mode off again, the same call paints the pen's own colour.
        setComplement(painter, false);
        line(painter, 1, 10, 0, 10, 19);
        QCOMPARE(rgb(image, 10, 5), pen(1));
    }

    void textIsCutByCharactersAtTheLimit() {
        const QString text = QStringLiteral("Wide Sequence Name");
        int drawnCount = 0;
        int fitting = 0;
        const QImage image = drawn(
            [&](QPainter& p) {
                // Measured with the same painter that draws, since the width depends on its font.
                // The text starts at x 4 with its limit at x 34, which leaves the same 30 pixels,
                // so both counts must agree.
                fitting = fittingCharacters(p, text, 30);
                drawnCount = drawText(p, 1, 4, 12, text, 34);
            },
            60, 20);
        QVERIFY(fitting > 0);
        QVERIFY(fitting < text.size());
        QCOMPARE(drawnCount, fitting);
        for (int x = 35; x < 60; ++x)
            for (int y = 0; y < 20; ++y) QCOMPARE(rgb(image, x, y), kCanvas);
        // Without this check the test could pass with nothing drawn, as the empty margin alone
        // proves little.
        bool inked = false;
        for (int x = 4; x < 35 && !inked; ++x)
            for (int y = 0; y < 20; ++y) inked = inked || rgb(image, x, y) != kCanvas;
        QVERIFY(inked);
        // A limit at or before the start draws nothing.
        const QImage none = drawn([&](QPainter& p) { QCOMPARE(drawText(p, 1, 10, 12, text, 10), 0); });
        // The image must equal a canvas that no drawing step has touched.
        QCOMPARE(none, drawn([](QPainter&) {}));
    }

    void boldTextIsWider() {
        const QString text = QStringLiteral("Trelvo");
        int plain = 0;
        int bold = 0;
        // Only the painter's font matters here; the image is thrown away.
        drawn([&](QPainter& p) {
            plain = QFontMetrics(p.font()).horizontalAdvance(text);
            setBold(p, true);
            bold = QFontMetrics(p.font()).horizontalAdvance(text);
        });
        QVERIFY(bold > plain);
    }

    void numbersStopAtAHundredPixels() {
        // The number starts at x 0 on a canvas 200 wide, which leaves room for any overrun past
        // kNumberWidth to show.
        const QImage image = drawn([](QPainter& p) { drawNumber(p, 1, 0, 12, -1234567890123L); },
                                   200, 20);
        for (int x = kNumberWidth + 1; x < 200; ++x)
            for (int y = 0; y < 20; ++y) QCOMPARE(rgb(image, x, y), kCanvas);
    }

    void imagePartsAreCopiedAndMissingOnesSkipped() {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(0x000000);
        picture.setPixel(5, 6, 0xff00ff);
        const QImage image = drawn([&](QPainter& p) {
            // Copies 3 x 3 pixels from (4, 4) to (10, 10). The marked pixel (5, 6) lies 1 right
            // and 2 down from the source corner, so it must land on (11, 12).
            drawImagePart(p, picture, 4, 4, 10, 10, 3, 3);
            drawImagePart(p, QImage(), 0, 0, 0, 0, 8, 8);
        });
        QCOMPARE(rgb(image, 11, 12), QRgb(0xff00ff));
        QCOMPARE(rgb(image, 10, 10), QRgb(0x000000));
        // The copy covers x 10 to 12, so 13 is the first column it must leave alone.
        QCOMPARE(rgb(image, 13, 10), kCanvas);
        QCOMPARE(rgb(image, 0, 0), kCanvas);
    }

    void theGuiFontIsElevenPixelNimbusSans() {
        QCOMPARE(guiFont().pixelSize(), kGuiFontPixelSize);
        QVERIFY2(guiFontIsNimbusSans(), "fonts-urw-base35 is not installed");
    }
};

QTEST_MAIN(DrawingPrimitivesTest)
#include "DrawingPrimitivesTest.moc"
