#pragma once

#include <cstdint>

#include "common/FixedString.h"
#include "common/PublishedPointer.h"
#include "common/RelaxedAtomic.h"
#include "model/Event.h"
#include "model/SongUnits.h"

namespace trelvo {

// A named span of one track holding music. An alias has no events of its own:
// it plays its original's event list at its own position. An original owns
// its event list; aliases share it and never free it.
struct Sequence {
    Name name;  // empty for an alias, which shows its original's name
    Tick start = 0;
    Tick end = 0;                              // exclusive; start < end
    RelaxedAtomic<std::int8_t> transpose = 0;  // semitones, applied when sending
    // First block; an alias's is its original's; none = empty. The player
    // follows it while it plays: replace the list with putEventList.
    PublishedPointer<EventBlock> events;
    std::uint16_t marked = 0;
    Sequence* original = nullptr;  // for an alias: the original, never another alias
    std::int16_t aliasCount = 0;   // for an original: aliases in tracks and in the clipboard
    std::int16_t track = -1;       // whose list holds it; -1 when in none
    RelaxedAtomic<std::uint16_t> mute = 0;  // not saved
    Sequence* next = nullptr;               // next in the track's list, ascending by start
    std::uint32_t fileIdentity = 0;         // only while a project is loaded

    bool isAlias() const { return original != nullptr; }
    // The sequence whose name and events this one shows.
    const Sequence& source() const { return original ? *original : *this; }
    Sequence& source() { return original ? *original : *this; }
};

}  // namespace trelvo
