/*
 * Paints one track's row and its header into images. A row gets its background and sequence boxes
 * first and, if the track shows an automation curve, the curve on top; the boxes are then flat
 * areas without name or events. Painter calls, the row raster and the pixel plot all write into
 * the same image, with x counted from the left of the track area. A request for part of a row is
 * widened to whole boxes, or refused when a curve is shown.
 */
#include "gui/arrange/ArrangeRowPainter.h"

#include <algorithm>
#include <vector>

#include <QPainter>

#include "catalog/Catalog.h"
#include "gui/draw/DeviceImage.h"
#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/PenTable.h"
#include "gui/arrange/RowRaster.h"
#include "mixer/Automation.h"
#include "project/AutomationCommands.h"

namespace trelvo::gui {

namespace {

constexpr int kVolumeText = 81;    // "Volume"
constexpr int kPanoramaText = 82;  // "Panorama"
constexpr int kEvenRowPen = pens::kBlueGrey;
constexpr int kOddRowPen = pens::kGreySlate;
constexpr int kAutomationRowPen = pens::kSilver;
constexpr int kLevelPen = pens::kDarkGrey;
constexpr int kActiveNamePen = pens::kPaleBlue;
constexpr int kNamePen = pens::kSlateBlue;

QString qtext(const Name& name) { return QString::fromUtf8(name.c_str(), static_cast<int>(name.view().size())); }

// Plots straight into the image: the event preview may touch hundreds of
// thousands of pixels in a full repaint, far too many for painter calls.
class PixelPlot {
public:
    // The pixel pointer is taken once and kept, so the image must not be reallocated or given
    // other pixels while the plot is in use.
    PixelPlot(QImage& image, QRgb color)
        : bits_(image.bits()), stride_(image.bytesPerLine()), grid_(image),
          width_(grid_.logicalWidth()), height_(grid_.logicalHeight()), color_(color) {}
    // Grows to the right and upwards from the given pixel, so a larger dot does not sink below its
    // line.
    void dot(int x, int y, int size) {
        for (int dy = 0; dy < size; ++dy)
            for (int dx = 0; dx < size; ++dx) put(x + dx, y - dy);
    }
    // Stands on the bottom line and grows upwards; a height of 0 draws nothing.
    void column(int x, int bottom, int height) {
        for (int dy = 0; dy < height; ++dy) put(x, bottom - dy);
    }

private:
    // A logical pixel: one device pixel at ratio 1, a square of them above.
    void put(int x, int y) {
        // The painter's clip does not reach these writes, so points outside the image are dropped
        // here.
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        // The end of the last logical pixel may lie past the device image, so it is cut to stay
        // inside the memory of the line.
        const int right = std::min(grid_.end(x), grid_.deviceWidth());
        const int bottom = std::min(grid_.end(y), grid_.deviceHeight());
        for (int row = grid_.first(y); row < bottom; ++row) {
            // Needs an image with 32 bits per pixel, as each is written as one QRgb without
            // blending.
            QRgb* line = reinterpret_cast<QRgb*>(bits_ + row * stride_);
            for (int column = grid_.first(x); column < right; ++column) line[column] = color_;
        }
    }
    uchar* bits_;
    qsizetype stride_;
    DeviceGrid grid_;
    int width_;
    int height_;
    QRgb color_;
};

void paintPreview(QImage& image, const ArrangeLayout& layout, const Sequence& sequence, int boxLeft,
                  int boxRight, int height) {
    const int left = layout.trackAreaLeft();
    // Starts one column inside the box's border, or at the image's edge when the box begins left
    // of it.
    const int first = std::max(boxLeft + 1, 0);
    const int last = std::min(boxRight - 1, logicalSize(image).width() - 1);
    if (first > last) return;
    // xToTick answers in whole beats; one beat more is taken off so that events just at the edge
    // are not skipped.
    const Tick viewStart = layout.xToTick(first + left) - kTicksPerBeat;
    const int bottom = height - 3;
    // Maps 0 to 127 onto the lines inside the border. At a height of 30 the bottom is 27 and the
    // scale 26: note 64 lies 13 lines up at 14, note 127 lies 25 up at 2.
    const int scale = height - 4;
    const int dotSize = height > 34 ? 2 : 1;
    PixelPlot plot(image, PenTable::standard().color(pens::kBlack).rgb());
    // Two left of column 0, so that an event in the very first column passes the distance test
    // below.
    int lastLineX = -2;
    for (const EventBlock* block = sequence.source().events; block != nullptr; block = block->next) {
        // Whole blocks left of the view are skipped by their last event.
        const Event& tail = block->slots[kEventsPerBlock - 1];
        if (!tail.isEndMarker() && block->next != nullptr && sequence.start + tail.position < viewStart)
            continue;
        for (const Event& e : block->slots) {
            if (e.isEndMarker()) return;
            const int x = layout.tickToX(sequence.start + e.position) - left;
            // Events stand in ascending order of position, so nothing after this one can be in
            // view. Skipping blocks by their last event relies on the same order.
            if (x > last) return;
            if (x < first || e.isNoteOff()) continue;
            if (e.isNoteOn()) {
                // In MIDI a note-on with velocity 0 means note-off.
                if (e.data2 == 0) continue;
                // Notes are dots at the height of their pitch; the other events shown are columns
                // as high as their second data byte.
                plot.dot(x, bottom - e.data1 * scale / 128, dotSize);
            } else if (x >= lastLineX + 2) {
                // Columns keep at least two pixels between their positions, so dense controller
                // data does not become a solid area: after one at 10 the next may stand at 12.
                plot.column(x, bottom, e.data2 * scale / 128);
                lastLineX = x;
            }
        }
    }
}

// The real edges decide widths, edge marks and text limits, the clipped ones what is filled.
// Clipping one pixel beyond the image keeps the border of a cut-off box out of sight.
struct Box {
    const Sequence* sequence;
    int x1, x2;    // in the image, may lie outside it
    int cx1, cx2;  // clipped to one pixel beyond the image
};

// The boxes of the view, in list order (later ones are drawn over earlier).
std::vector<Box> visibleBoxes(const Project& project, const ArrangeLayout& layout, int track, int width) {
    const int left = layout.trackAreaLeft();
    const Tick viewStart = project.view.arrangeLeftTick;
    // One beat is added since xToTick gives whole beats; otherwise a box starting in the last,
    // partly visible beat would be missing.
    const Tick viewEnd = layout.xToTick(layout.trackAreaRight() + 1) + kTicksPerBeat;
    std::vector<Box> boxes;
    for (const Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
        if (s->start >= viewEnd) break;  // the list is ascending by start
        if (s->end <= viewStart) continue;
        const int x1 = layout.tickToX(s->start) - left;
        // The column of the end tick belongs to what follows: a sequence from x 100 to 140 covers
        // 100 to 139, and a neighbour starting at 140 does not overlap it. A very short one still
        // gets one column.
        const int x2 = std::max(x1, layout.tickToX(s->end) - left - 1);
        boxes.push_back({s, x1, x2, std::max(x1, -1), std::min(x2, width)});
    }
    return boxes;
}

// Widens a range of columns until it holds every box it touches whole, so
// that painting just the range gives what painting the row would.
PixelRange wholeBoxes(const std::vector<Box>& boxes, PixelRange range) {
    // Repeated until nothing grows, because a wider range may touch a box already passed. With
    // boxes at 10 to 30 and 25 to 50, the range 40 to 45 becomes 25 to 50 in the first round and
    // 10 to 50 in the second.
    for (bool grown = true; grown;) {
        grown = false;
        for (const Box& b : boxes) {
            if (b.cx2 < range.first || b.cx1 > range.last) continue;
            if (b.cx1 < range.first || b.cx2 > range.last) {
                range.first = std::min(range.first, b.cx1);
                range.last = std::max(range.last, b.cx2);
                grown = true;
            }
        }
    }
    return range;
}

// The background goes only into the gaps between boxes, as the row is
// painted from left to right: filling it under the boxes too would double
// the pixels written.
void paintSequences(QPainter& painter, QImage& image, const Project& project,
                    const ArrangeLayout& layout, int track, bool automation, int background,
                    TextStamps& text, PixelRange range) {
    const Track& t = project.track(track);
    const QSize logical = logicalSize(image);
    const int width = logical.width();
    const int height = logical.height();
    const int channelPen = PenTable::channelPen(t.hasFixedChannel() ? t.channel.load() : -1);
    const std::vector<Box> boxes = visibleBoxes(project, layout, track, width);
    range = wholeBoxes(boxes, range);
    // Boxes are clipped to one pixel beyond the image, so the widened range may reach -1 or the
    // width and is cut back here.
    range.first = std::max(range.first, 0);
    range.last = std::min(range.last, width - 1);
    painter.save();
    // This clip holds for painter calls such as the text. The preview writes straight into the
    // image, which is why the range has to contain whole boxes.
    painter.setClipRect(range.first, 0, range.last - range.first + 1, height);
    RowRaster raster(image);
    int filled = range.first;  // the background lies left of this
    // Fills from the last covered column up to the one before x. Where a box overlaps the one
    // before it, there is no gap and nothing is filled.
    auto fillTo = [&](int x) {
        x = std::min(x, range.last + 1);
        if (x > filled) raster.fill(background, filled, 0, x - 1, height - 1);
        filled = std::max(filled, x);
    };
    for (const Box& b : boxes) {
        if (b.cx2 < range.first || b.cx1 > range.last) continue;
        const Sequence* s = b.sequence;
        const int x1 = b.x1, x2 = b.x2, cx1 = b.cx1, cx2 = b.cx2;
        fillTo(cx1);
        // Takes the larger value because a later box may end earlier: after 10 to 50, a box at 20
        // to 30 leaves the covered part ending at 50.
        filled = std::max(filled, cx2 + 1);
        if (automation) {
            raster.fill(0, cx1, 0, cx2, height - 1);
            // The last column in the row's own colour parts adjoining boxes. It goes at the real
            // end, so a box that runs on past the right edge shows no end there.
            raster.fill(kAutomationRowPen, x2, 0, x2, height - 1);
            continue;
        }
        const int fill = s->mute.load() ? pens::kGrey : channelPen;
        if (s->marked) {
            raster.sunkenBox(fill, cx1, 0, cx2, height - 1);
        } else {
            raster.raisedBox(fill, cx1, 0, cx2, height - 1);
        }
        // Events go on past an edge of the view: a small mark there.
        if (x1 < 0) raster.fill(1, 0, height / 2 - 2, 0, height / 2 + 2);
        if (x2 >= width) raster.fill(1, width - 1, height / 2 - 2, width - 1, height / 2 + 2);
        if (height <= 15) continue;
        if (x2 - x1 > 10) paintPreview(image, layout, *s, x1, x2, height);
        if (x2 - x1 > 6) {
            // The text starts at the visible left of the box, so the name stays readable when the
            // beginning is scrolled out of view.
            const int textX = std::max(x1, 0) + 3;
            text.draw(painter, pens::kBlack, textX, 11, qtext(s->source().name), std::min(x2, width) - 2, !s->isAlias());
            if (height > 26 && x2 - x1 > 19 && s->transpose.load() != 0)
                text.draw(painter, pens::kBlack, textX, 22, QString::number(s->transpose.load()), std::min(x2, width) - 2);
        }
    }
    // The rest of the range after the last box; with no boxes at all, this is the whole
    // background.
    fillTo(range.last + 1);
    painter.restore();
}

void paintAutomation(QPainter& painter, const Project& project, const ArrangeLayout& layout,
                     int track, const CurveAddress& address) {
    const int left = layout.trackAreaLeft();
    const int width = layout.trackAreaRight() - left + 1;
    const int top = layout.rowTop(track);
    // The layout counts heights from the top of the arrange area, the image from the top of the
    // row, hence the subtraction.
    auto yOf = [&](int value) { return layout.automationY(track, value) - top; };
    const int height = project.view.trackHeight;
    if (address.type == kAutomationPanorama)
        dashedLine(painter, pens::kBlack, 0, yOf(64), width - 1, yOf(64), kDottedPattern);

    const MixerChannel& channel = project.mixer.channel(address.port, address.channel);
    // The mixer's current value stands in wherever no point has set one yet: along the whole row
    // of an empty curve, or up to the first point.
    int present = 0;
    if (address.type == kAutomationVolume) {
        present = channel.volume.load();
    } else if (address.type == kAutomationPanorama) {
        present = channel.panorama.load();
    } else {
        present = channel.knobValues[static_cast<std::size_t>(address.type - kAutomationFirstKnob)].load();
    }
    const AutomationCurve* curve = project.automation.curve(address.port, address.channel, address.type);
    const AutomationPoint* first = curve != nullptr ? curve->first() : nullptr;
    painter.save();
    painter.setClipRect(0, 0, width, height);
    if (first == nullptr) {
        line(painter, kLevelPen, 0, yOf(present), width - 1, yOf(present));
        painter.restore();
        return;
    }
    const int firstX = layout.tickToX(first->position()) - left;
    if (firstX > 0) line(painter, kLevelPen, 0, yOf(present), firstX, yOf(present));
    const Tick viewEnd = layout.xToTick(layout.trackAreaRight() + 1) + kTicksPerBeat;
    const AutomationPoint* last = first;
    for (const AutomationPoint* p = first; p != nullptr; p = p->next()) {
        last = p;
        const AutomationPoint* next = p->next();
        const int x = layout.tickToX(p->position()) - left;
        // A segment that ends left of the view is not drawn. The last point has no successor and
        // so is not skipped here, which the closing line needs.
        if (next != nullptr && next->position() < project.view.arrangeLeftTick) continue;
        const int y = yOf(p->value());
        if (next != nullptr) {
            const int nx = layout.tickToX(next->position()) - left;
            line(painter, pens::kBlack, std::clamp(x, -4, width + 4), y, std::clamp(nx, -4, width + 4), yOf(next->value()));
        }
        if (x >= -2 && x <= width + 1) fillRect(painter, pens::kBlack, x - 2, y - 2, x + 1, y + 1);
        // The segment leading to this point was drawn in the round before, so the loop can stop
        // after the first point beyond the view.
        if (p->position() > viewEnd) break;
    }
    // True when the loop reached the curve's end: the last value then holds to the right edge.
    // After an early stop the curve goes on out of view.
    if (last->next() == nullptr) {
        const int x = layout.tickToX(last->position()) - left;
        if (x < width) line(painter, kLevelPen, std::max(x, 0), yOf(last->value()), width - 1, yOf(last->value()));
    }
    painter.restore();
}

}  // namespace

bool trackHasAutomation(const Project& project, int track) {
    const Track& t = project.track(track);
    // Curves are found by port and channel, so a track without a fixed channel has none to look
    // up.
    if (!t.hasFixedChannel()) return false;
    for (int type = 0; type < kAutomationTypes; ++type) {
        const AutomationCurve* c = project.automation.curve(t.port.load(), t.channel.load(), type);
        if (c != nullptr && c->first() != nullptr) return true;
    }
    return false;
}

// Empty when the track shows no curve, which paintTrackHeader takes as no second line; a knob
// without a controller gives dashes instead.
QString automationName(const Project& project, int track) {
    const std::optional<CurveAddress> shown = shownCurve(project.track(track));
    if (!shown) return {};
    const auto named = [](int number) {
        const std::string_view t = catalogText(number);
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    };
    if (shown->type == kAutomationVolume) return named(kVolumeText);
    if (shown->type == kAutomationPanorama) return named(kPanoramaText);
    const std::optional<int> controller = automationController(project.mixer, *shown);
    if (!controller) return QStringLiteral("---");
    const Instrument& instrument = project.instruments.instrumentFor(project.ports, shown->port, shown->channel);
    return qtext(instrument.controllers.names[static_cast<std::size_t>(*controller)]);
}

// Returns false, with nothing painted, when a range is asked for while the track shows a curve;
// the caller then has to ask for the whole row.
bool paintTrackRow(QImage& image, const Project& project, const ArrangeLayout& layout, int track,
                   TextStamps& text, std::optional<PixelRange> range) {
    QPainter painter(&image);
    prepareGuiPainter(painter);
    const QSize logical = logicalSize(image);
    const int width = logical.width();
    const int height = logical.height();
    const bool exists = track <= project.lastTrack();
    CurveAddress curve{};
    bool automation = false;
    if (exists) {
        if (const std::optional<CurveAddress> shown = shownCurve(project.track(track))) {
            curve = *shown;
            automation = true;
        }
    }
    const int background = automation ? kAutomationRowPen : track % 2 == 0 ? kEvenRowPen : kOddRowPen;
    if (!exists) {
        // A row below the last track is filled whole, whatever range was asked for.
        RowRaster(image).fill(background, 0, 0, width - 1, height - 1);
        return true;
    }
    // A curve runs across the whole row: it has no columns of its own.
    if (automation && range) return false;
    paintSequences(painter, image, project, layout, track, automation, background, text,
                   range.value_or(PixelRange{0, width - 1}));
    if (automation) paintAutomation(painter, project, layout, track, curve);
    return true;
}

void paintTrackHeader(QImage& image, const Project& project, int track, const HeaderImages& images,
                      TextStamps& text) {
    QPainter painter(&image);
    prepareGuiPainter(painter);
    const int c = project.view.nameColumnWidth;
    const int height = logicalSize(image).height();
    const int bottom = height - 1;
    painter.fillRect(QRect(QPoint(0, 0), logicalSize(image)), PenTable::standard().color(pens::kGrey));
    if (track > project.lastTrack()) {
        raisedBox(painter, pens::kGrey, 0, 2, 0, c, bottom);
        return;
    }
    const Track& t = project.track(track);
    const int channelPen = PenTable::channelPen(t.hasFixedChannel() ? t.channel.load() : -1);
    raisedBox(painter, channelPen, 0, 2, 0, 25, bottom);
    const bool active = project.activeTrack.load() == track;
    raisedBox(painter, active ? kActiveNamePen : kNamePen, 0, 26, 0, c, bottom);
    // Rows this low have no room for text or images; just the two boxes are shown.
    if (height <= 13) return;
    text.draw(painter, pens::kBlack, 4, 11, QString::number(track + 1), 25);
    const QImage& mute = t.mute.load() ? images.muteOn : images.muteOff;
    drawImagePart(painter, mute, 0, 0, kMuteImageLeft, 1, mute.width(), std::min(mute.height(), height - 2));
    // A column wider than 80 keeps room at its right for the automation image: at 100 the name
    // ends by 80 and the image starts at 82. A narrower one gives the name all but 2 pixels and
    // shows no image.
    const int nameLimit = c > 80 ? c - 20 : c - 2;
    text.draw(painter, pens::kBlack, 50, 11, qtext(t.name), nameLimit);
    if (c > 80 && trackHasAutomation(project, track)) {
        const QImage& a = images.automation;
        drawImagePart(painter, a, 0, 0, c - 18, 1, a.width(), std::min(a.height(), height - 2));
    }
    if (height >= 26) {
        const QString name = automationName(project, track);
        if (!name.isEmpty()) text.draw(painter, pens::kBlack, 50, 23, name, nameLimit);
    }
}

}  // namespace trelvo::gui
