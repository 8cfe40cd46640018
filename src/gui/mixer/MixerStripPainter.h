#pragma once

#include <array>

#include <QImage>
#include <QString>

#include "gui/mixer/MixerLayout.h"

class QPainter;

namespace trelvo {
class Project;
}

namespace trelvo::gui {

class TextStamps;

// What one strip shows, read from the project at one moment: the values
// the player and the automation may change meanwhile are taken once, so a
// strip is painted from one consistent reading.
struct StripFace {
    std::array<QString, kMixerKnobs> knobNames;  // empty for a knob without a controller
    std::array<bool, kMixerKnobs> knobAssigned{};
    std::array<int, kMixerKnobs> knobValues{};
    int panorama = kCentrePanorama;
    int volume = kDefaultVolume;
    bool muted = false;
    std::array<QString, kTracksPerStrip> trackNames;
    int channel = 0;  // 0..15, shown from 1
};

StripFace stripFace(const Project& project, int strip);

// Paints a strip into an image of kStripWidth x kStripHeight, everything
// but the level meter, which changes with every position signal and is
// painted over the cached strip by paintMeter.
void paintStrip(QImage& image, const StripFace& face, TextStamps& text);

// The meter at the layout's meter rectangle, filled from the bottom.
void paintMeter(QPainter& painter, const QRect& meter, int level);

// Qt's raster engine hands fills and images of 64 lines and more to its
// thread pool, whose hand-over costs more than painting a meter or a strip:
// tall ones go in bands of lines it paints on this thread.
inline constexpr int kBandLines = 48;
void fillInBands(QPainter& painter, int pen, int x1, int y1, int x2, int y2);
void drawInBands(QPainter& painter, QPoint at, const QImage& image);

}  // namespace trelvo::gui
