#pragma once

#include <optional>

#include <QImage>
#include <QString>

#include "gui/arrange/ArrangeLayout.h"
#include "gui/arrange/TextStamps.h"
#include "project/Project.h"

namespace trelvo::gui {

// The pictures a track header shows; a null image is simply not drawn.
struct HeaderImages {
    QImage muteOn;
    QImage muteOff;
    QImage automation;
};

// Columns of a row's image, both included.
struct PixelRange {
    int first = 0;
    int last = 0;
};

// Paints one track's row of the track area into an image of the area's width
// and the row height: x 0 of the image is the area's left edge. A track
// index beyond the last track paints an empty row. With a range, only those
// columns are painted (widened to the boxes they touch), so that an image
// shifted by a scroll needs only its new columns; false when the row can't
// be painted in part (a row showing automation) and was left as it was.
bool paintTrackRow(QImage& image, const Project& project, const ArrangeLayout& layout, int track,
                   TextStamps& text, std::optional<PixelRange> range = std::nullopt);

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
