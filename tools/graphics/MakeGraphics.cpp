// Draws Trelvo's own artwork, the images of System/Graphics, into a folder:
//     trelvo-make-graphics OUTPUT-FOLDER
// Everything is drawn here with QPainter, so the images can be made again
// (tools/graphics/make-graphics) after a change of their look.

#include <cstdio>
#include <functional>

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>

#include "gui/draw/ImageLibrary.h"
#include "gui/draw/PenTable.h"

using trelvo::gui::ButtonImage;
using trelvo::gui::ImageLibrary;
using trelvo::gui::PenTable;
using trelvo::gui::Picture;

namespace {

// The ink at rest and the ink of a lit toggle are also told apart by value: kMRec compares its ink
// with kLit to choose the red of its dot. Passing some other lit colour would leave that dot dark.
const QColor kInk(0x23, 0x26, 0x2c);
const QColor kEdge(0x3a, 0x3f, 0x48);
const QColor kLit(0xff, 0xd2, 0x4a);
const QColor kRecRed(0xb0, 0x1c, 0x1c);
const QColor kRecLit(0xff, 0x3a, 0x2a);
const QColor kPlayLit(0x3c, 0xe8, 0x5a);

QColor pen(int entry) {
    return PenTable::standard().color(entry);
}

// A new QImage has undefined pixels, so the fill is needed before painting. What the pictures
// leave unpainted, such as the corners outside a rounded button, stays transparent.
QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// --- Buttons ----------------------------------------------------------------

enum class Face { Normal, Pressed, PlayActive, RecActive };

void drawButtonFace(QPainter& p, int width, int height, Face face) {
    // The half pixel puts the centre of the one pixel outline in the middle of the border pixels.
    // At width 27 the box runs from 0.5 to 26.5 and the outline fills columns 0 and 26 sharply.
    const QRectF box(0.5, 0.5, width - 1.0, height - 1.0);
    QLinearGradient fill(0, 0, 0, height);
    switch (face) {
        case Face::Normal:
            fill.setColorAt(0, QColor(0xe4, 0xe7, 0xed));
            fill.setColorAt(1, QColor(0x9c, 0xa4, 0xb0));
            break;
        case Face::Pressed:
            fill.setColorAt(0, QColor(0x70, 0x78, 0x86));
            fill.setColorAt(1, QColor(0xa8, 0xb0, 0xbc));
            break;
        case Face::PlayActive:
            fill.setColorAt(0, QColor(0x2c, 0x5a, 0x38));
            fill.setColorAt(1, QColor(0x4e, 0x8a, 0x5a));
            break;
        case Face::RecActive:
            fill.setColorAt(0, QColor(0x6a, 0x20, 0x20));
            fill.setColorAt(1, QColor(0xa0, 0x3a, 0x34));
            break;
    }
    p.setPen(QPen(kEdge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 3, 3);
    // A highlight along the top edge, or a shadow when pushed in.
    const bool pushed = face != Face::Normal;
    // Any face but Normal counts as pushed in, so the active play and record faces get the shadow
    // as well. The line lies one row inside the outline and stops 3 pixels from each side, clear
    // of the rounded corners.
    p.setPen(QPen(pushed ? QColor(0, 0, 0, 70) : QColor(255, 255, 255, 170), 1));
    p.drawLine(QPointF(3, 1.5), QPointF(width - 3, 1.5));
}

using Glyph = std::function<void(QPainter&, const QColor& ink)>;

// Leaves the painter without a pen and with ink as its brush. Code that draws lines or outlines
// afterwards has to set its own pen first, as muteIcon does.
void fillPolygon(QPainter& p, const QColor& ink, std::initializer_list<QPointF> points) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF(QList<QPointF>(points)));
}

// Draws a horizontal arrow whose tip is exactly at to; dir turns it left or right. The shaft stops
// 3 pixels short so that its flat end hides under the head, which is 5 long. From x = 12 to 24 the
// shaft ends at 21 and the head covers 19 to 24.
void arrowLine(QPainter& p, const QColor& ink, QPointF from, QPointF to) {
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::FlatCap));
    const double dir = to.x() > from.x() ? 1 : -1;
    p.drawLine(from, QPointF(to.x() - 3 * dir, to.y()));
    fillPolygon(p, ink, {QPointF(to.x() - 5 * dir, to.y() - 4), to,
                         QPointF(to.x() - 5 * dir, to.y() + 4)});
}

// Keeps to the left and middle of a button 27 wide, so that kMRec and kMPlay can put their dot or
// triangle at the lower right.
void metronome(QPainter& p, const QColor& ink) {
    p.setPen(QPen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({QPointF(7.5, 23), QPointF(17.5, 23), QPointF(14.5, 7),
                             QPointF(10.5, 7)}));
    p.drawLine(QPointF(12.5, 20), QPointF(17, 10));
}

// The glyphs use fixed coordinates for a button 30 high and of the width given in main's table.
// This one spans x = 6 to 21, centred on 13.5 for width 27; kStop spans 14 to 26, centred on 20
// for width 40. A new width means new coordinates.
const Glyph kPrev = [](QPainter& p, const QColor& ink) {
    p.fillRect(QRectF(6, 9, 2.5, 12), ink);
    fillPolygon(p, ink, {QPointF(15, 9), QPointF(9, 15), QPointF(15, 21)});
    fillPolygon(p, ink, {QPointF(21, 9), QPointF(15, 15), QPointF(21, 21)});
};
// The mirror image of kPrev, each x replaced by 27 - x: the bar at 6 to 8.5 moves to 18.5 to 21.
const Glyph kNext = [](QPainter& p, const QColor& ink) {
    p.fillRect(QRectF(18.5, 9, 2.5, 12), ink);
    fillPolygon(p, ink, {QPointF(12, 9), QPointF(18, 15), QPointF(12, 21)});
    fillPolygon(p, ink, {QPointF(6, 9), QPointF(12, 15), QPointF(6, 21)});
};
const Glyph kStop = [](QPainter& p, const QColor& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(14, 9, 12, 12), 1.5, 1.5);
};
const Glyph kPlay = [](QPainter& p, const QColor& ink) {
    fillPolygon(p, ink, {QPointF(15, 7.5), QPointF(27.5, 15), QPointF(15, 22.5)});
};
const Glyph kRec = [](QPainter& p, const QColor& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(20, 15), 6.5, 6.5);
};
const Glyph kMRec = [](QPainter& p, const QColor& ink) {
    metronome(p, ink);
    p.setPen(Qt::NoPen);
    // The dot stays red whatever the ink is; being handed kLit only picks the brighter red.
    p.setBrush(ink == kLit ? kRecLit : kRecRed);
    p.drawEllipse(QPointF(21, 21.5), 3, 3);
};
const Glyph kMPlay = [](QPainter& p, const QColor& ink) {
    metronome(p, ink);
    fillPolygon(p, ink, {QPointF(18.5, 18), QPointF(24, 21.5), QPointF(18.5, 25)});
};
const Glyph kLoop = [](QPainter& p, const QColor& ink) {
    QPainterPath arc;
    const QRectF circle(6.5, 8.5, 14, 13);
    // Without this move the path would start at the origin and arcTo would add a line from there
    // to the arc.
    arc.arcMoveTo(circle, 70);
    // Angles are in degrees, counterclockwise from three o'clock. Starting at 70 and sweeping 290
    // ends at 360, which leaves the upper right open for the arrowhead below.
    arc.arcTo(circle, 70, 290);
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    fillPolygon(p, ink, {QPointF(14.5, 5.5), QPointF(20, 9.5), QPointF(14.5, 12.5)});
};
const Glyph kFollow = [](QPainter& p, const QColor& ink) {
    p.setPen(QPen(ink, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(4.5, 8.5, 12, 13));
    p.drawLine(QPointF(10.5, 8.5), QPointF(10.5, 21.5));
    arrowLine(p, ink, QPointF(12, 15), QPointF(24, 15));
};
const Glyph kThru = [](QPainter& p, const QColor& ink) {
    p.setPen(QPen(ink, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(9.5, 9.5, 8, 11), 1.5, 1.5);
    // Drawn after the box, so the arrow passes over it.
    arrowLine(p, ink, QPointF(3, 15), QPointF(24, 15));
};
const Glyph kSync = [](QPainter& p, const QColor& ink) {
    arrowLine(p, ink, QPointF(4, 11), QPointF(23, 11));
    // With from to the right of to, dir becomes -1 and this arrow points left, against the one
    // above.
    arrowLine(p, ink, QPointF(23, 19), QPointF(4, 19));
};

QImage button(int width, Face face, const Glyph& glyph, const QColor& ink) {
    QImage image = canvas(width, 30);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The face comes before the shift, so only the glyph moves when pressed. The active faces
    // aren't shifted.
    drawButtonFace(p, width, 30, face);
    if (face == Face::Pressed) p.translate(1, 1);  // the glyph sinks with the button
    glyph(p, ink);
    return image;
}

// --- Mixer, header and keyboard pictures -----------------------------------

// A ladder of lamps, bottom to top green, yellow, red.
QImage meter(int brightness) {
    QImage image = canvas(8, 140);
    image.fill(QColor(0x1e, 0x22, 0x28));
    QPainter p(&image);
    // Makes 35 lamps, 3 rows high with a dark row between them. The lowest fills rows 135 to 137;
    // the top one starts at row -1 and loses that row at the image edge.
    for (int y = 137; y >= 1; y -= 4) {
        const int fromTop = 140 - y;
        // fromTop grows towards the top of the image: it is 3 for the lowest lamp and 139 for the
        // highest. The limits give 22 green lamps, then 7 yellow from 91 to 115, then 6 red.
        QColor lamp = fromTop > 115 ? QColor(0xff, 0x40, 0x30)
                      : fromTop > 90 ? QColor(0xf0, 0xd0, 0x30)
                                     : QColor(0x40, 0xe0, 0x50);
        // Zero gives unlit lamps at 1/3.2 of their brightness, a negative value gives one grey for
        // all, and a positive value leaves them lit. The geometry is the same each time, so the
        // three pictures match lamp for lamp.
        if (brightness == 0) lamp = lamp.darker(320);
        if (brightness < 0) lamp = QColor(0x58, 0x5c, 0x62);
        p.fillRect(1, y - 2, 6, 3, lamp);
    }
    return image;
}

QImage poti() {
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The light centre at (6, 5) lies up and left of the knob's centre at (8, 8), which makes the
    // knob look round.
    QRadialGradient shine(QPointF(6, 5), 10);
    shine.setColorAt(0, QColor(0xf2, 0xf4, 0xf7));
    shine.setColorAt(1, QColor(0x7a, 0x82, 0x90));
    p.setPen(QPen(kEdge, 1));
    p.setBrush(shine);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return image;
}

QImage panBackground(bool active) {
    QImage image = canvas(56, 19);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kEdge, 1));
    p.setBrush(active ? QColor(0x5c, 0x78, 0xb8) : QColor(0x6a, 0x70, 0x7a));
    p.drawRoundedRect(QRectF(1.5, 6.5, 53, 6), 3, 3);
    p.setPen(QPen(active ? QColor(0xe8, 0xf0, 0xff) : QColor(0xd0, 0xd4, 0xda), 1));
    // At an even width the middle falls between two pixels, so the line is spread evenly over
    // columns 27 and 28.
    p.drawLine(QPointF(28, 2), QPointF(28, 17));  // the centre
    return image;
}

QImage panPointer() {
    QImage image = canvas(7, 19);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 7, 0);
    fill.setColorAt(0, QColor(0xf4, 0xf5, 0xf8));
    fill.setColorAt(1, QColor(0x98, 0xa0, 0xac));
    p.setPen(QPen(kEdge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 6, 18), 2, 2);
    p.setPen(QPen(kInk, 1));
    // The width of 7 is odd, so x = 3.5 is the exact middle and the line fills column 3 alone. The
    // height equals that of panBackground.
    p.drawLine(QPointF(3.5, 4), QPointF(3.5, 15));
    return image;
}

QImage automationIcon() {
    QImage image = canvas(16, 12);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF points[] = {QPointF(2, 9), QPointF(6, 3), QPointF(10, 7), QPointF(14, 2)};
    p.setPen(QPen(pen(20), 1.5));
    // The count must match the points array. The line goes first so that the squares drawn
    // afterwards cover its corners.
    p.drawPolyline(points, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    for (const QPointF& point : points) p.drawRect(QRectF(point.x() - 1.5, point.y() - 1.5, 3, 3));
    return image;
}

QImage whiteKey() {
    QImage image = canvas(48, 12);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 48, 0);
    fill.setColorAt(0, QColor(0xd8, 0xdb, 0xe0));
    // The shading at the left end fades out over the first quarter, 12 of the 48 pixels.
    fill.setColorAt(0.25, QColor(0xfa, 0xfa, 0xfb));
    fill.setColorAt(1, QColor(0xf0, 0xf1, 0xf3));
    p.fillRect(0, 0, 48, 12, fill);
    p.fillRect(0, 11, 48, 1, QColor(0x80, 0x86, 0x90));  // the gap to the next key
    // Painted after the gap, so this edge also takes the corner pixel they share.
    p.fillRect(47, 0, 1, 12, QColor(0xa0, 0xa6, 0xb0));
    return image;
}

QImage blackKey() {
    QImage image = canvas(26, 8);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 26, 0);
    fill.setColorAt(0, QColor(0x10, 0x11, 0x14));
    // The face is lightest at 0.8 * 26, about column 21, and darkens again beyond it. The glint
    // below covers columns 2 to 21 and so ends at the same place.
    fill.setColorAt(0.8, QColor(0x3a, 0x3e, 0x46));
    fill.setColorAt(1, QColor(0x1a, 0x1c, 0x20));
    p.fillRect(0, 0, 26, 8, fill);
    p.fillRect(2, 1, 20, 1, QColor(0x5a, 0x60, 0x6a));  // a glint on the top
    return image;
}

// A loudspeaker; muted, crossed out on a red lamp.
QImage muteIcon(bool muted) {
    QImage image = canvas(16, 12);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kEdge, 1));
    p.setBrush(muted ? QColor(0xe0, 0x3a, 0x30) : QColor(0xb4, 0xbc, 0xc8));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 11), 2, 2);
    const QColor ink = muted ? QColor(Qt::white) : kInk;
    fillPolygon(p, ink, {QPointF(3, 4.5), QPointF(5, 4.5), QPointF(8, 2), QPointF(8, 10),
                         QPointF(5, 7.5), QPointF(3, 7.5)});
    // fillPolygon switched the pen off, so without this neither the cross nor the sound waves
    // would show.
    p.setPen(QPen(ink, 1.2));
    if (muted) {
        p.drawLine(QPointF(10, 4), QPointF(13.5, 8));
        p.drawLine(QPointF(13.5, 4), QPointF(10, 8));
    } else {
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree. Starting 60 degrees below three o'clock and
        // sweeping 120 gives a wave that bulges to the right, away from the loudspeaker.
        p.drawArc(QRectF(7, 3, 5, 6), -60 * 16, 120 * 16);
        p.drawArc(QRectF(7, 1, 8, 10), -60 * 16, 120 * 16);
    }
    return image;
}

// --- The title picture ------------------------------------------------------

// The top left stays plain: the About box writes its lines there.
QImage titlePicture() {
    constexpr int kWidth = 400;
    constexpr int kHeight = 240;
    // No alpha channel is needed, because the sky gradient covers the whole image.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(0xee, 0xf0, 0xf5));
    sky.setColorAt(1, QColor(0xb8, 0xc2, 0xd2));
    p.fillRect(0, 0, kWidth, kHeight, sky);

    // A piano roll: a keyboard on the left, notes in the sixteen channel colours.
    const QRect roll(20, 64, 360, 110);
    p.fillRect(roll, QColor(0x2a, 0x31, 0x40));
    // Eleven rows of 10 pixels fill the roll's height of 110.
    for (int row = 0; row < 11; ++row) {
        const int y = roll.top() + row * 10;
        p.fillRect(roll.left(), y, 18, 9, QColor(0xf4, 0xf5, 0xf7));
        // Rows 2, 6 and 9 get no black key, which gives the alternating groups of two and three
        // seen on a keyboard.
        if (row % 7 != 2 && row % 7 != 6) p.fillRect(roll.left(), y + 6, 11, 6, kInk);
        p.fillRect(roll.left() + 18, y + 9, roll.width() - 18, 1, QColor(0x38, 0x40, 0x52));
    }
    unsigned seed = 20261220;
    // A small generator of its own with a fixed start, so each run draws the same notes. Unsigned
    // overflow wraps by definition, and the result lies between 0 and 32767. Adding or moving a
    // call to next changes all the notes after it.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int i = 0; i < 48; ++i) {
        // Notes advance 7 pixels at a time from x = 44. The remainder matters only for the last
        // two: i = 46 gives 322 % 320 = 2 and starts again at the left.
        const int x = roll.left() + 24 + (i * 7) % 320;
        // A random step of 0 to 4 on top of i / 5 makes the notes climb through the row numbers.
        // The largest sum, 4 + 9 = 13, wraps to row 2.
        const int row = static_cast<int>((next() % 5 + static_cast<unsigned>(i) / 5) % 11);
        const int length = 8 + static_cast<int>(next() % 28);
        // Three notes in a row share a channel, so 48 notes use each of the 16 colours once in
        // turn.
        const QColor colour = pen(PenTable::channelPen((i / 3) % 16));
        // Cut off at the right edge of the roll: at i = 45, x is 359 and roll.right() is 379, so
        // the note is at most 20 wide. The height of 7 stays clear of the line at the bottom of
        // the row.
        const QRectF note(x, roll.top() + row * 10 + 1.5, std::min(length, roll.right() - x), 7);
        p.setPen(QPen(colour.darker(150), 1));
        p.setBrush(colour);
        p.drawRoundedRect(note, 1.5, 1.5);
    }
    // The play cursor.
    p.fillRect(roll.left() + 232, roll.top(), 2, roll.height(), QColor(0xff, 0xff, 0xff, 200));

    // If this font isn't installed, Qt silently takes another one, and the title picture then
    // looks different. Sizes are set in pixels so that they don't depend on the screen resolution.
    QFont name(QStringLiteral("Nimbus Sans"));
    name.setPixelSize(44);
    name.setBold(true);
    p.setFont(name);
    p.setPen(QColor(0x1d, 0x24, 0x33));
    p.drawText(QPointF(20, 220), QStringLiteral("Trelvo"));
    QFont tagline(QStringLiteral("Nimbus Sans"));
    tagline.setPixelSize(13);
    p.setFont(tagline);
    p.setPen(QColor(0x3c, 0x48, 0x60));
    // The right edge of this box, 180 + 200 = 380, lines up with the right edge of the roll.
    p.drawText(QRectF(180, 200, 200, 24), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("multi-track MIDI sequencer"));
    return image;
}

// Reports a failure on stderr and returns false instead of stopping, so the caller can go on with
// the other images.
bool save(const QDir& folder, const QString& name, const QImage& image) {
    const QString file = folder.filePath(name + QStringLiteral(".png"));
    if (image.save(file, "PNG")) return true;
    std::fprintf(stderr, "trelvo-make-graphics: cannot write %s\n", qPrintable(file));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QGuiApplication, which chooses its platform when constructed. With
    // offscreen the tool runs without a display, and a value already set in the environment is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Counted after app is made, because QGuiApplication takes the options it knows, such as
    // -platform, out of argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: trelvo-make-graphics OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates missing parent folders.
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "trelvo-make-graphics: cannot make %s\n", argv[1]);
        return 1;
    }

    struct ButtonArt {
        ButtonImage image;
        int width;
        // Refers to the glyph objects above without copying them, so a row must name one that
        // outlives the table, not a temporary.
        const Glyph& glyph;
        bool toggle;  // pressed means switched on: the glyph lights up
        QColor ink;
    };
    const ButtonArt buttons[] = {
        {ButtonImage::Prev, 27, kPrev, false, kInk},    {ButtonImage::Next, 27, kNext, false, kInk},
        {ButtonImage::Stop, 40, kStop, false, kInk},    {ButtonImage::Play, 40, kPlay, false, kInk},
        {ButtonImage::Rec, 40, kRec, false, kRecRed},   {ButtonImage::MRec, 27, kMRec, true, kInk},
        {ButtonImage::MPlay, 27, kMPlay, true, kInk},   {ButtonImage::Loop, 27, kLoop, true, kInk},
        {ButtonImage::Follow, 27, kFollow, true, kInk}, {ButtonImage::Thru, 27, kThru, true, kInk},
        {ButtonImage::Sync, 27, kSync, true, kInk},
    };
    bool ok = true;
    for (const ButtonArt& art : buttons) {
        // Using &= still calls save after an earlier failure, so one run writes all it can and
        // names each file it couldn't write.
        ok &= save(folder, ImageLibrary::name(art.image),
                   button(art.width, Face::Normal, art.glyph, art.ink));
        // Only toggles light up. Play, for one, keeps its ink when pressed, because its lit look
        // is the separate PlayActive image below.
        const QColor pressedInk = art.toggle ? kLit : art.ink;
        ok &= save(folder, ImageLibrary::name(art.image, true),
                   button(art.width, Face::Pressed, art.glyph, pressedInk));
    }
    // The two active looks have one image each, with no pressed form, and reuse the glyph and the
    // width of the plain button.
    ok &= save(folder, ImageLibrary::name(ButtonImage::PlayActive),
               button(40, Face::PlayActive, kPlay, kPlayLit));
    ok &= save(folder, ImageLibrary::name(ButtonImage::RecActive),
               button(40, Face::RecActive, kRec, kRecLit));

    ok &= save(folder, ImageLibrary::name(Picture::MeterOff), meter(0));
    ok &= save(folder, ImageLibrary::name(Picture::MeterOn), meter(1));
    ok &= save(folder, ImageLibrary::name(Picture::MeterInactive), meter(-1));
    ok &= save(folder, ImageLibrary::name(Picture::Poti), poti());
    ok &= save(folder, ImageLibrary::name(Picture::PanBackground), panBackground(false));
    ok &= save(folder, ImageLibrary::name(Picture::PanBackgroundActive), panBackground(true));
    ok &= save(folder, ImageLibrary::name(Picture::PanPointer), panPointer());
    ok &= save(folder, ImageLibrary::name(Picture::Automation), automationIcon());
    ok &= save(folder, ImageLibrary::name(Picture::KeyWhite), whiteKey());
    ok &= save(folder, ImageLibrary::name(Picture::KeyBlack), blackKey());
    ok &= save(folder, ImageLibrary::name(Picture::MuteOff), muteIcon(false));
    ok &= save(folder, ImageLibrary::name(Picture::MuteOn), muteIcon(true));
    ok &= save(folder, QString::fromLatin1(ImageLibrary::kTitlePicture), titlePicture());
    // A full run writes 37 files: 22 for the table, 2 active buttons, 12 pictures and the title.
    // One failed save is enough for exit code 1.
    return ok ? 0 : 1;
}
