#pragma once

#include <vector>

#include <QHash>
#include <QImage>
#include <QString>

class QPainter;

namespace trelvo::gui {

// Text drawn as the drawing layer's drawText draws it (whole characters up
// to the right limit, the baseline at y), from images of each text rendered
// once. A full repaint of the arrange prints thousands of names, bar numbers
// and times, and shaping each anew would cost more than all the boxes and
// lines together.
class TextStamps {
public:
    // Characters drawn.
    int draw(QPainter& painter, int pen, int x, int y, const QString& text, int rightLimit,
             bool bold = false);
    void clear() { stamps_.clear(); }
    int size() const { return static_cast<int>(stamps_.size()); }

private:
    struct Stamp {
        QImage image;
        std::vector<int> ends;  // the advance of each prefix: ends[i] for i + 1 characters
        int ascent = 0;
    };
    const Stamp& stamp(int pen, const QString& text, bool bold, qreal ratio);

    // Bounded: texts that come and go (times, positions) never pile up.
    static constexpr int kMaxStamps = 1024;
    QHash<QString, Stamp> stamps_;
    // The device pixel ratio the stamps are made at: that of the surface
    // they are drawn on, so that text is as sharp as the screen allows.
    qreal ratio_ = 1.0;
};

}  // namespace trelvo::gui
