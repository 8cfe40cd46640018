#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace trelvo {

struct BuiltinText {
    int number;
    std::string_view text;
};

// Every numbered text of the program with its English default, ascending by
// number. Numbers run from 0 to kHighestTextNumber with a few gaps.
std::span<const BuiltinText> builtinTexts();

inline constexpr int kHighestTextNumber = 450;

// The English default of a number; nullopt for numbers the program doesn't use.
std::optional<std::string_view> builtinText(int number);

}  // namespace trelvo
