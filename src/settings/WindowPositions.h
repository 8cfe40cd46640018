#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace trelvo {

// The windows whose place and size are remembered, in slot order.
enum class WindowSlot : std::uint8_t {
    Main,
    ProjectSettings,
    Environment,
    Editor,
    SysExManager,
    Mixer,
    ControllerTransformer,
};

inline constexpr std::size_t kWindowSlotCount = 7;

inline constexpr std::array<WindowSlot, kWindowSlotCount> kWindowSlots = {
    WindowSlot::Main,
    WindowSlot::ProjectSettings,
    WindowSlot::Environment,
    WindowSlot::Editor,
    WindowSlot::SysExManager,
    WindowSlot::Mixer,
    WindowSlot::ControllerTransformer,
};

struct WindowBox {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;

    bool operator==(const WindowBox&) const = default;
};

// Plain windows (main, editor, mixer) store their outer size; the dialog
// windows store their inner size.
enum class WindowSizeKind { Outer, Inner };

WindowSizeKind windowSizeKind(WindowSlot slot);

// The key of the slot in the window configuration file ("window_main").
std::string_view windowSlotKey(WindowSlot slot);

// The box a slot holds before anything was saved: the plain windows have a
// top of -1, the dialogs a width of 0.
WindowBox initialWindowBox(WindowSlot slot);

// Whether the window should open with `box`: a plain window unless the top is
// -1 (it then computes its own place); a dialog only when the width is above
// 0 (otherwise it takes its default place and natural size).
bool hasSavedBox(WindowSlot slot, const WindowBox& box);

// The window-position table.
class WindowPositions {
public:
    WindowPositions();

    WindowBox& operator[](WindowSlot slot) { return boxes_[static_cast<std::size_t>(slot)]; }
    const WindowBox& operator[](WindowSlot slot) const {
        return boxes_[static_cast<std::size_t>(slot)];
    }

    bool hasSavedBox(WindowSlot slot) const { return trelvo::hasSavedBox(slot, (*this)[slot]); }

    bool operator==(const WindowPositions&) const = default;

private:
    std::array<WindowBox, kWindowSlotCount> boxes_;
};

}  // namespace trelvo
