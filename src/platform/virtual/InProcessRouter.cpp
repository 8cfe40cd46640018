/*
 * Routes MIDI messages between named clusters in memory. Port slots and receivers hold a cluster's
 * index in clusters_, which stays valid because clusters are only appended, never removed or
 * reordered. Both ways of sending resolve a port or a name to such an index, settle the time and
 * end in deliver(). The mutex covers all this state and isn't recursive, so the private helpers
 * must not call the public functions that lock it.
 */
#include "platform/virtual/InProcessRouter.h"

#include <algorithm>

namespace trelvo {

// An unfilled slot would hold an indeterminate value, and 0 would already mean a link to the first
// cluster.
InProcessRouter::InProcessRouter(Clock& clock) : clock_(clock) {
    outputs_.fill(kNoCluster);
    inputs_.fill(kNoCluster);
}

void InProcessRouter::addCluster(std::string_view name) {
    std::lock_guard lock(mutex_);
    findOrMakeCluster(name);
}

void InProcessRouter::refuseLinks(std::string_view name) {
    std::lock_guard lock(mutex_);
    // An unknown name becomes a cluster here, so the refusal is in place before anyone tries to
    // link. The flag is read only in link().
    clusters_[static_cast<std::size_t>(findOrMakeCluster(name))].refusesLinks = true;
}

InProcessRouter::ReceiverId InProcessRouter::addReceiver(std::string_view cluster,
                                                         Receiver receiver) {
    std::lock_guard lock(mutex_);
    // Ids are not reused after a removal, so an old id can't remove a later receiver.
    const ReceiverId id = nextReceiverId_++;
    receivers_.push_back({id, findOrMakeCluster(cluster), std::move(receiver)});
    return id;
}

bool InProcessRouter::removeReceiver(ReceiverId id) {
    std::lock_guard lock(mutex_);
    const auto found = std::find_if(receivers_.begin(), receivers_.end(),
                                    [id](const ExternalReceiver& r) { return r.id == id; });
    if (found == receivers_.end()) return false;
    receivers_.erase(found);
    return true;
}

bool InProcessRouter::sendToCluster(std::string_view cluster, std::span<const std::uint8_t> bytes,
                                    ClockTime arrival) {
    if (bytes.empty()) return false;
    std::lock_guard lock(mutex_);
    const int index = findCluster(cluster);
    if (index == kNoCluster) return false;
    deliver(index, arrival == kSendNow ? clock_.now() : arrival, bytes);
    return true;
}

std::vector<std::string> InProcessRouter::clusters() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    names.reserve(clusters_.size());
    for (const Cluster& cluster : clusters_)
        names.push_back(cluster.name);
    return names;
}

// Null detaches the sink. Deliveries hold the same mutex, so once this returns no call into the
// previous sink is still running.
void InProcessRouter::setInputSink(MidiInputSink* sink) {
    std::lock_guard lock(mutex_);
    sink_ = sink;
}

bool InProcessRouter::openOutput(int port, std::string_view cluster) {
    std::lock_guard lock(mutex_);
    return link(outputs_, port, cluster);
}

void InProcessRouter::closeOutput(int port) {
    if (!validPort(port)) return;
    std::lock_guard lock(mutex_);
    outputs_[static_cast<std::size_t>(port)] = kNoCluster;
}

bool InProcessRouter::outputOpen(int port) const {
    if (!validPort(port)) return false;
    std::lock_guard lock(mutex_);
    return outputs_[static_cast<std::size_t>(port)] != kNoCluster;
}

bool InProcessRouter::openInput(int port, std::string_view cluster) {
    std::lock_guard lock(mutex_);
    return link(inputs_, port, cluster);
}

void InProcessRouter::closeInput(int port) {
    if (!validPort(port)) return;
    std::lock_guard lock(mutex_);
    inputs_[static_cast<std::size_t>(port)] = kNoCluster;
}

bool InProcessRouter::inputOpen(int port) const {
    if (!validPort(port)) return false;
    std::lock_guard lock(mutex_);
    return inputs_[static_cast<std::size_t>(port)] != kNoCluster;
}

// A due time in the future doesn't delay anything: the message is handed over at once and carries
// that time as a stamp. True means the port is linked, even if nobody listens on the cluster.
bool InProcessRouter::send(int port, ClockTime due, std::span<const std::uint8_t> message) {
    if (!validPort(port) || message.empty()) return false;
    std::lock_guard lock(mutex_);
    const int cluster = outputs_[static_cast<std::size_t>(port)];
    if (cluster == kNoCluster) return false;
    deliver(cluster, due == kSendNow ? clock_.now() : due, message);
    return true;
}

int InProcessRouter::findCluster(std::string_view name) const {
    for (std::size_t i = 0; i < clusters_.size(); ++i)
        if (clusters_[i].name == name) return static_cast<int>(i);
    return kNoCluster;
}

int InProcessRouter::findOrMakeCluster(std::string_view name) {
    const int found = findCluster(name);
    if (found != kNoCluster) return found;
    clusters_.push_back({std::string(name)});
    return static_cast<int>(clusters_.size() - 1);
}

bool InProcessRouter::link(std::array<int, kRouterPorts>& links, int port,
                           std::string_view cluster) {
    if (!validPort(port)) return false;
    int& slot = links[static_cast<std::size_t>(port)];
    slot = kNoCluster;  // a reopened port loses its old link even when the new one fails
    if (cluster.empty()) return false;
    const int index = findOrMakeCluster(cluster);
    // The slot is already cleared at this point, so a refused port ends up closed, while the
    // cluster stays listed.
    if (clusters_[static_cast<std::size_t>(index)].refusesLinks) return false;
    slot = index;
    return true;
}

// Receivers are called in the order they were added, then the sink once per joined port in
// ascending order: with inputs 0 and 3 on the cluster, it gets the message twice, first for port
// 0.
void InProcessRouter::deliver(int cluster, ClockTime time, std::span<const std::uint8_t> bytes) {
    for (const ExternalReceiver& receiver : receivers_)
        if (receiver.cluster == cluster) receiver.receive(time, bytes);
    if (sink_ == nullptr) return;
    for (int port = 0; port < kRouterPorts; ++port)
        if (inputs_[static_cast<std::size_t>(port)] == cluster)
            sink_->midiArrived(port, time, bytes);
}

}  // namespace trelvo
