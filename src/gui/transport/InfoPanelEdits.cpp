#include "gui/transport/InfoPanelEdits.h"

#include <algorithm>
#include <string>

#include <QStringList>

#include "gui/transport/InfoPanelContent.h"
#include "project/HistoryLabels.h"
#include "project/MixerCommands.h"
#include "project/StepRecording.h"
#include "model/Markers.h"
#include "project/Project.h"
#include "model/SequenceSelection.h"

namespace trelvo::gui {

namespace {

constexpr int kTextLength = 127;  // a name field's characters
constexpr int kMinSongLength = 40;
constexpr int kMaxSongLength = 4000;
constexpr int kMaxShift = 1024;
constexpr int kMaxTranspose = 24;

constexpr int kLineTop = 4;  // line 0 starts 4 pixels below the panel's top
constexpr int kLineHeight = 12;
constexpr int kSectionWidth = 150;

QString qText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

int songEdit(Project& project, InfoPanelAsk& ask, int line, QPoint at) {
    ModelObserver& observer = project.observer();
    if (line == 0) {
        const auto title = ask.text(at, qText(project.name.view()), kTextLength);
        if (!title) return -1;
        project.name.assign(utf8(*title));
        return kSongSection;
    }
    if (line == 1) {
        const int beats = std::clamp(ask.number(at, project.songLength, kMinSongLength, kMaxSongLength),
                                     kMinSongLength, kMaxSongLength);
        if (beats == project.songLength) return -1;
        project.songLength = static_cast<std::uint16_t>(beats);
        observer.redrawBarRuler();  // and with it the overview
        observer.redrawScrollers();
        return kSongSection;
    }
    return -1;
}

// The markers in force at the edit position; the core refuses marker edits
// while the player runs, so the popup does not even open then.
int markerEdit(Project& project, InfoPanelAsk& ask, int line, QPoint at) {
    if (project.playerRunning()) return -1;
    MarkersInForce& current = project.currentMarkers;
    switch (line) {
        case 1: {
            if (current.tempo == nullptr) return -1;
            const int bpm = ask.number(at, current.tempo->value, kMinTempo, kMaxTempo);
            return setMarkerTempo(project, *current.tempo, bpm) ? kEditSection : -1;
        }
        case 2: {
            if (current.signature == nullptr) return -1;
            const int beats =
                ask.number(at, current.signature->beats, kMinBeatsPerBar, kMaxBeatsPerBar);
            return setMarkerBeats(project, *current.signature, beats) ? kEditSection : -1;
        }
        case 3: {
            if (current.text == nullptr) return -1;
            const auto text = ask.text(at, qText(current.text->text.view()), kTextLength);
            if (!text) return -1;
            return setMarkerText(project, *current.text, utf8(*text)) ? kEditSection : -1;
        }
        default:
            return -1;
    }
}

// A new port or channel: the mixer strips follow the tracks' ports and
// channels, and the Thru switch follows the port.
void trackRouteChanged(Project& project, int index) {
    rebuildStrips(project);
    project.row(index).requestRedraw(RedrawRequest::Header);
    project.observer().redrawFlaggedRows();
    project.observer().updateTransportSwitches();
}

int trackEdit(Project& project, InfoPanelAsk& ask, int line, QPoint at) {
    const int index = project.activeTrack;
    Track& track = project.track(index);
    ModelObserver& observer = project.observer();
    switch (line) {
        case 0: {
            const auto name = ask.text(at, qText(track.name.view()), kTextLength);
            if (!name) return -1;
            track.name.assign(utf8(*name));
            break;
        }
        case 1: {
            const int channel = std::min<int>(track.channel, ChannelPopup::kThruChannel);
            const ChannelChoice was{channel, track.port};
            const ChannelChoice chosen = ask.channel(at, was, outputPortNames(project));
            if (chosen == was) return -1;
            track.port = static_cast<std::uint8_t>(std::clamp(chosen.port, 0, kOutputPorts - 1));
            track.channel =
                static_cast<std::uint8_t>(std::clamp(chosen.channel, 0, ChannelPopup::kThruChannel));
            trackRouteChanged(project, index);
            break;
        }
        case 2:
            // Without a fixed channel there is no program to choose.
            if (!track.hasFixedChannel()) return -1;
            if (!ask.program(at, project, index)) return -1;
            if (track.program >= 0) observer.sendTrackProgram(index);
            break;
        case 3: {
            const int shift = std::clamp(ask.number(at, track.shift, -kMaxShift, kMaxShift),
                                         -kMaxShift, kMaxShift);
            if (shift == track.shift) return -1;
            track.shift = static_cast<std::int16_t>(shift);
            break;
        }
        default:
            return -1;
    }
    observer.redrawTrackHeader(index);
    observer.redrawInfoTrackSection();
    return kTrackSection;
}

int sequenceEdit(Project& project, InfoPanelAsk& ask, int line, QPoint at) {
    const SelectionSummary& marked = project.selection;
    if (!marked.somethingMarked) return -1;
    switch (line) {
        case 0: {
            const auto name = ask.text(at, qText(marked.name.view()), kTextLength);
            if (!name) return -1;
            renameMarkedSequences(project, utf8(*name));
            break;
        }
        case 1: {
            const int semitones = std::clamp(
                ask.number(at, marked.transpose, -kMaxTranspose, kMaxTranspose), -kMaxTranspose,
                kMaxTranspose);
            if (semitones == marked.transpose && !marked.transposesDiffer) return -1;
            setMarkedTranspose(project, static_cast<std::int8_t>(semitones));
            break;
        }
        case 2:
            setMarkedMute(project, marked.mute != 0 ? 0 : 1);
            break;
        default:
            return -1;
    }
    project.observer().redrawFlaggedRows();
    summarizeMarkedSequences(project);
    project.observer().redrawInfoSequenceSection();
    return kSequenceSection;
}

}  // namespace

int infoLineAt(QPoint point) {
    const int x = point.x() - 2;
    const int y = point.y() - kLineTop;
    if (x < 0 || y < 0) return -1;
    const int section = x / kSectionWidth;
    const int line = y / kLineHeight;
    if (section >= kInfoSections || line >= 4) return -1;
    return section * 10 + line;
}

int editInfoLine(Project& project, InfoPanelAsk& ask, int line, QPoint at) {
    if (line < 0) return -1;
    const int inSection = line % 10;
    // Every edit of the panel is one step, named after its section.
    constexpr int kLabels[] = {kLabelChangeSong, kLabelEditMarkers, kLabelChangeTrack,
                               kLabelChangeSequence};
    const int section = line / 10;
    const int label = section >= 0 && section < 4 ? kLabels[section] : kLabelChangeSong;
    StepRecording step(project, label, facet::kSequences | facet::kSongValues | facet::kMixer);
    switch (line / 10) {
        case kSongSection:
            return songEdit(project, ask, inSection, at);
        case kEditSection:
            return markerEdit(project, ask, inSection, at);
        case kTrackSection:
            return trackEdit(project, ask, inSection, at);
        case kSequenceSection:
            return sequenceEdit(project, ask, inSection, at);
        default:
            return -1;
    }
}

QStringList outputPortNames(const Project& project) {
    QStringList names;
    for (int port = 0; port < kOutputPorts; ++port) {
        const auto& cluster = project.ports.output(port).clusterName;
        QString name = QString::number(port + 1);
        if (!cluster.empty()) name += QStringLiteral(": ") + qText(cluster.view());
        names << name;
    }
    return names;
}

}  // namespace trelvo::gui
