/*
 * Runs the track commands of a script: adding, deleting, moving, muting and setting fields.
 * Commands that take a track number have it checked before anything changes, while duplicate and
 * delete act on the active track. After the list of tracks, a port or a channel changes,
 * rebuildStrips is called so the mixer strips match. track-set is the widest path: the field picks
 * a parameter, the value is bound against it, the field is written and the affected views are
 * redrawn.
 */
#include <string_view>

#include "catalog/Catalog.h"
#include "cli/EditCommandTable.h"
#include "cli/EditContext.h"
#include "model/PortTable.h"
#include "model/Tracks.h"
#include "project/MixerCommands.h"
#include "project/Project.h"

namespace trelvo::cli {

namespace {

constexpr int kReallyDeleteTrack = 61;
constexpr int kYesNo = 62;
// The number of the first button, as EditRequester counts; it must stay in step with the button
// order in the text passed to askQuestion.
constexpr int kYes = 1;

// The fields of track-set in the order of its choice param.
enum class TrackField : int {
    Name,
    Port,
    Channel,
    BankMsb,
    BankLsb,
    Program,
    Shift,
    AutomationLane
};
// The place of a word here is cast to TrackField, so a new field must go in at the same place in
// both, with a case in fieldParam and in set.
constexpr std::string_view kTrackFields =
    "name|port|channel|bank_msb|bank_lsb|program|shift|automation_lane";

// What the info panel and the program choice accept; channel 16 is "Thru".
EditParam fieldParam(TrackField field) {
    switch (field) {
        case TrackField::Name:
            return text("VALUE");
        case TrackField::Port:
            return number("VALUE", 0, kOutputPorts - 1);
        case TrackField::Channel:
            return number("VALUE", 0, kNoFixedChannel);
        case TrackField::BankMsb:
        case TrackField::BankLsb:
        case TrackField::Program:
            // -1 lies below the 0 to 127 of a MIDI value and still fits the signed byte it is cast
            // to; for the program, set takes it as nothing to send.
            return number("VALUE", -1, 127);
        case TrackField::Shift:
            return number("VALUE", -1024, 1024);
        // Leaves the switch for the return below, which also gives the function a result for a
        // value that no case covers.
        case TrackField::AutomationLane:
            break;
    }
    return number("VALUE", 0, kAutomationTypes);
}

EditStatus add(EditContext& context, const EditArguments&) {
    addTrack(context.project);
    rebuildStrips(context.project);
    return EditStatus::done();
}

EditStatus duplicate(EditContext& context, const EditArguments&) {
    duplicateTrack(context.project, context.project.activeTrack);
    rebuildStrips(context.project);
    return EditStatus::done();
}

// Track > Delete: asks first when the active track holds sequences.
EditStatus remove(EditContext& context, const EditArguments&) {
    Project& project = context.project;
    const int track = project.activeTrack;
    // A track without sequences is deleted without a question, and an answer queued for it then
    // waits for the next question. A refusal still counts as done, so the script goes on.
    if (project.track(track).sequences != nullptr &&
        project.requester().askQuestion(catalogText(kReallyDeleteTrack), catalogText(kYesNo)) !=
            kYes)
        return EditStatus::done();
    deleteTrack(project, track);
    rebuildStrips(project);
    return EditStatus::done();
}

EditStatus move(EditContext& context, const EditArguments& args) {
    // FROM and TO are both checked before the move, so a bad TO leaves the track order as it was.
    for (int i = 0; i < 2; ++i) {
        EditStatus inUse = checkTrack(context.project, args[static_cast<std::size_t>(i)].number);
        if (!inUse.ok()) return inUse;
    }
    moveTrack(context.project, intOf(args[0]), intOf(args[1]));
    rebuildStrips(context.project);
    return EditStatus::done();
}

EditStatus mute(EditContext& context, const EditArguments& args) {
    EditStatus inUse = checkTrack(context.project, args[0].number);
    if (!inUse.ok()) return inUse;
    toggleMute(context.project, intOf(args[0]));
    return EditStatus::done();
}

EditStatus solo(EditContext& context, const EditArguments& args) {
    EditStatus inUse = checkTrack(context.project, args[0].number);
    if (!inUse.ok()) return inUse;
    soloTrack(context.project, intOf(args[0]));
    return EditStatus::done();
}

EditStatus unmute(EditContext& context, const EditArguments&) {
    unmuteAll(context.project);
    return EditStatus::done();
}

EditStatus set(EditContext& context, const EditArguments& args) {
    Project& project = context.project;
    EditStatus inUse = checkTrack(project, args[0].number);
    if (!inUse.ok()) return inUse;
    const auto field = static_cast<TrackField>(args[1].number);
    EditArgument given;
    // The value word is bound here with the limits of the chosen field, before the track is
    // touched: 200 for program fails and leaves the track unchanged.
    EditStatus bound =
        bindArgument(fieldParam(field), ScriptWord{args[2].text, args[2].quoted}, given);
    if (!bound.ok()) return bound;
    const int index = intOf(args[0]);
    Track& track = project.track(index);
    const int value = intOf(given);
    ModelObserver& observer = project.observer();
    switch (field) {
        case TrackField::Name:
            track.name.assign(given.text);
            break;
        case TrackField::Port:
        case TrackField::Channel:
            if (field == TrackField::Port) {
                track.port = static_cast<std::uint8_t>(value);
            } else {
                track.channel = static_cast<std::uint8_t>(value);
            }
            // Strips follow the tracks' ports and channels; Thru follows the port.
            rebuildStrips(project);
            // The request comes before redrawFlaggedRows, which is there to draw the rows flagged
            // by then.
            project.row(index).requestRedraw(RedrawRequest::Header);
            observer.redrawFlaggedRows();
            observer.updateTransportSwitches();
            break;
        case TrackField::BankMsb:
            track.bankMsb = static_cast<std::int8_t>(value);
            break;
        case TrackField::BankLsb:
            track.bankLsb = static_cast<std::int8_t>(value);
            break;
        case TrackField::Program:
            track.program = static_cast<std::int8_t>(value);
            // Zero is a valid program and is sent; -1 is stored but sends nothing.
            if (value >= 0) observer.sendTrackProgram(index);
            break;
        case TrackField::Shift:
            track.shift = static_cast<std::int16_t>(value);
            break;
        case TrackField::AutomationLane:
            track.automationLane = static_cast<std::uint8_t>(value);
            project.row(index).requestRedraw(RedrawRequest::Header);
            observer.redrawFlaggedRows();
            break;
    }
    // Reached by every field, so name, bank and shift need no redraw of their own above.
    observer.redrawTrackHeader(index);
    observer.redrawInfoTrackSection();
    return EditStatus::done();
}

}  // namespace

void addTrackCommands(EditCommandList& commands) {
    const EditParam track = trackParam("T");
    commands.push_back({"track-add", {}, add});
    commands.push_back({"track-duplicate", {}, duplicate});
    commands.push_back({"track-delete", {}, remove});
    commands.push_back({"track-move", {trackParam("FROM"), trackParam("TO")}, move});
    commands.push_back({"track-mute", {track}, mute});
    commands.push_back({"track-solo", {track}, solo});
    commands.push_back({"unmute-all", {}, unmute});
    commands.push_back({"track-set", {track, choice("FIELD", kTrackFields), value("VALUE")}, set});
}

}  // namespace trelvo::cli
