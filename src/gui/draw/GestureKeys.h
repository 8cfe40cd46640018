#pragma once

#include <Qt>

#include "settings/GestureModifier.h"

namespace trelvo::gui {

// Which held keys the views read as the gestures' Alt (create, copy, reset)
// and Control (the alternative drag), after the gesture_modifier setting.
// Set once at start-up; every view's mouse handling asks here instead of
// testing Qt::AltModifier itself.
void setGestureModifier(GestureModifier modifier);
GestureModifier gestureModifier();

// The gesture's Alt: Alt, Super (Qt's Meta) or Control and Alt together.
bool gestureAltHeld(Qt::KeyboardModifiers held);
// Control for the alternative drag; with Ctrl+Alt as the gesture key,
// Control held as part of it does not count.
bool gestureControlHeld(Qt::KeyboardModifiers held);

}  // namespace trelvo::gui
