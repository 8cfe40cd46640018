/*
 * Decides which routing clusters the ports of a song play to and record from, by looking for fixed
 * pieces of text in the cluster names. Inputs and outputs are filled by the same routine in two
 * separate runs, so a cluster matching both rules can get a port in each direction. Only names are
 * written; no link is opened.
 */
#include "midi/ClusterAssignment.h"

#include <algorithm>
#include <vector>

#include "platform/midi/SynthCluster.h"

namespace trelvo {

namespace {

// One direction's ports, through pointers: input and output records differ
// but both have a cluster name.
template <class Port, std::size_t N>
void fillFreePorts(std::array<Port*, N> ports, std::span<const std::string> clusters,
                   bool (*matches)(std::string_view)) {
    // Moves forward only, since ports behind it have names already. With ports 0 and 2 named, two
    // new clusters go to ports 1 and 3.
    std::size_t next = 0;
    for (const std::string& cluster : clusters) {
        if (!matches(cluster)) continue;
        // Compared in the form the ports store, so a cluster listed twice finds the name given the
        // first time and is skipped.
        const Name name(cluster);
        const bool named = std::any_of(ports.begin(), ports.end(),
                                       [&](const Port* port) { return port->clusterName == name; });
        if (named) continue;
        while (next < N && !ports[next]->clusterName.empty())
            ++next;
        if (next == N) return;
        ports[next]->clusterName = name;
    }
}

}  // namespace

bool isInputCluster(std::string_view clusterName) {
    // The match is case-sensitive and can start inside a word: "main.out.1" holds "in." and so
    // counts as an input as well as an output.
    return clusterName.find("in.") != std::string_view::npos;
}

bool isOutputCluster(std::string_view clusterName) {
    return clusterName.find("out.") != std::string_view::npos ||
           clusterName.find("thru") != std::string_view::npos;
}

void assignPortsFromClusters(PortTable& ports, std::span<const std::string> clusters) {
    std::array<InputPort*, kInputPorts> inputs{};
    for (int i = 0; i < kInputPorts; ++i)
        inputs[static_cast<std::size_t>(i)] = &ports.input(i);
    std::array<OutputPort*, kOutputPorts> outputs{};
    for (int i = 0; i < kOutputPorts; ++i)
        outputs[static_cast<std::size_t>(i)] = &ports.output(i);
    fillFreePorts(inputs, clusters, isInputCluster);
    // The built-in synth is the last resort: a port plays to it only when
    // the service has no other output to offer.
    const bool otherOutput =
        std::any_of(clusters.begin(), clusters.end(),
                    [](const std::string& c) { return c != kSynthCluster && isOutputCluster(c); });
    // A filtered copy in the same order, so leaving out the synth does not change which ports the
    // others get.
    std::vector<std::string> outputClusters;
    for (const std::string& cluster : clusters)
        if (!otherOutput || cluster != kSynthCluster) outputClusters.push_back(cluster);
    fillFreePorts(outputs, std::span<const std::string>(outputClusters), isOutputCluster);
}

bool clusterExists(std::string_view name, std::span<const std::string> clusters) {
    if (name == kSamplerCluster) return true;
    return std::any_of(clusters.begin(), clusters.end(),
                       [&](const std::string& cluster) { return cluster == name; });
}

}  // namespace trelvo
