/*
 * Ties the left edge of the arrange view to the song position: while following is on, the edge
 * jumps to the position's beat, and a manual scroll that loses the position turns following off.
 */
#include "gui/arrange/ArrangeFollow.h"

#include <algorithm>
#include <cstdint>

namespace trelvo::gui {

namespace {

// Summed in 64 bits, so that a late left edge plus the visible width does not overflow a narrower
// tick type.
std::int64_t rightEdge(const ArrangeViewState& view) {
    return std::int64_t{view.arrangeLeftTick} + std::int64_t{view.visibleBeats} * kTicksPerBeat;
}

}  // namespace

bool checkFollow(Project& project) {
    ArrangeViewState& view = project.view;
    if (view.followSwitch == 0 || !project.playerRunning()) return false;
    const Tick position = project.songPosition.load(std::memory_order_relaxed);
    if (position >= view.arrangeLeftTick && position <= rightEdge(view)) return false;
    view.followSwitch = 0;
    project.observer().updateTransportSwitches();
    return true;
}

bool followPosition(Project& project, Tick position) {
    ArrangeViewState& view = project.view;
    if (view.followSwitch == 0) return false;
    const bool nearRight = position > rightEdge(view) - 1024;
    const bool leftOfView = position < view.arrangeLeftTick;
    if (!nearRight && !leftOfView) return false;
    const Tick left = std::max<Tick>(0, beatFloor(position));
    // In a view narrower than 1024 ticks nearRight holds at every position in it; this test keeps
    // a position within the same beat from being reported as a move.
    if (left == view.arrangeLeftTick) return false;
    view.arrangeLeftTick = left;
    return true;
}

void setLeftTick(Project& project, Tick tick) {
    project.view.arrangeLeftTick = std::max<Tick>(0, beatFloor(tick));
}

}  // namespace trelvo::gui
