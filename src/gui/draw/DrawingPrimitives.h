#pragma once

#include <cstdint>

#include <QStringView>

class QImage;
class QPainter;

namespace trelvo::gui {

// The drawing layer of every custom-drawn view. Each primitive takes entries
// of the pen table (PenTable::standard()), never colours, and coordinates
// inside the view; rectangles and lines include both end points, so (2, 2,
// 5, 5) covers 4 x 4 pixels. A rectangle whose end lies before its start
// draws nothing.

// The GUI font, no antialiasing of lines and fills: what the primitives
// expect of a painter before the first call.
void prepareGuiPainter(QPainter& painter);

void fillRect(QPainter& painter, int pen, int x1, int y1, int x2, int y2);

// A vertical gradient around the entry's colour. Styles 1 and 4 run light to
// dark from the top, 2 and 3 dark to light; 1 and 2 lighten the light end by
// 20 % (toward white) and darken the dark end by 20 %, 3 and 4 lighten by
// 40 % and keep the entry's colour at the dark end. Any other style fills plain.
void shadeRect(QPainter& painter, int pen, int style, int x1, int y1, int x2, int y2);

// A one-pixel frame: top and left edges in the first entry, bottom and right
// in the second (the top-right and bottom-left corners belong to the first).
void bevelBox(QPainter& painter, int topLeftPen, int bottomRightPen, int x1, int y1, int x2,
              int y2);

// Bevelled boxes with their inside filled: plain for style 0, shaded in that
// style otherwise, and not at all when the fill entry is -1. Sunken has the
// dark edge top-left, raised the light edge.
inline constexpr int kNoFill = -1;
void sunkenBox(QPainter& painter, int fillPen, int fillStyle, int x1, int y1, int x2, int y2);
void raisedBox(QPainter& painter, int fillPen, int fillStyle, int x1, int y1, int x2, int y2);

// The popups' borders: bevels in entries 4/8 (in) and 8/4 (out).
void frameIn(QPainter& painter, int x1, int y1, int x2, int y2);
void frameOut(QPainter& painter, int x1, int y1, int x2, int y2);

void line(QPainter& painter, int pen, int x1, int y1, int x2, int y2);

// A line drawn where the 16-bit pattern has a 1, its top bit at the first
// pixel and repeating every 16 pixels: 0x5555 every other pixel starting
// with the second, 0xF0F0 four on, four off.
inline constexpr std::uint16_t kDottedPattern = 0x5555;
inline constexpr std::uint16_t kDashedPattern = 0xF0F0;
void dashedLine(QPainter& painter, int pen, int x1, int y1, int x2, int y2,
                std::uint16_t pattern = kDottedPattern);

// Draws as many whole characters of the text as fit between x and the right
// limit (cut, without an ellipsis), y being the baseline. Returns how many
// characters were drawn.
int drawText(QPainter& painter, int pen, int x, int y, QStringView text, int rightLimit);

// How many characters of the text fit in the width with the painter's font.
int fittingCharacters(const QPainter& painter, QStringView text, int width);

// The value as "%ld", cut at 100 pixels.
inline constexpr int kNumberWidth = 100;
void drawNumber(QPainter& painter, int pen, int x, int y, long value);

// Bold or plain text for the following drawText calls.
void setBold(QPainter& painter, bool on);

// Copies a rectangle of a picture; a picture that failed to load (a null
// image) draws nothing.
void drawImagePart(QPainter& painter, const QImage& picture, int sourceX, int sourceY, int x,
                   int y, int width, int height);

// In complement mode every pixel the primitives touch is inverted instead of
// painted, whatever the entry, so drawing the same thing twice restores what
// was there: the cursor lines. Needs a raster surface (a widget or a QImage).
void setComplement(QPainter& painter, bool on);
bool complementOn(const QPainter& painter);

}  // namespace trelvo::gui
