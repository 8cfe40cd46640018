#pragma once

#include <cstdint>

namespace trelvo {

struct Sequence;

// The compressor's settings. The popup starts from these values each time;
// its sliders hold threshold 0..127, compression -10..10, gain -127..127.
struct CompressorSettings {
    int threshold = 64;
    int compression = 0;  // > 0 compresses above the threshold by 1 / (c + 1),
                          // < 0 expands below it by (1 - c)
    int gain = 0;
};

// One value through the compressor, held in 0..127. Settings beyond +-2^24
// are taken as that bound, so nothing overflows.
std::uint8_t compressValue(int value, int threshold, int compression, int gain);

// Runs the data 2 value (velocity, controller value, ...) of every marked
// event that is not a note-off through the compressor. The velocity drag uses
// threshold 0, compression 0 and the mouse movement as gain. Nothing for an
// alias.
void compressValues(Sequence& sequence, int threshold, int compression, int gain);

}  // namespace trelvo
