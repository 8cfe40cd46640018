#pragma once

#include "model/SongUnits.h"

namespace trelvo::gui {

// What the transport bar, the info panel and the keys ask of the program's
// transport. The shell implements it with the core's transport commands
// (CoreTransportCommands does); tests record the calls. Application thread.
class TransportCommands {
public:
    virtual ~TransportCommands() = default;

    virtual void startPlayback() = 0;   // ignored while running
    virtual void startRecording() = 0;  // ignored while running
    // Stops a running player; stopped, rewinds to the loop start or to 0.
    virtual void stopOrRewind() = 0;
    virtual void locate(Tick position) = 0;
    // The Sync button was selected or released; returns what it shows
    // afterwards (the link stays as it was while the player runs).
    virtual bool syncButtonChanged(bool selected) = 0;

protected:
    TransportCommands() = default;
    TransportCommands(const TransportCommands&) = default;
    TransportCommands& operator=(const TransportCommands&) = default;
};

}  // namespace trelvo::gui
