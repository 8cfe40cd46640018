/*
 * Checks the velocity compressor's arithmetic and the layout and answers of the compressor and
 * quantize popups. compressValue maps one value through threshold, compression and gain,
 * compressValues applies such a curve to the marked events of a sequence, and compressorPreview
 * draws it at half scale. The popup tests read plain tables of controls and settings, so no window
 * is opened. Expected numbers are written out, with integer division and the limits at both ends
 * included.
 */
#include <gtest/gtest.h>

#include <vector>

#include "catalog/Catalog.h"
#include "editing/CompressorPopup.h"
#include "editing/NoteTestSupport.h"
#include "editing/QuantizePopup.h"
#include "editing/VelocityCompressor.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::controller;
using test::marked;
using test::noteOff;
using test::noteOn;

TEST(Compressor, ValuesThroughTheTransferCurve) {
    struct Case {
        int value, threshold, compression, gain, result;
    };
    // Compression c above 0 divides the distance over the threshold by c + 1: 100 gives 64 + 36 /
    // 2 = 82. Below 0 it multiplies the distance under the threshold by 1 - c: 50 at -1 gives 64 -
    // 14 * 2 = 36. Values on the other side stay as they are. Gain is added last and the result is
    // held within 0 to 127, so 120 with gain 30 gives 127. Divisions drop the remainder: 63 / 11
    // is 5.
    const Case cases[] = {
        {100, 64, 1, 0, 82},    {50, 64, 1, 0, 50},    {64, 64, 1, 0, 64},
        {50, 64, -1, 0, 36},    {100, 64, -1, 0, 100}, {0, 64, -1, 0, 0},     // 64 - 128: held at 0
        {120, 64, 0, 30, 127},  {10, 64, 0, -30, 0},   {127, 64, 10, 0, 69},  // 64 + 63 / 11
        {60, 64, -10, 0, 20},                                                 // 64 - 4 * 11
        {100, 0, 0, 5, 105},                                                  // the velocity drag
        {100, 0, 0, 1000, 127}, {100, 0, 0, -1000, 0}, {100, 64, 2, 10, 86},  // 64 + 36 / 3 + 10
    };
    for (const Case& c : cases)
        EXPECT_EQ(compressValue(c.value, c.threshold, c.compression, c.gain), c.result)
            << c.value << " t " << c.threshold << " c " << c.compression << " g " << c.gain;
}

TEST(Compressor, ChangesMarkedEventsExceptNoteOffs) {
    test::TestProject song;
    Sequence& s = *test::addSequenceWith(
        song.project, 0, 0,
        {marked(noteOn(0, 60, 100)), noteOn(0, 61, 100), marked(controller(0, 7, 100)),
         marked(Event{0, 0x80, 60, 100, 1}), marked(Event{0, 0xE0, 0, 100, 1})});
    // Threshold 64 and compression 1 turn 100 into 82, so each event that was changed can be told
    // from one that was not.
    compressValues(s, 64, 1, 0);
    std::vector<int> values;
    for (const Event& e : test::eventsOf(s))
        values.push_back(e.data2);
    // The second event keeps 100 because it is unmarked, the fourth because its status 0x80 is a
    // note off. The controller and the pitch bend (0xE0) change like the note on, as the second
    // data byte is what gets compressed.
    EXPECT_EQ(values, (std::vector<int>{82, 100, 82, 100, 82}));
}

TEST(Compressor, LeavesAnAliasAlone) {
    test::TestProject song;
    Sequence& original = *test::addSequenceWith(song.project, 0, 0, {marked(noteOn(0, 60, 100))});
    // An alias shows the events of its original, so compressing through it would change the
    // original too. Threshold and compression 0 leave only the gain: a change would read 110.
    compressValues(*test::addAlias(song.project, 0, original, 1000), 0, 0, 10);
    EXPECT_EQ(test::eventsOf(original)[0].data2, 100);
}

// --- the compressor popup

TEST(CompressorPopup, ControlsAndRanges) {
    const auto sliders = compressorSliders();
    EXPECT_EQ(sliders[0].label, "Threshold");
    EXPECT_EQ(sliders[1].label, "Compression");
    EXPECT_EQ(sliders[2].label, "Gain");
    // Threshold covers the MIDI value range, and gain can move a value from one end of it to the
    // other in both directions.
    const int ranges[3][2] = {{0, 127}, {-10, 10}, {-127, 127}};
    const int tops[3] = {20, 50, 80};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sliders[i].minimum, ranges[i][0]);
        EXPECT_EQ(sliders[i].maximum, ranges[i][1]);
        EXPECT_EQ(sliders[i].left, 72);
        EXPECT_EQ(sliders[i].top, tops[i]);
        EXPECT_EQ(sliders[i].width, 128);
        EXPECT_EQ(sliders[i].height, 15);
        EXPECT_EQ(sliders[i].labelLeft, 72);
        EXPECT_EQ(sliders[i].labelTop, tops[i] - 4);
    }
    const ButtonControl okay = compressorOkayButton();
    const ButtonControl cancel = compressorCancelButton();
    EXPECT_EQ(okay.label, "Okay");
    EXPECT_EQ(cancel.label, "Cancel");
    EXPECT_EQ(okay.top, 72);
    EXPECT_EQ(cancel.top, 93);
    EXPECT_EQ(okay.width, 66);

    // The starting settings are neutral: with compression and gain at 0 each value comes out as it
    // went in, whatever the threshold.
    const CompressorSettings start;
    EXPECT_EQ(start.threshold, 64);
    EXPECT_EQ(start.compression, 0);
    EXPECT_EQ(start.gain, 0);
}

TEST(CompressorPopup, SlidersHoldTheirValuesInRange) {
    CompressorSettings settings;
    setCompressorSlider(settings, CompressorSlider::Threshold, 200);
    // One below the minimum of -10, so it is held there; 200 is held at 127 in the same way, while
    // 50 lies in range and is kept.
    setCompressorSlider(settings, CompressorSlider::Compression, -11);
    setCompressorSlider(settings, CompressorSlider::Gain, 50);
    EXPECT_EQ(settings.threshold, 127);
    EXPECT_EQ(settings.compression, -10);
    EXPECT_EQ(settings.gain, 50);
}

TEST(CompressorPopup, PreviewShowsTheCurveAtHalfScale) {
    // Neutral: the diagonal.
    const auto neutral = compressorPreview({});
    // ASSERT stops at the first wrong point instead of reporting the whole diagonal.
    for (int i = 0; i < kPreviewSize; ++i)
        ASSERT_EQ(neutral[static_cast<std::size_t>(i)], i);

    struct Case {
        CompressorSettings settings;
        int input;
        int level;
    };
    // Input, threshold and gain are halved, but compression is not, since it is a ratio. Halving
    // drops the remainder towards zero: threshold 65 becomes 32, gain 7 becomes 3 and -7 becomes
    // -3. Levels are then held within 0 to 63.
    const Case cases[] = {
        {{64, 1, 0}, 50, 41},                          // 32 + 18 / 2
        {{64, 1, 0}, 32, 32},                          // at the threshold
        {{64, 1, 0}, 20, 20},                          // below it
        {{64, -1, 0}, 20, 8},                          // 32 - 12 * 2
        {{64, -1, 0}, 0, 0},                           // 32 - 64, held at 0
        {{64, -1, 0}, 40, 40},  {{65, 1, 0}, 40, 36},  // threshold 65 shows as 32
        {{64, 0, 7}, 10, 13},                          // gain 7 shows as 3
        {{64, 0, -7}, 1, 0},                           // -7 as -3: held at 0
        {{64, 0, 127}, 10, 63},                        // held at 63
        {{64, 10, 0}, 63, 34},                         // 32 + 31 / 11
    };
    for (const Case& c : cases)
        EXPECT_EQ(compressorPreview(c.settings)[static_cast<std::size_t>(c.input)], c.level)
            << "t " << c.settings.threshold << " c " << c.settings.compression << " g "
            << c.settings.gain << " at " << c.input;
    // Top and bottom are both inside the preview, hence the + 1: one row for each level.
    EXPECT_EQ(kPreviewBottom - kPreviewTop + 1, kPreviewSize);
}

// --- the quantize popup

TEST(QuantizePopup, ButtonsAndAnswersForBothGridSets) {
    struct Expected {
        QuantizeGrids grids;
        std::vector<std::string> labels;
        std::vector<int> results;
    };
    // The result belongs to the note value and not to the button's place: 1/16 answers 6 as the
    // fourth button of the first set and as the second button of the other. Each halving of the
    // note lowers the result by one, and 0 is kept for Cancel.
    const Expected sets[] = {
        {QuantizeGrids::QuarterToSixtyFourth,
         {"Cancel", "1/4", "1/8", "1/16", "1/32", "1/64"},
         {0, 8, 7, 6, 5, 4}},
        {QuantizeGrids::SixteenthToTwoFiftySixth,
         {"Cancel", "1/16", "1/32", "1/64", "1/128", "1/256"},
         {0, 6, 5, 4, 3, 2}},
    };
    for (const Expected& set : sets) {
        const auto buttons = quantizePopupButtons(set.grids);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i].label, set.labels[i]);
            EXPECT_EQ(buttons[i].result, set.results[i]);
            EXPECT_EQ(quantizePopupResult(set.grids, static_cast<int>(i)), set.results[i]);
            EXPECT_EQ(buttons[i].left, 2);
            EXPECT_EQ(buttons[i].width, 70);
            // Cancel covers 2 to 24 and the first grid button starts at 5 + 21 = 26. From there
            // buttons of height 20 follow every 21, which leaves a gap of one.
            EXPECT_EQ(buttons[i].top, i == 0 ? 2 : 5 + 21 * static_cast<int>(i));
            EXPECT_EQ(buttons[i].height, i == 0 ? 22 : 20);
        }
        // Losing activation, or anything not a button, cancels.
        EXPECT_EQ(quantizePopupResult(set.grids, -1), kQuantizePopupCancelled);
        // Button indexes run from 0 to 5, so 6 is the first one past the end.
        EXPECT_EQ(quantizePopupResult(set.grids, 6), kQuantizePopupCancelled);
    }
    // The last button ends inside the window.
    const auto buttons = quantizePopupButtons(QuantizeGrids::QuarterToSixtyFourth);
    // The last button starts at 5 + 21 * 5 = 110 and ends at 130.
    EXPECT_LE(buttons[5].top + buttons[5].height, kQuantizePopupHeight);
    // The button width of 70 plus a margin of 2 on both sides.
    EXPECT_EQ(kQuantizePopupWidth, 74);
}

TEST(QuantizePopup, CancelIsTheCatalogsText) {
    // Has to be a named object, so that the replacement catalog stays in force while the buttons
    // are built in the next line.
    ScopedCatalog german(Catalog("deutsch", {{66, "Abbrechen"}}));
    EXPECT_EQ(quantizePopupButtons(QuantizeGrids::QuarterToSixtyFourth)[0].label, "Abbrechen");
}

}  // namespace
}  // namespace trelvo
