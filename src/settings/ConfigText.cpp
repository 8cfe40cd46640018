#include "settings/ConfigText.h"

namespace trelvo {

namespace {

// The characters C's isspace() accepts in the "C" locale ("\n" cannot occur
// inside a line).
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::vector<ConfigEntry> splitConfigEntries(std::string_view text) {
    std::vector<ConfigEntry> entries;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        line = line.substr(0, kMaxConfigLineLength);
        line = line.substr(0, line.find('\0'));
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        entries.push_back({line.substr(0, equals), line.substr(equals + 1)});
    }
    return entries;
}

std::uint64_t leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Unsigned arithmetic wraps by definition: no overflow on long numbers.
    std::uint64_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
    }
    return negative ? 0 - value : value;
}

}  // namespace trelvo
