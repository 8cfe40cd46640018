#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace trelvo::test {

// One channel message of a test song, at an absolute tick.
struct SmfNote {
    std::uint32_t tick;
    std::uint8_t status;
    std::uint8_t key;
    std::uint8_t velocity;
};

inline SmfNote smfOn(std::uint32_t tick, int key, int velocity = 100, int channel = 0) {
    return {tick, static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
            static_cast<std::uint8_t>(velocity)};
}
inline SmfNote smfOff(std::uint32_t tick, int key, int channel = 0) {
    return {tick, static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0};
}

// A Standard MIDI File of format 0 with 256 ticks per quarter (the
// program's own resolution, so ticks carry over unchanged) holding the
// messages, sorted by tick (stable), at 120 bpm unless `tempo` says
// otherwise (microseconds per quarter).
inline std::string smallSmf(std::vector<SmfNote> notes, std::uint32_t tempo = 500000) {
    std::stable_sort(notes.begin(), notes.end(),
                     [](const SmfNote& a, const SmfNote& b) { return a.tick < b.tick; });
    std::string track;
    auto delta = [&track](std::uint32_t value) {
        char groups[5];
        int count = 0;
        do {
            groups[count++] = static_cast<char>(value & 0x7F);
            value >>= 7;
        } while (value != 0);
        while (count > 1)
            track += static_cast<char>(groups[--count] | 0x80);
        track += groups[0];
    };
    delta(0);
    track += "\xFF\x51\x03";
    track += static_cast<char>(tempo >> 16);
    track += static_cast<char>(tempo >> 8);
    track += static_cast<char>(tempo);
    std::uint32_t last = 0;
    for (const SmfNote& note : notes) {
        delta(note.tick - last);
        last = note.tick;
        track += static_cast<char>(note.status);
        track += static_cast<char>(note.key);
        track += static_cast<char>(note.velocity);
    }
    delta(0);
    track += std::string("\xFF\x2F\x00", 3);

    auto big32 = [](std::uint32_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    std::string file = "MThd" + big32(6) + std::string("\x00\x00\x00\x01\x01\x00", 6);
    file += "MTrk" + big32(static_cast<std::uint32_t>(track.size())) + track;
    return file;
}

}  // namespace trelvo::test
