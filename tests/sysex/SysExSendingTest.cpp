/*
 * Checks which SysEx messages are sent, to which port and in what order, using an output that
 * records them. Sending the group or a selection uses the current group's port, while sending
 * everything goes through the groups with their own ports and leaves out locked ones. What goes
 * out is the part of a message that sysExToSend() selects, and ports that are unlinked or out of
 * range get nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "midi/SysExSending.h"
#include "platform/midi/MidiOutput.h"
#include "support/TestProject.h"
#include "sysex/SysExTestSupport.h"

namespace trelvo {
namespace {

using test::Bytes;
using Sent = test::RecordingMidiOutput::Sent;

// Two groups: "Drums" on port 2 (current) and "Synth" on port 5, two messages each.
class SendSysEx : public testing::Test {
protected:
    // Ports and data bytes differ between the groups, so a recorded send shows both where the
    // message came from and whose port was used.
    SendSysEx() {
        drums = library().addSysExGroup("Drums");
        drums->outputPort = 2;
        test::addMessage(library(), *drums, "d1", {0xF0, 0x01, 0xF7});
        test::addMessage(library(), *drums, "d2", {0xF0, 0x02, 0xF7});
        synth = library().addSysExGroup("Synth");
        synth->outputPort = 5;
        test::addMessage(library(), *synth, "s1", {0xF0, 0x11, 0xF7});
        test::addMessage(library(), *synth, "s2", {0xF0, 0x12, 0xF7});
        library().setCurrentGroup(drums);
    }
    SysExLibrary& library() { return song.project.sysex; }

    test::TestProject song;
    SysExGroup* drums = nullptr;
    SysExGroup* synth = nullptr;
};

// The lock matters for sending everything; a group sent by itself goes out regardless.
TEST_F(SendSysEx, GroupSendsTheCurrentGroupInOrderEvenWhenLocked) {
    drums->locked = 1;
    sendSysExGroup(song.project);
    EXPECT_EQ(song.midi.sent(),
              (std::vector<Sent>{{2, {0xF0, 0x01, 0xF7}}, {2, {0xF0, 0x02, 0xF7}}}));
}

TEST_F(SendSysEx, AllSkipsLockedGroups) {
    sendAllSysEx(song.project);
    EXPECT_EQ(song.midi.sent(), (std::vector<Sent>{{2, {0xF0, 0x01, 0xF7}},
                                                   {2, {0xF0, 0x02, 0xF7}},
                                                   {5, {0xF0, 0x11, 0xF7}},
                                                   {5, {0xF0, 0x12, 0xF7}}}));
    song.midi.clear();
    drums->locked = 1;
    sendAllSysEx(song.project);
    EXPECT_EQ(song.midi.sent(),
              (std::vector<Sent>{{5, {0xF0, 0x11, 0xF7}}, {5, {0xF0, 0x12, 0xF7}}}));
}

TEST_F(SendSysEx, MessagesGoToTheCurrentGroupsPort) {
    // One message from each group, Synth's first: both go to port 2, in the order chosen, and
    // Synth's own port 5 plays no part.
    const std::vector<const SysExMessage*> chosen{synth->firstMessage, drums->lastMessage};
    sendSysExMessages(song.project, chosen);
    EXPECT_EQ(song.midi.sent(),
              (std::vector<Sent>{{2, {0xF0, 0x11, 0xF7}}, {2, {0xF0, 0x02, 0xF7}}}));
}

TEST_F(SendSysEx, PortsWithoutLinkAndNoCurrentGroupSendNothing) {
    // The current group's port has no link, so the first two calls send nothing. The third still
    // reaches Synth on port 5, as an unlinked port skips its own group and not the rest.
    song.midi.setLinked(2, false);
    sendSysExGroup(song.project);
    sendSysExMessages(song.project, test::messagesOf(*drums));
    sendAllSysEx(song.project);
    EXPECT_EQ(song.midi.sent(),
              (std::vector<Sent>{{5, {0xF0, 0x11, 0xF7}}, {5, {0xF0, 0x12, 0xF7}}}));

    song.midi.clear();
    // The link is restored, so the missing current group alone explains the silence.
    song.midi.setLinked(2, true);
    library().setCurrentGroup(nullptr);
    sendSysExGroup(song.project);
    sendSysExMessages(song.project, test::messagesOf(*drums));
    EXPECT_TRUE(song.midi.sent().empty());
}

// Bytes before the first F0 and after the F7 that follows it are dropped. If either mark is
// missing the result is empty, which is how callers know that there is nothing to send.
TEST(SysExToSend, GoesFromTheFirstF0ThroughTheNextF7) {
    const struct {
        Bytes message;
        Bytes sent;
    } cases[] = {
        {{0xF0, 0x41, 0xF7}, {0xF0, 0x41, 0xF7}},
        {{0xF0, 0x41, 0xF7, 0x00, 0xF7}, {0xF0, 0x41, 0xF7}},
        {{0x00, 0xF0, 0xF7}, {0xF0, 0xF7}},
        {{0xF7, 0x10, 0x20}, {}},  // a received continuation
        {{0xF0, 0x41}, {}},        // no end
        {{}, {}},
    };
    for (const auto& c : cases) {
        const std::span<const std::uint8_t> sent = sysExToSend(c.message);
        EXPECT_EQ(Bytes(sent.begin(), sent.end()), c.sent) << testing::PrintToString(c.message);
    }
}

TEST_F(SendSysEx, AMessageWithoutItsEndIsNotSent) {
    // The group now has three messages, but the two complete ones are all that goes out.
    test::addMessage(library(), *drums, "cut", {0xF0, 0x03});
    sendSysExGroup(song.project);
    EXPECT_EQ(song.midi.sent().size(), 2u);
}

// Ports 0..15 are all an output has; a group's port read from a file may be
// anything up to 255.
class PortCheckingOutput final : public MidiOutput {
public:
    // Mutable because linked() is const and has to count as well.
    mutable int outOfRange = 0;
    bool linked(int port) const override { return check(port); }
    void sendShortAt(int port, ClockTime, std::uint8_t, std::uint8_t, std::uint8_t) override {
        check(port);
    }
    void sendSysEx(int port, std::span<const std::uint8_t>) override { check(port); }

private:
    // Answers true even for a bad port, so a sender can't be stopped by a missing link; its own
    // range check has to come first.
    bool check(int port) const {
        if (port < 0 || port > 15) ++outOfRange;
        return true;
    }
};

TEST(SendSysExPorts, AGroupPortOutsideTheTableSendsNothingAndAsksNoPort) {
    ScriptedRequester requester;
    test::RecordingObserver observer;
    PortCheckingOutput output;
    Project project(requester, observer, output);
    SysExGroup* group = project.sysex.addSysExGroup("Far");
    group->outputPort = 200;
    test::addMessage(project.sysex, *group, "m", {0xF0, 0x01, 0xF7});
    project.sysex.setCurrentGroup(group);

    // Port 200 is beyond 15. All three ways of sending must reject it before they ask linked(),
    // since asking alone would raise the count.
    sendSysExGroup(project);
    sendAllSysEx(project);
    sendSysExMessages(project, test::messagesOf(*group));
    EXPECT_EQ(output.outOfRange, 0);
}

}  // namespace
}  // namespace trelvo
