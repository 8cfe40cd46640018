/*
 * Checks when the metronome clicks, on which key, port and channel. A session begun at kStart from
 * tick p meets tick t at at120(t - p); each pass moves the fake clock on by its own wait, and
 * clicks() reads the recorded note-ons back. Quarters lie 256 ticks apart, half a second at
 * 1.953125 ms a tick. The test click needs no session and goes out with kSendNow as its due time.
 */
#include <gtest/gtest.h>

#include "midi/MetronomeClick.h"
#include "midi/PlayerFixture.h"

namespace trelvo {
namespace {

using std::chrono::seconds;
using test::at120;
using test::Bytes;
using test::kStart;
using test::Message;

// Second byte of a click's note-on: kMain at the start of a bar, kSide on the other quarters.
constexpr std::uint8_t kMain = 76;
constexpr std::uint8_t kSide = 77;

class MetronomeTest : public test::PlayerFixture {
protected:
    MetronomeTest() {
        project.metronome.clickWhilePlaying = 1;
        project.metronome.clickGrid = 8;
        // Three beats of 256 ticks make a bar of 768, so the main key falls on 768 and 1536.
        project.markers.head()->beats = 3;  // the signature at 0
    }

    // The clicks' note-ons: key and due time.
    std::vector<std::pair<int, ClockTime>> clicks() const {
        std::vector<std::pair<int, ClockTime>> list;
        // notes() also holds the note-offs; status 0x99 keeps one entry per click and leaves out
        // the track's channel 0.
        for (const Message& m : notes())
            if (m.bytes[0] == 0x99) list.emplace_back(m.bytes[1], m.due);
        return list;
    }
};

TEST_F(MetronomeTest, ClicksQuartersInThreeFourAndRemembersTheLastStep) {
    begin();
    playUntil(at120(2000));
    session->end(clock.now());
    EXPECT_EQ(clicks(), (std::vector<std::pair<int, ClockTime>>{{kSide, at120(256)},
                                                                {kSide, at120(512)},
                                                                {kMain, at120(768)},
                                                                {kSide, at120(1024)},
                                                                {kSide, at120(1280)},
                                                                {kMain, at120(1536)},
                                                                {kSide, at120(1792)}}));
    // Each note-on is followed by its note-off with the same velocity byte.
    const auto sent = notes();
    EXPECT_EQ(sent[0].bytes, (Bytes{0x99, kSide, 100}));
    EXPECT_EQ(sent[1], (Message{Bytes{0x89, kSide, 100}, at120(256)}));

    song.midi.clear();
    const ClockTime restart = clock.now() + seconds(1);
    clock.advance(restart - clock.now());
    // The fixture's PlayerMemory outlives the first session. That run began at tick 0 without a
    // click; this one follows a run that ended on a later step, so tick 0 clicks at once.
    begin(0);
    pass();
    EXPECT_EQ(clicks(), (std::vector<std::pair<int, ClockTime>>{{kMain, restart}}));
}

TEST_F(MetronomeTest, TheBarsGridClicksEvery1024TicksWhateverTheSignature) {
    project.metronome.clickGrid = 10;  // "Bars" in the settings window
    begin();
    playUntil(at120(3100));
    session->end(clock.now());
    std::vector<ClockTime> dues;
    for (const auto& [key, due] : clicks()) dues.push_back(due);
    EXPECT_EQ(dues, (std::vector<ClockTime>{at120(1024), at120(2048), at120(3072)}));
}

TEST_F(MetronomeTest, ClicksAreEarlyByTheClickPortsLatencyAndWakeThePlayer) {
    // 20 ms is 10.24 ticks, taken as 10, so the click of tick 256 is due at 246.
    project.ports.output(0).latency = 20;  // 10 ticks at 120 bpm
    begin(230);
    // The click at 246 is 16 ticks away: the wait is half of that, not of 32.
    EXPECT_EQ(pass().wait, std::chrono::microseconds(16 * 1953 / 2));
    playUntil(at120(260 - 230));
    ASSERT_EQ(clicks().size(), 1U);
    EXPECT_EQ(clicks()[0], (std::pair<int, ClockTime>{kSide, at120(246 - 230)}));
}

TEST_F(MetronomeTest, NoClicksWhileTheSwitchIsOffOrThePortClosed) {
    project.metronome.clickWhilePlaying = 0;
    begin();
    // Tick 600 lies past the quarters at 256 and 512, and 1200 past 768 and 1024, so both silent
    // stretches span clicks.
    playUntil(at120(600));
    EXPECT_TRUE(clicks().empty());
    project.metronome.clickWhilePlaying = 1;
    song.midi.setLinked(0, false);
    playUntil(at120(1200));
    song.midi.setLinked(0, true);
    EXPECT_TRUE(clicks().empty());
}

TEST_F(MetronomeTest, TheTestClickSoundsAtOnce) {
    struct Case {
        bool mainBeat;
        int channel;
        Bytes noteOn;
    };
    project.metronome.clickPort = 3;
    const Case cases[] = {{true, 9, {0x99, kMain, 127}},
                          {false, 9, {0x99, kSide, 100}},
                          {true, 20, {0x90, kMain, 127}}};  // above 15: the first channel
    for (const Case& c : cases) {
        song.midi.clear();
        project.metronome.clickChannel = static_cast<std::uint8_t>(c.channel);
        metronomeTest(project, c.mainBeat);
        Bytes noteOff = c.noteOn;
        // Keeps the channel nibble: 0x99 gives 0x89, 0x90 gives 0x80.
        noteOff[0] = static_cast<std::uint8_t>(0x80 | (c.noteOn[0] & 0x0F));
        EXPECT_EQ(messages(3), (std::vector<Message>{{c.noteOn, kSendNow}, {noteOff, kSendNow}}));
    }
    song.midi.clear();
    song.midi.setLinked(3, false);
    metronomeTest(project, true);
    EXPECT_TRUE(song.midi.sent().empty());
}

}  // namespace
}  // namespace trelvo
