/*
 * Paints one mixer strip in two stages: stripFace copies what it shows out of the project, and
 * paintStrip draws from that copy alone, without reading the project again. The level meter is
 * separate, so that it can be painted over a finished strip image. The band functions at the end
 * split tall fills and images into slices and are used by the view as well.
 */
#include "gui/mixer/MixerStripPainter.h"

#include <QPainter>

#include "gui/arrange/TextStamps.h"
#include "gui/draw/CatalogText.h"
#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/PenTable.h"
#include "project/Project.h"

namespace trelvo::gui {

namespace {

constexpr int kText = pens::kBlack;
constexpr int kBar = pens::kBlue;
constexpr int kFace = pens::kLightGrey;     // buttons and fields
constexpr int kUnassigned = pens::kDarkGrey;  // the scale of a knob without a controller
constexpr int kMeterPen = pens::kGreen;
constexpr int kMutedPen = pens::kRed;
constexpr int kRightEdge = kStripWidth - 3;
constexpr int kTextBaselineInKnob = 12;


void paintKnob(QPainter& painter, const StripFace& face, int knob, TextStamps& text) {
    const auto k = static_cast<std::size_t>(knob);
    const int top = kKnobTop + knob * kKnobHeight;
    // The box ends one line short of the knob's height, which leaves a gap to the next button.
    raisedBox(painter, kFace, 0, kKnobButtonLeft, top, kKnobButtonRight, top + kKnobHeight - 2);
    if (face.knobAssigned[k])
        text.draw(painter, kText, kKnobButtonLeft + 3, top + kTextBaselineInKnob, face.knobNames[k],
                  kKnobButtonRight - 2);

    // The centre lies 7 lines below the top; with a radius of 7 the scale is as high as the button
    // beside it.
    const QPoint centre(kKnobScaleCentreX, top + kKnobHeight / 2 - 1);
    const int scalePen = face.knobAssigned[k] ? kText : kUnassigned;
    painter.setPen(PenTable::standard().color(scalePen));
    painter.setBrush(PenTable::standard().color(kFace));
    painter.drawEllipse(centre, kKnobScaleRadius, kKnobScaleRadius);
    // Later shapes on this painter must not be filled with the scale's brush.
    painter.setBrush(Qt::NoBrush);
    // Without a controller the scale stays grey and has no pointer.
    if (!face.knobAssigned[k]) return;
    const QPoint end = knobPointerEnd(centre, kKnobScaleRadius, face.knobValues[k]);
    line(painter, kText, centre.x(), centre.y(), end.x(), end.y());
}

void paintPanorama(QPainter& painter, int panorama) {
    sunkenBox(painter, kFace, 0, 2, kPanoramaTop, kRightEdge, kPanoramaBottom);
    // The far end may lie on either side of the centre, so the two are put in order before
    // filling: 32 ends at 17 and fills 17 to 30. The centre line is drawn last to stay visible
    // over the bar.
    const int end = panoramaBarEnd(panorama);
    fillRect(painter, kBar, std::min(end, kPanoramaCentreX), kPanoramaTop + 3,
             std::max(end, kPanoramaCentreX), kPanoramaBottom - 3);
    line(painter, kText, kPanoramaCentreX, kPanoramaTop + 1, kPanoramaCentreX, kPanoramaBottom - 1);
}

void paintVolume(QPainter& painter, int volume, TextStamps& text) {
    sunkenBox(painter, kNoFill, 0, kSliderLeft, kSliderTop, kSliderRight, kSliderBottom);
    fillInBands(painter, pens::kGrey, kSliderLeft + 1, kSliderTop + 1, kSliderRight - 1,
                kSliderBottom - 1);
    // The knob's top runs from 150 for 127 to 280 for 0, where its last line, 289, is the slider's
    // bottom.
    const int knobTop = sliderKnobTop(volume);
    raisedBox(painter, kFace, 0, kSliderLeft + 1, knobTop, kSliderRight - 1,
              knobTop + kSliderKnobHeight - 1);
    line(painter, kText, kSliderLeft + 3, knobTop + kSliderKnobHeight / 2, kSliderRight - 3,
         knobTop + kSliderKnobHeight / 2);
    text.draw(painter, kText, kVolumeTextX, kVolumeTextBaseline, QString::number(volume),
              kRightEdge);
}

void paintMute(QPainter& painter, bool muted, TextStamps& text) {
    if (muted) {
        sunkenBox(painter, kMutedPen, 0, 2, kMuteTop, kRightEdge, kMuteBottom);
    } else {
        raisedBox(painter, kFace, 0, 2, kMuteTop, kRightEdge, kMuteBottom);
    }
    text.draw(painter, muted ? pens::kWhite : kText, 15, kMuteTop + 12, QStringLiteral("MUTE"),
              kRightEdge - 1, true);
}

}  // namespace

StripFace stripFace(const Project& project, int strip) {
    StripFace face;
    // A strip that does not exist gives the defaults of StripFace.
    if (!project.mixer.hasStrip(strip)) return face;
    const MixerStrip at = project.mixer.strip(strip);
    const MixerChannel& channel = project.mixer.channel(at.port, at.channel);
    const Instrument& instrument = project.instruments.instrumentFor(project.ports, at.port, at.channel);
    for (std::size_t k = 0; k < kMixerKnobs; ++k) {
        // Loaded once, so that the flag and the name below belong to the same controller even if
        // it changes meanwhile.
        const int controller = channel.knobControllers[k].load(std::memory_order_relaxed);
        face.knobAssigned[k] = isController(controller);
        face.knobValues[k] = channel.knobValues[k].load(std::memory_order_relaxed);
        // The number indexes the name table, so it is used only after the check; an empty knob
        // holds 255.
        if (face.knobAssigned[k])
            face.knobNames[k] = fixedQString(instrument.controllers.names[static_cast<std::size_t>(controller)]);
    }
    face.panorama = channel.panorama.load(std::memory_order_relaxed);
    face.volume = channel.volume.load(std::memory_order_relaxed);
    face.muted = channel.mute.load(std::memory_order_relaxed) != 0;
    for (std::size_t t = 0; t < kTracksPerStrip; ++t) {
        const int track = channel.tracks[t];
        // An unused or outdated entry leaves its name empty, and paintStrip skips it.
        if (track >= 0 && track < project.trackCount)
            face.trackNames[t] = fixedQString(project.track(track).name);
    }
    face.channel = at.channel;
    return face;
}

void paintStrip(QImage& image, const StripFace& face, TextStamps& text) {
    QPainter painter(&image);
    prepareGuiPainter(painter);
    fillInBands(painter, pens::kGrey, 0, 0, kStripWidth - 1, kStripHeight - 1);
    // A dark line parts the strips.
    line(painter, kText, kStripWidth - 1, 0, kStripWidth - 1, kClusterBaseline - 12);
    for (int knob = 0; knob < kMixerKnobs; ++knob)
        paintKnob(painter, face, knob, text);
    paintPanorama(painter, face.panorama);
    paintVolume(painter, face.volume, text);
    paintMute(painter, face.muted, text);
    for (std::size_t t = 0; t < kTracksPerStrip; ++t) {
        if (!face.trackNames[t].isEmpty())
            text.draw(painter, kText, 2, kTrackNameBaselines[t], face.trackNames[t], kRightEdge);
    }
    const int channelPen = PenTable::channelPen(face.channel);
    raisedBox(painter, channelPen, 0, 2, kChannelBoxTop, kChannelBoxRight, kChannelBoxBottom);
    text.draw(painter, kText, 6, kChannelBoxBottom - 3, QString::number(face.channel + 1),
              kChannelBoxRight - 1);
}

void paintMeter(QPainter& painter, const QRect& meter, int level) {
    // Unframed, so that the full height is the full scale.
    const int height = std::min(meterHeight(level), meter.height());
    const int top = meter.bottom() - height + 1;
    fillInBands(painter, pens::kBlack, meter.left(), meter.top(), meter.right(), top - 1);
    // The lit part keeps a black column on each side.
    if (height > 0) {
        fillInBands(painter, pens::kBlack, meter.left(), top, meter.left(), meter.bottom());
        fillInBands(painter, kMeterPen, meter.left() + 1, top, meter.right() - 1, meter.bottom());
        fillInBands(painter, pens::kBlack, meter.right(), top, meter.right(), meter.bottom());
    }
}

void fillInBands(QPainter& painter, int pen, int x1, int y1, int x2, int y2) {
    // Both ends are included, so 150 to 289 becomes 150 to 197, 198 to 245 and 246 to 289. A range
    // that ends before it starts paints nothing, which paintMeter relies on at full level.
    for (int y = y1; y <= y2; y += kBandLines)
        fillRect(painter, pen, x1, y, x2, std::min(y + kBandLines - 1, y2));
}

void drawInBands(QPainter& painter, QPoint at, const QImage& image) {
    // The target is measured in the widget's units and the source in image pixels. At a ratio of 2
    // a strip image of 768 lines is drawn as 384, in eight bands of 48 that each take 96 image
    // lines.
    const qreal ratio = image.devicePixelRatio();
    const int height = static_cast<int>(image.height() / ratio);
    const int width = static_cast<int>(image.width() / ratio);
    for (int y = 0; y < height; y += kBandLines) {
        const int lines = std::min(kBandLines, height - y);
        painter.drawImage(QRectF(at.x(), at.y() + y, width, lines), image,
                          QRectF(0, y * ratio, width * ratio, lines * ratio));
    }
}

}  // namespace trelvo::gui
