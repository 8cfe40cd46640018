#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace trelvo::test {

// Byte fixtures for Standard MIDI Files, written the way the format spells
// them: smf(1, 96, {mtrk(meta(0, 0x03, "Song") + endOfTrack())}).

inline std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

inline std::string big16(unsigned value) {
    return bytes({static_cast<int>((value >> 8) & 0xFF), static_cast<int>(value & 0xFF)});
}

inline std::string big32(std::uint32_t value) {
    return big16(value >> 16) + big16(value & 0xFFFF);
}

inline std::string vlq(std::uint32_t value) {
    std::string out(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0)
        out.insert(out.begin(), static_cast<char>(0x80 | (value & 0x7F)));
    return out;
}

inline std::string chunk(std::string_view id, std::string_view body) {
    return std::string(id) + big32(static_cast<std::uint32_t>(body.size())) + std::string(body);
}

inline std::string header(int format, int trackChunks, int division) {
    return chunk("MThd", big16(static_cast<unsigned>(format)) +
                             big16(static_cast<unsigned>(trackChunks)) +
                             big16(static_cast<unsigned>(division) & 0xFFFF));
}

inline std::string mtrk(std::string_view events) {
    return chunk("MTrk", events);
}

// A whole file: the header announces as many track chunks as given.
inline std::string smf(int format, int division, std::initializer_list<std::string> tracks) {
    std::string out = header(format, static_cast<int>(tracks.size()), division);
    for (const std::string& track : tracks)
        out += mtrk(track);
    return out;
}

inline std::string meta(std::uint32_t delta, int type, std::string_view data) {
    return vlq(delta) + bytes({0xFF, type}) + vlq(static_cast<std::uint32_t>(data.size())) +
           std::string(data);
}

inline std::string endOfTrack(std::uint32_t delta = 0) {
    return meta(delta, 0x2F, "");
}

// A delta time followed by the event's bytes as they stand (status or not).
inline std::string event(std::uint32_t delta, std::initializer_list<int> values) {
    return vlq(delta) + bytes(values);
}

inline std::string tempo(std::uint32_t delta, std::uint32_t microseconds) {
    return meta(
        delta, 0x51,
        bytes({static_cast<int>(microseconds >> 16), static_cast<int>((microseconds >> 8) & 0xFF),
               static_cast<int>(microseconds & 0xFF)}));
}

}  // namespace trelvo::test
