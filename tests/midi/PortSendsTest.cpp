/*
 * These tests check which bytes the send functions put on which port, and what they record about
 * programs. Messages end up in the project's recording output, where each entry pairs a port with
 * its bytes. sendTrackProgram also writes the banks and program to the note state row of its port
 * and channel, and trackProgramPending compares a track with that row to tell whether a send is
 * due. sendBankProgram sends the same kind of messages but leaves the row alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "midi/PortSends.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using Sent = test::RecordingMidiOutput::Sent;
using Bytes = std::vector<std::uint8_t>;

class PortSendsTest : public ::testing::Test {
protected:
    // Sets only the fields that decide where and what a track sends. A bank or program of -1 means
    // none is set, which is why those fields are signed. The reference returned is the project's
    // own track, so later changes through it are seen by the send functions.
    Track& setTrack(int index, int port, int channel, int msb, int lsb, int program) {
        Track& track = song.project.track(index);
        track.port = static_cast<std::uint8_t>(port);
        track.channel = static_cast<std::uint8_t>(channel);
        track.bankMsb = static_cast<std::int8_t>(msb);
        track.bankLsb = static_cast<std::int8_t>(lsb);
        track.program = static_cast<std::int8_t>(program);
        return track;
    }

    test::TestProject song;
};

TEST_F(PortSendsTest, SendToPortReplacesTheChannelNibble) {
    // The low nibble of the status gives way to the channel: 0x92 on channel 5 becomes 0x95. In
    // the third call 0xCF becomes 0xC0, and as a program change has one data byte, the trailing 0
    // is not sent.
    sendToPort(song.project, 3, 5, 0x92, 60, 100);
    sendToPort(song.project, 15, 15, 0xB0, 7, 99);
    sendToPort(song.project, 0, 0, 0xCF, 12, 0);
    EXPECT_EQ(song.midi.sent(), (std::vector<Sent>{
                                    {3, Bytes{0x95, 60, 100}},
                                    {15, Bytes{0xBF, 7, 99}},
                                    {0, Bytes{0xC0, 12}},
                                }));
}

TEST_F(PortSendsTest, EverySendSkipsAPortWithoutALinkOrOutOfRange) {
    song.midi.setLinked(2, false);
    // Both tracks have banks and a program set, so their silence can only come from the port: 2
    // has no link and 16 is one past the last port, 15.
    setTrack(0, 2, 0, 1, 2, 3);
    setTrack(1, 16, 0, 1, 2, 3);
    const Bytes sysex{0xF0, 0x7E, 0xF7};

    sendToPort(song.project, 2, 0, 0x90, 60, 1);
    sendToPort(song.project, 16, 0, 0x90, 60, 1);
    sendToPort(song.project, -1, 0, 0x90, 60, 1);
    sendToTrack(song.project, 0, 0x90, 60, 1);
    sendToTrack(song.project, 1, 0x90, 60, 1);
    sendBankProgram(song.project, 2, 0, 1, 2, 3);
    sendTrackProgram(song.project, 0);
    sendTrackProgram(song.project, 1);
    sendSysEx(song.project, 2, sysex);
    sendSysEx(song.project, 16, sysex);
    EXPECT_TRUE(song.midi.sent().empty());
}

TEST_F(PortSendsTest, SendToTrackUsesAFixedChannelAndKeepsTheStatusWithoutOne) {
    // Channel 9 turns 0x91 into 0x99. The other two tracks have no fixed channel, so the nibble
    // that came with the status stays.
    setTrack(0, 4, 9, -1, -1, -1);
    setTrack(1, 5, kNoFixedChannel, -1, -1, -1);
    setTrack(2, 6, 200, -1, -1, -1);  // any channel above 15 is none
    sendToTrack(song.project, 0, 0x91, 64, 90);
    sendToTrack(song.project, 1, 0x91, 64, 90);
    sendToTrack(song.project, 2, 0xE3, 0, 64);
    EXPECT_EQ(song.midi.sent(), (std::vector<Sent>{
                                    {4, Bytes{0x99, 64, 90}},
                                    {5, Bytes{0x91, 64, 90}},
                                    {6, Bytes{0xE3, 0, 64}},
                                }));
}

TEST_F(PortSendsTest, SendBankProgramSendsOnlyTheBanksThatAreSet) {
    struct Case {
        int msb;
        int lsb;
        std::vector<Sent> expected;
    };
    // On channel 4 a controller message starts with 0xB4 and a program change with 0xC4.
    // Controller 0 carries the high bank byte and 32 the low one. Both come before the program,
    // because a receiver applies the bank at the next program change.
    const Case cases[] = {
        {2, 3, {{1, Bytes{0xB4, 0, 2}}, {1, Bytes{0xB4, 32, 3}}, {1, Bytes{0xC4, 9}}}},
        {2, -1, {{1, Bytes{0xB4, 0, 2}}, {1, Bytes{0xC4, 9}}}},
        {-1, 3, {{1, Bytes{0xB4, 32, 3}}, {1, Bytes{0xC4, 9}}}},
        {-1, -1, {{1, Bytes{0xC4, 9}}}},
    };
    for (const Case& c : cases) {
        song.midi.clear();
        sendBankProgram(song.project, 1, 4, c.msb, c.lsb, 9);
        EXPECT_EQ(song.midi.sent(), c.expected) << c.msb << "/" << c.lsb;
    }
    EXPECT_EQ(song.project.ports.noteState(1, 4).program.load(), -1);  // not recorded
}

TEST_F(PortSendsTest, SendTrackProgramSendsTheSetBanksAndRecordsWhatWasSent) {
    setTrack(7, 2, 5, -1, 3, 5);
    sendTrackProgram(song.project, 7);
    EXPECT_EQ(song.midi.sent(), (std::vector<Sent>{
                                    {2, Bytes{0xB5, 32, 3}},
                                    {2, Bytes{0xC5, 5}},
                                }));
    // The row mirrors the track, so the bank that was not set is recorded as -1 and not skipped.
    // Row 0 of the same port must stay untouched.
    const ChannelNoteState& state = song.project.ports.noteState(2, 5);
    EXPECT_EQ(state.bankMsb.load(), -1);
    EXPECT_EQ(state.bankLsb.load(), 3);
    EXPECT_EQ(state.program.load(), 5);
    EXPECT_EQ(song.project.ports.noteState(2, 0).program.load(), -1);
}

TEST_F(PortSendsTest, SendTrackProgramWithoutAProgramSendsAndRecordsNothing) {
    // The banks are set on purpose: without a program they are neither sent nor recorded, since a
    // bank change alone selects no sound.
    setTrack(0, 0, 0, 4, 4, -1);
    sendTrackProgram(song.project, 0);
    EXPECT_TRUE(song.midi.sent().empty());
    EXPECT_EQ(song.project.ports.noteState(0, 0).bankMsb.load(), -1);
}

// Without a fixed channel the messages carry the status's own channel
// nibble, 0, so that row records them.
TEST_F(PortSendsTest, TrackWithoutAFixedChannelSendsOnChannelOneAndRecordsRowZero) {
    Track& track = setTrack(3, 6, kNoFixedChannel, 1, 2, 40);
    EXPECT_EQ(trackProgramChannel(track), 0);
    sendTrackProgram(song.project, 3);
    EXPECT_EQ(song.midi.sent(), (std::vector<Sent>{
                                    {6, Bytes{0xB0, 0, 1}},
                                    {6, Bytes{0xB0, 32, 2}},
                                    {6, Bytes{0xC0, 40}},
                                }));
    EXPECT_EQ(song.project.ports.noteState(6, 0).program.load(), 40);
    EXPECT_EQ(song.project.ports.noteState(6, 0).bankMsb.load(), 1);
    EXPECT_FALSE(trackProgramPending(song.project, 3));

    // The program was recorded in row 0. On channel 11 the track is compared with row 11, which
    // still holds -1, so the same program is due again.
    track.channel = 11;
    EXPECT_EQ(trackProgramChannel(track), 11);
    EXPECT_TRUE(trackProgramPending(song.project, 3));
}

// The row is written even though nothing goes out. If it were not, trackProgramPending would stay
// true for as long as the port had no link.
TEST_F(PortSendsTest, ProgramIsRecordedOnAnUnlinkedPortSoItIsNotRetried) {
    song.midi.setLinked(9, false);
    setTrack(0, 9, 1, -1, -1, 12);
    sendTrackProgram(song.project, 0);
    EXPECT_TRUE(song.midi.sent().empty());
    EXPECT_EQ(song.project.ports.noteState(9, 1).program.load(), 12);
    EXPECT_FALSE(trackProgramPending(song.project, 0));
}

TEST_F(PortSendsTest, AfterAClearOnlyATrackWithAProgramIsPendingAndOnlyUntilSent) {
    // A leftover program in track 0's row makes the clear matter: were the 5 still there, it would
    // differ from the track's -1.
    song.project.ports.noteState(0, 0).program = 5;
    song.project.ports.clearNoteStates();
    setTrack(0, 0, 0, -1, -1, -1);
    setTrack(1, 0, 1, -1, -1, 5);
    EXPECT_FALSE(trackProgramPending(song.project, 0));
    EXPECT_TRUE(trackProgramPending(song.project, 1));

    sendTrackProgram(song.project, 1);
    EXPECT_FALSE(trackProgramPending(song.project, 1));
    EXPECT_EQ(song.midi.sent(), (std::vector<Sent>{{0, Bytes{0xC1, 5}}}));

    song.project.track(1).bankLsb = 0;  // a changed bank is sent again
    EXPECT_TRUE(trackProgramPending(song.project, 1));
}

TEST_F(PortSendsTest, AllNotesOffGoesToEveryChannelOfEveryLinkedPort) {
    for (int port = 0; port < 16; ++port)
        song.midi.setLinked(port, port == 2 || port == 11);
    allNotesOff(song.project);
    const std::vector<Sent> sent = song.midi.sent();
    ASSERT_EQ(sent.size(), 32u);
    // The messages come port by port with the channels rising inside each port. Entry 17, for
    // example, is port 11, channel 1, with the bytes 0xB1, 123, 0.
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const int channel = static_cast<int>(i % 16);
        EXPECT_EQ(sent[i], (Sent{i < 16 ? 2 : 11,
                                 Bytes{static_cast<std::uint8_t>(0xB0 | channel), 123, 0}}));
    }
}

TEST_F(PortSendsTest, SendSysExPassesTheMessageThroughAsItStands) {
    // The zero bytes inside show that the length comes from the span and not from a terminator.
    // The empty message sent after it must leave no entry at all.
    const Bytes message{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    sendSysEx(song.project, 8, message);
    sendSysEx(song.project, 8, Bytes{});
    EXPECT_EQ(song.midi.sent(), (std::vector<Sent>{{8, message}}));
}

}  // namespace
}  // namespace trelvo
