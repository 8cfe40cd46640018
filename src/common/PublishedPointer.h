#pragma once

#include <atomic>

namespace trelvo {

// A pointer that one thread replaces while another follows it: a store
// publishes what it points to (release) and a load sees all of it (acquire).
// It reads and assigns like the plain pointer and, like RelaxedAtomic,
// copies, so the records holding it stay plain values. It does not keep the
// old target alive: whoever replaces it decides when that may go.
template <class T>
class PublishedPointer {
public:
    constexpr PublishedPointer() noexcept = default;
    constexpr PublishedPointer(T* value) noexcept : value_(value) {}  // NOLINT: implicit by design
    PublishedPointer(const PublishedPointer& other) noexcept : value_(other.load()) {}
    PublishedPointer& operator=(const PublishedPointer& other) noexcept {
        store(other.load());
        return *this;
    }
    PublishedPointer& operator=(T* value) noexcept {
        store(value);
        return *this;
    }

    T* load() const noexcept { return value_.load(std::memory_order_acquire); }
    void store(T* value) noexcept { value_.store(value, std::memory_order_release); }
    operator T*() const noexcept { return load(); }  // NOLINT: reads like the plain field
    T* operator->() const noexcept { return load(); }

private:
    std::atomic<T*> value_{nullptr};
};

}  // namespace trelvo
