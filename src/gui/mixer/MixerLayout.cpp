/*
 * Does the mixer's pixel arithmetic: values to positions for painting, and positions back to
 * values and strip parts for the mouse. Painter and gestures share these functions, so both must
 * change together. Values outside 0..127 are clamped before they are drawn.
 */
#include "gui/mixer/MixerLayout.h"

#include <cmath>
#include <numbers>

namespace trelvo::gui {

int visibleStrips(int width) {
    return std::max(1, width / kStripWidth);
}

int clampFirstStrip(int first, int stripCount, int visible) {
    // The inner maximum keeps the upper limit from falling below 0 when more strips fit than
    // exist, which std::clamp does not allow.
    return std::clamp(first, 0, std::max(0, stripCount - visible));
}

int knobAt(int y) {
    if (y < kKnobTop || y > kKnobAreaBottom) return -1;
    return (y - kKnobTop) / kKnobHeight;
}

double knobAngle(int value) {
    return 20.0 + std::clamp(value, 0, 127) * 2.5;
}

QPoint knobPointerEnd(QPoint centre, int radius, int value) {
    const double radians = knobAngle(value) * std::numbers::pi / 180.0;
    // Heights grow downwards, hence the signs: 64 gives 180 degrees and points straight up.
    return {centre.x() - static_cast<int>(std::lround(radius * std::sin(radians))),
            centre.y() + static_cast<int>(std::lround(radius * std::cos(radians)))};
}

int meterHeight(int level) {
    return std::clamp(level, 0, 127) * kSliderHeight / 127;
}

int sliderKnobTop(int value) {
    return kSliderTop + (127 - std::clamp(value, 0, 127)) * kSliderTravel / 127;
}

int sliderValueAt(int y) {
    // Half the knob's height is taken off so that the knob's middle comes to the pointer.
    const int fromTop = y - kSliderTop - kSliderKnobHeight / 2;
    return std::clamp(127 - fromTop * 127 / kSliderTravel, 0, 127);
}

int panoramaBarEnd(int value) {
    // 64 is the centre; 0 ends at 3 and 127 at 56.
    return kPanoramaCentreX + (std::clamp(value, 0, 127) - 64) * kPanoramaHalfWidth / 64;
}

MixerHit MixerLayout::hitTest(QPoint at) const {
    const int x = at.x();
    const int y = at.y();
    // Only whole strips count, so a cut-off rest at the right edge hits nothing.
    if (x < 0 || y < 0 || y >= kStripHeight || x >= visible_ * kStripWidth) return {};
    const int strip = first_ + x / kStripWidth;
    if (strip >= count_) return {};
    const int inside = x - stripLeft(strip);
    if (const int knob = knobAt(y); knob >= 0) {
        const StripPart part = inside <= kKnobButtonRight ? StripPart::KnobButton : StripPart::Knob;
        return {part, strip, knob};
    }
    if (y >= kPanoramaTop && y <= kPanoramaBottom) return {StripPart::Panorama, strip};
    if (y >= kSliderTop && y <= kSliderBottom && inside >= kSliderLeft && inside <= kSliderRight)
        return {StripPart::Volume, strip};
    if (y >= kMuteTop && y <= kMuteBottom && inside >= 2 && inside <= kStripWidth - 3)
        return {StripPart::Mute, strip};
    return {StripPart::None, strip};
}

}  // namespace trelvo::gui
