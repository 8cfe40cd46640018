#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>

#include "platform/files/AtomicFile.h"

namespace trelvo {

class Project;
struct SysExGroup;
struct SysExMessage;

inline constexpr std::size_t kMaxSyxFileBytes = std::size_t{1} << 30;

// Splits the content of a raw SysEx file (messages F0 ... F7 back to back, no
// header) and calls onMessage with each message's bytes, F0 to F7, in order.
// Stops at the first fault: a byte other than F0 where a message should
// start, or an F0 without a later F7. An F0 inside a message is taken as
// data. True when the whole content was messages; empty content has none
// and is false, since it holds no SysEx at all.
template <class OnMessage>
bool parseSyx(std::span<const std::uint8_t> content, OnMessage&& onMessage) {
    constexpr std::uint8_t kStart = 0xF0;
    constexpr std::uint8_t kEnd = 0xF7;
    if (content.empty()) return false;
    const std::uint8_t* cursor = content.data();
    const std::uint8_t* const end = cursor + content.size();
    while (cursor != end) {
        if (*cursor != kStart) return false;
        const void* found =
            std::memchr(cursor + 1, kEnd, static_cast<std::size_t>(end - cursor - 1));
        if (found == nullptr) return false;
        const std::uint8_t* last = static_cast<const std::uint8_t*>(found);
        onMessage(std::span<const std::uint8_t>(cursor, last + 1));
        cursor = last + 1;
    }
    return true;
}

// What reading a raw SysEx file gave.
struct SyxLoadResult {
    bool opened = false;       // false: not a readable file, nothing happened
    bool complete = false;     // the whole file was messages
    std::size_t appended = 0;  // messages added to the group
};

// Appends the messages of a raw SysEx file to the group, each named after
// the file's name and the message counter, which starts again at 1. At the
// first fault it shows "Error in SysEx file" and keeps what it took so far.
// A file that can't be read (missing, not a regular file, over
// kMaxSyxFileBytes) does nothing and shows nothing. A message whose copy
// can't be had is left out.
SyxLoadResult readSyxFile(Project& project, SysExGroup& group, const std::filesystem::path& file);

// Writes the messages' bytes back to back, with no header, replacing the
// file only once the whole of it is written: a failure leaves the previous
// file as it was.
IoStatus writeSyxFile(std::span<const SysExMessage* const> messages,
                      const std::filesystem::path& file);

}  // namespace trelvo
