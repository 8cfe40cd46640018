#pragma once

#include <array>

#include <QColor>

namespace trelvo::gui {

// The 30 pens every custom-drawn view paints with. Entries 0..3 are the
// classic four-colour desktop palette the views were designed against (grey
// background, black dark edge and text, white light edge, a mid blue); they
// are fixed rather than taken from the desktop theme, so every screenshot and
// pixel test looks the same on every desktop. Entries 4..29 are exact colours.
class PenTable {
public:
    static constexpr int kPenCount = 30;
    static constexpr int kBackground = 0;
    static constexpr int kDark = 1;   // dark edges and text
    static constexpr int kLight = 2;  // light edges, labels
    static constexpr int kFirstChannelPen = 9;

    static const PenTable& standard();

    // An entry outside 0..29 gives the text colour, so a bad pen number draws
    // something visible instead of nothing.
    QColor color(int pen) const;

    // The sixteen MIDI channels (0..15) form a colour wheel: entries 9..24.
    // A channel outside 0..15 (a track without a fixed channel) gets pen 0.
    static int channelPen(int channel);

private:
    PenTable();

    std::array<QRgb, kPenCount> colors_{};
};

}  // namespace trelvo::gui
