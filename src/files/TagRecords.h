#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "files/ChunkBuffer.h"

namespace trelvo {

// The data of a project file chunk is a packed sequence of tag records: a
// 16-bit tag whose low 4 bits give the record type, then
//   type 0: a 16-bit value   type 1: a 32-bit value
//   type 2: a 16-bit length and that many bytes
//   type 3: a 32-bit length and that many bytes
// Types 4-15 are not defined: a reader stops at them.

struct TagRecord {
    std::uint16_t tag = 0;
    std::uint32_t value = 0;             // types 0 and 1
    std::span<const std::uint8_t> data;  // types 2 and 3

    int type() const { return tag & 0x0F; }
    // A string record's text: up to its first zero byte.
    std::string_view text() const;
};

// Walks the records of one chunk's data. Every read checks what remains: a
// record that would run past the end, or one of an undefined type, ends the
// walk as the end of the data does.
class TagRecordReader {
public:
    explicit TagRecordReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::optional<TagRecord> next();
    // True when the walk ended at a damaged record rather than at the end.
    bool stoppedEarly() const { return stoppedEarly_; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t offset_ = 0;
    bool stoppedEarly_ = false;
};

// Appends records to a chunk buffer.
class TagRecordWriter {
public:
    explicit TagRecordWriter(ChunkBuffer& buffer) : buffer_(buffer) {}

    // Type 0; narrower fields are passed widened (sign-extended when signed).
    void write16(std::uint16_t tag, std::uint16_t value);
    void write32(std::uint16_t tag, std::uint32_t value);
    // Type 2: the text and a terminating zero.
    void writeString(std::uint16_t tag, std::string_view text);
    // Type 3: a 32-bit length, then the bytes appended by the caller between
    // beginBytes and endBytes.
    std::size_t beginBytes(std::uint16_t tag);
    void endBytes(std::size_t mark);

    ChunkBuffer& buffer() { return buffer_; }

private:
    ChunkBuffer& buffer_;
};

}  // namespace trelvo
