#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace trelvo {

// Messages too long for a queue cell (SysEx), one after the other in a byte
// ring: one producer at a time (the caller serialises producers, for example
// with a mutex the realtime side never takes) and one consumer that reads
// the oldest record in place and releases it when done. Each record is kept
// whole and contiguous, so the consumer hands out a plain span. The storage
// is allocated once, by the constructor.
class SysExRing {
public:
    // When the record is due, as the output schedule reads it.
    struct Stamp {
        std::uint32_t frame = 0;
        std::uint32_t generation = 0;
        bool now = false;
    };

    struct Record {
        Stamp stamp;
        std::span<const std::uint8_t> bytes;
    };

    // Rounded up to a multiple of twice the record alignment.
    explicit SysExRing(std::size_t capacityBytes);

    // The longest message push can ever take.
    std::size_t maxMessage() const;

    // Producer. False when there is no room now or the message is longer
    // than maxMessage().
    bool push(const Stamp& stamp, std::span<const std::uint8_t> bytes) noexcept;

    // Consumer: walks the records from the oldest without releasing them;
    // a record's bytes stay valid until it is released.
    std::uint64_t oldest() const noexcept { return read_.load(std::memory_order_relaxed); }
    // The record at `position` (from oldest() or an earlier next()); moves
    // `position` past it. False when there is none.
    bool next(std::uint64_t& position, Record& record) const noexcept;
    // Frees every record before `position`.
    void releaseUpTo(std::uint64_t position) noexcept {
        read_.store(position, std::memory_order_release);
    }

    // Any thread; a snapshot.
    bool empty() const noexcept {
        return read_.load(std::memory_order_acquire) == write_.load(std::memory_order_acquire);
    }

private:
    struct Header {
        std::uint32_t size;
        std::uint32_t frame;
        std::uint32_t generation;
        std::uint32_t now;
    };
    static constexpr std::size_t kAlign = sizeof(Header);
    static constexpr std::uint32_t kWrap = 0xFFFFFFFFu;

    static std::size_t padded(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
    // Skips a wrap marker at `position`; the position of the next real record.
    std::uint64_t skipWrap(std::uint64_t position) const noexcept;

    std::size_t capacity_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    alignas(64) std::atomic<std::uint64_t> write_{0};
    alignas(64) std::atomic<std::uint64_t> read_{0};
};

}  // namespace trelvo
