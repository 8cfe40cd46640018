#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace trelvo {

// The core allocates its records (event blocks, sequences, markers, SysEx
// data) through these calls so that a shortage is a null result the caller
// handles ("Not enough memory for ..."), never an exception, and so that tests
// can make any single allocation fail. Not for the realtime callback, which
// never allocates.

// Consulted before every allocation below, and counts it as an attempt.
// False while an AllocationFailureScope refuses this attempt. The size is
// passed for rules that pick by size; none does yet.
bool allocationPermitted(std::size_t bytes) noexcept;

// A value-initialised T (a plain record comes back zero-filled), or null when
// the hook refuses or the system is out of memory. An aggregate given
// arguments is brace-initialised from them. T must be constructible without
// throwing, so that null is the only way this can fail.
template <class T, class... Args>
std::unique_ptr<T> tryCreate(Args&&... args) {
    constexpr bool kBraced = std::is_aggregate_v<T> && sizeof...(Args) > 0;
    if constexpr (kBraced) {
        static_assert(noexcept(T{std::declval<Args>()...}),
                      "records created through the allocation hook must not throw");
    } else {
        static_assert(std::is_nothrow_constructible_v<T, Args...>,
                      "records created through the allocation hook must not throw");
    }
    if (!allocationPermitted(sizeof(T))) return nullptr;
    if constexpr (kBraced) {
        return std::unique_ptr<T>(new (std::nothrow) T{std::forward<Args>(args)...});
    } else {
        return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
    }
}

using ByteBuffer = std::unique_ptr<std::byte[]>;

// Raw storage of size bytes, or null like tryCreate. The first form leaves the
// bytes as they come, the second clears them.
ByteBuffer tryAllocateBytes(std::size_t size);
ByteBuffer tryAllocateZeroedBytes(std::size_t size);

// Test hook: while a scope lives, allocations through the calls above are
// refused by its rule, and it counts what was attempted.
//
// - Attempts are counted from every thread. Allocating from several threads
//   inside a scope is safe; create and end scopes only while no other thread
//   allocates (set the scope up before starting threads, end it after joining
//   them).
// - Scopes nest: the innermost scope's rule alone decides; when it ends, the
//   enclosing scope's rule is back. Attempts inside an inner scope count for
//   the enclosing scope too, so its "n-th attempt" keeps its meaning, but an
//   attempt the inner rule allowed is not refused afterwards. Scopes must end
//   in the reverse order of their creation, as local guards do.
//
// This is the one process-wide mutable state in the core, on purpose: the
// allocations it steers happen deep inside operations that take no allocator.
class AllocationFailureScope {
public:
    // Refuses every allocation.
    static AllocationFailureScope failAll() noexcept;
    // Lets the next `successes` allocations through, then refuses all.
    static AllocationFailureScope failAfter(std::uint64_t successes) noexcept;
    // Refuses only the n-th allocation from now (counted from 1).
    static AllocationFailureScope failOnly(std::uint64_t n) noexcept;
    // Refuses nothing; for counting.
    static AllocationFailureScope countOnly() noexcept;

    ~AllocationFailureScope();
    AllocationFailureScope(const AllocationFailureScope&) = delete;
    AllocationFailureScope& operator=(const AllocationFailureScope&) = delete;

    // Allocations attempted and refused since the scope began.
    std::uint64_t attempts() const noexcept;
    std::uint64_t refusals() const noexcept;

private:
    // Refuses the attempts numbered [firstRefused, endRefused) counting from
    // the start of this scope.
    AllocationFailureScope(std::uint64_t firstRefused, std::uint64_t endRefused) noexcept;

    std::uint64_t startAttempt_;
    std::uint64_t startRefusal_;
    std::uint64_t previousFirstRefused_;
    std::uint64_t previousEndRefused_;
};

}  // namespace trelvo
