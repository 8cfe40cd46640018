#pragma once

#include <array>

#include <QColor>

namespace trelvo::gui {

// The entries by name: the drawing code says which colour it means. The
// names say the colour, not a use, since the windows share the colours for
// different things.
namespace pens {
inline constexpr int kGrey = 0;          // #aaaaaa, the background
inline constexpr int kBlack = 1;         // dark edges and text
inline constexpr int kWhite = 2;         // light edges and labels
inline constexpr int kBlue = 3;
inline constexpr int kDarkGrey = 4;      // #8e8e8e
inline constexpr int kSlateBlue = 5;     // #8092c2
inline constexpr int kPaleBlue = 6;      // #a0b2e2
inline constexpr int kSlate = 7;         // #71828e
inline constexpr int kLightGrey = 8;     // #cccccc
inline constexpr int kRed = 9;           // #ff0000, the first of the channel wheel
inline constexpr int kOrange = 10;       // #ef7900
inline constexpr int kAmber = 11;        // #ef9e00
inline constexpr int kYellow = 12;       // #dfca00
inline constexpr int kLime = 13;         // #a6df00
inline constexpr int kGreen = 14;        // #00e300
inline constexpr int kMidGreen = 15;     // #00ce00
inline constexpr int kSeaGreen = 16;     // #00b251
inline constexpr int kTeal = 17;         // #00ba9e
inline constexpr int kCyan = 18;         // #00caef
inline constexpr int kSky = 19;          // #00aaef
inline constexpr int kAzure = 20;        // #008aef
inline constexpr int kViolet = 21;       // #6555ef
inline constexpr int kPurple = 22;       // #9a00ef
inline constexpr int kMagenta = 23;      // #ba00be
inline constexpr int kPink = 24;         // #e3007d, the last of the channel wheel
inline constexpr int kSilver = 25;       // #cccccc
inline constexpr int kBeige = 26;        // #dbdbc6
inline constexpr int kKhaki = 27;        // #bbbba6
inline constexpr int kGreySlate = 28;    // #8292a2
inline constexpr int kBlueGrey = 29;     // #8a9aaa
}  // namespace pens

// The 30 pens every custom-drawn view paints with. Entries 0..3 are the
// classic four-colour desktop palette the views were designed against (grey
// background, black dark edge and text, white light edge, a mid blue); they
// are fixed rather than taken from the desktop theme, so every screenshot and
// pixel test looks the same on every desktop. Entries 4..29 are exact colours.
class PenTable {
public:
    static constexpr int kPenCount = 30;
    static constexpr int kBackground = pens::kGrey;
    static constexpr int kDark = pens::kBlack;   // dark edges and text
    static constexpr int kLight = pens::kWhite;  // light edges, labels
    static constexpr int kFirstChannelPen = pens::kRed;

    static const PenTable& standard();

    // An entry outside 0..29 gives the text colour, so a bad pen number draws
    // something visible instead of nothing.
    QColor color(int pen) const;

    // The sixteen MIDI channels (0..15) form a colour wheel: entries 9..24.
    // A channel outside 0..15 (a track without a fixed channel) gets pen 0.
    static int channelPen(int channel);

private:
    PenTable();

    std::array<QColor, kPenCount> colors_{};
};

}  // namespace trelvo::gui
