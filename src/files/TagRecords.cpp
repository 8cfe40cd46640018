/*
 * Reads and builds the tag records that make up a chunk's data, with numbers in big-endian order.
 * The reader advances one offset through the data and hands out spans into it without copying, so
 * a record must not outlive the chunk's bytes. The writer appends to a shared buffer and does not
 * check that a tag's low digit fits the method called, which the caller must ensure.
 */
#include "files/TagRecords.h"

#include <algorithm>

#include "files/BigEndian.h"

namespace trelvo {

std::string_view TagRecord::text() const {
    const auto* chars = reinterpret_cast<const char*>(data.data());
    // Without a zero byte the find gives the end, so the whole data is the text. The view points
    // into the chunk.
    const std::size_t length = static_cast<std::size_t>(
        std::find(data.begin(), data.end(), std::uint8_t{0}) - data.begin());
    return {chars, length};
}

std::optional<TagRecord> TagRecordReader::next() {
    const std::size_t remaining = data_.size() - offset_;
    if (remaining == 0) return std::nullopt;
    // Moving the offset to the end makes each later call return nullopt at once, with
    // stoppedEarly_ still set.
    const auto fail = [this]() -> std::optional<TagRecord> {
        stoppedEarly_ = true;
        offset_ = data_.size();
        return std::nullopt;
    };
    if (remaining < 2) return fail();
    const std::uint8_t* at = data_.data() + offset_;
    TagRecord record;
    record.tag = readBig16(at);
    std::size_t size = 0;
    switch (record.type()) {
        case 0:
            if (remaining < 4) return fail();
            record.value = readBig16(at + 2);
            size = 4;
            break;
        case 1:
            if (remaining < 6) return fail();
            record.value = readBig32(at + 2);
            size = 6;
            break;
        case 2: {
            if (remaining < 4) return fail();
            const std::size_t length = readBig16(at + 2);
            // The four header bytes are known to be there, so the subtraction can't wrap. A record
            // with length 3 takes 4 + 3 = 7 bytes.
            if (remaining - 4 < length) return fail();
            record.data = data_.subspan(offset_ + 4, length);
            size = 4 + length;
            break;
        }
        case 3: {
            if (remaining < 6) return fail();
            const std::size_t length = readBig32(at + 2);
            // Adding 6 to a length near 0xFFFFFFFF could wrap where size_t has 32 bits;
            // subtracting from what remains can't.
            if (remaining - 6 < length) return fail();
            record.data = data_.subspan(offset_ + 6, length);
            size = 6 + length;
            break;
        }
        default:
            return fail();
    }
    offset_ += size;
    return record;
}

void TagRecordWriter::write16(std::uint16_t tag, std::uint16_t value) {
    buffer_.put16(tag);
    buffer_.put16(value);
}

void TagRecordWriter::write32(std::uint16_t tag, std::uint32_t value) {
    buffer_.put16(tag);
    buffer_.put32(value);
}

void TagRecordWriter::writeString(std::uint16_t tag, std::string_view text) {
    // The field sizes keep texts far below the 16-bit length.
    text = text.substr(0, std::min<std::size_t>(text.size(), 0xFFFE));
    buffer_.put16(tag);
    // The length counts the terminating zero: "Ab" is stored with 3. The cut to 0xFFFE above
    // leaves room for it within 16 bits.
    buffer_.put16(static_cast<std::uint16_t>(text.size() + 1));
    buffer_.putText(text);
    buffer_.put8(0);
}

std::size_t TagRecordWriter::beginBytes(std::uint16_t tag) {
    buffer_.put16(tag);
    // The mark is an offset to the length field rather than a pointer, so it holds while the
    // buffer grows.
    const std::size_t mark = buffer_.size();
    buffer_.put32(0);
    return mark;
}

void TagRecordWriter::endBytes(std::size_t mark) {
    // Takes off the 4 bytes of the length field itself: with the mark at 10 and five bytes added
    // the size is 19, and 19 - 10 - 4 = 5.
    buffer_.patch32(mark, static_cast<std::uint32_t>(buffer_.size() - mark - 4));
}

}  // namespace trelvo
