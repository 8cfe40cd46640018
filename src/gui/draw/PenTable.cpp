/*
 * Keeps the fixed colours of the pens and hands them out as ready QColor objects through one
 * shared, unchanging instance.
 */
#include "gui/draw/PenTable.h"

namespace trelvo::gui {

namespace {

// The position in this list is the pen number, so inserting an entry shifts all later pens. A list
// that is too short would still compile and leave the last pens black.
constexpr std::array<QRgb, PenTable::kPenCount> kColors = {
    0xaaaaaa, 0x000000, 0xffffff, 0x6688bb,  // the desktop palette
    0x8e8e8e, 0x8092c2, 0xa0b2e2, 0x71828e, 0xcccccc,
    // channels 1..16
    0xff0000, 0xef7900, 0xef9e00, 0xdfca00, 0xa6df00, 0x00e300, 0x00ce00, 0x00b251,
    0x00ba9e, 0x00caef, 0x00aaef, 0x008aef, 0x6555ef, 0x9a00ef, 0xba00be, 0xe3007d,
    0xcccccc, 0xdbdbc6, 0xbbbba6, 0x8292a2, 0x8a9aaa,
};

}  // namespace

// The colours are made once: views ask for them with every primitive.
PenTable::PenTable() {
    // fromRgb ignores the alpha byte, so these values without one become opaque colours.
    for (std::size_t i = 0; i < kColors.size(); ++i) colors_[i] = QColor::fromRgb(kColors[i]);
}

const PenTable& PenTable::standard() {
    static const PenTable table;
    return table;
}

QColor PenTable::color(int pen) const {
    if (pen < 0 || pen >= kPenCount) pen = kDark;
    return colors_[static_cast<std::size_t>(pen)];
}

int PenTable::channelPen(int channel) {
    if (channel < 0 || channel > 15) return kBackground;
    return kFirstChannelPen + channel;
}

}  // namespace trelvo::gui
