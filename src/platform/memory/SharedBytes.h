#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/memory/Allocation.h"

namespace trelvo {

// Bytes that no longer change once stored (a SysEx dump), held by every owner
// that needs them: the record that shows them and the project history's
// captures of it share one copy, freed with the last owner. Copying a
// SharedBytes copies the reference, never the bytes. The count is atomic, so
// owners on different threads may let go at any time; the bytes themselves
// are read only.
class SharedBytes {
public:
    SharedBytes() = default;
    // Takes the buffer. Empty when no memory is available for the count; the
    // buffer is freed then.
    static SharedBytes adopt(ByteBuffer bytes);

    SharedBytes(const SharedBytes& other) noexcept;
    SharedBytes(SharedBytes&& other) noexcept : shared_(other.shared_) { other.shared_ = nullptr; }
    SharedBytes& operator=(const SharedBytes& other) noexcept;
    SharedBytes& operator=(SharedBytes&& other) noexcept;
    ~SharedBytes() { release(); }

    const std::byte* get() const { return shared_ != nullptr ? shared_->bytes.get() : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    // How many owners hold these bytes; 0 when empty.
    std::uint32_t owners() const {
        return shared_ != nullptr ? shared_->owners.load(std::memory_order_acquire) : 0;
    }

private:
    struct Shared {
        std::atomic<std::uint32_t> owners{1};
        ByteBuffer bytes;
    };

    void release() noexcept;

    Shared* shared_ = nullptr;
};

}  // namespace trelvo
