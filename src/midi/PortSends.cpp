/*
 * Turns port, channel and track settings into MIDI messages for the project's output. Each send
 * passes canSend() first, so callers need not check the port or its link themselves. Track
 * programs take a further step: sendTrackProgramAt() records what it sent in the port's note
 * state, and trackProgramPending() compares the track with that record. Both must choose the same
 * row and store the same form of the values, or the player would send the program again and again.
 */
#include "midi/PortSends.h"

#include <atomic>

#include "model/PortTable.h"
#include "model/Track.h"
#include "platform/midi/MidiOutput.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::uint8_t kBankSelectMsb = 0;
constexpr std::uint8_t kBankSelectLsb = 32;
constexpr std::uint8_t kAllNotesOff = 123;

bool validPort(int port) {
    return port >= 0 && port < kOutputPorts;
}

// The range test comes first so that linked() is asked only about ports 0 to kOutputPorts - 1.
bool canSend(const Project& project, int port) {
    return validPort(port) && project.midiOutput().linked(port);
}

// A data byte must keep its top bit clear, since a set one marks a status byte in MIDI; 200 goes
// out as 72.
std::uint8_t dataByte(int value) {
    return static_cast<std::uint8_t>(value & 0x7F);
}

// A channel of 16 or more is no fixed channel: the status keeps its own.
void sendOnTrackChannel(const Project& project, int port, int channel, ClockTime due,
                        std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    if (channel < kNoFixedChannel) {
        sendToPortAt(project, port, channel, due, status, data1, data2);
    } else if (canSend(project, port)) {
        project.midiOutput().sendShortAt(port, due, status, data1, data2);
    }
}

// Row 0 fits a track without a fixed channel because kControlChange and kProgramChange carry
// channel nibble 0 and sendOnTrackChannel() leaves it alone.
int programRow(int trackChannel) {
    return trackChannel < kNoFixedChannel ? trackChannel : 0;
}

}  // namespace

void sendToPort(const Project& project, int port, int channel, std::uint8_t status,
                std::uint8_t data1, std::uint8_t data2) {
    sendToPortAt(project, port, channel, kSendNow, status, data1, data2);
}

void sendToPortAt(const Project& project, int port, int channel, ClockTime due, std::uint8_t status,
                  std::uint8_t data1, std::uint8_t data2) {
    if (!canSend(project, port)) return;
    const auto channelStatus = static_cast<std::uint8_t>((status & 0xF0) | (channel & 0x0F));
    project.midiOutput().sendShortAt(port, due, channelStatus, data1, data2);
}

void sendToTrack(const Project& project, int track, std::uint8_t status, std::uint8_t data1,
                 std::uint8_t data2) {
    const Track& t = project.track(track);
    sendOnTrackChannel(project, t.port.load(), t.channel.load(), kSendNow, status, data1, data2);
}

void sendBankProgram(const Project& project, int port, int channel, int bankMsb, int bankLsb,
                     int program) {
    // Bank select goes before the program change, as a receiver applies the bank only when the
    // next program change arrives.
    if (bankMsb >= 0)
        sendToPort(project, port, channel, kControlChange, kBankSelectMsb, dataByte(bankMsb));
    if (bankLsb >= 0)
        sendToPort(project, port, channel, kControlChange, kBankSelectLsb, dataByte(bankLsb));
    sendToPort(project, port, channel, kProgramChange, dataByte(program), 0);
}

int trackProgramChannel(const Track& track) {
    return programRow(track.channel.load());
}

void sendTrackProgram(Project& project, int track) {
    sendTrackProgramAt(project, track, kSendNow);
}

void sendTrackProgramAt(Project& project, int track, ClockTime due) {
    const Track& t = project.track(track);
    // One read of each, so that what is recorded is what went out even when
    // the user changes the track meanwhile.
    const std::int8_t bankMsb = t.bankMsb.load();
    const std::int8_t bankLsb = t.bankLsb.load();
    const std::int8_t program = t.program.load();
    const int port = t.port.load();
    const int channel = t.channel.load();
    // A track without a program leaves the record untouched, even if it has a bank set.
    if (program < 0) return;
    if (bankMsb >= 0)
        sendOnTrackChannel(project, port, channel, due, kControlChange, kBankSelectMsb,
                           dataByte(bankMsb));
    if (bankLsb >= 0)
        sendOnTrackChannel(project, port, channel, due, kControlChange, kBankSelectLsb,
                           dataByte(bankLsb));
    sendOnTrackChannel(project, port, channel, due, kProgramChange, dataByte(program), 0);
    // Recorded on an unlinked port too: the player compares with the table
    // before it sends and would otherwise try again on every pass.
    if (!validPort(port)) return;
    ChannelNoteState& state = project.ports.noteState(port, programRow(channel));
    // Stored as the track holds them, not masked by dataByte(): an unset bank of -1 would
    // otherwise be recorded as 127 and never match the track again.
    state.bankMsb.store(bankMsb, std::memory_order_relaxed);
    state.bankLsb.store(bankLsb, std::memory_order_relaxed);
    state.program.store(program, std::memory_order_relaxed);
}

bool trackProgramPending(const Project& project, int track) {
    const Track& t = project.track(track);
    const std::int8_t program = t.program.load();
    const int port = t.port.load();
    // Mirrors the cases in which sendTrackProgramAt() records nothing; reporting them as pending
    // would never come to an end.
    if (program < 0 || !validPort(port)) return false;
    const ChannelNoteState& state = project.ports.noteState(port, programRow(t.channel.load()));
    // The row belongs to the port and channel, not to the track. If two tracks share it with
    // programs 5 and 9, sending one makes the other pending again.
    return state.program.load(std::memory_order_relaxed) != program ||
           state.bankMsb.load(std::memory_order_relaxed) != t.bankMsb.load() ||
           state.bankLsb.load(std::memory_order_relaxed) != t.bankLsb.load();
}

void allNotesOff(const Project& project) {
    for (int port = 0; port < kOutputPorts; ++port) {
        if (!canSend(project, port)) continue;
        for (int channel = 0; channel < 16; ++channel)
            sendToPort(project, port, channel, kControlChange, kAllNotesOff, 0);
    }
}

void sendSysEx(const Project& project, int port, std::span<const std::uint8_t> message) {
    if (message.empty() || !canSend(project, port)) return;
    project.midiOutput().sendSysEx(port, message);
}

}  // namespace trelvo
