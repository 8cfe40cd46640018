#include "gui/draw/GestureKeys.h"

#include <atomic>

namespace trelvo::gui {

namespace {

// Read by the GUI thread only; atomic so that a test may set it from any.
std::atomic<GestureModifier> chosen{GestureModifier::Alt};

}  // namespace

void setGestureModifier(GestureModifier modifier) {
    chosen.store(modifier, std::memory_order_relaxed);
}

GestureModifier gestureModifier() {
    return chosen.load(std::memory_order_relaxed);
}

bool gestureAltHeld(Qt::KeyboardModifiers held) {
    switch (gestureModifier()) {
        case GestureModifier::Alt: return (held & Qt::AltModifier) != 0;
        case GestureModifier::Super: return (held & Qt::MetaModifier) != 0;
        case GestureModifier::CtrlAlt:
            return (held & Qt::AltModifier) != 0 && (held & Qt::ControlModifier) != 0;
    }
    return false;
}

bool gestureControlHeld(Qt::KeyboardModifiers held) {
    if ((held & Qt::ControlModifier) == 0) return false;
    return !(gestureModifier() == GestureModifier::CtrlAlt && gestureAltHeld(held));
}

}  // namespace trelvo::gui
