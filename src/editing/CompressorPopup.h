#pragma once

#include <array>
#include <string_view>

#include "editing/VelocityCompressor.h"

namespace trelvo {

// The compressor popup's logic: its controls and the transfer curve it
// previews. The window draws them and calls the functions; Okay returns true,
// Cancel or losing activation false, with the settings updated in place by
// the sliders either way.

inline constexpr int kCompressorPopupWidth = 210;
inline constexpr int kCompressorPopupHeight = 115;

struct SliderControl {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int minimum = 0;
    int maximum = 0;
    std::string_view label;  // from the catalog
    int labelLeft = 0;
    int labelTop = 0;
};

enum class CompressorSlider : int { Threshold = 0, Compression = 1, Gain = 2 };

// Threshold 0..127, Compression -10..10, Gain -127..127, in this order.
std::array<SliderControl, 3> compressorSliders();

struct ButtonControl {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::string_view label;
};

ButtonControl compressorOkayButton();
ButtonControl compressorCancelButton();

// A slider moved: its value, held in the slider's range, goes into the settings.
void setCompressorSlider(CompressorSettings& settings, CompressorSlider slider, int value);

// The preview box: 64 x 64 pixels at 4..67; bar i is drawn at x = 4 + i from
// y = kPreviewBottom - level down to y = kPreviewBottom, then a diagonal
// reference line over the box.
inline constexpr int kPreviewLeft = 4;
inline constexpr int kPreviewTop = 4;
inline constexpr int kPreviewSize = 64;
inline constexpr int kPreviewBottom = 67;

// The transfer curve at half scale: for each input 0..63 the output 0..63,
// the compressor's formula with the threshold and gain halved.
std::array<int, kPreviewSize> compressorPreview(const CompressorSettings& settings);

}  // namespace trelvo
