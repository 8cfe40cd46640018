/*
 * Copies add one to a shared block's count, moves hand their share over uncounted, and release()
 * gives one back.
 */
#include "platform/memory/SharedBytes.h"

#include <utility>

namespace trelvo {

SharedBytes SharedBytes::adopt(ByteBuffer bytes) {
    SharedBytes result;
    if (!bytes) return result;
    std::unique_ptr<Shared> shared = tryCreate<Shared>();
    if (!shared) return result;
    shared->bytes = std::move(bytes);
    // The count starts at 1, which already stands for result.
    result.shared_ = shared.release();
    return result;
}

SharedBytes::SharedBytes(const SharedBytes& other) noexcept : shared_(other.shared_) {
    if (shared_ != nullptr) shared_->owners.fetch_add(1, std::memory_order_relaxed);
}

SharedBytes& SharedBytes::operator=(const SharedBytes& other) noexcept {
    // Adding before release() keeps a sole owner's self-assignment alive: the count goes 1, 2, 1,
    // never 0.
    if (other.shared_ != nullptr) other.shared_->owners.fetch_add(1, std::memory_order_relaxed);
    release();
    shared_ = other.shared_;
    return *this;
}

SharedBytes& SharedBytes::operator=(SharedBytes&& other) noexcept {
    if (this != &other) {
        release();
        shared_ = std::exchange(other.shared_, nullptr);
    }
    return *this;
}

void SharedBytes::release() noexcept {
    Shared* shared = std::exchange(shared_, nullptr);
    // fetch_sub returns the old count, so 1 means the last owner; acq_rel orders the other owners'
    // releases before the delete.
    if (shared != nullptr && shared->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) delete shared;
}

}  // namespace trelvo
