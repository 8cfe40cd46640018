#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace trelvo {

// Reads big-endian numbers and SMF variable-length quantities from a span of
// bytes. Every read checks what remains first and never looks past the end:
// a read that finds too few bytes sets the overrun flag, consumes nothing and
// yields 0 (an empty span for take), so a caller that checks overrun() once
// after a group of reads knows whether their values are real. The flag stays
// set until clearOverrun().
class BoundedReader {
public:
    BoundedReader() = default;
    explicit BoundedReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t remaining() const { return bytes_.size() - at_; }
    std::size_t offset() const { return at_; }
    bool atEnd() const { return at_ == bytes_.size(); }
    bool overrun() const { return overrun_; }
    void clearOverrun() { overrun_ = false; }

    std::uint8_t read8() {
        if (!has(1)) return 0;
        return bytes_[at_++];
    }

    std::uint16_t readBig16() {
        if (!has(2)) return 0;
        const auto value = static_cast<std::uint16_t>((bytes_[at_] << 8) | bytes_[at_ + 1]);
        at_ += 2;
        return value;
    }

    std::uint32_t readBig32() {
        if (!has(4)) return 0;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | bytes_[at_++];
        return value;
    }

    // 7 bits a byte, most significant first, while the high bit is set; at
    // most 4 bytes (28 bits), as the format allows. A number that would need
    // a fifth byte, or whose bytes run out, is an overrun; the bytes it had
    // are consumed then, since they cannot be anything else.
    std::uint32_t readVariableLength() {
        std::uint32_t value = 0;
        for (int i = 0; i < kMaxVariableLengthBytes; ++i) {
            if (!has(1)) return 0;
            const std::uint8_t byte = bytes_[at_++];
            value = (value << 7) | (byte & 0x7Fu);
            if ((byte & 0x80u) == 0) return value;
        }
        overrun_ = true;
        return 0;
    }

    // The next `count` bytes, consumed; empty with the overrun flag when
    // fewer remain.
    std::span<const std::uint8_t> take(std::size_t count) {
        if (!has(count)) return {};
        const std::span<const std::uint8_t> taken = bytes_.subspan(at_, count);
        at_ += count;
        return taken;
    }

    // Moves on by `count` bytes; does not move, and sets the overrun flag,
    // when fewer remain.
    void skip(std::size_t count) {
        if (has(count)) at_ += count;
    }

    static constexpr int kMaxVariableLengthBytes = 4;

private:
    bool has(std::size_t count) {
        if (count <= remaining()) return true;
        overrun_ = true;
        return false;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool overrun_ = false;
};

}  // namespace trelvo
