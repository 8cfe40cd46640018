#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "model/Event.h"

namespace trelvo {

// Event lists taken out of sequences while the player may still be walking
// them, freed once it can no longer be.
//
// The application thread counts every list it hands over (an epoch). The
// player looks at the count before each pass, moves any cursor whose
// sequence has a new list onto that list, and at the end of the pass
// acknowledges the count it looked at: from then on it holds nothing of the
// lists handed over up to that count. Between play sessions it acknowledges
// everything. No lock, and no allocation on the player's side.
class EventListRelease {
public:
    EventListRelease() = default;
    // Frees what is still waiting: the player has stopped by now.
    ~EventListRelease();
    EventListRelease(const EventListRelease&) = delete;
    EventListRelease& operator=(const EventListRelease&) = delete;

    // Application thread. The list must already be out of every sequence
    // (its replacement stored); it is freed at once when the player does not
    // play, else by a later call once the player has acknowledged it.
    void release(EventBlock* list);
    // Frees the lists the player has acknowledged.
    void collect();
    // Lists waiting for the player.
    std::size_t waiting() const;

    // Player thread. `playerStarts` before the session reads any list,
    // `passStarts` before each pass (its count goes to `passEnds`),
    // `playerStops` when the session reads no list any more.
    std::uint64_t playerStarts() noexcept;
    std::uint64_t passStarts() const noexcept;
    void passEnds(std::uint64_t count) noexcept;
    void playerStops() noexcept;

private:
    struct Waiting {
        EventBlock* list = nullptr;
        std::uint64_t count = 0;
        Waiting* next = nullptr;
    };

    // The player's acknowledgement between sessions: every count.
    static constexpr std::uint64_t kNotPlaying = UINT64_MAX;

    void waitForPlayer(std::uint64_t count) const;

    std::atomic<std::uint64_t> handedOver_{0};
    std::atomic<std::uint64_t> acknowledged_{kNotPlaying};
    Waiting* waiting_ = nullptr;  // application thread only, newest first

    static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
};

}  // namespace trelvo
