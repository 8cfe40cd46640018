/*
 * Assembles what a project needs to play and takes it down again. The player and the node may come
 * up in either order, since whichever is second connects the two, but the thru thread needs the
 * node first. Transport commands pass through two small forwarders that look up the player and the
 * sync link on each call, so the links work before either exists.
 */
#include "midi/MidiServices.h"

#include "midi/MidiNode.h"
#include "midi/PlayerThread.h"
#include "midi/PortLinks.h"
#include "midi/SyncConnection.h"
#include "midi/ThruTask.h"
#include "project/Project.h"

namespace trelvo {

MidiServices::MidiServices(Project& project, Clock& clock) : project_(project), clock_(clock) {}

MidiServices::~MidiServices() {
    // Must run before the members go: the player's thread uses clock_ and the node until it is
    // joined.
    shutDown();
}

void MidiServices::PlayerReach::wakePlayer() {
    if (PlayerThread* player = services_.player()) player->wakePlayer();
}

bool MidiServices::PlayerReach::waitUntilIdle(ClockDuration timeout) {
    PlayerThread* player = services_.player();
    // Without a player nothing walks the lists, so a stop need not wait.
    return player == nullptr || player->waitUntilIdle(timeout);
}

void MidiServices::SyncReach::announceStart() {
    if (SyncConnection* sync = services_.sync()) sync->announceStart();
}

void MidiServices::SyncReach::announceStop() {
    if (SyncConnection* sync = services_.sync()) sync->announceStop();
}

void MidiServices::SyncReach::announcePosition(Tick position) {
    if (SyncConnection* sync = services_.sync()) sync->announcePosition(position);
}

bool MidiServices::startPlayer(int priority) {
    player_ = std::make_unique<PlayerThread>(project_, clock_, priority);
    // The constructor reports a missing wake-up signal or thread only through running(); dropping
    // the object keeps player() null.
    if (!player_->running()) {
        player_.reset();
        return false;
    }
    if (node_) player_->setInputNode(node_.get());
    return true;
}

void MidiServices::openMidi(MidiRouter& router, std::size_t sysexBufferBytes) {
    clock_.follow(router.clock());
    node_ = std::make_unique<MidiNode>(&router, project_.songPosition, sysexBufferBytes);
    project_.setMidiOutput(*node_);
    openMidiServices(project_, *node_);
    if (player_) player_->setInputNode(node_.get());
}

bool MidiServices::startThru(int priority) {
    if (!node_) return false;
    thru_ = std::make_unique<ThruTask>(project_, *node_);
    if (thru_->start(priority)) return true;
    thru_.reset();
    return false;
}

void MidiServices::attachSync(std::unique_ptr<SyncService> service) {
    syncService_ = std::move(service);
    // The connection gets a bare pointer; syncService_ keeps ownership and, declared earlier, is
    // destroyed after it.
    sync_ = std::make_unique<SyncConnection>(project_, syncService_.get());
}

std::vector<std::string> MidiServices::clusters() const {
    return node_ ? node_->clusters() : std::vector<std::string>{};
}

void MidiServices::shutDown() {
    if (closed_) return;
    closed_ = true;
    if (thru_) thru_->quit();
    if (player_) player_->quit();
    if (sync_) sync_->disconnectSync();
    // The node stays the project's output until this object goes: it only
    // has no links any more.
    if (node_) closeMidiServices(project_, *node_);
}

}  // namespace trelvo
