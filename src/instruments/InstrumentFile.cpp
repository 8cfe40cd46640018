/*
 * Reads instrument and controller definitions from line-based text. LineReader cuts the text into
 * lines, and the first must be the exact header or nothing is changed. For an instrument, "#"
 * lines set values in ReadingState, "*" lines open a bank with the channel range set so far, and
 * other non-empty lines add a program with the current numbers. Order therefore matters: a
 * directive affects only what follows it. Malformed lines are skipped without failing the whole
 * parse.
 */
#include "instruments/InstrumentFile.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/files/ReadFile.h"
#include "platform/memory/Allocation.h"

namespace trelvo {

namespace {

constexpr std::string_view kInstrumentHeader = "TRELVO INSTRUMENT";
constexpr std::string_view kControllerHeader = "TRELVO INSTRUMENT CONTROLLER";

// How far a series bound is read; beyond it every range is larger than a
// series may be anyway.
constexpr std::int64_t kSeriesBoundLimit = 1'000'000'000;

struct Line {
    std::string_view text;  // without the newline, cut at a NUL and to the line length
    bool hadNewline = false;
};

class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    // A newline at the very end yields no extra empty line: "a\nb\n" and "a\nb" both give two
    // lines, differing only in hadNewline for the second. Empty lines in between are returned like
    // others.
    bool next(Line& line) {
        if (position_ >= text_.size()) return false;
        const std::size_t newline = text_.find('\n', position_);
        const std::size_t end = newline == std::string_view::npos ? text_.size() : newline;
        std::string_view content = text_.substr(position_, end - position_);
        position_ = newline == std::string_view::npos ? text_.size() : newline + 1;
        // position_ is already past the newline, so cutting at a NUL or at the length limit drops
        // the rest of this line and never shifts the next one.
        if (const std::size_t zero = content.find('\0'); zero != std::string_view::npos)
            content = content.substr(0, zero);
        line.text = content.substr(0, std::min(content.size(), kMaxInstrumentLineLength));
        line.hadNewline = newline != std::string_view::npos;
        return true;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The comparison is exact, so a trailing blank or carriage return fails it, as does a header with
// no newline after it. It uses up the first line even when it fails.
bool readHeader(LineReader& lines, std::string_view header) {
    Line first;
    return lines.next(first) && first.hadNewline && first.text == header;
}

std::size_t skipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}

std::size_t findBlank(std::string_view text, std::size_t from = 0) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (isBlank(text[i])) return i;
    return std::string_view::npos;
}

std::string_view trimBlanks(std::string_view text) {
    const std::size_t first = skipBlanks(text, 0);
    std::size_t end = text.size();
    while (end > first && isBlank(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

// A decimal number read at `at`: an optional sign and at least one digit.
struct Number {
    std::uint64_t wrapped = 0;  // exact modulo 2^64, so its low 8 bits are right
    std::int64_t bounded = 0;   // the value, held within +-kSeriesBoundLimit
    std::size_t end = 0;        // just after the last digit

    std::int8_t low8() const {
        return static_cast<std::int8_t>(static_cast<std::uint8_t>(wrapped));
    }
};

// Stops at the first non-digit and ignores what follows, so "12x" reads as 12. The two results
// differ for large input: "300" has bounded 300, while low8 gives 44.
std::optional<Number> readNumber(std::string_view text, std::size_t at) {
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at >= text.size() || !isDigit(text[at])) return std::nullopt;
    Number number;
    std::uint64_t magnitude = 0;
    while (at < text.size() && isDigit(text[at])) {
        const auto digit = static_cast<std::uint64_t>(text[at] - '0');
        number.wrapped = number.wrapped * 10 + digit;
        // Clamping at each digit keeps the product near ten times the limit at most, so a number
        // of any length cannot overflow magnitude.
        magnitude = std::min<std::uint64_t>(magnitude * 10 + digit, kSeriesBoundLimit);
        ++at;
    }
    // Negates modulo 2^64, so "-1" ends in the low byte 255, which low8 returns as -1.
    if (negative) number.wrapped = ~number.wrapped + 1;
    const auto value = static_cast<std::int64_t>(magnitude);
    number.bounded = negative ? -value : value;
    number.end = at;
    return number;
}

// The values of a directive follow the line's first blank.
std::optional<Number> firstValue(std::string_view line) {
    const std::size_t blank = findBlank(line);
    if (blank == std::string_view::npos) return std::nullopt;
    return readNumber(line, skipBlanks(line, blank));
}

// "#N <name> <first> <last>": the bounds are the last two words.
struct Series {
    std::string_view name;
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// Takes the last word off rest and leaves the remainder trimmed, so calls in a row read words from
// right to left. The word is removed even when it is not a number.
std::optional<Number> numberWord(std::string_view& rest) {
    std::size_t start = rest.size();
    while (start > 0 && !isBlank(rest[start - 1]))
        --start;
    std::optional<Number> number = readNumber(rest, start);
    rest = trimBlanks(rest.substr(0, start));
    return number;
}

// Reading from the right lets the name contain blanks: "#N Pad Kit 1 3" gives last 3, then first
// 1, and leaves "Pad Kit". With "#N 1 3" nothing is left for the name, so there is no series.
std::optional<Series> readSeries(std::string_view line) {
    const std::size_t blank = findBlank(line);
    if (blank == std::string_view::npos) return std::nullopt;
    std::string_view rest = trimBlanks(line.substr(blank));
    const std::optional<Number> last = numberWord(rest);
    if (!last) return std::nullopt;
    const std::optional<Number> first = numberWord(rest);
    if (!first || rest.empty()) return std::nullopt;
    return Series{rest, first->bounded, last->bounded};
}

struct ReadingState {
    std::int8_t bankMsb = -1;
    std::int8_t bankLsb = -1;
    std::int8_t program = 0;
    std::int8_t firstChannel = 0;
    std::int8_t lastChannel = 15;
    Bank* bank = nullptr;  // none until the first "*" line, or when it had no memory
};

// Counts in unsigned arithmetic so the step past 127 wraps: 127 becomes -128, and -1 becomes 0.
// Entries numbered below 0 are stored but findProgram never returns them.
std::int8_t nextProgram(std::int8_t program) {
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(program) + 1u);
}

// Needs a bank, which callers check. The program number advances even if the entry had no memory,
// so the entries after it keep their right numbers.
void addEntry(ReadingState& state, std::string_view name) {
    appendProgram(*state.bank, name, state.bankMsb, state.bankLsb, state.program);
    state.program = nextProgram(state.program);
}

void addSeries(ReadingState& state, const Series& series) {
    int added = 0;
    // A first bound above the last adds nothing, and the count stops huge ranges at
    // kMaxSeriesEntries. With "Pad", bounds 1 to 3 and program 10, the entries are "Pad 1" as 10,
    // "Pad 2" as 11 and "Pad 3" as 12.
    for (std::int64_t i = series.first; i <= series.last && added < kMaxSeriesEntries;
         ++i, ++added) {
        char digits[24];
        const auto converted = std::to_chars(digits, digits + sizeof digits, i);
        Name name(series.name);
        name.append(" ");
        name.append(std::string_view(digits, static_cast<std::size_t>(converted.ptr - digits)));
        addEntry(state, name.view());
    }
}

void applyDirective(ReadingState& state, std::string_view line) {
    if (line.size() < 2) return;
    switch (line[1]) {
        case 'B':
            if (const auto value = firstValue(line)) {
                // The sixth character of the line picks the byte: '3' there sets the LSB. In
                // "#BANK 3" it is the blank, so 3 goes to the MSB.
                if (line.size() > 5 && line[5] == '3') {
                    state.bankLsb = value->low8();
                } else {
                    state.bankMsb = value->low8();
                }
            }
            break;
        case 'P':
            if (const auto value = firstValue(line)) state.program = value->low8();
            break;
        case 'C':
            if (const auto first = firstValue(line)) {
                // Both numbers must be readable before either is stored, so a line with only one
                // keeps the old range. "#C 10 10" sets both ends to 9.
                if (const auto last = readNumber(line, skipBlanks(line, first->end))) {
                    // Counted from 1 in the file.
                    state.firstChannel = static_cast<std::int8_t>(first->low8() - 1);
                    state.lastChannel = static_cast<std::int8_t>(last->low8() - 1);
                }
            }
            break;
        case 'N':
            if (state.bank == nullptr) break;
            if (const auto series = readSeries(line)) addSeries(state, *series);
            break;
        default:
            break;
    }
}

}  // namespace

bool parseInstrumentFile(std::string_view text, Instrument& instrument) {
    LineReader lines(text);
    if (!readHeader(lines, kInstrumentHeader)) return false;
    ReadingState state;
    Line line;
    while (lines.next(line)) {
        if (line.text.empty()) continue;
        switch (line.text.front()) {
            case '#':
                applyDirective(state, line.text);
                break;
            case '*':
                // The channel range is copied now, so a later "#C" line leaves this bank alone.
                // Bank select and program numbers carry on from the previous bank. If the append
                // fails, the null bank makes the following entries drop out instead of landing in
                // the bank before.
                state.bank = appendBank(instrument, line.text.substr(1), state.firstChannel,
                                        state.lastChannel);
                break;
            default:
                if (state.bank != nullptr) addEntry(state, line.text);
                break;
        }
    }
    return true;
}

bool parseControllerFile(std::string_view text, ControllerTable& table) {
    LineReader lines(text);
    if (!readHeader(lines, kControllerHeader)) return false;
    // Resets only once the header has matched, so a wrong file leaves the table as it was.
    table.reset();
    Line line;
    while (lines.next(line)) {
        const std::string_view content = line.text;
        // The first blank must lie within the first six characters, which leaves at most five for
        // the number and its mark. For "10+ Pan", blank is 3, the mark before it is '+', and
        // controller 10 becomes "Pan" with kind 5.
        const std::size_t blank =
            findBlank(content.substr(0, std::min<std::size_t>(6, content.size())));
        if (blank == std::string_view::npos || blank == 0) continue;
        if (!isDigit(content[0])) continue;
        const std::optional<Number> number = readNumber(content, 0);
        // The digit test above guarantees a value without a sign, so number is set and only the
        // upper bound needs checking.
        if (number->bounded > kControllerCount - 1) continue;
        const auto index = static_cast<std::size_t>(number->bounded);
        std::uint8_t kind = kControllerNamed;
        if (content[blank - 1] == '+') kind |= kControllerCentred;
        if (content[blank - 1] == '-') kind |= kControllerSwitch;
        table.kinds[index] = kind;
        // Everything after that one blank is the name, further blanks included. A later line for
        // the same controller replaces this one.
        table.names[index].assign(content.substr(blank + 1));
    }
    return true;
}

// On false the table is untouched, whether the read or the header failed.
bool readControllerFileInto(const std::filesystem::path& path, ControllerTable& table) {
    const std::optional<std::string> text = readRegularFile(path, kMaxInstrumentFileBytes);
    return text && parseControllerFile(*text, table);
}

// Null covers an unreadable file, no memory and a wrong header alike.
std::unique_ptr<ControllerTable> readControllerFile(const std::filesystem::path& path) {
    const std::optional<std::string> text = readRegularFile(path, kMaxInstrumentFileBytes);
    if (!text) return nullptr;
    std::unique_ptr<ControllerTable> table = tryCreate<ControllerTable>();
    if (!table || !parseControllerFile(*text, *table)) return nullptr;
    return table;
}

}  // namespace trelvo
