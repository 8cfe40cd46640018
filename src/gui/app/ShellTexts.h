#pragma once

// The catalog texts of the shell's own questions and messages, by name.
namespace trelvo::gui::text {

inline constexpr int kReallyDeleteTrack = 61;
inline constexpr int kYesNo = 62;
inline constexpr int kReallyOpenProject = 63;
inline constexpr int kNoPlayerProcess = 64;
inline constexpr int kReallyQuitForced = 65;
inline constexpr int kReallyQuit = 77;
inline constexpr int kQuitButtons = 78;
inline constexpr int kReallySendSysEx = 80;
inline constexpr int kMessageTitle = 184;
inline constexpr int kOkay = 185;
inline constexpr int kUnknownGestureKey = 449;

}  // namespace trelvo::gui::text
