/*
 * Forwards transport commands to the free functions of namespace trelvo with the project and links
 * given at construction, and the sync button to the sync connection.
 */
#include "gui/transport/CoreTransportCommands.h"

#include "midi/SyncConnection.h"
#include "model/Project.h"

namespace trelvo::gui {

CoreTransportCommands::CoreTransportCommands(Project& project, const TransportLinks& links,
                                             SyncConnection* sync)
    : project_(project), links_(links), sync_(sync) {}

void CoreTransportCommands::startPlayback() {
    // The qualification is needed here and below: the bare name would find the member function
    // itself.
    trelvo::startPlayback(project_, links_, false);
}

void CoreTransportCommands::startRecording() {
    trelvo::startRecording(project_, links_);
}

void CoreTransportCommands::stopOrRewind() {
    trelvo::stopOrRewind(project_, links_);
}

void CoreTransportCommands::locate(Tick position) {
    trelvo::locate(project_, links_, position);
}

bool CoreTransportCommands::syncButtonChanged(bool selected) {
    // Without a connection the answer is false for either state.
    if (sync_ == nullptr) return false;
    return sync_->syncButtonChanged(selected);
}

}  // namespace trelvo::gui
