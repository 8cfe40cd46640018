#pragma once

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <QStringList>

#include "gui/transport/InfoPanelEdits.h"
#include "gui/widgets/ScriptedAsk.h"
#include "gui/transport/TransportCommands.h"
#include "midi/PlayerControl.h"

namespace trelvo::test {

// Records the transport calls as "startPlayback", "locate 1024", "sync 1".
class RecordingCommands final : public gui::TransportCommands {
public:
    std::vector<std::string> calls;
    bool syncAnswer = true;  // false: the Sync button is refused

    void startPlayback() override { calls.emplace_back("startPlayback"); }
    void startRecording() override { calls.emplace_back("startRecording"); }
    void stopOrRewind() override { calls.emplace_back("stopOrRewind"); }
    void locate(Tick position) override { calls.push_back("locate " + std::to_string(position)); }
    bool syncButtonChanged(bool selected) override {
        calls.push_back(std::string("sync ") + (selected ? "1" : "0"));
        // The result is the state the button ends up in. With syncAnswer false, a request for true
        // returns false, so the button stays as it was.
        return syncAnswer ? selected : !selected;
    }
};

// A player that is idle as soon as it is asked.
class IdlePlayer final : public PlayerControl {
public:
    int wakes = 0;
    void wakePlayer() override { ++wakes; }
    bool waitUntilIdle(ClockDuration) override { return true; }
};

}  // namespace trelvo::test
