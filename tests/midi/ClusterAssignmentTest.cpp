/*
 * Checks how a list of cluster names is spread over the input and output ports of a PortTable, and
 * how single names are classified and looked up. Most tests fill a table with
 * assignPortsFromClusters and read the port names back, where an empty name means a free port.
 * Names already in the table influence the result, so a test that needs a clean start builds a new
 * table.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/ClusterAssignment.h"

namespace trelvo {
namespace {

using Clusters = std::vector<std::string>;

// Each direction counts its own ports: "in.0" does not use up output 0, and "korvane.thru" counts
// as an output, landing on output 2 after the two "out." names.
TEST(ClusterAssignmentTest, ScanGivesClustersToPortsInListOrder) {
    PortTable table;
    const Clusters clusters{"in.0", "out.0", "out.1", "korvane.thru"};
    assignPortsFromClusters(table, clusters);
    EXPECT_EQ(table.input(0).clusterName, "in.0");
    EXPECT_TRUE(table.input(1).clusterName.empty());
    EXPECT_EQ(table.output(0).clusterName, "out.0");
    EXPECT_EQ(table.output(1).clusterName, "out.1");
    EXPECT_EQ(table.output(2).clusterName, "korvane.thru");
    EXPECT_TRUE(table.output(3).clusterName.empty());
}

// "out.trelvo-synth" is passed over wherever it stands in the list once another output is there,
// and leaves no gap: with a, synth, b the ports 0 and 1 get a and b. An input such as
// "in.keys:midi_out" does not count as another output.
TEST(ClusterAssignmentTest, TheSynthGetsAPortOnlyWhenNoOtherOutputIsListed) {
    struct Case {
        Clusters clusters;
        std::vector<std::string> outputs;  // ports 0.. in order, then an empty one
    };
    const Case cases[] = {
        {{"out.trelvo-synth"}, {"out.trelvo-synth"}},
        {{"in.keys:midi_out", "out.trelvo-synth"}, {"out.trelvo-synth"}},
        {{"out.trelvo-synth", "out.fm:midi_in"}, {"out.fm:midi_in"}},
        {{"out.a:in", "out.trelvo-synth", "out.b:in"}, {"out.a:in", "out.b:in"}},
        {{"out.trelvo-synth", "korvane.thru"}, {"korvane.thru"}},
    };
    for (const Case& c : cases) {
        PortTable table;
        assignPortsFromClusters(table, c.clusters);
        for (std::size_t i = 0; i < c.outputs.size(); ++i)
            EXPECT_EQ(table.output(static_cast<int>(i)).clusterName, c.outputs[i]) << c.clusters[0];
        // The port after the expected ones must be free, which shows that the synth was not just
        // moved to the end.
        EXPECT_TRUE(table.output(static_cast<int>(c.outputs.size())).clusterName.empty());
    }
}

// "in." marks an input, "out." or "thru" an output, and case matters. So "main.out" is an input
// through the "in." inside "main.", yet no output because no dot follows "out".
TEST(ClusterAssignmentTest, RulesAreSubstringTestsAnywhereInTheName) {
    struct Case {
        const char* name;
        bool input;
        bool output;
    };
    const Case cases[] = {
        {"midi.out.2", false, true}, {"out.", false, true},     {"korvane.thru", false, true},
        {"thruway", false, true},    {"usb.in.1", true, false}, {"main.out", true, false},
        {"in.out.1", true, true},    {"out", false, false},     {"in", false, false},
        {"IN.0", false, false},      {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isInputCluster(c.name), c.input) << c.name;
        EXPECT_EQ(isOutputCluster(c.name), c.output) << c.name;
    }

    PortTable table;
    // "hw" matches neither rule and uses up no port. "in.out.1" matches both and gets a port in
    // each direction.
    assignPortsFromClusters(table, Clusters{"hw", "midi.out.2", "in.out.1"});
    EXPECT_EQ(table.output(0).clusterName, "midi.out.2");
    EXPECT_EQ(table.output(1).clusterName, "in.out.1");
    EXPECT_EQ(table.input(0).clusterName, "in.out.1");
}

TEST(ClusterAssignmentTest, AtMostSixteenPortsOfEachDirectionAreTaken) {
    Clusters clusters;
    for (int i = 0; i < 20; ++i) {
        clusters.push_back("in." + std::to_string(i));
        clusters.push_back("out." + std::to_string(i));
    }
    PortTable table;
    assignPortsFromClusters(table, clusters);
    for (int p = 0; p < 16; ++p) {
        EXPECT_EQ(table.input(p).clusterName, "in." + std::to_string(p));
        EXPECT_EQ(table.output(p).clusterName, "out." + std::to_string(p));
    }
}

// "out.b" already has output 0, so "out.a" takes 1, and "out.c" skips the occupied 2 and takes 3.
// "out.elsewhere" stays although the list lacks it.
TEST(ClusterAssignmentTest, NamedPortsAreKeptAndOnlyFreePortsAreFilled) {
    PortTable table;
    table.output(0).clusterName.assign("out.b");
    table.output(2).clusterName.assign("out.elsewhere");
    table.input(1).clusterName.assign("in.a");
    const Clusters clusters{"out.a", "out.b", "out.c", "in.a", "in.b"};
    assignPortsFromClusters(table, clusters);

    EXPECT_EQ(table.output(0).clusterName, "out.b");
    EXPECT_EQ(table.output(1).clusterName, "out.a");
    EXPECT_EQ(table.output(2).clusterName, "out.elsewhere");
    EXPECT_EQ(table.output(3).clusterName, "out.c");
    EXPECT_TRUE(table.output(4).clusterName.empty());
    EXPECT_EQ(table.input(0).clusterName, "in.b");
    EXPECT_EQ(table.input(1).clusterName, "in.a");
    EXPECT_TRUE(table.input(2).clusterName.empty());

    assignPortsFromClusters(table, clusters);  // a second scan changes nothing
    EXPECT_EQ(table.output(3).clusterName, "out.c");
    // Would be filled if names that already have a port were handed out again.
    EXPECT_TRUE(table.output(4).clusterName.empty());
    EXPECT_TRUE(table.input(2).clusterName.empty());
}

TEST(ClusterAssignmentTest, ClusterExistsComparesExactlyAndAlwaysKnowsTheSampler) {
    const Clusters clusters{"out.0", "in.0"};
    EXPECT_TRUE(clusterExists("out.0", clusters));
    EXPECT_TRUE(clusterExists("in.0", clusters));
    EXPECT_FALSE(clusterExists("out.", clusters));
    EXPECT_FALSE(clusterExists("out.00", clusters));
    EXPECT_FALSE(clusterExists("OUT.0", clusters));
    EXPECT_FALSE(clusterExists("", clusters));
    EXPECT_TRUE(clusterExists("korvane.thru", clusters));
    EXPECT_TRUE(clusterExists("korvane.thru", Clusters{}));
    EXPECT_FALSE(clusterExists("korvane.thru2", Clusters{}));
}

}  // namespace
}  // namespace trelvo
