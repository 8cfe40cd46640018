/*
 * Feeds MIDI bytes into the input queue and checks what ThruTask passes on to the active track's
 * port. Most tests call forwardInput directly, so the result does not depend on timing; the last
 * one runs the real thread. SysEx takes another way: it is kept aside until the application takes
 * it into the library. While recording, the queue is left to the player.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "midi/InputFixture.h"
#include "midi/ThruTask.h"

namespace trelvo::test {
namespace {

using namespace std::chrono_literals;

// Polls about once a millisecond and returns as soon as the condition holds, so the 10 s limit
// costs time only in a failing test.
template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The active track is track 1 on port 2, so that neither track 0 nor port
// 0 can pass for it.
class ThruTaskTest : public InputFixture {
protected:
    ThruTaskTest() {
        project.trackCount = 2;
        project.activeTrack = 1;
        project.track(1).port = 2;
        project.track(1).channel = 3;
    }

    ThruTask thru{project, node};
};

TEST_F(ThruTaskTest, ForwardsChannelMessagesOnTheActiveTracksChannel) {
    struct Case {
        int trackChannel;
        Bytes in;
        Bytes out;
    };
    // The upper half of the status byte is kept and the lower half replaced by the track's
    // channel: 0x8F on channel 3 gives 0x80 | 3 = 0x83. With 16 the incoming channel stays.
    const Case cases[] = {
        {3, {0x90, 60, 100}, {0x93, 60, 100}},  // channel 1 comes out as channel index 3
        {3, {0x8F, 60, 0}, {0x83, 60, 0}},
        {3, {0xC5, 7}, {0xC3, 7}},  // one data byte
        {3, {0xE0, 0, 64}, {0xE3, 0, 64}},
        {16, {0x91, 60, 100}, {0x91, 60, 100}},  // no fixed channel: unchanged
        {16, {0xDE, 40}, {0xDE, 40}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, because sentOn is compared with the output of this case alone.
        song.midi.clear();
        project.track(1).channel = static_cast<std::uint8_t>(c.trackChannel);
        play(c.in);
        EXPECT_EQ(thru.forwardInput(), 1u);
        EXPECT_EQ(sentOn(2), (std::vector<Bytes>{c.out})) << "channel " << c.trackChannel;
        EXPECT_TRUE(sentOn(0).empty());
    }
}

TEST_F(ThruTaskTest, MapsControllerNumbersOnlyOfControlChanges) {
    project.transformers.setOriginal(*project.transformers.addTransformer("wheel"), 1);
    project.transformers.setDestination(*project.transformers.first(), 11);
    play({0xB0, 1, 90});
    play({0xB0, 2, 90});
    play({0x90, 1, 90});  // key 1 is no controller
    play({0xA0, 1, 20});
    thru.forwardInput();
    EXPECT_EQ(sentOn(2),
              (std::vector<Bytes>{{0xB3, 11, 90}, {0xB3, 2, 90}, {0x93, 1, 90}, {0xA3, 1, 20}}));
}

TEST_F(ThruTaskTest, NothingForwardedWithTheThruSwitchOffOrWithoutALink) {
    project.ports.output(2).thru = 0;
    play({0x90, 60, 100});
    // The return value counts messages taken, not messages sent. One that may not go out is still
    // removed, otherwise it would come out late once thru is switched on again.
    EXPECT_EQ(thru.forwardInput(), 1u);  // taken all the same
    project.ports.output(2).thru = 1;
    song.midi.setLinked(2, false);
    play({0x90, 61, 100});
    EXPECT_EQ(thru.forwardInput(), 1u);
    EXPECT_TRUE(song.midi.sent().empty());
    EXPECT_TRUE(node.receiveQueue().empty());
}

TEST_F(ThruTaskTest, RealTimeAndSystemMessagesNeverReachAPort) {
    for (const Bytes& system : std::vector<Bytes>{
             {0xF8}, {0xFE}, {0xFA}, {0xFF}, {0xF1, 0x12}, {0xF2, 1, 2}, {0xF3, 4}, {0xF6}})
        play(system);
    play({0x90, 60, 100});
    // Eight system messages and one note are taken, but only the note is sent.
    EXPECT_EQ(thru.forwardInput(), 9u);
    EXPECT_EQ(sentOn(2), (std::vector<Bytes>{{0x93, 60, 100}}));
}

class ThruSysExTest : public ThruTaskTest {
protected:
    // library() follows currentGroup() without a null check, so a group has to be current before
    // it is called.
    ThruSysExTest() { project.sysex.setCurrentGroup(project.sysex.addSysExGroup("Standard")); }
    void recordSysEx(bool on) { project.sysex.setRecordSysEx(on, song.requester); }
    std::vector<Bytes> library() {
        std::vector<Bytes> list;
        for (SysExMessage* m = project.sysex.currentGroup()->firstMessage; m != nullptr;
             m = m->next)
            list.emplace_back(m->bytes().begin(), m->bytes().end());
        return list;
    }
};

TEST_F(ThruSysExTest, SysExWhileRecordingIsOffIsSkippedWithoutDisturbingWhatFollows) {
    play({0xF0, 0x41, 0x10, 0x42, 0xF7});
    play({0x90, 60, 100});
    thru.forwardInput();
    // The skip has to consume the whole SysEx, or its remaining bytes would be taken for part of
    // the note behind it.
    EXPECT_EQ(sentOn(2), (std::vector<Bytes>{{0x93, 60, 100}}));
    EXPECT_FALSE(thru.takeSysExReceived());

    // The next SysEx is read as itself, not as the skipped one.
    recordSysEx(true);
    play({0xF0, 0x43, 0xF7});
    play({0x80, 60, 0});
    thru.forwardInput();
    EXPECT_EQ(sentOn(2).back(), (Bytes{0x83, 60, 0}));
    EXPECT_EQ(project.sysex.takeReceivedSysEx(song.requester), 1u);
    EXPECT_EQ(library(), (std::vector<Bytes>{{0xF0, 0x43, 0xF7}}));
}

TEST_F(ThruSysExTest, RecordedSysExReachesTheLibraryOnlyOnTheApplicationsTake) {
    recordSysEx(true);
    play({0xF0, 0x41, 0x10, 0xF7});
    play({0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7});
    thru.forwardInput();
    EXPECT_TRUE(library().empty());  // the thru task changes no list
    // Reading the notice also resets it, so the second call gives false.
    EXPECT_TRUE(thru.takeSysExReceived());
    EXPECT_FALSE(thru.takeSysExReceived());
    EXPECT_TRUE(thru.sysexSignal().clear());

    EXPECT_EQ(project.sysex.takeReceivedSysEx(song.requester), 2u);
    EXPECT_EQ(library(),
              (std::vector<Bytes>{{0xF0, 0x41, 0x10, 0xF7}, {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}}));
    EXPECT_EQ(project.sysex.currentGroup()->firstMessage->name.view(), "Standard 1");
    EXPECT_TRUE(song.midi.sent().empty());
}

TEST_F(ThruTaskTest, LeavesTheQueueToThePlayerWhileRecording) {
    project.playState = PlayState::Recording;
    play({0x90, 60, 100});
    // Nothing is taken and the queue keeps the message, which then goes out once the state has
    // changed to Playing.
    EXPECT_EQ(thru.forwardInput(), 0u);
    EXPECT_FALSE(node.receiveQueue().empty());
    project.playState = PlayState::Playing;
    EXPECT_EQ(thru.forwardInput(), 1u);
    EXPECT_EQ(sentOn(2), (std::vector<Bytes>{{0x93, 60, 100}}));
}

TEST_F(ThruTaskTest, TheThreadForwardsOnArrivalUntilQuit) {
    ASSERT_TRUE(thru.start(0));
    play({0x90, 60, 100});
    EXPECT_TRUE(eventually([&] { return sentOn(2).size() == 1; }));

    // Recording: the thread leaves the message for the player; after the
    // take it forwards it without a further arrival.
    project.playState = PlayState::Recording;
    play({0x90, 61, 100});
    // Gives the thread time to forward the message wrongly; without the pause the count of 1 would
    // prove little.
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(sentOn(2).size(), 1u);
    project.playState = PlayState::Stopped;
    EXPECT_TRUE(eventually([&] { return sentOn(2).size() == 2; }));

    // The state changes to Quitting before quit(), after which the thread must no longer be
    // running.
    project.playState = PlayState::Quitting;
    thru.quit();
    EXPECT_FALSE(thru.running());
}

}  // namespace
}  // namespace trelvo::test
