/*
 * Stores variable-length records as a header followed by padded bytes. Positions are 64-bit counts
 * that only grow and are reduced modulo the capacity on access, so write minus read is the space
 * in use. The producer publishes with a release store, and the consumer walks with next and frees
 * space with releaseUpTo.
 */
#include "platform/jack/SysExRing.h"

#include <cstring>

namespace trelvo {

SysExRing::SysExRing(std::size_t capacityBytes)
    : capacity_((capacityBytes < 4 * kAlign ? 4 * kAlign : capacityBytes + 2 * kAlign - 1) /
                (2 * kAlign) * (2 * kAlign)),
      bytes_(std::make_unique<std::uint8_t[]>(capacity_)) {}

// Half the ring: a record that long always fits once the ring is empty,
// wherever the write position stands, even with the wrap padding before it.
std::size_t SysExRing::maxMessage() const {
    return capacity_ / 2 - kAlign;
}

bool SysExRing::push(const Stamp& stamp, std::span<const std::uint8_t> bytes) noexcept {
    if (bytes.size() > maxMessage()) return false;
    const std::uint64_t write = write_.load(std::memory_order_relaxed);
    const std::uint64_t read = read_.load(std::memory_order_acquire);
    const std::size_t index = static_cast<std::size_t>(write % capacity_);
    const std::size_t tail = capacity_ - index;
    const std::size_t need = kAlign + padded(bytes.size());
    // A record that would cross the end starts again at index 0. With capacity 128, index 80 and
    // need 64, the tail of 48 is skipped, using 112 in total. Records are multiples of 16, so the
    // tail always has room for the marker's header.
    const std::size_t skip = tail < need ? tail : 0;
    const std::uint64_t used = write - read;
    if (used + skip + need > capacity_) return false;

    if (skip != 0) {
        const Header wrap{kWrap, 0, 0, 0};
        std::memcpy(bytes_.get() + index, &wrap, sizeof wrap);
    }
    const std::size_t at = static_cast<std::size_t>((write + skip) % capacity_);
    const Header header{static_cast<std::uint32_t>(bytes.size()), stamp.frame, stamp.generation,
                        stamp.now ? 1u : 0u};
    std::memcpy(bytes_.get() + at, &header, sizeof header);
    if (!bytes.empty()) std::memcpy(bytes_.get() + at + kAlign, bytes.data(), bytes.size());
    // One store publishes marker and record together, so a reader that finds a marker can rely on
    // a record after it.
    write_.store(write + skip + need, std::memory_order_release);
    return true;
}

std::uint64_t SysExRing::skipWrap(std::uint64_t position) const noexcept {
    const std::size_t index = static_cast<std::size_t>(position % capacity_);
    Header header{};
    std::memcpy(&header, bytes_.get() + index, sizeof header);
    return header.size == kWrap ? position + (capacity_ - index) : position;
}

bool SysExRing::next(std::uint64_t& position, Record& record) const noexcept {
    if (position == write_.load(std::memory_order_acquire)) return false;
    const std::uint64_t at = skipWrap(position);
    const std::size_t index = static_cast<std::size_t>(at % capacity_);
    Header header{};
    std::memcpy(&header, bytes_.get() + index, sizeof header);
    record.stamp = Stamp{header.frame, header.generation, header.now != 0};
    record.bytes = std::span<const std::uint8_t>(bytes_.get() + index + kAlign, header.size);
    // Continues from the position after the marker, so releasing up to here frees the skipped tail
    // too.
    position = at + kAlign + padded(header.size);
    return true;
}

}  // namespace trelvo
