/*
 * Builds a chunk by appending big-endian values to one growing block. Each put first has reserve
 * make room for its whole size and writes nothing if that fails, so no value is left half written.
 */
#include "files/ChunkBuffer.h"

#include <algorithm>
#include <cstring>

namespace trelvo {

ChunkBuffer::ChunkBuffer(std::size_t initialCapacity)
    : storage_(tryAllocateBytes(initialCapacity)),
      capacity_(storage_ ? initialCapacity : 0),
      failed_(!storage_) {}

bool ChunkBuffer::reserve(std::size_t extra) {
    if (failed_) return false;
    // size_ stays within capacity_, so this subtraction can't wrap.
    if (capacity_ - size_ >= extra) return true;
    const std::size_t needed = size_ + extra;
    // Doubling keeps reallocations few; a large request wins over it. With capacity 16, size 10
    // and 30 extra bytes, 40 is taken over 32.
    const std::size_t grown = std::max(needed, capacity_ * 2);
    ByteBuffer larger = tryAllocateBytes(grown);
    if (!larger) {
        // From here on every put is refused, even one that would still fit, so the contents end
        // cleanly before the first value that failed.
        failed_ = true;
        return false;
    }
    if (size_ > 0) std::memcpy(larger.get(), storage_.get(), size_);
    storage_ = std::move(larger);
    capacity_ = grown;
    return true;
}

void ChunkBuffer::put8(std::uint8_t value) {
    if (!reserve(1)) return;
    storage_[size_++] = std::byte{value};
}

void ChunkBuffer::put16(std::uint16_t value) {
    if (!reserve(2)) return;
    storage_[size_++] = std::byte(value >> 8);
    storage_[size_++] = std::byte(value & 0xFF);
}

void ChunkBuffer::put32(std::uint32_t value) {
    if (!reserve(4)) return;
    for (int shift = 24; shift >= 0; shift -= 8)
        storage_[size_++] = std::byte((value >> shift) & 0xFF);
}

void ChunkBuffer::putBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || !reserve(bytes.size())) return;
    std::memcpy(storage_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
}

void ChunkBuffer::putText(std::string_view text) {
    putBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void ChunkBuffer::patch32(std::size_t offset, std::uint32_t value) {
    if (failed_ || offset + 4 > size_) return;
    for (int i = 0; i < 4; ++i)
        storage_[offset + static_cast<std::size_t>(i)] = std::byte((value >> (24 - 8 * i)) & 0xFF);
}

}  // namespace trelvo
