/*
 * Translates a plain key into a KeyCommand in two stages: keys that mean the same in both layouts
 * are settled first, and the rest go to the table of the chosen layout. Nothing is carried out
 * here and no state is kept, so the result depends on the arguments alone. A key without a meaning
 * yields a default KeyCommand, whose action is None, and MainWindow::keyPressEvent then leaves the
 * event to Qt.
 */
#include "gui/app/MainKeys.h"

namespace trelvo::gui {

namespace {

constexpr int kFastStep = 1024;  // ticks: one 4/4 bar
constexpr int kHeightStep = 4;
constexpr int kZoomStep = 3;

KeyCommand classicKey(PlainKey key) {
    switch (key) {
        case PlainKey::Star:
            return {KeyAction::StartRecording};
        case PlainKey::Plus:
            return {KeyAction::NextTextMarker};
        case PlainKey::Minus:
            return {KeyAction::PreviousTextMarker};
        case PlainKey::BracketLeft:
            return {KeyAction::LocateBy, -kFastStep};
        case PlainKey::BracketRight:
            return {KeyAction::LocateBy, kFastStep};
        default:
            return {};
    }
}

KeyCommand pcKey(PlainKey key) {
    switch (key) {
        case PlainKey::Star:
            return {KeyAction::LocateBy, kFastStep};
        case PlainKey::Minus:
            return {KeyAction::StartRecording};
        case PlainKey::Slash:
            return {KeyAction::LocateBy, -kFastStep};
        case PlainKey::PageUp:
            return {KeyAction::NextTextMarker};
        case PlainKey::PageDown:
            return {KeyAction::PreviousTextMarker};
        default:
            return {};
    }
}

}  // namespace

KeyCommand mainWindowKey(PlainKey key, KeyboardLayout layout, bool shift) {
    // The distance from Digit1 is the chooser entry: key 1 gives 0, key 9 gives 8. This holds only
    // while Digit1 to Digit9 stay consecutive in PlainKey.
    if (key >= PlainKey::Digit1 && key <= PlainKey::Digit9)
        return {KeyAction::LocateToTextMarker, static_cast<int>(key) - static_cast<int>(PlainKey::Digit1)};
    switch (key) {
        case PlainKey::Space:
            return {KeyAction::TogglePlayback};
        case PlainKey::Digit0:
            return {KeyAction::StopOrRewind};
        case PlainKey::Return:
            return {KeyAction::StartPlayback};
        case PlainKey::Delete:
            return {KeyAction::DeleteSequences};
        case PlainKey::CursorUp:
            return shift ? KeyCommand{KeyAction::TrackHeightBy, -kHeightStep}
                         : KeyCommand{KeyAction::PreviousTrack};
        case PlainKey::CursorDown:
            return shift ? KeyCommand{KeyAction::TrackHeightBy, kHeightStep}
                         : KeyCommand{KeyAction::NextTrack};
        case PlainKey::CursorRight:
            return shift ? KeyCommand{KeyAction::ZoomBy, kZoomStep}
                         : KeyCommand{KeyAction::ScrollRight};
        case PlainKey::CursorLeft:
            return shift ? KeyCommand{KeyAction::ZoomBy, -kZoomStep}
                         : KeyCommand{KeyAction::ScrollLeft};
        default:
            break;
    }
    // The layout tables see only keys not taken above, so they cannot override a shared key. Star,
    // for example, records in Classic but locates 1024 ticks forward in Pc.
    return layout == KeyboardLayout::Pc ? pcKey(key) : classicKey(key);
}

// An action not listed counts as no transport action, so a new one that moves the transport needs
// its own case here.
bool isTransportAction(KeyAction action) {
    switch (action) {
        case KeyAction::LocateToTextMarker:
        case KeyAction::StartRecording:
        case KeyAction::StartPlayback:
        case KeyAction::TogglePlayback:
        case KeyAction::StopOrRewind:
        case KeyAction::LocateBy:
        case KeyAction::NextTextMarker:
        case KeyAction::PreviousTextMarker:
            return true;
        default:
            return false;
    }
}

}  // namespace trelvo::gui
