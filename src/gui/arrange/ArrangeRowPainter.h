#pragma once

#include <QImage>
#include <QString>

#include "gui/arrange/ArrangeLayout.h"
#include "gui/arrange/TextStamps.h"
#include "model/Project.h"

namespace trelvo::gui {

// The pictures a track header shows; a null image is simply not drawn.
struct HeaderImages {
    QImage muteOn;
    QImage muteOff;
    QImage automation;
};

// Paints one track's row of the track area into an image of the area's width
// and the row height: x 0 of the image is the area's left edge. A track
// index beyond the last track paints an empty row.
void paintTrackRow(QImage& image, const Project& project, const ArrangeLayout& layout, int track,
                   TextStamps& text);

// Paints one header (x 0 of the image is the window's x 0, the image being
// `nameColumnWidth` + 1 wide).
void paintTrackHeader(QImage& image, const Project& project, int track, const HeaderImages& images,
                      TextStamps& text);

// The name of the automation a track's row shows: "Volume", "Panorama", the
// knob controller's name from the channel's instrument, or "---" for a knob
// without a controller; empty when the row shows none.
QString automationName(const Project& project, int track);

bool trackHasAutomation(const Project& project, int track);

}  // namespace trelvo::gui
