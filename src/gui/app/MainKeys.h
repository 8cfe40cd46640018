#pragma once

namespace trelvo::gui {

// The plain keys of the main window (without Ctrl), as the window sees them.
enum class PlainKey {
    Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Digit0, Star, Plus, Minus, BracketLeft, BracketRight, Slash,
    PageUp, PageDown, Space, Return, Delete,
    CursorUp, CursorDown, CursorLeft, CursorRight,
};

// What a plain key asks for.
enum class KeyAction {
    None,
    LocateToTextMarker,  // argument: chooser entry 0..8
    StartRecording,      // when stopped
    StartPlayback,       // when stopped
    TogglePlayback,      // stop when running, else play
    StopOrRewind,
    LocateBy,            // argument: ticks to add to the song position
    NextTextMarker,
    PreviousTextMarker,
    DeleteSequences,     // when stopped
    PreviousTrack,
    NextTrack,
    TrackHeightBy,       // argument: pixels
    ScrollRight,
    ScrollLeft,
    ZoomBy,              // argument: zoom steps
};

struct KeyCommand {
    KeyAction action = KeyAction::None;
    int argument = 0;
    friend bool operator==(const KeyCommand&, const KeyCommand&) = default;
};

// The two layouts of the keyboard_type setting.
enum class KeyboardLayout { Classic = 0, Pc = 1 };

// Whether an action moves the transport (play, record, stop, locate): the
// keys that reach it from the tool windows too.
bool isTransportAction(KeyAction action);

// The command of a key in a layout; Shift changes only the cursor keys.
KeyCommand mainWindowKey(PlainKey key, KeyboardLayout layout, bool shift);

}  // namespace trelvo::gui
