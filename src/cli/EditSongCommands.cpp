/*
 * Gives scripts the song settings, the loop, the markers and the settings of marked sequences.
 * addSongCommands pairs each name with parameters whose ranges bound the arguments, and handlers
 * rely on those ranges when they narrow numbers. Marker commands reach a marker in two ways:
 * marker-remove wants one at the exact position, while the set commands take the one in force
 * there. marker-add has to bind its value itself, because the permitted value depends on the
 * marker type. songLength and loop write the project directly and then tell its observer what to
 * redraw.
 */
#include <string>

#include "cli/EditCommandTable.h"
#include "cli/EditContext.h"
#include "model/Markers.h"
#include "model/SequenceSelection.h"
#include "project/Project.h"

namespace trelvo::cli {

namespace {

// The number of the chosen word is cast to MarkerType, and MarkerType indexes kTypeNames, so both
// lists and the enum must keep one order.
constexpr std::string_view kMarkerTypes = "tempo|signature|text";
constexpr std::string_view kTypeNames[] = {"tempo", "signature", "text"};

// The info panel's song section: title and length.

EditStatus songName(EditContext& context, const EditArguments& args) {
    context.project.name.assign(args[0].text);
    return EditStatus::done();
}

EditStatus songLength(EditContext& context, const EditArguments& args) {
    // The range 40 to 4000 set in addSongCommands fits 16 bits, so the cast loses nothing.
    context.project.songLength = static_cast<std::uint16_t>(args[0].number);
    context.project.observer().redrawBarRuler();
    context.project.observer().redrawScrollers();
    return EditStatus::done();
}

// Relates two arguments, which the range of a single parameter cannot do. Equal positions fail
// too: START 960 with END 960 is refused, END 961 passes.
EditStatus checkLoop(const EditArguments& args) {
    if (args[1].number > args[0].number) return EditStatus::done();
    return EditStatus::failed("the loop must end after it starts");
}

EditStatus loop(EditContext& context, const EditArguments& args) {
    LoopRange& range = context.project.loop;
    range.start = tickOf(args[0]);
    range.end = tickOf(args[1]);
    range.enabled = static_cast<std::uint16_t>(args[2].number);
    context.project.observer().redrawBarRuler();
    context.project.observer().updateTransportSwitches();
    return EditStatus::done();
}

// The first marker of the type at exactly the position.
EditStatus findMarker(const Project& project, MarkerType type, std::int64_t position,
                      Marker*& marker) {
    // The caller's pointer is the loop variable: on success it stays on the match, and after a
    // failed search it is null.
    for (marker = project.markers.head(); marker != nullptr; marker = marker->next) {
        if (marker->type == type && marker->position == position) return EditStatus::done();
    }
    return EditStatus::failed("there is no " + std::string(kTypeNames[static_cast<int>(type)]) +
                              " marker at " + std::to_string(position));
}

// Alt-click in a marker lane creates at the edit position and the popup then
// sets the value; the script's position stands in for the edit position only
// while the marker is made.
EditStatus markerAdd(EditContext& context, const EditArguments& args) {
    Project& project = context.project;
    const auto type = static_cast<MarkerType>(args[0].number);
    EditArgument given;
    // The command table can state just a generic VALUE, so the true limits are chosen here from
    // the type: BPM for tempo, beats for signature, free text otherwise.
    const EditParam valueParam = type == MarkerType::Tempo ? number("BPM", kMinTempo, kMaxTempo)
                                 : type == MarkerType::Signature
                                     ? number("BEATS", kMinBeatsPerBar, kMaxBeatsPerBar)
                                     : text("TEXT");
    // Binding comes before createMarker, so a value out of range fails the command without leaving
    // a new marker behind.
    EditStatus bound = bindArgument(valueParam, ScriptWord{args[2].text, args[2].quoted}, given);
    if (!bound.ok()) return bound;
    const Tick editPosition = project.editPosition;
    // createMarker is given no position of its own, hence the swap. With the edit position at 960
    // and P at 3840, it is 3840 during the call and 960 again right after, before either return
    // below.
    project.editPosition = tickOf(args[1]);
    Marker* marker = createMarker(project, type);
    project.editPosition = editPosition;
    if (marker == nullptr) {
        // Out of memory, already shown: the markers in force are taken again
        // at the edit position all the same.
        setCurrentMarkers(project, editPosition);
        return EditStatus::done();
    }
    // given holds a number for tempo and signature and a text for the text type, matching the
    // parameter bound above.
    switch (type) {
        case MarkerType::Tempo:
            (void)setMarkerTempo(project, *marker, intOf(given));
            break;
        case MarkerType::Signature:
            (void)setMarkerBeats(project, *marker, intOf(given));
            break;
        case MarkerType::Text:
            (void)setMarkerText(project, *marker, given.text);
            break;
    }
    return EditStatus::done();
}

// The info panel edits the marker in force at the edit position; the
// script's position stands in for it.
EditStatus findMarkerInForce(const Project& project, MarkerType type, Tick position,
                             Marker*& marker) {
    // The marker need not stand at the position itself, so the set commands can name a place after
    // it.
    marker = markerInForce(project, type, position);
    if (marker != nullptr) return EditStatus::done();
    return EditStatus::failed("no " + std::string(kTypeNames[static_cast<int>(type)]) +
                              " marker is in force at " + std::to_string(position));
}

EditStatus markerSetTempo(EditContext& context, const EditArguments& args) {
    Marker* marker = nullptr;
    EditStatus found =
        findMarkerInForce(context.project, MarkerType::Tempo, tickOf(args[0]), marker);
    if (!found.ok()) return found;
    (void)setMarkerTempo(context.project, *marker, intOf(args[1]));
    return EditStatus::done();
}

EditStatus markerSetBeats(EditContext& context, const EditArguments& args) {
    Marker* marker = nullptr;
    EditStatus found =
        findMarkerInForce(context.project, MarkerType::Signature, tickOf(args[0]), marker);
    if (!found.ok()) return found;
    (void)setMarkerBeats(context.project, *marker, intOf(args[1]));
    return EditStatus::done();
}

EditStatus markerRemove(EditContext& context, const EditArguments& args) {
    Marker* marker = nullptr;
    EditStatus found = findMarker(context.project, static_cast<MarkerType>(args[0].number),
                                  args[1].number, marker);
    if (!found.ok()) return found;
    // A false result is the refusal to delete, passed on as a failed status so that the script
    // stops there.
    if (!deleteMarker(context.project, *marker))
        return EditStatus::failed("a marker at 0 cannot be removed");
    return EditStatus::done();
}

// The info panel's sequence section: only while sequences are marked.

EditStatus rename(EditContext& context, const EditArguments& args) {
    renameMarkedSequences(context.project, args[0].text);
    showMarkedSummary(context.project);
    return EditStatus::done();
}

EditStatus transpose(EditContext& context, const EditArguments& args) {
    // The range -24 to 24 from the command table fits a signed byte.
    setMarkedTranspose(context.project, static_cast<std::int8_t>(args[0].number));
    showMarkedSummary(context.project);
    return EditStatus::done();
}

EditStatus sequenceMute(EditContext& context, const EditArguments& args) {
    setMarkedMute(context.project, static_cast<std::uint16_t>(args[0].number));
    showMarkedSummary(context.project);
    return EditStatus::done();
}

}  // namespace

void addSongCommands(EditCommandList& commands) {
    const EditParam position = positionParam("P");
    commands.push_back({"song-name", {text("TEXT")}, songName});
    commands.push_back({"song-length", {number("BEATS", 40, 4000)}, songLength});
    // checkLoop travels with the entry, as loop itself stores the positions without comparing
    // them.
    commands.push_back({"loop",
                        {positionParam("START"), positionParam("END"), number("ON", 0, 1)},
                        loop,
                        false,
                        checkLoop});
    // VALUE is not tied to a type at this point; markerAdd binds it again once TYPE is known.
    commands.push_back(
        {"marker-add", {choice("TYPE", kMarkerTypes), position, value("VALUE")}, markerAdd});
    commands.push_back(
        {"marker-set-tempo", {position, number("BPM", kMinTempo, kMaxTempo)}, markerSetTempo});
    commands.push_back({"marker-set-beats",
                        {position, number("BEATS", kMinBeatsPerBar, kMaxBeatsPerBar)},
                        markerSetBeats});
    commands.push_back({"marker-remove", {choice("TYPE", kMarkerTypes), position}, markerRemove});
    commands.push_back({"rename", {text("TEXT")}, rename});
    commands.push_back({"transpose", {number("N", -24, 24)}, transpose});
    commands.push_back({"seq-mute", {number("MUTE", 0, 1)}, sequenceMute});
}

}  // namespace trelvo::cli
