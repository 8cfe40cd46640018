#pragma once

#include <cstdint>

#include "common/FixedString.h"
#include "common/RelaxedAtomic.h"
#include "model/Event.h"
#include "model/Sequence.h"

namespace trelvo {

inline constexpr std::uint8_t kNoFixedChannel = 16;  // "Thru": events keep their own channel

// One of the 128 tracks. The settings the player reads while the user may
// change them are relaxed atomics; the sequence list is changed only while
// the player is stopped.
struct Track {
    Name name;
    RelaxedAtomic<std::uint8_t> port = 0;     // output port index 0..15
    RelaxedAtomic<std::uint8_t> channel = 0;  // 0..15 fixed channel; 16 and above none
    RelaxedAtomic<std::int8_t> bankMsb = -1;  // negative: not sent
    RelaxedAtomic<std::int8_t> bankLsb = -1;
    RelaxedAtomic<std::int8_t> program = -1;  // negative: not chosen, nothing sent
    RelaxedAtomic<std::int16_t> shift = 0;    // ticks added when played
    RelaxedAtomic<std::uint16_t> mute = 0;
    Sequence* sequences = nullptr;  // head of the list, ascending by start
    // The player's cursor while playing; the append cursor of the pending
    // sequence while recording or building one.
    Sequence* playSequence = nullptr;
    EventSlot playCursor;
    EventBlock* playList = nullptr;  // the list the player's cursor lies in
    // Once the cursor has run out: the sequence it ran out in, playList
    // holding that sequence's list then.
    Sequence* playRanOutIn = nullptr;
    std::uint8_t automationLane = 0;  // 0 none, 1 volume, 2 panorama, 3..8 controllers 1..6

    bool hasFixedChannel() const { return channel.load() < kNoFixedChannel; }
};

// What the arrange window must redraw of a row. It serves a higher request
// with everything a lower one would redraw (3 redraws the header and the row),
// so requests only ever rise until served.
enum class RedrawRequest : std::uint8_t { None = 0, Marks = 1, Content = 2, Header = 3 };

// Per-index state beside the track table: it stays with the index when
// tracks move.
struct TrackRowState {
    RedrawRequest redraw = RedrawRequest::None;
    Sequence* loopSequence = nullptr;  // the player's cursor prepared at the loop start
    EventSlot loopCursor;
    EventBlock* loopList = nullptr;  // the list the loop cursor lies in
    Sequence* pendingSequence = nullptr;  // under construction, not yet in the list

    // Raises the request; a lower one never replaces a higher one.
    void requestRedraw(RedrawRequest request) {
        if (static_cast<int>(request) > static_cast<int>(redraw)) redraw = request;
    }
};

}  // namespace trelvo
