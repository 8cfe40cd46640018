/*
 * Turns the project's current state into the label and value strings of the info panel.
 * infoPanelContent() builds the four sections afresh on each call and keeps nothing, so newer
 * values need only another call. Labels come from the text catalog by number, and missing markers
 * give empty values instead of an error.
 */
#include "gui/transport/InfoPanelContent.h"

#include "catalog/Catalog.h"
#include "model/PositionText.h"
#include "model/Project.h"

namespace trelvo::gui {

namespace {

// Catalog numbers of the labels and of the words used as values. label() passes them on as they
// are, so they must match the catalog's numbering.
enum Text : int {
    kTitle = 83,
    kLength = 84,
    kEditPosition = 85,
    kTempo = 86,
    kSignature = 87,
    kText = 88,
    kTrack = 89,
    kChannel = 90,
    kThru = 91,
    kProgram = 92,
    kNotChosen = 93,
    kShift = 94,
    kSequence = 95,
    kTranspose = 96,
    kAliases = 97,
    kMute = 281,
    kOn = 282,
    kOff = 283,
};

const QString kDiffers = QStringLiteral("***");
const QString kUnsetBank = QStringLiteral("**");

QString text(std::string_view utf8) {
    // A string_view need not end in a zero, so its length is passed along.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString label(int number) {
    return text(catalogText(number));
}

// A negative byte means no bank is set; 0 is a real value and shows as 0.
QString bankByte(int value) {
    return value < 0 ? kUnsetBank : QString::number(value);
}

InfoSection songSection(const Project& project) {
    InfoSection section;
    section.lines[0] = {label(kTitle), {text(project.name.view())}};
    section.lines[1] = {label(kLength), {QString::number(project.songLength)}};
    return section;
}

InfoSection editSection(const Project& project) {
    const MarkersInForce& current = project.currentMarkers;
    InfoSection section;
    section.lines[0] = {label(kEditPosition), {}};
    section.lines[1] = {label(kTempo),
                        {current.tempo != nullptr ? QString::number(current.tempo->value) : QString()}};
    section.lines[2] = {label(kSignature), {current.signature != nullptr
                                                ? text(signatureText(*current.signature))
                                                : QString()}};
    // Without a text marker even the label stays away, while tempo and signature keep theirs
    // beside an empty value.
    if (current.text != nullptr) section.lines[3] = {label(kText), {text(current.text->text.view())}};
    return section;
}

InfoSection trackSection(const Project& project) {
    const int active = project.activeTrack;
    const Track& track = project.track(active);
    InfoSection section;
    section.lines[0] = {label(kTrack), {text(track.name.view())}};
    // Channels are stored from 0 and shown from 1, so a stored 9 reads 10. The program number
    // below is shown as stored.
    const QString channel =
        track.hasFixedChannel() ? QString::number(track.channel + 1) : label(kThru);
    section.lines[1] = {label(kChannel),
                        {channel, text(project.ports.output(track.port).clusterName.view())}};
    // A negative program means none is chosen; the bank bytes are then left out too.
    if (track.program < 0) {
        section.lines[2] = {label(kProgram), {label(kNotChosen)}};
    } else {
        section.lines[2] = {label(kProgram),
                            {QString::number(track.program), bankByte(track.bankMsb),
                             bankByte(track.bankLsb)}};
    }
    section.lines[3] = {label(kShift), {QString::number(track.shift)}};
    return section;
}

InfoSection sequenceSection(const Project& project) {
    const SelectionSummary& marked = project.selection;
    InfoSection section;
    section.shown = marked.somethingMarked;
    // The lines stay empty here, and the panel draws just the box.
    if (!section.shown) return section;
    section.lines[0] = {label(kSequence), {marked.namesDiffer ? kDiffers : text(marked.name.view())}};
    section.lines[1] = {label(kTranspose),
                        {marked.transposesDiffer ? kDiffers : QString::number(marked.transpose)}};
    section.lines[2] = {label(kMute), {marked.mutesDiffer ? kDiffers
                                       : marked.mute != 0 ? label(kOn)
                                                          : label(kOff)}};
    section.lines[3] = {label(kAliases), {QString::number(marked.aliasCountTotal)}};
    return section;
}

}  // namespace

std::array<InfoSection, kInfoSections> infoPanelContent(const Project& project) {
    // The order must follow InfoSectionIndex, since the panel uses the array index as section
    // number and as redraw bit.
    return {songSection(project), editSection(project), trackSection(project),
            sequenceSection(project)};
}

}  // namespace trelvo::gui
