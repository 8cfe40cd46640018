/*
 * Holds the fixed facts about each window slot in one table and fills a new WindowPositions from
 * it.
 */
#include "settings/WindowPositions.h"

namespace trelvo {

namespace {

struct SlotInfo {
    std::string_view key;
    WindowBox initial;
    WindowSizeKind sizeKind;
};

// Indexed by the enum's value, so the rows must stay in the order of WindowSlot.
constexpr std::array<SlotInfo, kWindowSlotCount> kSlotInfo{{
    {"window_main", {0, -1, 640, 480}, WindowSizeKind::Outer},
    {"window_set", {20, 30, 0, 0}, WindowSizeKind::Inner},
    {"window_env", {20, 30, 0, 0}, WindowSizeKind::Inner},
    {"window_ed", {0, -1, 0, 0}, WindowSizeKind::Outer},
    {"window_sex", {20, 30, 0, 0}, WindowSizeKind::Inner},
    {"window_mp", {0, -1, 0, 0}, WindowSizeKind::Outer},
    {"window_cc", {20, 30, 0, 0}, WindowSizeKind::Inner},
}};

const SlotInfo& info(WindowSlot slot) {
    return kSlotInfo[static_cast<std::size_t>(slot)];
}

}  // namespace

WindowSizeKind windowSizeKind(WindowSlot slot) {
    return info(slot).sizeKind;
}

std::string_view windowSlotKey(WindowSlot slot) {
    return info(slot).key;
}

WindowBox initialWindowBox(WindowSlot slot) {
    return info(slot).initial;
}

bool hasSavedBox(WindowSlot slot, const WindowBox& box) {
    if (windowSizeKind(slot) == WindowSizeKind::Outer) return box.top != -1;
    return box.width > 0;
}

// Default-constructed boxes would not do: their top of 0 differs from -1, so hasSavedBox would
// take a plain window as saved.
WindowPositions::WindowPositions() {
    for (WindowSlot slot : kWindowSlots)
        (*this)[slot] = initialWindowBox(slot);
}

}  // namespace trelvo
