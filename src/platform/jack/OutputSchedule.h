#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/jack/FrameMapping.h"

namespace trelvo {

// What one output port sends in each period of the audio server, worked out
// from messages that carry a due time (or "as soon as possible"). Each
// period comes with the mapping from due times to frames that holds for it;
// every waiting message is mapped afresh by it, so messages mapped in one
// period never disagree about their order, and a message never lands before
// one offered earlier with an earlier or equal due time.
// Per period: messages due before its end are placed at their offset in it
// (late ones at offset 0), sorted by offset, then by due frame, then by the
// order they were offered; the others wait in a fixed pending table for a
// later period. Nothing here allocates after construction, so it runs inside
// the realtime callback.
//
// Frames are the server's 32-bit frame counter; differences are taken
// modulo 2^32, so the schedule works across the counter's wrap.
class OutputSchedule {
public:
    static constexpr std::size_t kShortBytes = 3;

    // One message placed in the current period.
    struct Placed {
        std::uint32_t offset = 0;
        std::int32_t lateness = 0;  // due frame minus period start (order among late ones)
        std::uint64_t order = 0;
        std::uint32_t size = 0;
        const std::uint8_t* external = nullptr;  // long messages: bytes held by the caller
        std::array<std::uint8_t, kShortBytes> inlineBytes{};

        std::span<const std::uint8_t> bytes() const {
            return {external != nullptr ? external : inlineBytes.data(), size};
        }
    };

    // pendingCapacity: messages that can wait for later periods;
    // placedCapacity: messages one period can carry.
    OutputSchedule(std::size_t pendingCapacity, std::size_t placedCapacity);

    // Starts a period of `frames` frames at absolute frame `start`, whose
    // due times fall on frames by `mapping`, and moves the pending messages
    // due in it into the period.
    void beginPeriod(std::uint32_t start, std::uint32_t frames,
                     const FrameMapping& mapping) noexcept;

    // Whether a message due at `due` (`now`: as soon as possible) belongs in
    // the current period.
    bool dueInPeriod(std::int64_t due, bool now) const noexcept;

    // A message of up to kShortBytes bytes, copied: placed in this period or
    // kept for a later one. False (and counted) when the table it needs is
    // full.
    bool offerShort(std::int64_t due, bool now, std::span<const std::uint8_t> bytes) noexcept;

    // A longer message whose bytes stay with the caller until the period is
    // written: only for a message due in this period. False when the period
    // is full (not counted: the caller keeps it for the next).
    bool placeLong(std::int64_t due, bool now, std::span<const std::uint8_t> bytes) noexcept;

    // The period's messages in sending order.
    std::span<const Placed> finishPeriod() noexcept;

    std::size_t pendingCount() const { return pendingCount_; }
    // Messages dropped because the pending table or a period was full.
    std::uint64_t droppedFull() const { return droppedFull_; }
    // Forgets every pending and placed message.
    void clear() noexcept;

private:
    struct Pending {
        std::int64_t due;
        std::uint64_t order;
        std::uint8_t size;
        std::array<std::uint8_t, kShortBytes> bytes;
    };

    void place(std::int64_t due, bool now, std::uint64_t order, std::span<const std::uint8_t> bytes,
               const std::uint8_t* external) noexcept;

    std::size_t pendingCapacity_;
    std::size_t placedCapacity_;
    std::unique_ptr<Pending[]> pending_;
    std::unique_ptr<Placed[]> placed_;
    std::size_t pendingCount_ = 0;
    std::size_t placedCount_ = 0;
    std::uint32_t start_ = 0;
    std::uint32_t frames_ = 0;
    FrameMapping mapping_;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t droppedFull_ = 0;
};

}  // namespace trelvo
