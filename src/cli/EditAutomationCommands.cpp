/*
 * Provides the edit-script commands for automation curves. addAutomationCommands registers each
 * name with its parameter list and handler, and the handlers fetch arguments by position, so both
 * must agree on the order. The point commands name their curve by port, channel and type, while
 * copy, paste and delete share onShownCurve, which finds the curve through the active track. These
 * handlers finish by requesting a redraw for the port and channel and then calling
 * redrawFlaggedRows.
 */
#include <optional>

#include "cli/EditCommandTable.h"
#include "cli/EditContext.h"
#include "mixer/Automation.h"
#include "model/PortTable.h"
#include "project/AutomationCommands.h"
#include "project/Project.h"

namespace trelvo::cli {

namespace {

// Drawing and erasing points in an automation row.

EditStatus addPoint(EditContext& context, const EditArguments& args) {
    // Positions follow the "auto-point" entry: PORT, CHANNEL, TYPE, POSITION, VALUE. The result of
    // addAutomationPoint is discarded, so the command reports done whatever it returns.
    const int port = intOf(args[0]);
    const int channel = intOf(args[1]);
    (void)context.project.automation.addAutomationPoint(port, channel, intOf(args[2]),
                                                        tickOf(args[3]), intOf(args[4]));
    requestAutomationRedraw(context.project, port, channel);
    context.project.observer().redrawFlaggedRows();
    return EditStatus::done();
}

EditStatus removePoints(EditContext& context, const EditArguments& args) {
    const int port = intOf(args[0]);
    const int channel = intOf(args[1]);
    // Here args[3] and args[4] are FROM and TO, handed on in the order the script gave them.
    context.project.automation.removePointsInRange(port, channel, intOf(args[2]), tickOf(args[3]),
                                                   tickOf(args[4]));
    requestAutomationRedraw(context.project, port, channel);
    context.project.observer().redrawFlaggedRows();
    return EditStatus::done();
}

// The Track Automation menu's Copy, Paste and Delete act on the curve the
// active track shows, and do nothing when it shows none.
template <class Act>
EditStatus onShownCurve(EditContext& context, Act act) {
    Project& project = context.project;
    const std::optional<CurveAddress> curve = shownCurve(project.track(project.activeTrack));
    // A track that shows no curve is not an error: the script goes on with status done, and
    // neither `act` nor a redraw runs.
    if (!curve) return EditStatus::done();
    act(project.automation, *curve);
    // `curve` is a local copy of the address, so its port and channel can still be read after
    // `act` has freed the curve itself.
    requestAutomationRedraw(project, curve->port, curve->channel);
    project.observer().redrawFlaggedRows();
    return EditStatus::done();
}

EditStatus copyCurve(EditContext& context, const EditArguments&) {
    return onShownCurve(context, [](Automation& automation, const CurveAddress& curve) {
        automation.copyCurve(curve.port, curve.channel, curve.type);
    });
}

EditStatus pasteCurve(EditContext& context, const EditArguments&) {
    return onShownCurve(context, [](Automation& automation, const CurveAddress& curve) {
        automation.pasteCurve(curve.port, curve.channel, curve.type);
    });
}

EditStatus deleteCurve(EditContext& context, const EditArguments&) {
    return onShownCurve(context, [](Automation& automation, const CurveAddress& curve) {
        automation.freeCurve(curve.port, curve.channel, curve.type);
    });
}

// Works on the active track as a whole, so unlike the curve commands it does not ask shownCurve
// first, and it requests no redraw here. getFrom follows the same pattern.
EditStatus convert(EditContext& context, const EditArguments&) {
    convertToSequence(context.project, context.project.activeTrack);
    return EditStatus::done();
}

EditStatus getFrom(EditContext& context, const EditArguments&) {
    getFromSequences(context.project, context.project.activeTrack);
    return EditStatus::done();
}

}  // namespace

void addAutomationCommands(EditCommandList& commands) {
    // Numbers start at 0, so the upper bound is the count less one; VALUE below uses its maximum
    // directly. These three specifications are shared by both point commands, which keeps their
    // ranges alike.
    const EditParam port = number("PORT", 0, kOutputPorts - 1);
    const EditParam channel = number("CHANNEL", 0, kAutomationChannels - 1);
    const EditParam type = number("TYPE", 0, kAutomationTypes - 1);
    commands.push_back(
        {"auto-point",
         {port, channel, type, tickParam("POSITION"), number("VALUE", 0, kAutomationValueMax)},
         addPoint});
    commands.push_back(
        {"auto-remove", {port, channel, type, tickParam("FROM"), tickParam("TO")}, removePoints});
    // The empty parameter lists match handlers that ignore their arguments: the target comes from
    // the project's active track.
    commands.push_back({"auto-copy", {}, copyCurve});
    commands.push_back({"auto-paste", {}, pasteCurve});
    commands.push_back({"auto-delete", {}, deleteCurve});
    commands.push_back({"auto-convert", {}, convert});
    commands.push_back({"auto-get", {}, getFrom});
}

}  // namespace trelvo::cli
