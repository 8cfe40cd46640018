/*
 * Tests the mixer's channel state and the commands that change it, using a project whose MIDI
 * output records what is sent. Tracks are given a port and channel, rebuildStrips turns the pairs
 * in use into sorted strips, and the commands then address a strip by its index while the mixer
 * itself is addressed by port and channel. Changes come from two sides: commands store a value and
 * send it, whereas controllerSent stores a value already sent and marks the part for the window to
 * take. The last test runs both sides at once on one channel.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "mixer/Mixer.h"
#include "project/MixerCommands.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using Sent = test::RecordingMidiOutput::Sent;
using Bytes = std::vector<std::uint8_t>;

// Each test gets its own project, and expected messages are built with the same type the recording
// output stores, so whole sequences can be compared.
class MixerTest : public ::testing::Test {
protected:
    Mixer& mixer() { return song.project.mixer; }
    MixerChannel& channel(int port, int ch) { return mixer().channel(port, ch); }

    // One track per (port, channel) pair, in the given order, then the strips.
    void useTracks(std::initializer_list<std::pair<int, int>> pairs) {
        int t = 0;
        for (auto [port, ch] : pairs) {
            song.project.track(t).port = static_cast<std::uint8_t>(port);
            song.project.track(t).channel = static_cast<std::uint8_t>(ch);
            ++t;
        }
        // The count must be set before the rebuild, which looks only at tracks below it.
        song.project.trackCount = static_cast<std::uint8_t>(t);
        rebuildStrips(song.project);
    }

    // Copies the strips in index order, which is the order the commands use for their strip
    // argument.
    std::vector<MixerStrip> strips() {
        std::vector<MixerStrip> list;
        for (int s = 0; s < mixer().stripCount(); ++s)
            list.push_back(mixer().strip(s));
        return list;
    }

    // A control change is three bytes with the channel in the low half of the first: cc(2, 5, 7,
    // 90) is B5 07 5A in hex on port 2.
    static Sent cc(int port, int ch, int controller, int value) {
        return {port,
                Bytes{static_cast<std::uint8_t>(0xB0 | ch), static_cast<std::uint8_t>(controller),
                      static_cast<std::uint8_t>(value)}};
    }
    // The third byte is the release velocity, expected to be 0.
    static Sent noteOff(int port, int ch, int key) {
        return {port,
                Bytes{static_cast<std::uint8_t>(0x80 | ch), static_cast<std::uint8_t>(key), 0}};
    }

    // Marks keys as sounding directly in the port's note state, without sending anything; a value
    // other than 0 means the key is down.
    void sound(int port, int ch, std::initializer_list<int> keys) {
        for (int key : keys)
            song.project.ports.noteState(port, ch).keys[static_cast<std::size_t>(key)] = 90;
    }
    int soundingKeys(int port, int ch) {
        int count = 0;
        for (const auto& key : song.project.ports.noteState(port, ch).keys)
            count += key.load() != 0 ? 1 : 0;
        return count;
    }

    test::TestProject song;
};

// The values a channel has when new and after a reset. Knobs 0 and 1 start with a controller, the
// others with none.
void expectDefaults(const MixerChannel& c) {
    EXPECT_EQ(c.knobControllers[0].load(), 91);
    EXPECT_EQ(c.knobControllers[1].load(), 93);
    for (int k = 2; k < kMixerKnobs; ++k)
        EXPECT_EQ(c.knobControllers[static_cast<std::size_t>(k)].load(), kNoController);
    for (const auto& value : c.knobValues)
        EXPECT_EQ(value.load(), 0);
    EXPECT_EQ(c.panorama.load(), 64);
    EXPECT_EQ(c.volume.load(), 100);
    EXPECT_EQ(c.mute.load(), 0);
    EXPECT_EQ(c.level.load(), 0);
    EXPECT_EQ(c.changed.load(), 0);
    EXPECT_EQ(c.changedParts.load(), 0);
}

TEST_F(MixerTest, FreshAndResetChannelsHoldTheDefaults) {
    for (int port : {0, 15})
        for (int ch : {0, 15})
            expectDefaults(channel(port, ch));

    // Moves each kind of field off its default first, so that a field the reset forgot would show.
    MixerChannel& c = channel(3, 9);
    c.knobControllers[0] = 74;
    c.knobValues[1] = 12;
    c.panorama = 0;
    c.volume = 5;
    c.mute = 1;
    c.level = 80;
    c.markChanged(kChangedVolume);
    mixer().resetMixer();
    expectDefaults(c);
}

TEST_F(MixerTest, StripsFollowTheTracksByPortThenChannel) {
    // Two tracks on (0,0), one on (1,0); channel 16 has no strip.
    useTracks({{1, 0}, {0, 0}, {0, 16}, {0, 0}});
    EXPECT_EQ(strips(), (std::vector<MixerStrip>{{0, 0}, {1, 0}}));
    // Track indexes in ascending order, with -1 filling the free places. Track 2, on channel 16,
    // appears in neither strip.
    EXPECT_EQ(channel(0, 0).tracks, (std::array<std::int16_t, 3>{1, 3, -1}));
    EXPECT_EQ(channel(1, 0).tracks, (std::array<std::int16_t, 3>{0, -1, -1}));

    useTracks({{3, 5}, {0, 9}, {3, 1}, {0, 2}});
    EXPECT_EQ(strips(), (std::vector<MixerStrip>{{0, 2}, {0, 9}, {3, 1}, {3, 5}}));
    EXPECT_EQ(channel(0, 0).tracks, (std::array<std::int16_t, 3>{-1, -1, -1}))
        << "a rebuild forgets tracks that moved away";
}

TEST_F(MixerTest, StripListsThreeTracksAndSeesOnlyTracksInUse) {
    // Four tracks share one strip but it has room for three, so track 3 is left out of the list.
    useTracks({{2, 4}, {2, 4}, {2, 4}, {2, 4}});
    EXPECT_EQ(channel(2, 4).tracks, (std::array<std::int16_t, 3>{0, 1, 2}));

    song.project.track(4).port = 7;  // beyond the tracks in use
    rebuildStrips(song.project);
    EXPECT_EQ(strips(), (std::vector<MixerStrip>{{2, 4}}));
}

TEST_F(MixerTest, EveryPairOfEveryPortGivesAllStrips) {
    // Eight tracks per port, on channels 0 to 7 for even ports and 8 to 15 for odd ones, so no two
    // tracks share a pair. Track 127 lands on port 15, channel 15.
    for (int t = 0; t < kMaxTracks; ++t) {
        song.project.track(t).port = static_cast<std::uint8_t>(t / 8);
        song.project.track(t).channel = static_cast<std::uint8_t>(t % 16);
    }
    song.project.trackCount = kMaxTracks;
    rebuildStrips(song.project);
    ASSERT_EQ(mixer().stripCount(), 128);
    EXPECT_EQ(mixer().strip(127), (MixerStrip{15, 15}));
}

TEST_F(MixerTest, LevelRisesWithNotesAndFallsWithDecay) {
    useTracks({{0, 0}});
    mixer().noteLevel(0, 0, 127);  // 127 × 100 / 128
    EXPECT_EQ(channel(0, 0).level.load(), 99);
    // This note alone would give 50 × 100 / 128 = 39, below the 99 already shown.
    mixer().noteLevel(0, 0, 50);
    EXPECT_EQ(channel(0, 0).level.load(), 99) << "a softer note leaves the level";
    // Three steps of 5 take 99 down to 84.
    for (int i = 0; i < 3; ++i)
        mixer().decayLevels(5);
    EXPECT_EQ(channel(0, 0).level.load(), 84);

    mixer().decayLevels(100);
    EXPECT_EQ(channel(0, 0).level.load(), 0) << "decay stops at 0";
}

TEST_F(MixerTest, LevelStaysOnTheMeterScale) {
    useTracks({{0, 0}});
    channel(0, 0).volume = 127;
    // 255 × 127 / 128 would be 253, so the level has to be limited to 127.
    mixer().noteLevel(0, 0, 255);
    EXPECT_EQ(channel(0, 0).level.load(), 127);

    channel(1, 1).volume = -100;  // what a damaged file could leave
    // The product is negative here, and the level is held at 0.
    mixer().noteLevel(1, 1, 127);
    EXPECT_EQ(channel(1, 1).level.load(), 0);

    mixer().noteLevel(16, 0, 100);  // out of range: ignored
    mixer().noteLevel(0, -1, 100);
}

TEST_F(MixerTest, ControllerSentStoresWhatDiffersAndMarksItsPart) {
    struct Case {
        int controller;
        int value;
        std::uint8_t parts;
    };
    const Case cases[] = {
        {7, 80, kChangedVolume},
        {7, 100, 0},  // the volume it already has
        {10, 0, kChangedPanorama},
        {91, 33, changedKnob(0)},
        {93, 0, 0},   // knob 1's value is already 0
        {74, 50, 0},  // no knob has the controller
        {7, 200, 0},  // not a data byte
    };
    for (const Case& c : cases) {
        // Each case starts from volume 100, panorama 64 and knob values 0; whether a value counts
        // as a change depends on these.
        mixer().resetMixer();
        mixer().controllerSent(2, 3, c.controller, c.value);
        MixerChannel& ch = channel(2, 3);
        // Read before the parts are taken, so that taking them cannot influence this check.
        EXPECT_EQ(ch.changed.load(), c.parts != 0 ? 1 : 0) << "controller " << c.controller;
        EXPECT_EQ(ch.takeChangedParts(), c.parts) << "controller " << c.controller;
        EXPECT_EQ(ch.takeChangedParts(), 0) << "taking clears";
    }
    // The last case sent 200 after a reset, so the default must still be there.
    EXPECT_EQ(channel(2, 3).volume.load(), 100);
}

TEST_F(MixerTest, ControllerSentReachesEveryKnobOnThatController) {
    MixerChannel& ch = channel(0, 1);
    // Two knobs may share one controller; a single message then has to update and mark both.
    ch.knobControllers[2] = 74;
    ch.knobControllers[5] = 74;
    mixer().controllerSent(0, 1, 74, 64);
    EXPECT_EQ(ch.knobValues[2].load(), 64);
    EXPECT_EQ(ch.knobValues[5].load(), 64);
    EXPECT_EQ(ch.takeChangedParts(), changedKnob(2) | changedKnob(5));
    mixer().controllerSent(0, 1, 10, 64);
    EXPECT_EQ(ch.takeChangedParts(), 0) << "panorama already 64";
}

TEST_F(MixerTest, VolumeAndPanoramaAreStoredAndSent) {
    // Strip 0 is port 2, channel 5 and strip 1 is port 4, channel 0.
    useTracks({{2, 5}, {4, 0}});
    setVolume(song.project, 0, 90);
    setVolume(song.project, 1, 300);  // kept to a data byte
    // Panorama moves are relative to the current value: 64 - 100 stops at 0. On strip 1, 64 + 20
    // gives 84, and a further 100 stops at 127.
    movePanorama(song.project, 0, -100);
    movePanorama(song.project, 1, 20);
    movePanorama(song.project, 1, 100);
    resetPanorama(song.project, 0);
    EXPECT_EQ(song.midi.sent(),
              (std::vector<Sent>{cc(2, 5, 7, 90), cc(4, 0, 7, 127), cc(2, 5, 10, 0),
                                 cc(4, 0, 10, 84), cc(4, 0, 10, 127), cc(2, 5, 10, 64)}));
    EXPECT_EQ(channel(2, 5).volume.load(), 90);
    EXPECT_EQ(channel(4, 0).panorama.load(), 127);
    EXPECT_EQ(channel(2, 5).changed.load(), 0) << "the window's own changes are not marked";

    song.midi.clear();
    // One message per strip, in strip order.
    setAllVolumes(song.project, 20);
    setVolume(song.project, 2, 50);  // no such strip
    EXPECT_EQ(song.midi.sent(), (std::vector<Sent>{cc(2, 5, 7, 20), cc(4, 0, 7, 20)}));
}

TEST_F(MixerTest, KnobsMoveOnlyWithAController) {
    useTracks({{1, 9}});
    moveKnob(song.project, 0, 0, 50);
    moveKnob(song.project, 0, 0, 100);  // clamped at 127
    // Knob 1 is at 0 already, yet the reset still sends its value.
    resetKnob(song.project, 0, 1);
    moveKnob(song.project, 0, 2, 10);  // knob 2 has no controller
    resetKnob(song.project, 0, 2);
    EXPECT_EQ(song.midi.sent(),
              (std::vector<Sent>{cc(1, 9, 91, 50), cc(1, 9, 91, 127), cc(1, 9, 93, 0)}));

    song.midi.clear();
    // A negative number takes the controller away from the knob. Its value stays, but the move
    // below sends nothing until a controller is set again.
    mixer().setKnobController(0, 0, -1);
    EXPECT_EQ(channel(1, 9).knobControllers[0].load(), kNoController);
    EXPECT_EQ(channel(1, 9).knobValues[0].load(), 127) << "the value is kept";
    moveKnob(song.project, 0, 0, -10);
    mixer().setKnobController(0, 2, 74);
    moveKnob(song.project, 0, 2, -10);  // clamped at 0
    EXPECT_EQ(song.midi.sent(), (std::vector<Sent>{cc(1, 9, 74, 0)}));
}

TEST_F(MixerTest, SendMixSendsKnobsThenVolumeAndPanoramaPerStrip) {
    // Strips are sorted by port, so (0,1) is sent first although its track comes second.
    useTracks({{3, 2}, {0, 1}});
    channel(0, 1).knobValues[0] = 40;
    channel(0, 1).knobValues[1] = 41;
    channel(0, 1).volume = 110;
    // Knobs without a controller are skipped, so this strip sends only knob 4, followed by its
    // default volume and panorama.
    channel(3, 2).knobControllers[0] = kNoController;
    channel(3, 2).knobControllers[1] = kNoController;
    channel(3, 2).knobControllers[4] = 1;
    channel(3, 2).knobValues[4] = 7;
    sendMix(song.project);
    EXPECT_EQ(
        song.midi.sent(),
        (std::vector<Sent>{cc(0, 1, 91, 40), cc(0, 1, 93, 41), cc(0, 1, 7, 110), cc(0, 1, 10, 64),
                           cc(3, 2, 1, 7), cc(3, 2, 7, 100), cc(3, 2, 10, 64)}));
}

TEST_F(MixerTest, UnlinkedPortStoresButSendsNothing) {
    useTracks({{5, 0}});
    song.midi.setLinked(5, false);
    setVolume(song.project, 0, 33);
    sendMix(song.project);
    EXPECT_TRUE(song.midi.sent().empty());
    EXPECT_EQ(channel(5, 0).volume.load(), 33);
}

TEST_F(MixerTest, MutingSilencesTheSoundingChord) {
    // Same channel on two ports, so silencing by channel alone would also stop key 40 on port 1.
    useTracks({{0, 3}, {1, 3}});
    sound(0, 3, {60, 64, 67});
    sound(1, 3, {40});
    // Sets the output's clock, which the note-offs below must carry as their due time.
    song.midi.setTimeNow(ClockTime(std::chrono::seconds(7)));
    setMute(song.project, 0, true);
    EXPECT_EQ(song.midi.sent(),
              (std::vector<Sent>{noteOff(0, 3, 60), noteOff(0, 3, 64), noteOff(0, 3, 67)}));
    for (const auto& timed : song.midi.timed())  // behind what the output still holds back
        EXPECT_EQ(timed.due, ClockTime(std::chrono::seconds(7)));
    EXPECT_EQ(soundingKeys(0, 3), 0);
    EXPECT_EQ(soundingKeys(1, 3), 1) << "other strips keep sounding";
    EXPECT_TRUE(mixer().muted(0, 3));

    song.midi.clear();
    // A sounding key makes sure that unmuting has something it could wrongly silence.
    sound(0, 3, {72});
    setMute(song.project, 0, false);
    EXPECT_FALSE(mixer().muted(0, 3));
    EXPECT_TRUE(song.midi.sent().empty()) << "unmuting sends nothing";
}

TEST_F(MixerTest, SoloMutesTheOthersAndSilencesOnlyThoseNewlyMuted) {
    useTracks({{0, 0}, {0, 1}, {0, 2}, {0, 3}});
    setMute(song.project, 2, true);
    setMute(song.project, 3, true);
    // Three strips sound, but only strip 0 goes from unmuted to muted. Strip 1 is newly muted too
    // and has no key down, strip 2 was muted before, and strip 3 is the one being soloed.
    sound(0, 0, {50});
    sound(0, 2, {51});  // solo must not silence: the strip was muted already
    sound(0, 3, {52});
    song.midi.clear();

    soloStrip(song.project, 3);
    EXPECT_EQ(song.midi.sent(), (std::vector<Sent>{noteOff(0, 0, 50)}));
    EXPECT_TRUE(mixer().muted(0, 0));
    EXPECT_TRUE(mixer().muted(0, 1));
    EXPECT_TRUE(mixer().muted(0, 2));
    EXPECT_FALSE(mixer().muted(0, 3));

    // Clears the mutes set by hand as well as those set by the solo.
    mixer().unmuteAllStrips();
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_FALSE(mixer().muted(0, ch));
}

// The player raises levels and reports control changes while the window
// lets levels fall and takes the changed parts: no part may be lost and the
// level never leaves the meter's scale.
TEST_F(MixerTest, PlayerAndWindowShareAChannelWithoutLosingChanges) {
    useTracks({{0, 0}});
    MixerChannel& ch = channel(0, 0);
    // Knob 2 gets controller 22, knob 3 gets 23 and so on, matching the list the player thread
    // sends.
    for (int k = 2; k < kMixerKnobs; ++k)
        ch.knobControllers[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(20 + k);
    constexpr int kRounds = 20000;
    std::atomic<bool> done{false};
    // Used by the test's own thread only, like badLevels, so neither needs to be atomic.
    std::uint8_t seen = 0;
    int badLevels = 0;

    std::thread player([&] {
        const int controllers[] = {7, 10, 91, 93, 22, 23, 24, 25};
        for (int round = 0; round < kRounds; ++round) {
            mixer().noteLevel(0, 0, round % 128);
            // Alternating 1 and 2 makes each value differ from the one stored, because an equal
            // value would not mark its part.
            for (int c : controllers)
                mixer().controllerSent(0, 0, c, round % 2 == 0 ? 1 : 2);
        }
        done = true;
    });
    while (!done) {
        mixer().decayLevels(5);
        seen |= ch.takeChangedParts();
        const int level = ch.level.load();
        if (level < 0 || level > 127) ++badLevels;
    }
    player.join();
    // The player may mark parts after the loop's last take, so one more is needed once it has
    // finished.
    seen |= ch.takeChangedParts();

    // Eight controllers stand for eight parts, one bit each: volume, panorama and the knobs.
    EXPECT_EQ(seen, 0xFF);
    EXPECT_EQ(badLevels, 0);
    // The last round is 19999, an odd number, so 2 is the final value.
    EXPECT_EQ(ch.volume.load(), 2);
    EXPECT_EQ(ch.takeChangedParts(), 0);
}

}  // namespace
}  // namespace trelvo
