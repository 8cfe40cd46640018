#pragma once

#include <algorithm>
#include <array>
#include <cstring>

#include <QImage>

#include "gui/draw/DeviceImage.h"
#include "gui/draw/PenTable.h"

namespace trelvo::gui {

// Rectangles and bevelled boxes written straight into a row's image (32-bit
// pixels), clipped to it. They cover the same pixels as the drawing layer's
// fillRect, raisedBox and sunkenBox with a plain fill: a row at the narrowest
// zoom holds hundreds of boxes, and a painter call for each edge would cost
// more than the rest of the repaint. Coordinates are logical; an image made
// at a device pixel ratio gets each logical pixel's device pixels.
class RowRaster {
public:
    explicit RowRaster(QImage& image)
        : bits_(image.bits()), stride_(image.bytesPerLine()), grid_(image),
          width_(grid_.logicalWidth()), height_(grid_.logicalHeight()) {
        const PenTable& pens = PenTable::standard();
        for (int pen = 0; pen < PenTable::kPenCount; ++pen)
            colors_[static_cast<std::size_t>(pen)] = pens.color(pen).rgb();
    }

    void fill(int pen, int x1, int y1, int x2, int y2) {
        x1 = std::max(x1, 0);
        y1 = std::max(y1, 0);
        x2 = std::min(x2, width_ - 1);
        y2 = std::min(y2, height_ - 1);
        if (x2 < x1 || y2 < y1) return;
        x1 = grid_.first(x1);
        y1 = grid_.first(y1);
        x2 = std::min(grid_.end(x2), grid_.deviceWidth()) - 1;
        y2 = std::min(grid_.end(y2), grid_.deviceHeight()) - 1;
        const QRgb color = colors_[static_cast<std::size_t>(std::clamp(pen, 0, PenTable::kPenCount - 1))];
        const std::size_t count = static_cast<std::size_t>(x2 - x1 + 1);
        QRgb* first = reinterpret_cast<QRgb*>(bits_ + y1 * stride_) + x1;
        for (std::size_t i = 0; i < count; ++i) first[i] = color;
        // Short runs (the boxes' edges) are stored directly; long ones are
        // copied from the first line.
        if (count < 16) {
            for (int y = y1 + 1; y <= y2; ++y) {
                QRgb* line = reinterpret_cast<QRgb*>(bits_ + y * stride_) + x1;
                for (std::size_t i = 0; i < count; ++i) line[i] = color;
            }
            return;
        }
        for (int y = y1 + 1; y <= y2; ++y)
            std::memcpy(reinterpret_cast<QRgb*>(bits_ + y * stride_) + x1, first, count * sizeof(QRgb));
    }

    void raisedBox(int fillPen, int x1, int y1, int x2, int y2) {
        box(PenTable::kLight, PenTable::kDark, fillPen, x1, y1, x2, y2);
    }
    void sunkenBox(int fillPen, int x1, int y1, int x2, int y2) {
        box(PenTable::kDark, PenTable::kLight, fillPen, x1, y1, x2, y2);
    }

private:
    void box(int topLeft, int bottomRight, int fillPen, int x1, int y1, int x2, int y2) {
        if (x2 < x1 || y2 < y1) return;
        fill(topLeft, x1, y1, x2, y1);
        fill(topLeft, x1, y1 + 1, x1, y2);
        fill(bottomRight, x1 + 1, y2, x2, y2);
        fill(bottomRight, x2, y1 + 1, x2, y2 - 1);
        fill(fillPen, x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    }

    // Taken once: every scanLine() call would check whether the image is shared.
    uchar* bits_;
    qsizetype stride_;
    DeviceGrid grid_;
    int width_;
    int height_;
    std::array<QRgb, PenTable::kPenCount> colors_{};
};

}  // namespace trelvo::gui
