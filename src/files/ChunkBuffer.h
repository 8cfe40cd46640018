#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/memory/Allocation.h"

namespace trelvo {

// Bytes of one chunk being assembled, big-endian. It grows as needed, so no
// chunk is ever cut to fit; its storage comes through the allocation hook,
// and once memory runs out it stays failed and keeps what it had.
class ChunkBuffer {
public:
    explicit ChunkBuffer(std::size_t initialCapacity);

    bool failed() const { return failed_; }
    std::size_t size() const { return size_; }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(storage_.get()), size_};
    }
    void clear() { size_ = 0; }

    void put8(std::uint8_t value);
    void put16(std::uint16_t value);
    void put32(std::uint32_t value);
    void putBytes(std::span<const std::uint8_t> bytes);
    void putText(std::string_view text);
    // Writes a 32-bit value over four bytes already written at `offset`.
    void patch32(std::size_t offset, std::uint32_t value);

private:
    bool reserve(std::size_t extra);

    ByteBuffer storage_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    bool failed_ = false;
};

}  // namespace trelvo
