/*
 * Works out where windows open and turns rectangles into the boxes that are stored. The functions
 * keep no state: the result follows from the settings, the slot's box and the rectangles passed
 * in. A main window slot with a top of -1 counts as never stored and gets a computed box.
 */
#include "gui/app/WindowPlacement.h"

#include <algorithm>

#include "settings/EnvironmentSettings.h"

namespace trelvo::gui {

MainWindowMode mainWindowMode(const EnvironmentSettings& settings) {
    if (settings.wb_screen != 0) return MainWindowMode::Desktop;
    return settings.backdrop != 0 ? MainWindowMode::OwnScreenBackdrop : MainWindowMode::OwnScreen;
}

int ownScreenIndex(const EnvironmentSettings& settings, int screenCount) {
    const int chosen = settings.screen_mode;
    // The setting counts from 1, the result from 0: with three screens 2 gives index 1, while 0 or
    // 4 falls back to the first screen.
    return chosen >= 1 && chosen <= screenCount ? chosen - 1 : 0;
}

QRect desktopMainBox(const WindowBox& slot, const QRect& available, const QSize& minimum) {
    const WindowBox initial = initialWindowBox(WindowSlot::Main);
    if (slot.top == -1 && available.isValid()) {
        // Nothing stored: two thirds of the area, centred, never below the
        // initial box's size or the window's minimum.
        const QSize size(std::max({available.width() * 2 / 3, int{initial.width}, minimum.width()}),
                         std::max({available.height() * 2 / 3, int{initial.height}, minimum.height()}));
        QRect box(QPoint(0, 0), size);
        box.moveCenter(available.center());
        // A box larger than the area would start left of or above it when centred; this keeps its
        // top left corner reachable.
        box.moveTopLeft(QPoint(std::max(box.left(), available.left()), std::max(box.top(), available.top())));
        return box;
    }
    const int top = slot.top == -1 ? available.top() : slot.top;  // no screen to centre on
    const int width = std::max<int>(slot.width, minimum.width());
    const int height = std::max<int>(slot.height, minimum.height());
    return {std::max<int>(slot.left, available.left()), std::max(top, available.top()), width,
            height};
}

QRect editorDefaultBox(const QRect& mainOuter) {
    // A main window of 1000 x 700 gives 840 x 620, inset by 80 and 40 on each side; a small one
    // gives at least 400 x 300.
    return {mainOuter.left() + 80, mainOuter.top() + 40, std::max(mainOuter.width() - 160, 400),
            std::max(mainOuter.height() - 80, 300)};
}

QPoint mixerDefaultPlace(const QRect& mainOuter) {
    return mainOuter.topLeft() + QPoint(80, 40);
}

QPoint dialogDefaultPlace(const WindowBox& slot, const QRect& mainOuter) {
    // The slot's place counts from the main window's corner: 20, -1 with the corner at 100, 50
    // gives 120, 50.
    return mainOuter.topLeft() + QPoint(slot.left, std::max<int>(slot.top, 0));
}

WindowBox windowBoxOf(const QRect& outer) {
    // Box fields have 16 bits, so a larger value stops at the limit instead of wrapping round:
    // 40000 becomes 32767.
    auto clamp16 = [](int value) {
        return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
    };
    return {clamp16(outer.left()), clamp16(outer.top()), clamp16(outer.width()),
            clamp16(outer.height())};
}

}  // namespace trelvo::gui
