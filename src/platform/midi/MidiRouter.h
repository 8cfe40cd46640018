#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock/Clock.h"

namespace trelvo {

inline constexpr int kRouterPorts = 16;  // output and input links, each indexed 0..15

// When a message sent through a router is due. kSendNow: as soon as the
// backend can (the application's program and mix sends, note previews).
inline constexpr ClockTime kSendNow = ClockTime::min();

// Where a router delivers what arrives on the program's input links. Called
// on the backend's own thread (the JACK process callback): it must not block,
// lock or allocate. `arrival` is on the router's clock; the bytes are one
// complete message (a channel or system message, or a whole SysEx F0..F7)
// and are valid only during the call.
class MidiInputSink {
public:
    virtual ~MidiInputSink() = default;
    virtual void midiArrived(int inputPort, ClockTime arrival,
                             std::span<const std::uint8_t> bytes) noexcept = 0;

protected:
    MidiInputSink() = default;
    MidiInputSink(const MidiInputSink&) = default;
    MidiInputSink& operator=(const MidiInputSink&) = default;
};

// The MIDI routing service: named clusters (the backend's endpoints) that
// the program's links join. Output link n is named "trelvo<n>.out" and sends
// to one cluster; input link n, "trelvo<n>.in", receives from one.
//
// Backends list what the program can send to as "out.<endpoint>" and what it
// can receive from as "in.<endpoint>", so the substring rules of the port
// scan hold; the in-process router lists its clusters by the names they were
// made with.
//
// Threads: links are opened and closed by the application thread while the
// player is stopped. send() and outputOpen() may be called from any thread at
// the same time (player, thru task, application); send never blocks for
// long and never waits for the backend's thread.
class MidiRouter {
public:
    virtual ~MidiRouter() = default;

    // "jack" or "internal".
    virtual std::string_view backendName() const = 0;
    // The clock that due times and arrival times are on: the player's.
    virtual Clock& clock() = 0;

    // Every cluster, in the service's order.
    virtual std::vector<std::string> clusters() = 0;

    // Set once, before any input link opens; none: arrivals are dropped.
    virtual void setInputSink(MidiInputSink* sink) = 0;

    // False when the cluster can't be linked; the port then stays closed.
    // Opening an open port closes its old link first.
    virtual bool openOutput(int port, std::string_view cluster) = 0;
    virtual void closeOutput(int port) = 0;
    virtual bool outputOpen(int port) const = 0;
    virtual bool openInput(int port, std::string_view cluster) = 0;
    virtual void closeInput(int port) = 0;
    virtual bool inputOpen(int port) const = 0;

    // One complete message to an open output: 1..3 bytes of a channel or
    // system message, or a whole SysEx F0..F7. False when the port is closed
    // or the message could not be queued (the backend's queue is full, the
    // message is larger than it can carry).
    virtual bool send(int port, ClockTime due, std::span<const std::uint8_t> message) = 0;

    // Waits until everything sent so far has left the program (at most the
    // timeout): before a link closes or the program ends.
    virtual void drain(ClockDuration timeout) = 0;

protected:
    MidiRouter() = default;
    MidiRouter(const MidiRouter&) = default;
    MidiRouter& operator=(const MidiRouter&) = default;
};

}  // namespace trelvo
