/*
 * Calls the panel's setter commands on a test project and checks both the value the project then
 * holds and the redraw names its observer collected. The log keeps growing across calls, so it is
 * cleared before each part that is checked. Comparing the whole log also proves that nothing else
 * was requested, while called() only looks for one name.
 */
#include <gtest/gtest.h>

#include "project/PanelCommands.h"
#include "project/ProjectReset.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

// Each command keeps its value to its range and names the parts to redraw.
TEST(PanelCommandsTest, ValuesAreKeptInRangeAndTheirDisplaysAreNamed) {
    test::TestProject song;
    Project& p = song.project;
    newProject(p);
    song.observer.calls.clear();

    // 30 is raised to kMinSongLength. 40 then leaves the length as it is, so the second call must
    // add nothing to the log compared below.
    EXPECT_TRUE(setSongLength(p, 30));
    EXPECT_EQ(p.songLength, kMinSongLength);
    EXPECT_FALSE(setSongLength(p, 40));  // unchanged: nothing to redraw
    EXPECT_EQ(song.observer.calls,
              (std::vector<std::string>{"redrawBarRuler", "redrawScrollers", "redrawInfoSongSection"}));

    song.observer.calls.clear();
    EXPECT_TRUE(setTrackShift(p, 0, -5000));
    EXPECT_EQ(p.track(0).shift.load(), -kMaxTrackShift);
    // Port 99 ends at the last port index, but channel 99 ends at kNoFixedChannel.
    setTrackOutput(p, 0, 99, 99);
    EXPECT_EQ(p.track(0).port.load(), kOutputPorts - 1);
    EXPECT_EQ(p.track(0).channel.load(), kNoFixedChannel);
    EXPECT_TRUE(song.observer.called("redrawTrackHeader 0"));
    EXPECT_TRUE(song.observer.called("redrawInfoTrackSection"));
    EXPECT_TRUE(song.observer.called("updateTransportSwitches"));
}

TEST(PanelCommandsTest, TransportSwitchesReadBackWhatWasSet) {
    test::TestProject song;
    Project& p = song.project;
    for (TransportSwitch which : {TransportSwitch::ClickWhileRecording, TransportSwitch::ClickWhilePlaying,
                                  TransportSwitch::Loop, TransportSwitch::Follow, TransportSwitch::Thru}) {
        // On comes first, so that off is a real change whatever the switch held at the start.
        for (bool on : {true, false}) {
            song.observer.calls.clear();
            setTransportSwitch(p, which, on);
            EXPECT_EQ(transportSwitch(p, which), on);
            EXPECT_EQ(song.observer.calls, std::vector<std::string>{"updateTransportSwitches"});
        }
    }
}

}  // namespace
}  // namespace trelvo
