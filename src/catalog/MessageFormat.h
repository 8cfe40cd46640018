#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace trelvo {

// A value for a placeholder of a catalog text.
class MessageArgument {
public:
    MessageArgument(long long number) : value_(number) {}  // NOLINT: implicit by design
    MessageArgument(long number) : value_(static_cast<long long>(number)) {}      // NOLINT
    MessageArgument(int number) : value_(static_cast<long long>(number)) {}       // NOLINT
    MessageArgument(unsigned number) : value_(static_cast<long long>(number)) {}  // NOLINT
    MessageArgument(std::string_view text) : value_(text) {}                      // NOLINT
    MessageArgument(const char* text) : value_(std::string_view(text)) {}         // NOLINT
    MessageArgument(const std::string& text) : value_(std::string_view(text)) {}  // NOLINT

    const std::variant<long long, std::string_view>& value() const { return value_; }

private:
    std::variant<long long, std::string_view> value_;
};

// Fills the printf-style placeholders of a catalog text ("Track %d",
// "%s: Channel %d") in order. Unlike printf it cannot be led astray by the
// text: each placeholder takes the next argument whatever its kind, flags,
// width and precision are honoured for %d and %s, "%%" is a percent sign,
// and placeholders without an argument are left as they stand.
std::string formatMessage(std::string_view format,
                          std::initializer_list<MessageArgument> arguments);

}  // namespace trelvo
