#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "midi/AutomationPlayback.h"
#include "midi/PlaySession.h"
#include "model/Markers.h"
#include "model/TimeConversion.h"
#include "platform/clock/FakeClock.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"

namespace trelvo::test {

using Bytes = std::vector<std::uint8_t>;

// Away from 0, so that a due time taken as relative shows.
inline constexpr ClockTime kStart = std::chrono::seconds(5);
// At 120 beats per minute a tick lasts exactly this long.
inline constexpr ClockDuration kTickAt120 = std::chrono::nanoseconds(1953125);

inline ClockTime at120(Tick tick) {
    return kStart + tick * kTickAt120;
}

struct Message {
    Bytes bytes;
    ClockTime due;
    bool operator==(const Message&) const = default;
};

inline void PrintTo(const Message& m, std::ostream* out) {
    for (auto b : m.bytes)
        *out << std::hex << int(b) << std::dec << " ";
    *out << "@" << m.due.count();
}

// A song with the default markers (4/4, 120 bpm at 0) and one track on port
// 0, channel 0, played pass by pass on a fake clock that each pass's wait
// moves on.
class PlayerFixture : public ::testing::Test {
protected:
    PlayerFixture() {
        addDefaultMarkers(project);
        computeTempoTimes(project);
    }

    void addTempo(std::uint32_t position, std::uint16_t bpm) {
        addMarker(project, MarkerType::Tempo, position, bpm, 0);
        computeTempoTimes(project);
    }

    void begin(Tick position = 0, SessionOptions options = {}) {
        project.songPosition = position;
        session = std::make_unique<PlaySession>(project, memory, automation, options);
        session->begin(clock.now());
    }

    PassReport pass() {
        const PassReport report = session->pass(clock.now());
        clock.advance(report.wait);
        return report;
    }

    // Passes until the clock reaches the time.
    std::vector<PassReport> playUntil(ClockTime time) {
        std::vector<PassReport> reports;
        while (clock.now() < time && reports.size() < 100000)
            reports.push_back(pass());
        return reports;
    }

    // Everything sent on a port, with due times; optionally only notes.
    std::vector<Message> messages(int port = 0, bool notesOnly = false) const {
        std::vector<Message> list;
        for (const auto& t : song.midi.timed()) {
            if (t.message.port != port) continue;
            const int kind = t.message.bytes[0] & 0xF0;
            if (notesOnly && kind != 0x90 && kind != 0x80) continue;
            list.push_back({t.message.bytes, t.due});
        }
        return list;
    }
    std::vector<Message> notes(int port = 0) const { return messages(port, true); }

    TestProject song;
    Project& project = song.project;
    FakeClock clock{kStart};
    PlayerMemory memory;
    AutomationPlayback automation;
    std::unique_ptr<PlaySession> session;
};

}  // namespace trelvo::test
