#pragma once

#include <algorithm>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "mixer/Mixer.h"

namespace trelvo::gui {

// Where everything of the mixer lies. A strip is 60 pixels wide; positions
// inside a strip are relative to its left edge and the view's top. The
// arithmetic is the window's own (truncating divisions), so a press lands on
// the part a strip was drawn with.
inline constexpr int kStripWidth = 60;
inline constexpr int kKnobTop = 2;
inline constexpr int kKnobHeight = 16;
inline constexpr int kKnobAreaBottom = kKnobTop + kMixerKnobs * kKnobHeight - 1;  // 97
// The controller's name button, then the round scale of the value.
inline constexpr int kKnobButtonLeft = 1;
inline constexpr int kKnobButtonRight = 40;
inline constexpr int kKnobScaleCentreX = 49;
inline constexpr int kKnobScaleRadius = 7;
inline constexpr int kPanoramaTop = 127;
inline constexpr int kPanoramaBottom = 145;
inline constexpr int kPanoramaCentreX = 30;
inline constexpr int kPanoramaHalfWidth = 27;
inline constexpr int kSliderTop = 150;
inline constexpr int kSliderHeight = 140;
inline constexpr int kSliderBottom = kSliderTop + kSliderHeight - 1;  // 289
inline constexpr int kSliderLeft = 2;
inline constexpr int kSliderRight = 17;
inline constexpr int kSliderKnobHeight = 10;
// The knob's travel over the whole range 0..127.
inline constexpr int kSliderTravel = kSliderHeight - kSliderKnobHeight;
inline constexpr int kMeterLeft = 20;
inline constexpr int kMeterRight = 29;
inline constexpr int kVolumeTextX = 32;
inline constexpr int kVolumeTextBaseline = 160;
inline constexpr int kMuteTop = 293;
inline constexpr int kMuteBottom = 308;
inline constexpr int kTrackNameBaselines[kTracksPerStrip] = {323, 334, 345};
inline constexpr int kChannelBoxTop = 350;
inline constexpr int kChannelBoxBottom = 364;
inline constexpr int kChannelBoxRight = 25;
inline constexpr int kClusterBaseline = 378;
// The strips' full height; the scroller lies below it.
inline constexpr int kStripHeight = 384;
inline constexpr int kScrollerHeight = 15;
inline constexpr int kMixerHeight = kStripHeight + 2 + kScrollerHeight;

// The part of a strip under a point.
enum class StripPart {
    None,
    KnobButton,  // opens the controller choice for the knob
    Knob,        // drags the knob's value
    Panorama,
    Volume,
    Mute,
};

struct MixerHit {
    StripPart part = StripPart::None;
    int strip = -1;  // index in the strip list
    int knob = -1;   // for KnobButton and Knob
    bool operator==(const MixerHit&) const = default;
};

// Whole strips that fit into the width, at least one.
int visibleStrips(int width);

// The first visible strip kept so that the visible ones lie inside the list.
int clampFirstStrip(int first, int stripCount, int visible);

// The knob of a height in the knob area (2..97), or -1.
int knobAt(int y);

// The knob's pointer angle in degrees, clockwise from straight down: 20 for
// 0, 337.5 for 127.
double knobAngle(int value);
// The end of the pointer on the round scale around the centre.
QPoint knobPointerEnd(QPoint centre, int radius, int value);

// Meter height in pixels for a level 0..127.
int meterHeight(int level);

// The volume slider: the knob's top line for a value, and the value a height
// asks for (clamped to 0..127).
int sliderKnobTop(int value);
int sliderValueAt(int y);

// The panorama bar's far end for a value (the other end is the centre).
int panoramaBarEnd(int value);

class MixerLayout {
public:
    MixerLayout(QSize size, int firstStrip, int stripCount)
        : size_(size),
          visible_(visibleStrips(size.width())),
          first_(clampFirstStrip(firstStrip, stripCount, visible_)),
          count_(stripCount) {}

    int visible() const { return visible_; }
    int firstStrip() const { return first_; }
    int stripCount() const { return count_; }
    // One past the last visible strip.
    int endStrip() const { return std::min(first_ + visible_, count_); }
    bool stripVisible(int strip) const { return strip >= first_ && strip < endStrip(); }
    int stripLeft(int strip) const { return (strip - first_) * kStripWidth; }
    QRect stripRect(int strip) const { return {stripLeft(strip), 0, kStripWidth, kStripHeight}; }
    QRect meterRect(int strip) const {
        return {stripLeft(strip) + kMeterLeft, kSliderTop, kMeterRight - kMeterLeft + 1, kSliderHeight};
    }
    QRect scrollerRect() const { return {0, kStripHeight + 2, size_.width(), kScrollerHeight}; }

    MixerHit hitTest(QPoint at) const;

private:
    QSize size_;
    int visible_;
    int first_;
    int count_;
};

}  // namespace trelvo::gui
