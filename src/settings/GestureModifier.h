#pragma once

#include <optional>
#include <string_view>

namespace trelvo {

struct EnvironmentSettings;

// The key held for the gestures that create and copy (and reset knobs and
// panorama). Alt by default; many window managers take Alt-drag for moving
// windows, hence Super or Ctrl+Alt.
enum class GestureModifier { Alt, Super, CtrlAlt };

// "Alt", "Super" or "Ctrl+Alt", in any case; nullopt for anything else.
std::optional<GestureModifier> parseGestureModifier(std::string_view text);

// The gesture_modifier setting; a value that is none of the three means Alt.
GestureModifier gestureModifierOf(const EnvironmentSettings& settings);

}  // namespace trelvo
