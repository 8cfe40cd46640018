/*
 * Checks the mixer's pixel geometry as plain arithmetic, without a widget: points to strip parts,
 * widths to a range of strips, values to angles and lengths. A MixerLayout takes a size, a wished
 * first strip and the strip count and settles which strips show; its hit tests then count from
 * that first strip. The scales are free functions and need no layout.
 */
#include <gtest/gtest.h>

#include "gui/mixer/MixerLayout.h"

namespace trelvo::gui {
namespace {

// Row n starts at y = 2 + 16 * n: 49 gives (49 - 2) / 16 = 2, and 50 begins row 3. Above 2 and
// below 97 there is no knob, which is -1.
TEST(MixerLayout, TheKnobAreaHasSixRowsOfSixteenPixels) {
    const std::pair<int, int> cases[] = {{1, -1}, {2, 0}, {17, 0}, {18, 1}, {49, 2}, {50, 3},
                                         {81, 4}, {82, 5}, {97, 5}, {98, -1}};
    for (const auto& [y, knob] : cases)
        EXPECT_EQ(knobAt(y), knob) << "y " << y;
}

// Strips are 60 pixels wide, so {119, 60} is strip 119 / 60 = 1 and knob (60 - 2) / 16 = 3. A gap
// inside a strip still carries the strip's number with None; a point outside the strips gives the
// default hit.
TEST(MixerLayout, PointsHitThePartsOfTheirStrip) {
    const MixerLayout layout(QSize(400, kMixerHeight), 0, 5);
    struct Case {
        QPoint at;
        MixerHit hit;
    };
    const Case cases[] = {
        {{10, 5}, {StripPart::KnobButton, 0, 0}},
        {{40, 97}, {StripPart::KnobButton, 0, 5}},
        {{50, 20}, {StripPart::Knob, 0, 1}},
        {{119, 60}, {StripPart::Knob, 1, 3}},
        {{70, 127}, {StripPart::Panorama, 1}},
        {{70, 145}, {StripPart::Panorama, 1}},
        {{70, 146}, {StripPart::None, 1}},
        {{122, 150}, {StripPart::Volume, 2}},
        {{137, 289}, {StripPart::Volume, 2}},
        {{140, 200}, {StripPart::None, 2}},  // the meter
        {{122, 290}, {StripPart::None, 2}},
        {{200, 300}, {StripPart::Mute, 3}},
        {{250, 330}, {StripPart::None, 4}},  // track names
        {{310, 5}, {}},                      // right of the last strip
        {{10, kStripHeight}, {}},            // the scroller
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout.hitTest(c.at), c.hit) << c.at.x() << "," << c.at.y();

    // Scrolled by two, the first column is strip 2.
    const MixerLayout scrolled(QSize(180, kMixerHeight), 2, 5);
    EXPECT_EQ(scrolled.hitTest({10, 5}), (MixerHit{StripPart::KnobButton, 2, 0}));
    EXPECT_EQ(scrolled.hitTest({170, 300}), (MixerHit{StripPart::Mute, 4}));
}

// The first strip is clamped to the range from 0 to count minus room: 200 pixels hold 3 of 5
// strips, so 3 becomes 2 and -1 becomes 0. Room is never less than one strip, even at 10 pixels.
TEST(MixerLayout, FiveStripsWithRoomForThreeScrollFromZeroToTwo) {
    EXPECT_EQ(visibleStrips(179), 2);
    EXPECT_EQ(visibleStrips(180), 3);
    EXPECT_EQ(visibleStrips(239), 3);
    EXPECT_EQ(visibleStrips(10), 1);
    const std::pair<int, std::pair<int, int>> cases[] = {
        {-1, {0, 3}}, {0, {0, 3}}, {1, {1, 4}}, {2, {2, 5}}, {3, {2, 5}}};
    for (const auto& [first, shown] : cases) {
        const MixerLayout layout(QSize(200, kMixerHeight), first, 5);
        EXPECT_EQ(layout.firstStrip(), shown.first) << first;
        EXPECT_EQ(layout.endStrip(), shown.second) << first;
    }
    // Fewer strips than room: no scrolling.
    EXPECT_EQ(MixerLayout(QSize(600, kMixerHeight), 3, 5).firstStrip(), 0);
}

// The angle is 20 + 2.5 * value. Pointer ends are rounded to whole pixels with y growing
// downwards: at 127 and length 10, x is 3.83 and becomes 4.
TEST(MixerLayout, KnobPointerTurnsFrom20DegreesInStepsOfTwoAndAHalf) {
    EXPECT_DOUBLE_EQ(knobAngle(0), 20.0);
    EXPECT_DOUBLE_EQ(knobAngle(64), 180.0);
    EXPECT_DOUBLE_EQ(knobAngle(127), 337.5);
    // Clockwise from straight down: 0 lies down left, 64 straight up, 127
    // down right.
    EXPECT_EQ(knobPointerEnd({0, 0}, 10, 0), QPoint(-3, 9));
    EXPECT_EQ(knobPointerEnd({0, 0}, 10, 64), QPoint(0, -10));
    EXPECT_EQ(knobPointerEnd({0, 0}, 10, 127), QPoint(4, 9));
}

TEST(MixerLayout, MeterAndSliderScales) {
    const std::pair<int, int> meters[] = {{0, 0}, {1, 1}, {99, 109}, {127, 140}, {-3, 0}, {200, 140}};
    for (const auto& [level, height] : meters)
        EXPECT_EQ(meterHeight(level), height) << level;

    EXPECT_EQ(sliderKnobTop(127), kSliderTop);
    EXPECT_EQ(sliderKnobTop(0), kSliderBottom + 1 - kSliderKnobHeight);
    // The knob's middle gives back the value; beyond the ends the limits.
    for (int value : {0, 1, 42, 64, 100, 126, 127}) {
        const int middle = sliderKnobTop(value) + kSliderKnobHeight / 2;
        EXPECT_NEAR(sliderValueAt(middle), value, 1) << value;
    }
    EXPECT_EQ(sliderValueAt(0), 127);
    EXPECT_EQ(sliderValueAt(1000), 0);

    EXPECT_EQ(panoramaBarEnd(64), kPanoramaCentreX);
    EXPECT_EQ(panoramaBarEnd(0), kPanoramaCentreX - kPanoramaHalfWidth);
    // With 64 in the middle, 127 lies only 63 steps to the right, so the bar may stop short of the
    // full half width.
    EXPECT_LE(panoramaBarEnd(127), kPanoramaCentreX + kPanoramaHalfWidth);
}

}  // namespace
}  // namespace trelvo::gui
