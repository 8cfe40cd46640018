/*
 * Turns a click on the info panel into a question and its answer into a change of the project.
 * infoLineAt() codes the clicked line as section * 10 + line, and editInfoLine() splits that code
 * and passes it to the section's edit function. These functions ask through PopupAsker and return
 * at once; the change happens later in the callback. The callbacks hold the project by reference,
 * so it must outlive an open popup, and they look up again whatever may have changed meanwhile.
 */
#include "gui/transport/InfoPanelEdits.h"

#include <algorithm>
#include <string>

#include <QStringList>

#include "gui/transport/InfoPanelContent.h"
#include "project/PanelCommands.h"
#include "model/Markers.h"
#include "project/Project.h"
#include "model/SequenceSelection.h"

namespace trelvo::gui {

namespace {

constexpr int kTextLength = 127;  // a name field's characters
constexpr int kMaxTranspose = 24;

constexpr int kLineTop = 4;  // line 0 starts 4 pixels below the panel's top
constexpr int kLineHeight = 12;
constexpr int kSectionWidth = 150;

QString qText(std::string_view utf8) {
    // A string_view need not end in a zero byte, so the length is passed along.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

void songEdit(Project& project, PopupAsker& ask, int line, QPoint at) {
    if (line == 0) {
        ask.askText(at, qText(project.name.view()), kTextLength,
                    [&project](const QString& title) { setSongName(project, utf8(title)); });
    } else if (line == 1) {
        ask.askNumber(at, project.songLength, kMinSongLength, kMaxSongLength,
                      [&project](int beats) { setSongLength(project, beats); });
    }
}

// The markers in force at the edit position; the core refuses marker edits
// while the player runs, so the popup does not even open then. The answer
// edits the marker in force when it comes.
void markerEdit(Project& project, PopupAsker& ask, int line, QPoint at) {
    if (project.playerRunning()) return;
    // This reference serves only to fill the popup. The callbacks read currentMarkers afresh,
    // since the marker shown may have been replaced by the time the answer comes; if none is in
    // force then, the answer is dropped.
    const MarkersInForce& current = project.currentMarkers;
    switch (line) {
        case 1:
            if (current.tempo == nullptr) return;
            ask.askNumber(at, current.tempo->value, kMinTempo, kMaxTempo, [&project](int bpm) {
                if (Marker* tempo = project.currentMarkers.tempo) setMarkerTempo(project, *tempo, bpm);
            });
            return;
        case 2:
            if (current.signature == nullptr) return;
            ask.askNumber(at, current.signature->beats, kMinBeatsPerBar, kMaxBeatsPerBar, [&project](int beats) {
                if (Marker* signature = project.currentMarkers.signature)
                    setMarkerBeats(project, *signature, beats);
            });
            return;
        case 3:
            if (current.text == nullptr) return;
            ask.askText(at, qText(current.text->text.view()), kTextLength, [&project](const QString& text) {
                if (Marker* marker = project.currentMarkers.text) setMarkerText(project, *marker, utf8(text));
            });
            return;
        default:
            return;
    }
}

// The answers edit the track that was active when the popup opened.
void trackEdit(Project& project, PopupAsker& ask, int line, QPoint at) {
    // The index is copied into the callbacks, so switching the active track while the popup is
    // open does not redirect the answer.
    const int index = project.activeTrack;
    const Track& track = project.track(index);
    switch (line) {
        case 0:
            ask.askText(at, qText(track.name.view()), kTextLength, [&project, index](const QString& name) {
                setTrackName(project, index, utf8(name));
            });
            return;
        case 1: {
            // Channel values above kNoFixedChannel are all offered to the popup as that one
            // choice.
            const int channel = std::min<int>(track.channel, kNoFixedChannel);
            ask.askChannel(at, ChannelChoice{channel, track.port}, outputPortNames(project),
                           [&project, index](ChannelChoice chosen) {
                               setTrackOutput(project, index, chosen.port, chosen.channel);
                           });
            return;
        }
        case 2:
            // Without a fixed channel there is no program to choose.
            if (!track.hasFixedChannel()) return;
            // The callback receives no value: it reads the program from the track, sends it only
            // if it is not negative, and redraws the header and the panel's section in either
            // case.
            ask.askProgram(at, project, index, [&project, index] {
                if (project.track(index).program >= 0) project.observer().sendTrackProgram(index);
                project.observer().redrawTrackHeader(index);
                project.observer().redrawInfoTrackSection();
            });
            return;
        case 3:
            ask.askNumber(at, track.shift, -kMaxTrackShift, kMaxTrackShift,
                          [&project, index](int shift) { setTrackShift(project, index, shift); });
            return;
        default:
            return;
    }
}

// The summary is rebuilt before the sequence section is redrawn; in the other order the section
// would show the values from before the edit.
void afterSequenceEdit(Project& project) {
    project.observer().redrawFlaggedRows();
    summarizeMarkedSequences(project);
    project.observer().redrawInfoSequenceSection();
}

void sequenceEdit(Project& project, PopupAsker& ask, int line, QPoint at) {
    const SelectionSummary& marked = project.selection;
    // With nothing marked the summary describes no sequence, so no popup opens on its values.
    if (!marked.somethingMarked) return;
    switch (line) {
        case 0:
            ask.askText(at, qText(marked.name.view()), kTextLength, [&project](const QString& name) {
                renameMarkedSequences(project, utf8(name));
                afterSequenceEdit(project);
            });
            return;
        case 1:
            ask.askNumber(at, marked.transpose, -kMaxTranspose, kMaxTranspose, [&project](int semitones) {
                const SelectionSummary& now = project.selection;
                // An unchanged number is skipped only when the marked sequences already agree. If
                // they differ, the same number still goes through and gives them all one
                // transpose.
                if (semitones == now.transpose && !now.transposesDiffer) return;
                setMarkedTranspose(project, static_cast<std::int8_t>(semitones));
                afterSequenceEdit(project);
            });
            return;
        case 2:
            // Muting needs no question: the click itself switches, from any nonzero value to 0 and
            // from 0 to 1.
            setMarkedMute(project, marked.mute != 0 ? 0 : 1);
            afterSequenceEdit(project);
            return;
        default:
            return;
    }
}

}  // namespace

int infoLineAt(QPoint point) {
    const int x = point.x() - 2;
    const int y = point.y() - kLineTop;
    // Negative values must go before the division, which rounds toward zero: -1 / 150 would count
    // as section 0.
    if (x < 0 || y < 0) return -1;
    const int section = x / kSectionWidth;
    const int line = y / kLineHeight;
    if (section >= kInfoSections || line >= 4) return -1;
    return section * 10 + line;
}

void editInfoLine(Project& project, PopupAsker& ask, int line, QPoint at) {
    // -1 / 10 is 0, so without this test a miss would be sent to the song section.
    if (line < 0) return;
    const int inSection = line % 10;
    switch (line / 10) {
        case kSongSection:
            songEdit(project, ask, inSection, at);
            return;
        case kEditSection:
            markerEdit(project, ask, inSection, at);
            return;
        case kTrackSection:
            trackEdit(project, ask, inSection, at);
            return;
        case kSequenceSection:
            sequenceEdit(project, ask, inSection, at);
            return;
        default:
            return;
    }
}

QStringList outputPortNames(const Project& project) {
    QStringList names;
    for (int port = 0; port < kOutputPorts; ++port) {
        const auto& cluster = project.ports.output(port).clusterName;
        QString name = QString::number(port + 1);
        // A port without a cluster name keeps its bare number, so the list has an entry for every
        // port and index 0 is always port "1".
        if (!cluster.empty()) name += QStringLiteral(": ") + qText(cluster.view());
        names << name;
    }
    return names;
}

}  // namespace trelvo::gui
