/*
 * Draws the strips above the track rows (marker lanes, time ruler, bar ruler) and the overview
 * from the project's state, keeping nothing between calls. The bar ruler and the marker lanes
 * begin with the marker in force at the view's left tick and step along the marker list, which
 * must therefore run in order of position. Rectangles include both end columns. The overview is
 * painted in two passes that share one scale, so its track lines fall on the same beats as the
 * visible range beneath them.
 */
#include "gui/arrange/ArrangeRulerPainter.h"

#include <algorithm>

#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/PenTable.h"
#include "model/Markers.h"
#include "model/PositionText.h"
#include "model/TimeConversion.h"

namespace trelvo::gui {

namespace {

constexpr int kLoopPen = pens::kPaleBlue;
// Pixels from one time mark to the next. A label may run to 68 pixels past its mark, clear of the
// next one at 70.
constexpr int kSmpteMarkSpacing = 70;

QString qtext(const std::string& text) { return QString::fromStdString(text); }
QString qtext(const Name& name) { return QString::fromUtf8(name.c_str(), static_cast<int>(name.view().size())); }

QString markerLabel(const Marker& marker) {
    switch (marker.type) {
        case MarkerType::Text:
            return qtext(marker.text);
        case MarkerType::Tempo:
            return QStringLiteral("%1 bpm").arg(marker.value);
        case MarkerType::Signature:
            return qtext(signatureText(marker));
    }
    return {};
}

int laneTop(MarkerType lane) {
    return lane == MarkerType::Text ? 2 : lane == MarkerType::Tempo ? 15 : 28;
}

const Marker* current(const Project& project, MarkerType lane) {
    switch (lane) {
        case MarkerType::Text:
            return project.currentMarkers.text;
        case MarkerType::Tempo:
            return project.currentMarkers.tempo;
        case MarkerType::Signature:
            return project.currentMarkers.signature;
    }
    return nullptr;
}

const Marker* firstOfType(const Project& project, MarkerType type) {
    for (const Marker* m = project.markers.head(); m != nullptr; m = m->next)
        if (m->type == type) return m;
    return nullptr;
}

}  // namespace

void paintBarRuler(QPainter& painter, const Project& project, const ArrangeLayout& layout,
                   TextStamps& text) {
    const int r = kRulerTop;
    const int left = layout.trackAreaLeft();
    const int right = layout.trackAreaRight();
    const ArrangeViewState& view = project.view;
    fillRect(painter, pens::kWhite, left, r, right, r + 14);
    // Both ends are cut to the track area. A loop wholly outside it ends up with its start right
    // of its end, say start 900 and end 800 with the right edge at 800, and isn't drawn.
    const int loopStart = std::max(left, layout.tickToX(project.loop.start.load()));
    const int loopEnd = std::min(right, layout.tickToX(project.loop.end.load()));
    if (loopStart <= loopEnd) fillRect(painter, kLoopPen, loopStart, r + 10, loopEnd, r + 14);

    const int interval = barLabelInterval(view.arrangeZoom);
    const Tick songEnd = Tick{project.songLength} * kTicksPerBeat;
    const Tick first = view.arrangeLeftTick;
    // The signature in force walks along with the beats; before the first
    // one the bars count in 4/4 from bar 1.
    const Marker* signature = markerInForce(project, MarkerType::Signature, first);
    const Marker* nextSignature = signature != nullptr ? nextMarkerOfType(*signature)
                                                       : firstOfType(project, MarkerType::Signature);
    const int beats = view.visibleBeats;
    for (int k = 0; k < beats; ++k) {
        const Tick tick = first + k * kTicksPerBeat;
        // A loop, since several signatures may begin between two beats; the last one reached
        // counts.
        while (nextSignature != nullptr && static_cast<std::uint32_t>(tick) >= nextSignature->position) {
            signature = nextSignature;
            nextSignature = nextMarkerOfType(*signature);
        }
        const int x = layout.tickToX(tick);
        if (x > right) break;
        const int tickPen = tick >= songEnd ? pens::kGrey : pens::kBlack;
        const Tick from = signature != nullptr ? static_cast<Tick>(signature->position) : 0;
        // At least one beat per bar, as the remainder below would otherwise divide by zero.
        const int perBar = signature != nullptr ? std::max<int>(1, signature->beats) : 4;
        const int firstBar = signature != nullptr ? signature->value : 1;
        // Beats count from the signature's own position. With a 3-beat signature at beat 8 whose
        // value is 3, beat 14 is 6 beats in and opens bar 3 + 6 / 3 = 5.
        const int beat = (tick - from) / kTicksPerBeat;
        if (beat % perBar == 0) {
            const int bar = firstBar + beat / perBar;
            // Labels count from bar 1: an interval of 4 labels bars 1, 5 and 9. Bars between get a
            // short stroke from zoom 6 on, single beats from zoom 16.
            if ((bar - 1) % interval == 0) {
                line(painter, tickPen, x, r + 2, x, r + 14);
                text.draw(painter, tickPen, x + 2, r + 8, QString::number(bar), std::min(right, x + 60));
            } else if (view.arrangeZoom >= 6) {
                line(painter, tickPen, x, r + 10, x, r + 14);
            }
        } else if (view.arrangeZoom >= 16) {
            line(painter, tickPen, x, r + 12, x, r + 14);
        }
    }
}

void paintSmpteRuler(QPainter& painter, const Project& project, const ArrangeLayout& layout,
                     TextStamps& text) {
    const int r = kRulerTop;
    const int left = layout.trackAreaLeft();
    const int right = layout.trackAreaRight();
    fillRect(painter, pens::kWhite, left, r - 16, right, r - 2);
    for (int x = left; x <= right; x += kSmpteMarkSpacing) {
        line(painter, pens::kBlack, x, r - 6, x, r - 2);
        const SongTime time = tickToTime(project, layout.xToTick(x));
        text.draw(painter, pens::kBlack, x + 2, r - 5, qtext(timeText(project, time)), std::min(right, x + kSmpteMarkSpacing - 2));
    }
}

void paintMarkerLanes(QPainter& painter, const Project& project, const ArrangeLayout& layout,
                      TextStamps& text) {
    const int left = layout.trackAreaLeft();
    const int right = layout.trackAreaRight();
    const Tick viewEnd = layout.xToTick(right + 1) + kTicksPerBeat;
    const MarkerType lanes[] = {MarkerType::Text, MarkerType::Tempo, MarkerType::Signature};
    for (int i = 0; i < 3; ++i) {
        const MarkerType lane = lanes[i];
        const int top = laneTop(lane);
        fillRect(painter, pens::kGrey, left, top, right, top + 11);
        const Marker* inForce = current(project, lane);
        // Starting with the marker in force keeps its label in view after the marker itself has
        // scrolled off: the text sticks to the left edge, while the line is drawn only if its true
        // column is visible.
        const Marker* from = markerInForce(project, lane, project.view.arrangeLeftTick);
        if (from == nullptr) from = firstOfType(project, lane);
        for (const Marker* m = from; m != nullptr; m = nextMarkerOfType(*m)) {
            if (m->position > static_cast<std::uint32_t>(viewEnd)) break;
            const int x = std::max(left, layout.tickToX(static_cast<Tick>(m->position)));
            const Marker* next = nextMarkerOfType(*m);
            const int limit = next != nullptr ? std::min(right, layout.tickToX(static_cast<Tick>(next->position)) - 1) : right;
            if (layout.tickToX(static_cast<Tick>(m->position)) >= left)
                line(painter, m == inForce ? pens::kWhite : pens::kBlack, x, top, x, top + 11);
            text.draw(painter, pens::kBlack, x + 3, top + 9, markerLabel(*m), limit);
        }
    }
}

namespace {

// Pixels per beat; an empty song counts as one beat, which avoids a division by zero.
double overviewScale(const Project& project, const ArrangeLayout& layout) {
    return static_cast<double>(layout.width() - 4 - kOverviewLeft) / std::max<int>(1, project.songLength);
}

}  // namespace

void paintOverviewFrame(QPainter& painter, const Project& project, const ArrangeLayout& layout) {
    const QRect box = layout.overviewRect();
    if (box.width() < 4) return;
    sunkenBox(painter, pens::kGrey, 0, box.left(), box.top(), box.right(), box.bottom());
    const double scale = overviewScale(project, layout);
    auto xOf = [&](Tick tick) {
        return box.left() + static_cast<int>(static_cast<double>(tick) / kTicksPerBeat * scale);
    };
    const ArrangeViewState& view = project.view;
    // std::clamp needs a lower bound no greater than the upper one, which the width check above
    // ensures. The second end is bounded below by the first, so a view beyond the song's end
    // shrinks to a line at the right border.
    const int v1 = std::clamp(xOf(view.arrangeLeftTick), box.left() + 1, box.right() - 1);
    const int v2 = std::clamp(xOf(view.arrangeLeftTick + view.visibleBeats * kTicksPerBeat), v1, box.right() - 1);
    shadeRect(painter, pens::kSlateBlue, 1, v1, box.top() + 1, v2, box.bottom() - 1);
    line(painter, pens::kPaleBlue, v1, box.top() + 1, v1, box.bottom() - 1);
    line(painter, pens::kPaleBlue, v2, box.top() + 1, v2, box.bottom() - 1);
}

void paintOverviewTracks(QPainter& painter, const Project& project, const ArrangeLayout& layout) {
    const QRect box = layout.overviewRect();
    if (box.width() < 4) return;
    const double scale = overviewScale(project, layout);
    auto xOf = [&](Tick tick) {
        return box.left() + static_cast<int>(static_cast<double>(tick) / kTicksPerBeat * scale);
    };
    const int strip = box.height() - 4;
    const int count = std::max<int>(1, project.trackCount);
    // With 40 lines and 10 tracks the spacing is 4 and a line is 3 thick, leaving one blank; with
    // 100 tracks both are 1 and the loop stops once the box is full.
    const int thickness = std::max(1, std::min(3, strip / count));
    const int spacing = std::max(1, strip / count);
    for (int track = 0; track < project.trackCount; ++track) {
        const int y = box.top() + 2 + track * spacing;
        if (y + thickness > box.bottom()) break;
        // Runs of touching sequences in one line each.
        int runStart = -1, runEnd = -1;
        for (const Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            const int x1 = xOf(beatFloor(s->start));
            const int x2 = std::max(x1, xOf(beatCeil(s->end)));
            // Relies on the sequences being sorted by start. A run over columns 10 to 20 takes in
            // a sequence from 21 on; one from 22 starts a new run.
            if (runStart >= 0 && x1 <= runEnd + 1) {
                runEnd = std::max(runEnd, x2);
                continue;
            }
            if (runStart >= 0) fillRect(painter, pens::kWhite, runStart, y, std::min(runEnd, box.right() - 1), y + thickness - 1);
            runStart = x1;
            runEnd = x2;
        }
        // The last run has no follower to trigger its painting, so it is done here.
        if (runStart >= 0 && runStart < box.right())
            fillRect(painter, pens::kWhite, runStart, y, std::min(runEnd, box.right() - 1), y + thickness - 1);
    }
}

}  // namespace trelvo::gui
