#pragma once

#include <QPainter>

#include "gui/arrange/ArrangeLayout.h"
#include "gui/arrange/TextStamps.h"
#include "project/Project.h"

namespace trelvo::gui {

// The parts above the track rows and the overview, painted in window
// coordinates.

// The bar ruler with the loop bar, from the left tick for the visible beats.
void paintBarRuler(QPainter& painter, const Project& project, const ArrangeLayout& layout,
                   TextStamps& text);
void paintSmpteRuler(QPainter& painter, const Project& project, const ArrangeLayout& layout,
                     TextStamps& text);
// The three marker lanes right of the header column (the column itself
// shows the position displays, a widget of their own).
void paintMarkerLanes(QPainter& painter, const Project& project, const ArrangeLayout& layout,
                      TextStamps& text);
// The overview's box with the visible range, and its track lines on top
// (apart, so that scrolling repaints the range without walking the song).
void paintOverviewFrame(QPainter& painter, const Project& project, const ArrangeLayout& layout);
void paintOverviewTracks(QPainter& painter, const Project& project, const ArrangeLayout& layout);

}  // namespace trelvo::gui
