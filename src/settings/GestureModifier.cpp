/*
 * Maps the gesture modifier's text to its enum value regardless of case, with Alt standing in for
 * text that matches none.
 */
#include "settings/GestureModifier.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "settings/EnvironmentSettings.h"

namespace trelvo {

std::optional<GestureModifier> parseGestureModifier(std::string_view text) {
    std::string lower(text);
    // The character is taken as unsigned because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "alt") return GestureModifier::Alt;
    if (lower == "super") return GestureModifier::Super;
    if (lower == "ctrl+alt") return GestureModifier::CtrlAlt;
    return std::nullopt;
}

GestureModifier gestureModifierOf(const EnvironmentSettings& settings) {
    return parseGestureModifier(settings.gesture_modifier).value_or(GestureModifier::Alt);
}

}  // namespace trelvo
