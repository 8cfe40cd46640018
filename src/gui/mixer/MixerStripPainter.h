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

// The meter at the layout's meter rectangle: sunken, filled from the bottom.
void paintMeter(QPainter& painter, const QRect& meter, int level);

}  // namespace trelvo::gui
