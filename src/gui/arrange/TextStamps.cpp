/*
 * Draws short texts by blitting pre-rendered images, so repeated labels skip font layout. The draw
 * method looks up or renders the stamp for a pen, weight and text, then copies as many whole
 * characters as fit before the right limit and returns their count. Stamps are kept for one device
 * pixel ratio at a time.
 */
#include "gui/arrange/TextStamps.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>

#include "gui/draw/DeviceImage.h"
#include "gui/draw/GuiFont.h"
#include "gui/draw/PenTable.h"

namespace trelvo::gui {

const TextStamps::Stamp& TextStamps::stamp(int pen, const QString& text, bool bold, qreal ratio) {
    if (ratio != ratio_) {
        stamps_.clear();
        ratio_ = ratio;
    }
    QString key;
    key.reserve(text.size() + 2);
    // Pen and weight take exactly one character each, so the text after them cannot make two keys
    // collide.
    key.append(QChar(static_cast<char16_t>(pen + 1))).append(QChar(bold ? u'b' : u'p')).append(text);
    const auto found = stamps_.constFind(key);
    if (found != stamps_.constEnd()) return *found;
    // A full cache is emptied outright, so a returned reference holds only until the next call.
    if (stamps_.size() >= kMaxStamps) stamps_.clear();

    QFont font = guiFont();
    font.setBold(bold);
    const QFontMetrics metrics(font);
    Stamp made;
    made.ascent = metrics.ascent();
    made.ends.reserve(static_cast<std::size_t>(text.size()));
    // Entry i - 1 is the logical width of the first i characters.
    for (qsizetype i = 1; i <= text.size(); ++i) made.ends.push_back(metrics.horizontalAdvance(text, static_cast<int>(i)));
    const int width = (made.ends.empty() ? 0 : made.ends.back()) + 2;
    made.image = makeDeviceImage(QSize(std::max(1, width), metrics.height()), ratio,
                                 QImage::Format_ARGB32_Premultiplied);
    made.image.fill(Qt::transparent);
    QPainter painter(&made.image);
    painter.setFont(font);
    painter.setPen(PenTable::standard().color(pen));
    painter.drawText(QPoint(0, made.ascent), text);
    painter.end();
    return *stamps_.insert(key, std::move(made));
}

int TextStamps::draw(QPainter& painter, int pen, int x, int y, const QString& text, int rightLimit,
                     bool bold) {
    const int width = rightLimit - x;
    if (width <= 0 || text.isEmpty()) return 0;
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const Stamp& s = stamp(pen, text, bold, ratio);
    // With ends 7, 13, 20 and width 15, two characters fit.
    int count = 0;
    while (count < static_cast<int>(s.ends.size()) && s.ends[static_cast<std::size_t>(count)] <= width) ++count;
    // Never half of a surrogate pair.
    if (count > 0 && text.at(count - 1).isHighSurrogate()) --count;
    if (count == 0) return 0;
    const bool whole = count == static_cast<int>(s.ends.size());
    // The source rectangle counts device pixels: a logical end of 13 becomes 26 at ratio 2.
    const int shown = whole ? s.image.width()
                            : static_cast<int>(std::ceil(s.ends[static_cast<std::size_t>(count - 1)] * s.image.devicePixelRatio()));
    painter.drawImage(QPoint(x, y - s.ascent), s.image, QRect(0, 0, shown, s.image.height()));
    return count;
}

}  // namespace trelvo::gui
