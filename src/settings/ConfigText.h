#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace trelvo {

// The text of a line is at most this long; the rest of a longer line is
// dropped, so the tail of a long value can never pass for a line of its own.
inline constexpr std::size_t kMaxConfigLineLength = 1023;

struct ConfigEntry {
    std::string_view key;    // the text before the first "=", as it stands
    std::string_view value;  // the text after it, without the newline
};

// The key=value lines of a configuration file, in file order. Lines are
// separated by "\n"; a NUL ends a line's text; lines without "=" are left
// out. The views point into `text`.
std::vector<ConfigEntry> splitConfigEntries(std::string_view text);

// The decimal integer at the start of `text`: leading white space and one
// sign allowed, reading stops at the first other character, no digits give 0.
// The result is exact modulo 2^64, so any number of digits is safe.
std::uint64_t leadingInteger(std::string_view text);

// leadingInteger cut to the width of T: the value modulo 2^bits, so 200 read
// into an int8_t gives -56 and -1 read into a uint16_t gives 65535.
template <std::integral T>
T leadingIntegerCutTo(std::string_view text) {
    return static_cast<T>(leadingInteger(text));
}

}  // namespace trelvo
