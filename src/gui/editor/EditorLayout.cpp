/*
 * Converts between music and pixels for the editor window in both directions: ticks and columns,
 * keys and rows, controller values and lines in a lane. The free functions need no window and
 * handle key numbering, grid rounding, note lengths and lane fitting, while the EditorLayout
 * methods add the view state and the window size. Painting goes from tick or key to pixel and a
 * click goes the other way, so a change to one direction needs its counterpart changed too. Zoom
 * and heights serve as step sizes and divisors, so clampEditorView has to run on the view first.
 */
#include "gui/editor/EditorLayout.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "editing/NoteHitTest.h"

namespace trelvo::gui {

namespace {

constexpr std::array<int, 7> kWhiteInOctave{0, 2, 4, 5, 7, 9, 11};
// The white key of each of the twelve keys: C and C# 0, D and D# 1, E 2, ...
constexpr std::array<int, 12> kWhiteOfKey{0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
// Each name is two characters wide, so the octave number starts in the same place. H is the German
// name of the key below C.
constexpr std::array<const char*, 12> kNoteNames{"C ", "C#", "D ", "D#", "E ", "F ",
                                                 "F#", "G ", "G#", "A ", "A#", "H "};
constexpr std::array<int, kGridButtons> kGrids{8, 7, 6, 5, 4, 0};

}  // namespace

int whiteKeyToKey(int whiteKey) {
    whiteKey = std::clamp(whiteKey, 0, kWhiteKeys - 1);
    // Seven white keys make an octave: white key 74 is 10 * 12 + 7 = 127, the top key.
    return whiteKey / 7 * 12 + kWhiteInOctave[static_cast<std::size_t>(whiteKey % 7)];
}

int keyToWhiteKey(int key) {
    key = std::clamp(key, 0, 127);
    return key / 12 * 7 + kWhiteOfKey[static_cast<std::size_t>(key % 12)];
}

QString keyName(int key) {
    key = std::clamp(key, 0, 127);
    return QString::fromLatin1(kNoteNames[static_cast<std::size_t>(key % 12)]) + QString::number(key / 12 - 2);
}

int gridOfButton(int button) {
    return kGrids[static_cast<std::size_t>(std::clamp(button, 0, kGridButtons - 1))];
}

int buttonOfGrid(int gridExponent) {
    for (int i = 0; i < kGridButtons; ++i)
        if (kGrids[static_cast<std::size_t>(i)] == gridExponent) return i;
    return -1;
}

Tick snapToGrid(Tick tick, int gridExponent, bool triplet) {
    // Up to 24 the shifts below stay well inside 32 bits, and from 1 on a third is at least one
    // tick.
    if (gridExponent <= 0 || gridExponent > 24) return tick;
    if (!triplet) {
        const Tick step = Tick{1} << gridExponent;
        return tick / step * step;
    }
    // With exponent 6 the period is 128 and a third is 42 ticks, so tick 100 goes to 84.
    const Tick period = Tick{1} << (gridExponent + 1);
    const Tick third = period / 3;
    return period * (tick / period) + third * ((tick % period) / third);
}

Tick newNoteLength(int lengthIndex) {
    return (1024 >> std::clamp(lengthIndex, 0, kLengthButtons - 1)) - 8;
}

int lengthClass(Tick length) {
    // The limits lie halfway between neighbouring note values, so a length from newNoteLength
    // gives back its own index: 248 is over 191 and shows button 2.
    if (length > 767) return 0;
    if (length > 383) return 1;
    if (length > 191) return 2;
    if (length > 95) return 3;
    if (length > 47) return 4;
    return 5;
}

int fitLaneHeight(int innerHeight, int laneHeight) {
    const int a = innerHeight - 20;
    const int h = std::max(1, laneHeight);
    // a - 101 is the height between the area top and the bottom line. Each lane takes one line
    // more than its height, and the count is rounded to the nearest: with 400 lines and a wish of
    // 60, 400 / 61 leaves 34, so 7 lanes of height 56 result.
    int c = (a - 101) / (h + 1);
    if ((a - 101) % (h + 1) > h / 2) ++c;
    int fitted = c <= 0 ? a - 102 : (a - 101) / c - 1;
    // One more lane brings the height under the maximum: 400 lines in 2 lanes would give 199, in 3
    // they give 132.
    if (fitted > kMaxLaneHeight) fitted = (a - 101) / (c + 1) - 1;
    return std::clamp(fitted, kMinLaneHeight, kMaxLaneHeight);
}

void clampEditorView(EditorViewState& view) {
    view.editorMode = static_cast<std::int8_t>(view.editorMode == 1 ? 1 : 0);
    view.lowestWhiteKey = static_cast<std::int16_t>(std::clamp<int>(view.lowestWhiteKey, 0, kWhiteKeys - 1));
    view.rowHeight = static_cast<std::uint16_t>(std::clamp<int>(view.rowHeight, kMinRowHeight, kMaxRowHeight));
    view.laneHeight = static_cast<std::uint16_t>(std::clamp<int>(view.laneHeight, kMinLaneHeight, kMaxLaneHeight));
    // The ruler and the grid lines step from leftTick in sixteenths of 64 ticks, so it has to lie
    // on one.
    view.leftTick = std::max<Tick>(0, view.leftTick & ~Tick{63});
    view.zoom = static_cast<std::uint16_t>(std::clamp<int>(view.zoom, kMinEditorZoom, kMaxEditorZoom));
    if (buttonOfGrid(view.gridExponent) < 0) view.gridExponent = 6;
    view.lengthIndex = static_cast<std::int8_t>(std::clamp<int>(view.lengthIndex, 0, kLengthButtons - 1));
}

int EditorLayout::tickToX(Tick tick) const {
    // Zoom is the number of pixels for 64 ticks. The product is taken in 64 bits, because a late
    // tick times the zoom can exceed 32.
    const std::int64_t offset = (std::int64_t{tick} - view_.leftTick) * view_.zoom;
    const std::int64_t x = kEditorAreaLeft + (offset >> 6);
    return static_cast<int>(std::clamp<std::int64_t>(x, kEditorAreaLeft, INT32_MAX / 2));
}

Tick EditorLayout::xToTick(int x) const {
    const int dx = x - kEditorAreaLeft;
    if (dx < 0) return view_.leftTick;
    return view_.leftTick + dx * 64 / std::max<int>(1, view_.zoom);
}

int EditorLayout::visibleWhiteKeys() const {
    return std::max(0, (bottom() - 44) / (view_.rowHeight + 1));
}

int EditorLayout::highestLowestWhiteKey() const {
    return std::max(0, kWhiteKeys - visibleWhiteKeys());
}

int EditorLayout::lowestWhiteKey() const {
    return std::clamp<int>(view_.lowestWhiteKey, 0, highestLowestWhiteKey());
}

bool EditorLayout::keyBar(int key, int& top, int& bottomLine) const {
    const int d = keyToWhiteKey(key) - lowestWhiteKey();
    if (d < 0 || d >= visibleWhiteKeys()) return false;
    // At row height 10 with the row's line at 400, a white key's bar covers 390 to 399 and a black
    // key's 385 to 394.
    const int raise = isBlackKey(key) ? view_.rowHeight / 2 : 0;
    const int rowBottomLine = rowBottom(d);
    top = rowBottomLine - view_.rowHeight - raise;
    bottomLine = rowBottomLine - 1 - raise;
    return true;
}

int EditorLayout::yToKey(int y) const {
    const int b = bottom() - y;
    const int step = view_.rowHeight + 1;
    const int lowest = lowestWhiteKey();
    // The clamp is to the whole keyboard and not to the visible rows, so a point above the area
    // still gives a key.
    const int c = std::clamp(b / step, -lowest, kWhiteKeys - 1 - lowest);
    const int white = whiteKeyToKey(lowest + c);
    // The upper half of a row belongs to the black key above it, if there is one. At row height
    // 10, 17 pixels above the bottom line is row 1 and past 11 + 5, so with C at the bottom it
    // gives D#.
    const bool upperHalf = b > c * step + view_.rowHeight / 2;
    if (upperHalf && white < 127 && isBlackKey(white + 1)) return white + 1;
    return white;
}

int EditorLayout::visibleSixteenths() const {
    const int span = areaRight() - kEditorAreaLeft;
    if (span < 0) return 0;
    return span / std::max<int>(1, view_.zoom) + 1;
}

int EditorLayout::visibleLanes() const {
    return std::max(0, (bottom() - kEditorAreaTop) / (view_.laneHeight + 1));
}

int EditorLayout::yToLane(int y) const {
    return view_.firstLane + (y - kEditorAreaTop) / (view_.laneHeight + 1);
}

int EditorLayout::valueAt(int y, int visibleLane, bool isSwitch) const {
    const int height = std::max<int>(1, view_.laneHeight);
    const int d = std::clamp(y - kEditorAreaTop - (height + 1) * visibleLane, 0, height);
    // The top line gives 127 and the lowest 0. At height 60, 30 lines down gives 64, which a
    // switch lane turns into 127.
    const int value = 127 - d * 127 / height;
    if (isSwitch) return value > 63 ? 127 : 0;
    return value;
}

EditorArea EditorLayout::hitTest(int x, int y) const {
    // The columns begin just left of the note area at 72; xToTick gives leftTick there.
    const bool inColumns = x > 70 && x < width() - 20;
    if (inColumns && y >= kEditorRulerTop && y <= kEditorRulerBottom) return EditorArea::Ruler;
    if (inColumns && y > kEditorAreaTop && y < bottom()) return EditorArea::Notes;
    if (x < 70 && y > 23 && y < bottom()) return EditorArea::Keyboard;
    return EditorArea::None;
}

}  // namespace trelvo::gui
