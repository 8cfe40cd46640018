#pragma once

#include <array>

#include "mixer/Automation.h"
#include "model/PortTable.h"
#include "model/SongUnits.h"
#include "platform/clock/Clock.h"

namespace trelvo {

class Project;

// The player's cursors into the automation curves: for every port, channel
// and curve type the point in force at the song position, and a second set
// prepared at the loop start for the loop jump. Player thread only.
//
// `latencyTicks` is the port's latency in ticks at the tempo in force: the
// curves are looked up that much later, so automation is early by the
// port's latency as events are.
class AutomationPlayback {
public:
    AutomationPlayback() = default;
    AutomationPlayback(const AutomationPlayback&) = delete;
    AutomationPlayback& operator=(const AutomationPlayback&) = delete;

    // Every cursor none. Before each run of the player: points retired during
    // a run are released after it, so no cursor may outlive its run.
    void clearCursors();
    // Both cursor sets of the eight curves of a port and channel: at the
    // position and at the loop start.
    void startAutomation(const Project& project, int port, int channel, Tick position,
                         Tick loopStart, Tick latencyTicks);
    // At the loop jump: the cursors become the prepared ones.
    void restoreLoopAutomation(int port, int channel);
    // Every pass: each curve's value at the position, sent (due at `due`)
    // and stored in the mixer when it differs from what the mixer holds.
    void playAutomation(Project& project, int port, int channel, Tick position, Tick latencyTicks,
                        ClockTime due);

private:
    using Cursors = std::array<const AutomationPoint*, kAutomationTypes>;
    // A cursor and the curve's first point when it was taken: pasting or
    // deleting a curve retires its whole chain, whose links never lead into
    // the new points, so a changed first point sends the cursor back to them.
    struct CursorSet {
        Cursors at{};
        Cursors first{};
    };
    std::array<std::array<CursorSet, kAutomationChannels>, kOutputPorts> current_{};
    std::array<std::array<CursorSet, kAutomationChannels>, kOutputPorts> loop_{};
};

}  // namespace trelvo
