/*
 * Supplies the compressor popup's control layout, applies slider moves to the settings and
 * computes the preview curve. The slider table is also the source of the value ranges: a moved
 * slider is clamped to its entry there, and the preview sends its settings through the same
 * function. Nothing is kept between calls.
 */
#include "editing/CompressorPopup.h"

#include <algorithm>

#include "catalog/Catalog.h"

namespace trelvo {

namespace {

constexpr int kCancelText = 66;
constexpr int kOkayText = 67;
constexpr int kThresholdText = 68;
constexpr int kCompressionText = 69;
constexpr int kGainText = 70;

constexpr int kSliderLeft = 72;
constexpr int kSliderWidth = 128;
constexpr int kSliderHeight = 15;

// The label starts 4 pixels above the slider's top: a slider at 20 has its label at 16.
SliderControl slider(int top, int minimum, int maximum, int text) {
    return {kSliderLeft,       top,         kSliderWidth, kSliderHeight, minimum, maximum,
            catalogText(text), kSliderLeft, top - 4};
}

// Truncating toward zero, as the compressor's own division does.
int halved(int value) {
    // So -5 becomes -2, not -3, and a cut is halved to the same size as an equal boost.
    return value / 2;
}

}  // namespace

std::array<SliderControl, 3> compressorSliders() {
    return {slider(20, 0, 127, kThresholdText), slider(50, -10, 10, kCompressionText),
            slider(80, -127, 127, kGainText)};
}

ButtonControl compressorOkayButton() {
    return {3, 72, 66, 20, catalogText(kOkayText)};
}

ButtonControl compressorCancelButton() {
    return {3, 93, 66, 20, catalogText(kCancelText)};
}

void setCompressorSlider(CompressorSettings& settings, CompressorSlider which, int value) {
    // The enum value is the index, so compressorSliders must keep the enum's order.
    const SliderControl control = compressorSliders()[static_cast<std::size_t>(which)];
    const int held = std::clamp(value, control.minimum, control.maximum);
    switch (which) {
        case CompressorSlider::Threshold:
            settings.threshold = held;
            break;
        case CompressorSlider::Compression:
            settings.compression = held;
            break;
        case CompressorSlider::Gain:
            settings.gain = held;
            break;
    }
}

std::array<int, kPreviewSize> compressorPreview(const CompressorSettings& settings) {
    // Settings the sliders can't give are shown as the nearest they can.
    CompressorSettings shown;
    setCompressorSlider(shown, CompressorSlider::Threshold, settings.threshold);
    setCompressorSlider(shown, CompressorSlider::Compression, settings.compression);
    setCompressorSlider(shown, CompressorSlider::Gain, settings.gain);
    const int t = halved(shown.threshold);
    const int c = shown.compression;
    const int gain = halved(shown.gain);
    std::array<int, kPreviewSize> levels{};
    for (int i = 0; i < kPreviewSize; ++i) {
        int o = i;
        // Above the threshold the distance shrinks: with t = 32 and c = 3, input 48 gives 32 + 16
        // / 4 = 36.
        if (c > 0 && i > t) {
            o = t + (i - t) / (c + 1);
        } else if (c < 0 && i < t) {
            // Below the threshold the distance grows: with t = 32 and c = -1, input 20 gives 32 -
            // 12 * 2 = 8.
            o = t + (i - t) * (1 - c);
        }
        // Both the expansion and the gain can leave the box: input 15 in the last example gives
        // -2, which is held at 0.
        levels[static_cast<std::size_t>(i)] = std::clamp(o + gain, 0, kPreviewSize - 1);
    }
    return levels;
}

}  // namespace trelvo
