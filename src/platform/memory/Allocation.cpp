#include "platform/memory/Allocation.h"

#include <atomic>
#include <limits>

namespace trelvo {

namespace {

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// Attempts are numbered for the whole run; a scope turns its rule into the
// range of those numbers to refuse, so checking an attempt needs one
// increment and two loads. Relaxed order suffices: scopes change only while no
// other thread allocates, and thread start and join order those changes.
std::atomic<std::uint64_t> attemptCount{0};
std::atomic<std::uint64_t> refusalCount{0};
std::atomic<std::uint64_t> firstRefused{kNever};
std::atomic<std::uint64_t> endRefused{kNever};

std::uint64_t offset(std::uint64_t start, std::uint64_t count) {
    return count >= kNever - start ? kNever : start + count;
}

}  // namespace

bool allocationPermitted(std::size_t /*bytes*/) noexcept {
    const std::uint64_t attempt = attemptCount.fetch_add(1, std::memory_order_relaxed);
    const bool refused = attempt >= firstRefused.load(std::memory_order_relaxed) &&
                         attempt < endRefused.load(std::memory_order_relaxed);
    if (refused) refusalCount.fetch_add(1, std::memory_order_relaxed);
    return !refused;
}

ByteBuffer tryAllocateBytes(std::size_t size) {
    if (!allocationPermitted(size)) return nullptr;
    return ByteBuffer(new (std::nothrow) std::byte[size]);
}

ByteBuffer tryAllocateZeroedBytes(std::size_t size) {
    if (!allocationPermitted(size)) return nullptr;
    return ByteBuffer(new (std::nothrow) std::byte[size]());
}

AllocationFailureScope::AllocationFailureScope(std::uint64_t firstRefusedHere,
                                               std::uint64_t endRefusedHere) noexcept
    : startAttempt_(attemptCount.load(std::memory_order_relaxed)),
      startRefusal_(refusalCount.load(std::memory_order_relaxed)),
      previousFirstRefused_(firstRefused.load(std::memory_order_relaxed)),
      previousEndRefused_(endRefused.load(std::memory_order_relaxed)) {
    firstRefused.store(offset(startAttempt_, firstRefusedHere), std::memory_order_relaxed);
    endRefused.store(offset(startAttempt_, endRefusedHere), std::memory_order_relaxed);
}

AllocationFailureScope::~AllocationFailureScope() {
    firstRefused.store(previousFirstRefused_, std::memory_order_relaxed);
    endRefused.store(previousEndRefused_, std::memory_order_relaxed);
}

AllocationFailureScope AllocationFailureScope::failAll() noexcept {
    return {0, kNever};
}

AllocationFailureScope AllocationFailureScope::failAfter(std::uint64_t successes) noexcept {
    return {successes, kNever};
}

AllocationFailureScope AllocationFailureScope::failOnly(std::uint64_t n) noexcept {
    // n = 0 names no attempt: nothing is refused.
    if (n == 0) return {kNever, kNever};
    return {n - 1, n};
}

AllocationFailureScope AllocationFailureScope::countOnly() noexcept {
    return {kNever, kNever};
}

std::uint64_t AllocationFailureScope::attempts() const noexcept {
    return attemptCount.load(std::memory_order_relaxed) - startAttempt_;
}

std::uint64_t AllocationFailureScope::refusals() const noexcept {
    return refusalCount.load(std::memory_order_relaxed) - startRefusal_;
}

}  // namespace trelvo
