/*
 * Turns arbitrary bytes into text that can stand in a JSON string: jsonText walks its input from
 * the front, copying a valid UTF-8 sequence whole and re-encoding a single byte where there is
 * none, while hexBytes writes binary data as readable pairs.
 */
#include "cli/JsonText.h"

#include <cstdint>

namespace trelvo::cli {

namespace {

// The length of the valid UTF-8 sequence at the start of `text`, 0 if none.
std::size_t utf8SequenceLength(std::string_view text) {
    // Reads the first byte unchecked, so the text must not be empty; jsonText's loop condition
    // sees to that.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // A value below the minimum is an overlong form: C0 80 decodes to 0, under 0x80, and is
    // refused.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string jsonText(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = utf8SequenceLength(text);
        if (length > 0) {
            result.append(text.substr(0, length));
            text.remove_prefix(length);
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[0]);
        // A lone E9 becomes C3 A9: the top two bits go into the first byte, the low six into the
        // second. ASCII never gets here.
        result.push_back(static_cast<char>(0xC0 | (byte >> 6)));
        result.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        text.remove_prefix(1);
    }
    return result;
}

std::string hexBytes(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::uint8_t byte : bytes) {
        if (!text.empty()) text.push_back(' ');
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0x0F]);
    }
    return text;
}

}  // namespace trelvo::cli
