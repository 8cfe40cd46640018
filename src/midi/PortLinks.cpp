/*
 * Keeps the node's links in step with the cluster names in the port table, which is the only
 * record of what should be open.
 */
#include "midi/PortLinks.h"

#include "midi/ClusterAssignment.h"
#include "midi/MidiNode.h"
#include "project/Project.h"

namespace trelvo {

void openMidiServices(Project& project, MidiNode& node) {
    node.closeAllLinks();
    project.ports.resetPorts();
}

void closeMidiServices(Project&, MidiNode& node) {
    node.closeAllLinks();
}

void scanClusters(Project& project, MidiNode& node) {
    const std::vector<std::string> clusters = node.clusters();
    // Names first: openPortLinks() skips a port whose name is still empty.
    assignPortsFromClusters(project.ports, clusters);
    openPortLinks(project, node);
}

void openPortLinks(Project& project, MidiNode& node) {
    // Starting from no links means a port whose name was emptied or changed does not keep its old
    // one.
    node.closeAllLinks();
    for (int port = 0; port < kInputPorts; ++port) {
        const Name& name = project.ports.input(port).clusterName;
        if (!name.empty()) node.openInputLink(port, name.view());
    }
    for (int port = 0; port < kOutputPorts; ++port) {
        const Name& name = project.ports.output(port).clusterName;
        if (!name.empty()) node.openOutputLink(port, name.view());
    }
}

void closePortLinks(Project& project, MidiNode& node) {
    node.closeAllLinks();
    project.ports.clearPortNames();
}

bool clusterExists(const MidiNode& node, std::string_view name) {
    return clusterExists(name, node.clusters());
}

void resetLatencies(Project& project) {
    project.ports.resetLatencies();
}

}  // namespace trelvo
