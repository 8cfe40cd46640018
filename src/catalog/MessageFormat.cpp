/*
 * Fills printf-style placeholders from a typed argument list without calling printf. One pass
 * copies plain characters, parses each placeholder into a small record of flags, width and
 * precision, and hands it with the next argument to the number or text writer. The argument's type
 * picks the writer, not the conversion letter, so a text that asks for the wrong kind can't
 * misread memory.
 */
#include "catalog/MessageFormat.h"

#include <algorithm>
#include <charconv>

namespace trelvo {

namespace {

struct Conversion {
    bool leftJustify = false;
    bool zeroPad = false;
    bool plusSign = false;
    bool spaceSign = false;
    std::size_t width = 0;
    bool hasPrecision = false;
    std::size_t precision = 0;
};

std::size_t readNumber(std::string_view text, std::size_t& i) {
    std::size_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Capping at 4096 on each digit prevents overflow and bounds the padding a text can ask
        // for: "%99999d" pads to 4096. The remaining digits are still consumed.
        value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(text[i] - '0'), 4096);
        ++i;
    }
    return value;
}

// Appends straight to the result: New and Load format a name for each of
// the 128 tracks, so no temporary strings.
void appendNumber(std::string& out, long long number, const Conversion& conversion) {
    const bool negative = number < 0;
    // Magnitude in unsigned arithmetic: no overflow for the smallest value.
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(number)
                                                  : static_cast<unsigned long long>(number);
    // The largest 64-bit magnitude has 20 digits, so to_chars can't run out of room.
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    const std::string_view digits(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t precisionZeros =
        conversion.hasPrecision && digits.size() < conversion.precision
            ? conversion.precision - digits.size()
            : 0;
    const char sign = negative ? '-' : conversion.plusSign ? '+' : conversion.spaceSign ? ' ' : 0;
    const std::size_t length = (sign != 0 ? 1 : 0) + precisionZeros + digits.size();
    const std::size_t padding = length < conversion.width ? conversion.width - length : 0;
    // As in printf, a minus flag or a precision switches zero padding off.
    const bool padWithZeros =
        !conversion.leftJustify && conversion.zeroPad && !conversion.hasPrecision;
    // Spaces go before the sign but padding zeros after it. For -42, "%6d" gives three spaces and
    // "-42", while "%06d" gives "-00042". With "%6.4d", 42 becomes two spaces and "0042".
    if (!conversion.leftJustify && !padWithZeros) out.append(padding, ' ');
    if (sign != 0) out.push_back(sign);
    if (padWithZeros) out.append(padding, '0');
    out.append(precisionZeros, '0');
    out.append(digits);
    if (conversion.leftJustify) out.append(padding, ' ');
}

void appendText(std::string& out, std::string_view text, const Conversion& conversion) {
    // Precision and width count bytes here, not characters.
    if (conversion.hasPrecision) text = text.substr(0, conversion.precision);
    const std::size_t padding = text.size() < conversion.width ? conversion.width - text.size() : 0;
    if (!conversion.leftJustify) out.append(padding, ' ');
    out.append(text);
    if (conversion.leftJustify) out.append(padding, ' ');
}

}  // namespace

std::string formatMessage(std::string_view format,
                          std::initializer_list<MessageArgument> arguments) {
    std::string result;
    result.reserve(format.size() + 16);
    auto next = arguments.begin();
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            result.push_back(c);
            ++i;
            continue;
        }
        const std::size_t begin = i++;
        if (i < format.size() && format[i] == '%') {
            result.push_back('%');
            ++i;
            continue;
        }
        Conversion conversion;
        // Flags are read before the width, so in "%05d" the 0 becomes a flag and only the 5 is the
        // width.
        for (; i < format.size(); ++i) {
            const char flag = format[i];
            if (flag == '-')
                conversion.leftJustify = true;
            else if (flag == '0')
                conversion.zeroPad = true;
            else if (flag == '+')
                conversion.plusSign = true;
            else if (flag == ' ')
                conversion.spaceSign = true;
            else
                break;
        }
        conversion.width = readNumber(format, i);
        if (i < format.size() && format[i] == '.') {
            ++i;
            conversion.hasPrecision = true;
            conversion.precision = readNumber(format, i);
        }
        // Length letters carry no meaning here, since numbers are already stored as long long.
        while (i < format.size() && (format[i] == 'l' || format[i] == 'h'))
            ++i;
        const bool known = i < format.size() && (format[i] == 'd' || format[i] == 'i' ||
                                                 format[i] == 'u' || format[i] == 's');
        // An unknown letter isn't consumed: "%5x" keeps "%5" and the main loop then copies the x.
        // With "%5%d" the second percent sign starts a new placeholder that can still be filled.
        // No argument is used up on this path.
        if (!known || next == arguments.end()) {
            // Not a placeholder we fill: keep the text as it stands.
            const std::size_t end = known ? i + 1 : i;
            result.append(format.substr(begin, end - begin));
            i = end;
            continue;
        }
        ++i;
        const auto& value = (next++)->value();
        if (const auto* number = std::get_if<long long>(&value)) {
            appendNumber(result, *number, conversion);
        } else {
            appendText(result, std::get<std::string_view>(value), conversion);
        }
    }
    return result;
}

}  // namespace trelvo
