/*
 * Turns pen numbers and inclusive view coordinates into QPainter calls. Solid shapes go through
 * fillRect, slanted and patterned lines through plotPattern, and both ask colorFor for the colour.
 * Complement mode has no flag of its own: it is the painter's composition mode, which colorFor and
 * shadeRect read back on each call. Text is measured with the painter's current font before it is
 * drawn, so prepareGuiPainter and setBold have to come before the text they are meant for.
 */
#include "gui/draw/DrawingPrimitives.h"

#include <algorithm>
#include <cstdlib>

#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPoint>
#include <QVarLengthArray>

#include "gui/draw/GuiFont.h"
#include "gui/draw/PenTable.h"

namespace trelvo::gui {

namespace {

constexpr auto kComplementMode = QPainter::RasterOp_SourceXorDestination;

// White XORed onto a pixel inverts it.
QColor colorFor(const QPainter& painter, int pen) {
    if (complementOn(painter)) return Qt::white;
    return PenTable::standard().color(pen);
}

// Moves each channel the given share of its distance to 255: 100 at 40 percent becomes 100 + 155 *
// 40 / 100 = 162.
QColor lighter(const QColor& c, int percent) {
    auto up = [percent](int v) { return v + (255 - v) * percent / 100; };
    return QColor(up(c.red()), up(c.green()), up(c.blue()));
}

// Scales each channel toward 0: 200 at 20 percent becomes 160.
QColor darker(const QColor& c, int percent) {
    auto down = [percent](int v) { return v * (100 - percent) / 100; };
    return QColor(down(c.red()), down(c.green()), down(c.blue()));
}

// Bresenham over every pixel from (x1, y1) to (x2, y2), both included, so
// that patterns and complement mode touch each pixel exactly once.
template <typename Plot>
void forEachLinePixel(int x1, int y1, int x2, int y2, Plot plot) {
    const int dx = std::abs(x2 - x1);
    // dy is kept negative, so one error term serves both axes. From (0, 0) to (3, 1): dx is 3, dy
    // is -1, error starts at 2, and the pixels are (0,0), (1,0), (2,1), (3,1).
    const int dy = -std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    int error = dx + dy;
    for (int i = 0;; ++i) {
        plot(i, x1, y1);
        // Tested after the plot, so a line whose ends coincide still gets its one pixel.
        if (x1 == x2 && y1 == y2) return;
        // Taken once before either step: both tests must see the same value, and when both pass
        // the step is diagonal.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x1 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y1 += sy;
        }
    }
}

void plotPattern(QPainter& painter, int pen, int x1, int y1, int x2, int y2,
                 std::uint16_t pattern) {
    // Up to 512 points stay on the stack; longer lines move to the heap.
    QVarLengthArray<QPoint, 512> points;
    forEachLinePixel(x1, y1, x2, y2, [&](int i, int x, int y) {
        // The step index, not the coordinate, selects the bit, so the pattern starts afresh at
        // (x1, y1): 0x5555 keeps steps 1, 3, 5 and so on.
        if (pattern & (0x8000u >> (i % 16))) points.append(QPoint(x, y));
    });
    if (points.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colorFor(painter, pen), 1));
    painter.drawPoints(points.constData(), static_cast<int>(points.size()));
    painter.restore();
}

}  // namespace

void prepareGuiPainter(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(guiFont());
}

void fillRect(QPainter& painter, int pen, int x1, int y1, int x2, int y2) {
    // boxWithFill and bevelBox rely on this for small boxes, where an inset or shortened edge ends
    // before it starts.
    if (x2 < x1 || y2 < y1) return;
    painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), colorFor(painter, pen));
}

void shadeRect(QPainter& painter, int pen, int style, int x1, int y1, int x2, int y2) {
    if (x2 < x1 || y2 < y1) return;
    // Gradient colours combined by XOR would not invert the pixels, so complement mode takes the
    // plain fill, which uses white.
    if (style < 1 || style > 4 || complementOn(painter)) {
        fillRect(painter, pen, x1, y1, x2, y2);
        return;
    }
    const QColor base = PenTable::standard().color(pen);
    const bool strong = style >= 3;
    const QColor light = lighter(base, strong ? 40 : 20);
    // For a channel value of 100, styles 1 and 2 run between 131 and 80, styles 3 and 4 between
    // 162 and 100.
    const QColor dark = strong ? base : darker(base, 20);
    const bool lightOnTop = style == 1 || style == 4;
    // Ends at y2 + 1, the lower edge of the last row, so that even a rectangle one row high has a
    // gradient of non-zero length.
    QLinearGradient gradient(0, y1, 0, y2 + 1);
    gradient.setColorAt(0, lightOnTop ? light : dark);
    gradient.setColorAt(1, lightOnTop ? dark : light);
    painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), gradient);
}

void bevelBox(QPainter& painter, int topLeftPen, int bottomRightPen, int x1, int y1, int x2,
              int y2) {
    if (x2 < x1 || y2 < y1) return;
    // The four strips share no pixel in a box of at least 2 x 2, so complement mode inverts each
    // frame pixel once. The top strip takes both upper corners, the left one the lower left, and
    // the bottom one the lower right.
    fillRect(painter, topLeftPen, x1, y1, x2, y1);
    fillRect(painter, topLeftPen, x1, y1 + 1, x1, y2);
    fillRect(painter, bottomRightPen, x1 + 1, y2, x2, y2);
    fillRect(painter, bottomRightPen, x2, y1 + 1, x2, y2 - 1);
}

namespace {

void boxWithFill(QPainter& painter, int topLeftPen, int bottomRightPen, int fillPen,
                 int fillStyle, int x1, int y1, int x2, int y2) {
    bevelBox(painter, topLeftPen, bottomRightPen, x1, y1, x2, y2);
    if (fillPen == kNoFill) return;
    if (fillStyle == 0) {
        // The inside starts one pixel within the frame; a box less than three pixels wide or high
        // has none, and the fill draws nothing.
        fillRect(painter, fillPen, x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    } else {
        shadeRect(painter, fillPen, fillStyle, x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    }
}

}  // namespace

void sunkenBox(QPainter& painter, int fillPen, int fillStyle, int x1, int y1, int x2, int y2) {
    boxWithFill(painter, PenTable::kDark, PenTable::kLight, fillPen, fillStyle, x1, y1, x2, y2);
}

void raisedBox(QPainter& painter, int fillPen, int fillStyle, int x1, int y1, int x2, int y2) {
    boxWithFill(painter, PenTable::kLight, PenTable::kDark, fillPen, fillStyle, x1, y1, x2, y2);
}

// Entry 4 is a darker grey than entry 8, so the dark edge lies top-left as in sunkenBox.
void frameIn(QPainter& painter, int x1, int y1, int x2, int y2) {
    bevelBox(painter, 4, 8, x1, y1, x2, y2);
}

void frameOut(QPainter& painter, int x1, int y1, int x2, int y2) {
    bevelBox(painter, 8, 4, x1, y1, x2, y2);
}

void line(QPainter& painter, int pen, int x1, int y1, int x2, int y2) {
    // fillRect refuses reversed corners, so the ends are sorted first; a solid line looks the same
    // from either end.
    if (x1 == x2 || y1 == y2) {
        // The common case, as one fill.
        fillRect(painter, pen, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
                 std::max(y1, y2));
        return;
    }
    plotPattern(painter, pen, x1, y1, x2, y2, 0xFFFF);
}

// Takes no shortcut for straight lines, and the direction matters: swapping the ends starts the
// pattern at the other one.
void dashedLine(QPainter& painter, int pen, int x1, int y1, int x2, int y2,
                std::uint16_t pattern) {
    plotPattern(painter, pen, x1, y1, x2, y2, pattern);
}

int fittingCharacters(const QPainter& painter, QStringView text, int width) {
    if (width <= 0 || text.isEmpty()) return 0;
    const QFontMetrics metrics(painter.font());
    const QString whole = text.toString();
    if (metrics.horizontalAdvance(whole) <= width) return static_cast<int>(whole.size());
    // The width of a prefix only grows with its length: search for the longest.
    int fits = 0;
    // Throughout the search a prefix of fits characters fits and one of tooLong does not. With 10
    // characters of which 6 fit, the middles are 5, 7 and 6, and the loop stops at 6 and 7.
    int tooLong = static_cast<int>(whole.size());
    while (tooLong - fits > 1) {
        const int middle = (fits + tooLong) / 2;
        if (metrics.horizontalAdvance(whole, middle) <= width) {
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    // Never half of a surrogate pair.
    if (fits > 0 && whole.at(fits - 1).isHighSurrogate()) --fits;
    return fits;
}

int drawText(QPainter& painter, int pen, int x, int y, QStringView text, int rightLimit) {
    // An x at or beyond the right limit gives a width of zero or less, hence a count of 0 and
    // nothing drawn.
    const int count = fittingCharacters(painter, text, rightLimit - x);
    if (count == 0) return 0;
    painter.save();
    painter.setPen(colorFor(painter, pen));
    painter.drawText(QPoint(x, y), text.left(count).toString());
    painter.restore();
    return count;
}

void drawNumber(QPainter& painter, int pen, int x, int y, long value) {
    // A number wider than the limit loses its last digits, not its first.
    drawText(painter, pen, x, y, QString::number(value), x + kNumberWidth);
}

void setBold(QPainter& painter, bool on) {
    QFont font = painter.font();
    // The change stays on the painter until the next setFont or restore, and fittingCharacters
    // then measures with the bold widths too.
    font.setBold(on);
    painter.setFont(font);
}

void drawImagePart(QPainter& painter, const QImage& picture, int sourceX, int sourceY, int x,
                   int y, int width, int height) {
    if (picture.isNull() || width <= 0 || height <= 0) return;
    painter.drawImage(QPoint(x, y), picture, QRect(sourceX, sourceY, width, height));
}

void setComplement(QPainter& painter, bool on) {
    // Switching off sets normal painting, not whatever mode was active before.
    painter.setCompositionMode(on ? kComplementMode : QPainter::CompositionMode_SourceOver);
}

bool complementOn(const QPainter& painter) {
    return painter.compositionMode() == kComplementMode;
}

}  // namespace trelvo::gui
