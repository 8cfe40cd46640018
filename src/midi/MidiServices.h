#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "midi/PlayerControl.h"
#include "midi/TransportCommands.h"
#include "platform/clock/ClockRelay.h"

namespace trelvo {

class MidiNode;
class MidiRouter;
class PlayerThread;
class Project;
class SyncConnection;
class SyncService;
class ThruTask;

// What both front ends bring up around a project to play it: the MIDI node
// on a routing service, the player and thru threads, and the link to the
// external sync service; the transport links the commands use. Torn down in
// reverse: the threads have ended before the links close and before the
// project (which outlives this object) is released.
//
// Application thread throughout.
class MidiServices {
public:
    MidiServices(Project& project, Clock& clock);
    ~MidiServices();
    MidiServices(const MidiServices&) = delete;
    MidiServices& operator=(const MidiServices&) = delete;

    // The player thread at a priority setting; false ("Could not create
    // player process" is the caller's) when it could not be created.
    bool startPlayer(int priority);
    // The node on `router` (which outlives this object) becomes the
    // project's output, with a SysEx buffer of the given size; the player
    // runs on the router's clock from then on.
    void openMidi(MidiRouter& router, std::size_t sysexBufferBytes);
    // The thru thread, once the node is open; false when it could not start.
    bool startThru(int priority);
    // The sync link, with a service or none (connecting then always fails).
    void attachSync(std::unique_ptr<SyncService> service);

    bool midiOpen() const { return node_ != nullptr; }
    MidiNode* node() const { return node_.get(); }
    PlayerThread* player() const { return player_.get(); }
    ThruTask* thru() const { return thru_.get(); }
    SyncConnection* sync() const { return sync_.get(); }
    // The clusters the routing service lists now; none without a node.
    std::vector<std::string> clusters() const;

    // The links for the transport commands, the same object for the whole
    // run; a missing player or sync link is stood in for by one that does
    // nothing.
    const TransportLinks& links() const { return links_; }

    // Ends the threads (the player silences its tracks first) and closes the
    // links, in that order; the destructor does the same. Later calls do
    // nothing.
    void shutDown();

private:
    // The links stay the same object for the whole run: they reach the
    // player and the sync link through these, which stand in for a missing
    // one by doing nothing.
    class PlayerReach final : public PlayerControl {
    public:
        explicit PlayerReach(const MidiServices& services) : services_(services) {}
        void wakePlayer() override;
        bool waitUntilIdle(ClockDuration timeout) override;

    private:
        const MidiServices& services_;
    };
    class SyncReach final : public SyncAnnouncer {
    public:
        explicit SyncReach(const MidiServices& services) : services_(services) {}
        void announceStart() override;
        void announceStop() override;
        void announcePosition(Tick position) override;

    private:
        const MidiServices& services_;
    };

    Project& project_;
    // The player's: the front end's clock until a router is open.
    ClockRelay clock_;
    PlayerReach playerReach_{*this};
    SyncReach syncReach_{*this};
    TransportLinks links_{playerReach_, syncReach_};
    std::unique_ptr<MidiNode> node_;
    std::unique_ptr<PlayerThread> player_;
    std::unique_ptr<ThruTask> thru_;
    std::unique_ptr<SyncService> syncService_;
    std::unique_ptr<SyncConnection> sync_;
    bool closed_ = false;
};

}  // namespace trelvo
