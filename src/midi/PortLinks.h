#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

class MidiNode;
class Project;
class Requester;

// The port table's side of the routing service. Application thread, player
// stopped (start-up, loading, the settings window).

// Opening the service: every port back to its defaults (names empty, thru
// on, no latency, default instrument slots), every link closed. Without a
// service (node without a router) the program runs on without MIDI; nothing
// is reported.
void openMidiServices(Project& project, MidiNode& node);
// Every link closed.
void closeMidiServices(Project& project, MidiNode& node);

// Start-up: the clusters fill the ports that have no name (the substring
// rules), then the links open.
void scanClusters(Project& project, MidiNode& node);
// Closes every link, then opens one for every port that has a name.
void openPortLinks(Project& project, MidiNode& node);
// Closes every link and empties every port name: before a project is loaded.
void closePortLinks(Project& project, MidiNode& node);
// "korvane.thru" always exists; otherwise an exact match with a listed cluster.
bool clusterExists(const MidiNode& node, std::string_view name);
void resetLatencies(Project& project);

}  // namespace trelvo
