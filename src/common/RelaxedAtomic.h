#pragma once

#include <atomic>

namespace trelvo {

// A value that one thread writes while another reads it, with no ordering
// between them beyond the value itself: a track's port or mute flag that the
// user changes while the player sends. Unlike std::atomic it copies, so the
// records holding it stay plain values (a duplicated track copies its
// settings).
template <class T>
class RelaxedAtomic {
public:
    constexpr RelaxedAtomic() noexcept : value_(T{}) {}
    constexpr RelaxedAtomic(T value) noexcept : value_(value) {}  // NOLINT: implicit by design
    RelaxedAtomic(const RelaxedAtomic& other) noexcept : value_(other.load()) {}
    RelaxedAtomic& operator=(const RelaxedAtomic& other) noexcept {
        store(other.load());
        return *this;
    }
    RelaxedAtomic& operator=(T value) noexcept {
        store(value);
        return *this;
    }

    T load() const noexcept { return value_.load(std::memory_order_relaxed); }
    void store(T value) noexcept { value_.store(value, std::memory_order_relaxed); }
    operator T() const noexcept { return load(); }  // NOLINT: reads like the plain field

private:
    std::atomic<T> value_;
};

}  // namespace trelvo
