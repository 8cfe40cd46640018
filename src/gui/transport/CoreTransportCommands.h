#pragma once

#include "gui/transport/TransportCommands.h"
#include "midi/TransportCommands.h"

namespace trelvo {
class Project;
class SyncConnection;
}  // namespace trelvo

namespace trelvo::gui {

// The transport commands of the core on one project, its player and its
// sync link (none: the Sync button stays off).
class CoreTransportCommands final : public TransportCommands {
public:
    CoreTransportCommands(Project& project, const TransportLinks& links,
                          SyncConnection* sync = nullptr);

    void startPlayback() override;
    void startRecording() override;
    void stopOrRewind() override;
    void locate(Tick position) override;
    bool syncButtonChanged(bool selected) override;

private:
    Project& project_;
    TransportLinks links_;
    SyncConnection* sync_;
};

}  // namespace trelvo::gui
