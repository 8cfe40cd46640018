#include "model/EventListRelease.h"

#include <chrono>
#include <thread>

#include "model/EventList.h"
#include "platform/memory/Allocation.h"

namespace trelvo {

namespace {

// Far longer than a pass lasts: the player sleeps at most half of 32 ticks
// between passes, and wakes at least every 20 ms to look at the play state.
constexpr auto kLongestWait = std::chrono::seconds(2);

}  // namespace

EventListRelease::~EventListRelease() {
    while (waiting_ != nullptr) {
        Waiting* next = waiting_->next;
        freeEventList(waiting_->list);
        delete waiting_;
        waiting_ = next;
    }
}

// The order against playerStarts matters: either the player's first look at
// the count sees this hand-over (and with it the list that replaced this
// one), or this thread's look at the acknowledgement sees the player playing.
void EventListRelease::release(EventBlock* list) {
    if (list == nullptr) return;
    const std::uint64_t count = handedOver_.fetch_add(1, std::memory_order_seq_cst) + 1;
    if (acknowledged_.load(std::memory_order_seq_cst) >= count) {
        freeEventList(list);
        collect();
        return;
    }
    Waiting* entry = tryCreate<Waiting>(list, count, waiting_).release();
    if (entry == nullptr) {
        // No room to remember it: wait for the player instead.
        waitForPlayer(count);
        if (acknowledged_.load(std::memory_order_acquire) >= count) freeEventList(list);
        // Otherwise the player is stuck: the list stays allocated rather
        // than be freed under it.
        return;
    }
    waiting_ = entry;
    collect();
}

void EventListRelease::collect() {
    const std::uint64_t acknowledged = acknowledged_.load(std::memory_order_seq_cst);
    Waiting** link = &waiting_;
    while (*link != nullptr) {
        Waiting* entry = *link;
        if (entry->count > acknowledged) {
            link = &entry->next;
            continue;
        }
        *link = entry->next;
        freeEventList(entry->list);
        delete entry;
    }
}

std::size_t EventListRelease::waiting() const {
    std::size_t count = 0;
    for (const Waiting* entry = waiting_; entry != nullptr; entry = entry->next)
        ++count;
    return count;
}

void EventListRelease::waitForPlayer(std::uint64_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + kLongestWait;
    while (acknowledged_.load(std::memory_order_acquire) < count &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::uint64_t EventListRelease::playerStarts() noexcept {
    acknowledged_.store(0, std::memory_order_seq_cst);
    return handedOver_.load(std::memory_order_seq_cst);
}

std::uint64_t EventListRelease::passStarts() const noexcept {
    return handedOver_.load(std::memory_order_seq_cst);
}

void EventListRelease::passEnds(std::uint64_t count) noexcept {
    acknowledged_.store(count, std::memory_order_release);
}

void EventListRelease::playerStops() noexcept {
    acknowledged_.store(kNotPlaying, std::memory_order_release);
}

}  // namespace trelvo
