/*
 * These tests check that the cluster names in the port table and the links held by the MIDI node
 * stay in step. The fixture joins an in-process router, a node and a test project. A test edits
 * names through `ports`, calls one of the link functions, then asks the node which ports are
 * linked. Changing a name does nothing by itself: the link moves only when openPortLinks runs
 * again. The last test repeats the calls on a node that has no router.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "midi/MidiNode.h"
#include "midi/PortLinks.h"
#include "platform/clock/FakeClock.h"
#include "platform/virtual/InProcessRouter.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

class PortLinksTest : public ::testing::Test {
protected:
    void addClusters(std::initializer_list<const char*> names) {
        for (const char* name : names)
            router.addCluster(name);
    }
    // Asks the node and not the port table, so a name without a link, or a link left behind by an
    // old name, shows up as a difference in the list. Ports come out in ascending order.
    std::vector<int> linkedOutputs() const {
        std::vector<int> open;
        for (int port = 0; port < kOutputPorts; ++port)
            if (node.linked(port)) open.push_back(port);
        return open;
    }
    std::vector<int> linkedInputs() const {
        std::vector<int> open;
        for (int port = 0; port < kInputPorts; ++port)
            if (node.inputLinked(port)) open.push_back(port);
        return open;
    }

    // The order of these members matters: the router is built on the clock, and the node on the
    // router's address and the project's song position. Members are destroyed in reverse, so the
    // node goes before what it points to.
    FakeClock clock;
    InProcessRouter router{clock};
    test::TestProject song;
    MidiNode node{&router, song.project.songPosition, 1024};
    PortTable& ports = song.project.ports;
};

TEST_F(PortLinksTest, ScanNamesThePortsFromTheClustersAndLinksThem) {
    // The four output names fill ports 0 to 3 in the order they were added, whatever their prefix,
    // while "monitor" gets no port and output 4 stays empty.
    addClusters({"in.0", "out.0", "out.1", "korvane.thru", "midi.out.2", "monitor"});
    scanClusters(song.project, node);

    EXPECT_EQ(ports.input(0).clusterName, "in.0");
    EXPECT_TRUE(ports.input(1).clusterName.empty());
    const char* outputs[] = {"out.0", "out.1", "korvane.thru", "midi.out.2"};
    for (int port = 0; port < 4; ++port)
        EXPECT_EQ(ports.output(port).clusterName, outputs[port]) << port;
    EXPECT_TRUE(ports.output(4).clusterName.empty());
    EXPECT_EQ(linkedInputs(), (std::vector<int>{0}));
    EXPECT_EQ(linkedOutputs(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(router.clusters().size(), 6u);  // the links made no clusters of their own
    EXPECT_TRUE(song.requester.calls().empty());
}

TEST_F(PortLinksTest, OpenPortLinksFollowsTheNamesAndSendsToThem) {
    addClusters({"out.0"});
    std::vector<Bytes> synth;
    router.addReceiver("synth", [&synth](ClockTime, std::span<const std::uint8_t> bytes) {
        synth.emplace_back(bytes.begin(), bytes.end());
    });
    ports.output(0).clusterName = Name("out.0");
    ports.output(5).clusterName = Name("synth");
    // No cluster of this name was added, yet input 2 is expected to link: following a name does
    // not depend on a scan having found it.
    ports.input(2).clusterName = Name("in.keys");
    openPortLinks(song.project, node);
    EXPECT_EQ(linkedOutputs(), (std::vector<int>{0, 5}));
    EXPECT_EQ(linkedInputs(), (std::vector<int>{2}));

    node.sendShort(5, 0x90, 60, 100);
    EXPECT_EQ(synth, (std::vector<Bytes>{{0x90, 60, 100}}));

    // A changed name moves the link; an emptied one drops it.
    ports.output(5).clusterName = Name("out.0");
    ports.output(0).clusterName.clear();
    openPortLinks(song.project, node);
    EXPECT_EQ(linkedOutputs(), (std::vector<int>{5}));
    // Port 5 now leads to "out.0", so the synth still holds just the one message from before the
    // move.
    node.sendShort(5, 0x80, 60, 0);
    EXPECT_EQ(synth.size(), 1u);
}

TEST_F(PortLinksTest, APortThatCannotBeLinkedStaysClosedAndSilent) {
    // Refusals have to be in place before openPortLinks tries the names. Port 1 is the control:
    // the failure on port 0 must not keep later ports from being linked.
    router.refuseLinks("out.gone");
    router.refuseLinks("in.gone");
    ports.output(0).clusterName = Name("out.gone");
    ports.output(1).clusterName = Name("out.1");
    ports.input(0).clusterName = Name("in.gone");
    openPortLinks(song.project, node);

    EXPECT_EQ(linkedOutputs(), (std::vector<int>{1}));
    EXPECT_TRUE(linkedInputs().empty());
    EXPECT_EQ(ports.output(0).clusterName, "out.gone");  // the name stays
    EXPECT_TRUE(song.requester.calls().empty());
    node.sendShort(0, 0x90, 60, 100);  // skipped
}

TEST_F(PortLinksTest, ClosePortLinksEmptiesEveryNameAndLink) {
    addClusters({"in.0", "out.0", "out.1"});
    scanClusters(song.project, node);
    ports.output(1).latency = 12;
    closePortLinks(song.project, node);

    EXPECT_TRUE(linkedOutputs().empty());
    EXPECT_TRUE(linkedInputs().empty());
    for (int port = 0; port < kOutputPorts; ++port)
        EXPECT_TRUE(ports.output(port).clusterName.empty()) << port;
    EXPECT_TRUE(ports.input(0).clusterName.empty());
    EXPECT_EQ(ports.output(1).latency, 12);  // only the names go

    resetLatencies(song.project);
    EXPECT_EQ(ports.output(1).latency, 0);
}

TEST_F(PortLinksTest, OpeningTheServicesResetsThePortsAndClosesTheLinks) {
    addClusters({"out.0"});
    scanClusters(song.project, node);
    // A reference into the table, read again after the services open, so the reset has to change
    // the port in place.
    OutputPort& port = ports.output(0);
    port.thru = 0;
    port.latency = -5;
    port.instrumentSlots[1].firstChannel = 9;
    ports.input(3).clusterName = Name("in.x");

    openMidiServices(song.project, node);
    EXPECT_TRUE(port.clusterName.empty());
    EXPECT_EQ(port.thru, 1);
    EXPECT_EQ(port.latency, 0);
    EXPECT_EQ(port.instrumentSlots[1].firstChannel, kUnusedInstrumentSlot);
    EXPECT_TRUE(ports.input(3).clusterName.empty());
    EXPECT_TRUE(linkedOutputs().empty());

    closeMidiServices(song.project, node);
    EXPECT_TRUE(song.requester.calls().empty());
}

TEST_F(PortLinksTest, ClusterExistsMatchesExactlyAndAlwaysKnowsTheSampler) {
    addClusters({"out.0", "midi.out.2"});
    struct Case {
        const char* name;
        bool exists;
    };
    // The false cases are near misses: a prefix, a trailing space, another letter case and the
    // empty name. "korvane.thru" is found though it was never added as a cluster.
    const Case cases[] = {{"out.0", true},        {"midi.out.2", true}, {"out", false},
                          {"out.0 ", false},      {"OUT.0", false},     {"", false},
                          {"korvane.thru", true}, {"korvane", false}};
    for (const Case& c : cases)
        EXPECT_EQ(clusterExists(node, c.name), c.exists) << c.name;
}

TEST(PortLinksWithoutService, RunsOnWithoutMidiAndReportsNothing) {
    test::TestProject song;
    MidiNode node(nullptr, song.project.songPosition, 1024);
    openMidiServices(song.project, node);
    scanClusters(song.project, node);
    EXPECT_TRUE(song.project.ports.output(0).clusterName.empty());

    // A name can still be set without a router; openPortLinks then leaves the port closed.
    song.project.ports.output(0).clusterName = Name("out.0");
    openPortLinks(song.project, node);
    EXPECT_FALSE(node.linked(0));
    EXPECT_TRUE(clusterExists(node, "korvane.thru"));
    EXPECT_FALSE(clusterExists(node, "out.0"));
    EXPECT_TRUE(song.requester.calls().empty());
}

}  // namespace
}  // namespace trelvo
