#pragma once

#include "project/Project.h"

namespace trelvo::gui {

// After a manual scroll: following goes off when the song position has left
// the view while the player runs; the observer hears of it, so that the
// Follow button shows it. True when it was switched off.
bool checkFollow(Project& project);

// A new song position from the player: with following on, the view jumps
// when the position is less than a bar before the right edge or left of the
// view, putting the position's beat at the left edge. True when it moved.
bool followPosition(Project& project, Tick position);

// The view moved by the scrollers, the wheel or the overview: a whole beat,
// never negative.
void setLeftTick(Project& project, Tick tick);

}  // namespace trelvo::gui
