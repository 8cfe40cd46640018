/*
 * Checks how song times and ticks become display text, in hours, minutes, seconds and frames or in
 * bar, beat and quarter of a beat. Song time runs at 600 units a second, while ticks run at 256 a
 * beat. Bar positions need a signature marker with a computed bar number, so the bar test adds its
 * markers first and then calls computeBarNumbers before asking for text.
 */
#include <gtest/gtest.h>

#include "model/Markers.h"
#include "model/PositionText.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

TEST(PositionTextTest, TimeAsHoursMinutesSecondsFrames) {
    test::TestProject song;
    struct Case {
        std::uint8_t rate;
        SongTime time;
        const char* text;
    };
    // The frame is what remains of the second divided by the units per frame: 25 at rate 0 (599 /
    // 25 gives 23), 24 at rate 1 (96 / 24 gives 4) and 20 at rate 2 (580 / 20 gives 29).
    const Case cases[] = {
        {0, 0, "0:0:0:0"},
        {0, 599, "0:0:0:23"},
        {1, 2160000 + 2 * 36000 + 3 * 600 + 4 * 24, "1:2:3:4"},
        {2, 59 * 36000 + 59 * 600 + 580, "0:59:59:29"},
        {2, 25 * 2160000, "25:0:0:0"},  // hours don't wrap at a day
        {7, 650, "0:0:1:0"},            // unknown rate: no frames
    };
    for (const Case& c : cases) {
        song.project.frameRateIndex = c.rate;
        EXPECT_EQ(timeText(song.project, c.time), c.text) << c.time;
    }
    song.project.frameRateIndex = 1;
    EXPECT_EQ(smpteFields(song.project, 2160000 + 2 * 36000 + 3 * 600 + 4 * 24),
              (SmpteFields{1, 2, 3, 4}));
}

TEST(PositionTextTest, BarsFollowTheSignatureInForce) {
    test::TestProject song;
    addDefaultMarkers(song.project);
    addMarker(song.project, MarkerType::Signature, 2560, 0, 3);  // begins bar 4
    // The change at 2560 falls two beats into bar 3, which still counts as a bar, so 3/4 starts
    // with bar 4. Five beats and 192 ticks later is one bar of three, two beats and three
    // quarters: 5 | 3 | 4.
    computeBarNumbers(song.project);
    struct Case {
        Tick tick;
        const char* text;
    };
    const Case cases[] = {
        {0, "1 | 1 | 1"},
        {64, "1 | 1 | 2"},
        {255, "1 | 1 | 4"},
        {256, "1 | 2 | 1"},
        {1024, "2 | 1 | 1"},
        {2048 + 128, "3 | 1 | 3"},
        {2304, "3 | 2 | 1"},  // the incomplete bar before the change
        {2560, "4 | 1 | 1"},
        {2560 + 3 * 256, "5 | 1 | 1"},
        {2560 + 5 * 256 + 192, "5 | 3 | 4"},
        {-300, "1 | 1 | 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(barPositionText(song.project, c.tick), c.text) << c.tick;
}

TEST(PositionTextTest, BarsWithoutOrWithDamagedSignatures) {
    EXPECT_EQ(barPositionFrom(nullptr, 1024 + 512 + 64), (BarPosition{2, 3, 2}));  // 4/4 from 0
    Marker noBeats;
    noBeats.type = MarkerType::Signature;
    noBeats.value = 3;
    EXPECT_EQ(barPositionFrom(&noBeats, 512), (BarPosition{5, 1, 1}));  // a bar per beat
    Marker later;
    later.type = MarkerType::Signature;
    later.position = 4096;
    later.value = 9;
    later.beats = 4;
    // A tick before the marker gives the marker's own bar number, not a smaller one.
    EXPECT_EQ(barPositionFrom(&later, 1024), (BarPosition{9, 1, 1}));
}

TEST(PositionTextTest, RelativePositionsCountFromZero) {
    struct Case {
        Tick offset;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 | 0 | 0"},          {63, "0 | 0 | 63"},
        {64 * 3 + 5, "0 | 3 | 5"}, {256 * 17 + 64 + 1, "17 | 1 | 1"},
        {-65, "0 | -1 | -1"},  // truncated toward zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(relativePositionText(c.offset), c.text) << c.offset;
}

TEST(PositionTextTest, SignatureCountsQuarterNotes) {
    Marker signature;
    signature.type = MarkerType::Signature;
    signature.beats = 7;
    EXPECT_EQ(signatureText(signature), "7/4");
}

}  // namespace
}  // namespace trelvo
