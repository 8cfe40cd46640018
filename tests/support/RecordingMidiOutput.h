/*
 * Keeps each message sent to a linked port in memory for a test to read back. Messages and due
 * times sit in two lists that grow and are cleared together under one mutex, so index i in one
 * belongs to index i in the other. sent() and timed() return copies, which stay valid while
 * further messages arrive.
 */
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "model/ChannelMessages.h"
#include "platform/midi/MidiOutput.h"

namespace trelvo::test {

// A MIDI output that records what reaches its linked ports, in order.
// Ports are linked by default; unlink one to see that nothing goes there.
class RecordingMidiOutput final : public MidiOutput {
public:
    struct Sent {
        int port;
        std::vector<std::uint8_t> bytes;
        bool operator==(const Sent&) const = default;
    };

    // A message with the time it was due (kSendNow for immediate sends).
    struct Timed {
        Sent message;
        ClockTime due;
    };

    RecordingMidiOutput() { linked_.fill(true); }

    // The port must be 0 to 15, the range of linked_. linked() takes other numbers too and answers
    // false.
    void setLinked(int port, bool isLinked) { linked_[static_cast<std::size_t>(port)] = isLinked; }
    // What timeNow() answers; kSendNow (no clock) unless set.
    void setTimeNow(ClockTime now) { now_ = now; }
    ClockTime timeNow() const override { return now_; }

    bool linked(int port) const override {
        return port >= 0 && port < 16 && linked_[static_cast<std::size_t>(port)];
    }
    void sendShortAt(int port, ClockTime due, std::uint8_t status, std::uint8_t data1,
                     std::uint8_t data2) override {
        if (!linked(port)) return;
        std::vector<std::uint8_t> bytes{status, data1};
        // data2 is dropped for a status without a second data byte, so a test compares against two
        // bytes there, not three.
        if (hasSecondDataByte(status)) bytes.push_back(data2);
        std::lock_guard lock(mutex_);
        sent_.push_back({port, std::move(bytes)});
        dues_.push_back(due);
    }
    void sendSysEx(int port, std::span<const std::uint8_t> message) override {
        if (!linked(port)) return;
        std::lock_guard lock(mutex_);
        sent_.push_back({port, std::vector<std::uint8_t>(message.begin(), message.end())});
        // A SysEx comes without a due time; this entry keeps dues_ in step with sent_.
        dues_.push_back(kSendNow);
    }

    std::vector<Sent> sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    std::vector<Timed> timed() const {
        std::lock_guard lock(mutex_);
        std::vector<Timed> result;
        for (std::size_t i = 0; i < sent_.size(); ++i)
            result.push_back({sent_[i], dues_[i]});
        return result;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        sent_.clear();
        dues_.clear();
    }

private:
    std::array<bool, 16> linked_{};
    ClockTime now_ = kSendNow;
    mutable std::mutex mutex_;
    std::vector<Sent> sent_;
    std::vector<ClockTime> dues_;
};

// GoogleTest finds this through the argument's namespace and uses it in failure messages. Port 0
// with 0x90 0x3C 0x05 prints as "port 0: 90 3c 5".
inline void PrintTo(const RecordingMidiOutput::Sent& sent, std::ostream* out) {
    *out << "port " << sent.port << ":";
    for (auto b : sent.bytes)
        *out << " " << std::hex << int(b) << std::dec;
}

}  // namespace trelvo::test
