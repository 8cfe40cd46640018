#pragma once

#include <cstdint>
#include <string_view>

#include "project/Project.h"

namespace trelvo {

// The plain settings the transport bar and the info panel change: each
// command stores its value (kept to its range) and tells the observer which
// parts of the windows show it, so the windows repaint only those.
// Application thread.

inline constexpr int kMinSongLength = 40;  // beats
inline constexpr int kMaxSongLength = 4000;
inline constexpr int kMaxTrackShift = 1024;  // ticks either way

void setSongName(Project& project, std::string_view name);
// The bar ruler, the overview and the scrollers follow. False when unchanged.
bool setSongLength(Project& project, int beats);

void setTrackName(Project& project, int track, std::string_view name);
// A new port or channel (16: none fixed): the mixer strips follow the tracks'
// ports and channels, the track header shows it and the Thru switch follows
// the port.
void setTrackOutput(Project& project, int track, int port, int channel);
bool setTrackShift(Project& project, int track, int shift);

// The switches of the transport bar.
enum class TransportSwitch { ClickWhileRecording, ClickWhilePlaying, Loop, Follow, Thru };
void setTransportSwitch(Project& project, TransportSwitch which, bool on);
bool transportSwitch(const Project& project, TransportSwitch which);

}  // namespace trelvo
