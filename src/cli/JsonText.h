#pragma once

#include <span>
#include <string>
#include <string_view>

namespace trelvo::cli {

// A text for a JSON string: valid UTF-8 stays as it is, any other byte
// becomes the character of its Latin-1 value, so the output is always valid
// UTF-8 and no byte of the input is lost.
std::string jsonText(std::string_view text);

// Bytes as upper-case hex pairs separated by single blanks: "F0 7E 7F F7".
std::string hexBytes(std::span<const std::uint8_t> bytes);

}  // namespace trelvo::cli
