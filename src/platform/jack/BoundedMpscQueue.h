#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace trelvo {

// A fixed-size queue that any number of threads push to and one thread pops
// from, without locks: each cell carries a sequence number that tells whose
// turn it is. Push fails when the queue is full instead of waiting; pop never
// waits either: a cell a producer has claimed but not yet filled reads as
// empty until it is filled, so the consumer (the realtime callback) picks it
// up on its next turn. The storage is allocated once, by the constructor.
template <class T>
class BoundedMpscQueue {
    static_assert(std::is_trivially_copyable_v<T>, "cells are copied by the realtime thread");

public:
    // The capacity is rounded up to a power of two (at least 2).
    explicit BoundedMpscQueue(std::size_t capacity)
        : mask_(roundUp(capacity) - 1), cells_(std::make_unique<Cell[]>(mask_ + 1)) {
        for (std::size_t i = 0; i <= mask_; ++i)
            cells_[i].turn.store(i, std::memory_order_relaxed);
    }

    std::size_t capacity() const { return mask_ + 1; }

    // Any thread. False when full.
    bool push(const T& value) noexcept {
        std::size_t position = tail_.load(std::memory_order_relaxed);
        for (;;) {
            Cell& cell = cells_[position & mask_];
            const std::size_t turn = cell.turn.load(std::memory_order_acquire);
            const auto lag = static_cast<std::ptrdiff_t>(turn - position);
            if (lag == 0) {
                if (tail_.compare_exchange_weak(position, position + 1,
                                                std::memory_order_relaxed)) {
                    cell.value = value;
                    cell.turn.store(position + 1, std::memory_order_release);
                    return true;
                }
            } else if (lag < 0) {
                return false;
            } else {
                position = tail_.load(std::memory_order_relaxed);
            }
        }
    }

    // The one consumer. False when nothing (complete) is waiting.
    bool pop(T& value) noexcept {
        const std::size_t position = head_.load(std::memory_order_relaxed);
        Cell& cell = cells_[position & mask_];
        const std::size_t turn = cell.turn.load(std::memory_order_acquire);
        if (static_cast<std::ptrdiff_t>(turn - (position + 1)) < 0) return false;
        value = cell.value;
        cell.turn.store(position + mask_ + 1, std::memory_order_release);
        head_.store(position + 1, std::memory_order_release);
        return true;
    }

    // Any thread; a snapshot.
    bool empty() const noexcept {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }

private:
    struct Cell {
        std::atomic<std::size_t> turn{0};
        T value{};
    };

    static std::size_t roundUp(std::size_t n) {
        std::size_t size = 2;
        while (size < n)
            size *= 2;
        return size;
    }

    std::size_t mask_;
    std::unique_ptr<Cell[]> cells_;
    alignas(64) std::atomic<std::size_t> tail_{0};
    alignas(64) std::atomic<std::size_t> head_{0};
};

}  // namespace trelvo
