#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include "model/EditorViewState.h"
#include "model/SongUnits.h"

namespace trelvo::gui {

// Where everything of the editor window lies, for a view state and the size
// of the window's inner area (below its menu strip): W x H, with B = H - 78
// the bottom line of the note area. The arithmetic is the window's own
// (shifts on ticks, truncating divisions), so that a click lands where a
// line was drawn.
inline constexpr int kEditorAreaLeft = 72;  // note area and lanes
inline constexpr int kEditorAreaTop = 43;
inline constexpr int kEditorRulerTop = 24;
inline constexpr int kEditorRulerBottom = 40;
inline constexpr int kWhiteKeys = 75;  // keys 0..127
inline constexpr int kMinRowHeight = 6;
inline constexpr int kMaxRowHeight = 30;
inline constexpr int kMinLaneHeight = 20;
inline constexpr int kMaxLaneHeight = 160;
inline constexpr int kMinEditorZoom = 2;
inline constexpr int kMaxEditorZoom = 32;
inline constexpr int kEditorScrollerWidth = 15;
inline constexpr int kLengthButtons = 6;  // 1/1 .. 1/32
inline constexpr int kGridButtons = 6;    // 1/4 .. 1/64, free
inline constexpr QSize kEditorMinimumSize{420, 300};

// The key of a white key (0..74: octave * 12 + 0, 2, 4, 5, 7, 9, 11) and the
// white key of a key (a black key gives the white key below it).
int whiteKeyToKey(int whiteKey);
int keyToWhiteKey(int key);
// "C 3" for key 60: the note name and key / 12 - 2.
QString keyName(int key);

// The grid exponent of grid button i (8, 7, 6, 5, 4, 0) and back (-1 for an
// exponent without a button).
int gridOfButton(int button);
int buttonOfGrid(int gridExponent);

// Rounds down to the editor grid: free (0) returns the tick; otherwise to
// 2^n, or with triplets to thirds of 2^(n+1), all truncating.
Tick snapToGrid(Tick tick, int gridExponent, bool triplet);

// A new note's note-off lies this far after its note-on: 1024 >> index, 8
// ticks short (a 1/4 note is 248 ticks).
Tick newNoteLength(int lengthIndex);
// The length button a dragged length shows: over 767 ticks 1/1, over 383
// 1/2, over 191 1/4, over 95 1/8, over 47 1/16, else 1/32.
int lengthClass(Tick length);

// The lane height that fills the controller face with whole lanes for an
// inner height, starting from the wished height.
int fitLaneHeight(int innerHeight, int laneHeight);

enum class EditorArea { None, Ruler, Notes, Keyboard };

class EditorLayout {
public:
    // The view's values are taken as they are; keep them in range first
    // (clampEditorView).
    EditorLayout(const EditorViewState& view, QSize size) : view_(view), size_(size) {}

    int width() const { return size_.width(); }
    int height() const { return size_.height(); }
    int bottom() const { return height() - 78; }          // B
    int areaRight() const { return width() - 22; }        // last column of notes and lanes
    int laneBodyRight() const { return width() - 20; }

    // Piano face.
    int tickToX(Tick tick) const;  // left of the area clips to 72
    Tick xToTick(int x) const;
    int visibleWhiteKeys() const;
    // The lowest white key shown: the view's, brought down so that the
    // visible keys end at the top key.
    int lowestWhiteKey() const;
    // The highest lowestWhiteKey that still fills the keyboard.
    int highestLowestWhiteKey() const;
    // The bottom line of the row of a white key, counted from the lowest shown.
    int rowBottom(int rowFromBottom) const { return bottom() - rowFromBottom * (view_.rowHeight + 1); }
    // The bar of a key's notes (black keys raised by half a row): top and
    // bottom line; false when the key's row is not shown.
    bool keyBar(int key, int& top, int& bottomLine) const;
    int yToKey(int y) const;
    int visibleSixteenths() const;

    // Controller face.
    int visibleLanes() const;
    int laneTop(int visibleLane) const { return kEditorAreaTop + visibleLane * (view_.laneHeight + 1); }
    // The lane under y, counted from the first of the list (firstLane added).
    int yToLane(int y) const;
    // The value at y in a visible lane; a switch lane gives 0 or 127.
    int valueAt(int y, int visibleLane, bool isSwitch) const;

    EditorArea hitTest(int x, int y) const;

    // The areas and gadgets.
    QRect faceButtonRect() const { return {2, 2, width() - 4, 20}; }
    QRect keyNameRect() const { return QRect(QPoint(2, 24), QPoint(68, 40)); }
    QRect rulerRect() const { return QRect(QPoint(72, kEditorRulerTop), QPoint(width() - 21, kEditorRulerBottom)); }
    QRect keyboardRect() const { return QRect(QPoint(2, kEditorAreaTop), QPoint(69, bottom())); }
    QRect noteAreaRect() const { return QRect(QPoint(72, kEditorAreaTop), QPoint(areaRight(), bottom())); }
    QRect heightSliderRect() const { return {width() - 17, 24, kEditorScrollerWidth, 58}; }
    QRect verticalScrollerRect() const {
        return {width() - 17, 84, kEditorScrollerWidth, std::max(1, height() - 75 - 2 - 84)};
    }
    QRect zoomSliderRect() const { return {2, height() - 75, 58, kEditorScrollerWidth}; }
    QRect horizontalScrollerRect() const { return {62, height() - 75, width() - 64, kEditorScrollerWidth}; }
    QRect infoStripRect() const { return QRect(QPoint(2, height() - 58), QPoint(width() - 3, height() - 38)); }
    QRect gridButtonRect(int i) const { return {2 + 35 * i, height() - 35, 35, 16}; }
    QRect tripletRect() const { return {216, height() - 35, 60, 16}; }
    QPoint gridLabelAt() const { return {280, height() - 25}; }
    QRect lengthButtonRect(int i) const { return {2 + 35 * i, height() - 18, 35, 16}; }
    QPoint lengthLabelAt() const { return {216, height() - 8}; }

private:
    const EditorViewState& view_;
    QSize size_;
};

// Keeps values from a file in the ranges the window can show; leftTick a
// multiple of 64, never negative.
void clampEditorView(EditorViewState& view);

}  // namespace trelvo::gui
