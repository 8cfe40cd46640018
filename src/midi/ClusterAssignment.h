#pragma once

#include <span>
#include <string>
#include <string_view>

#include "model/PortTable.h"

namespace trelvo {

// The sibling sampler's input: it counts as existing whether or not the
// routing service lists it, so projects that send to it never look foreign.
inline constexpr std::string_view kSamplerCluster = "korvane.thru";

// The substring rules of the start-up scan: anywhere in the name, not as a
// prefix ("midi.out.2" is an output). A name may match both.
bool isInputCluster(std::string_view clusterName);
bool isOutputCluster(std::string_view clusterName);

// Gives the clusters, in list order, to the ports without a name: each
// input cluster to the next free input port, each output cluster to the next
// free output port, in index order, until the free ports run out. Ports that
// have a name keep it, and a cluster one of them already names is not given a
// second port, so running it again changes nothing. At start-up every port is
// free and this is exactly the scan; the caller opens the links afterwards.
// The built-in synth's cluster gets a port only when no other output cluster
// is listed: a fresh install without MIDI outputs still plays audibly.
// Application thread, player stopped.
void assignPortsFromClusters(PortTable& ports, std::span<const std::string> clusters);

// Exact comparison with every listed name; kSamplerCluster always exists.
bool clusterExists(std::string_view name, std::span<const std::string> clusters);

}  // namespace trelvo
