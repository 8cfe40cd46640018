#pragma once

#include <cstdint>
#include <span>

#include "platform/clock/Clock.h"

namespace trelvo {

class Project;
struct Track;

// The messages the program sends by port index, all through
// project.midiOutput(). A port outside 0..15 or without a link is skipped
// silently. Any thread may send (the player, the thru task, the application):
// the output is thread-safe and the note state table is atomic.

// Status with its channel nibble replaced by `channel` (0..15).
void sendToPort(const Project& project, int port, int channel, std::uint8_t status,
                std::uint8_t data1, std::uint8_t data2);
// The same, due at a time on the player's clock (kSendNow: at once).
void sendToPortAt(const Project& project, int port, int channel, ClockTime due, std::uint8_t status,
                  std::uint8_t data1, std::uint8_t data2);

// On the track's port; a fixed channel (0..15) replaces the status's channel,
// otherwise the status goes out as given.
void sendToTrack(const Project& project, int track, std::uint8_t status, std::uint8_t data1,
                 std::uint8_t data2);

// Bank select MSB and LSB where not negative, then the program change.
void sendBankProgram(const Project& project, int port, int channel, int bankMsb, int bankLsb,
                     int program);

// The note state row that records a track's bank and program: its fixed
// channel, or 0 for a track without one, whose bank and program go out with
// the channel nibble of the status as given, which is 0.
int trackProgramChannel(const Track& track);

// Sends the track's bank and program (nothing when its program is negative)
// and records them in the note state table, whether or not the port is
// linked, so that the player does not send them again.
void sendTrackProgram(Project& project, int track);
// The same, due at a time on the player's clock: the player's send on
// reaching a sequence.
void sendTrackProgramAt(Project& project, int track, ClockTime due);

// True when the track has a program and its bank or program differs from
// what the note state table records as last sent: the player's test before
// it sends them on reaching a sequence.
bool trackProgramPending(const Project& project, int track);

// Control change 123 (all notes off) on channels 0..15 of every linked port.
void allNotesOff(const Project& project);

// A whole System Exclusive message, F0 to F7, as it stands.
void sendSysEx(const Project& project, int port, std::span<const std::uint8_t> message);

}  // namespace trelvo
