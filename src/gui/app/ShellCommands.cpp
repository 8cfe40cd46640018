/*
 * Carries out menu and keyboard commands on the project. A menu code is tried against the program
 * and file commands first, and only an unclaimed code from 400 to 519 goes on to the arrange
 * commands; keys take a path of their own, with an action and an argument. The commands work on
 * the project or its view, and the display is brought up to date through the observer or the
 * shell's windows. Arrange commands that leave their switch by break share a closing step that
 * refreshes the selection summary.
 */
#include "gui/app/ShellCommands.h"

#include <algorithm>
#include <optional>

#include "catalog/Catalog.h"
#include "gui/app/ShellTexts.h"
#include "editing/SequenceQuantize.h"
#include "files/ProjectCommands.h"
#include "gui/app/MenuTable.h"
#include "gui/arrange/ArrangeFollow.h"
#include "gui/arrange/ArrangeLayout.h"
#include "midi/PortSends.h"
#include "midi/TransportCommands.h"
#include "project/AutomationCommands.h"
#include "project/MixerCommands.h"
#include "model/Markers.h"
#include "project/Project.h"
#include "model/SequenceCommands.h"
#include "model/SequenceSelection.h"
#include "model/SequenceSplitting.h"
#include "model/Tracks.h"
#include "midi/SysExSending.h"

namespace trelvo::gui {

namespace {

// The keys shrink the rows and zoom out only from above these values; the
// sliders reach further down (kMinTrackHeight, kMinZoom).
constexpr int kRowShrinkKeyFloor = 15;
constexpr int kZoomOutKeyFloor = 4;

// File work shows the busy pointer from start to end.
class Busy {
public:
    // Pairing the two calls in constructor and destructor clears the pointer on every way out of
    // the scope. Copying is deleted because a second destructor would clear it a second time.
    explicit Busy(ShellWindows& windows) : windows_(windows) { windows_.setBusy(true); }
    ~Busy() { windows_.setBusy(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    ShellWindows& windows_;
};

// Only answer 1 counts as Yes; every other number, such as the 0 QtRequester returns when no
// button matches, is a refusal.
bool askYes(Project& project, int question) {
    return project.requester().askQuestion(catalogText(question), catalogText(text::kYesNo)) == 1;
}

// With everyTrack the loop runs from 0 to lastTrack() inclusive; otherwise both bounds are the
// active track and it runs once. Each header is redrawn as its lane changes, the arrange area just
// once at the end.
void showLane(Project& project, int lane, bool everyTrack) {
    const int first = everyTrack ? 0 : project.activeTrack.load();
    const int last = everyTrack ? project.lastTrack() : first;
    for (int track = first; track <= last; ++track) {
        project.track(track).automationLane = static_cast<std::uint8_t>(lane);
        project.observer().redrawTrackHeader(track);
    }
    project.observer().redrawArrange();
}

// Runs act on the curve the active track shows, and does nothing at all when it shows none. The
// address is a local value, so its port and channel still serve the redraw after act has freed the
// curve.
template <class Act>
void onShownCurve(Project& project, Act act) {
    const std::optional<CurveAddress> curve = shownCurve(project.track(project.activeTrack));
    if (!curve) return;
    act(project.automation, *curve);
    requestAutomationRedraw(project, curve->port, curve->channel);
    project.observer().redrawFlaggedRows();
}

// The result says whether the code belongs here, not whether anything was done: a declined
// question or file request still returns true, so that runMenuCommand does not try the code again
// as an arrange command.
bool runProjectCommand(ShellCommandContext& context, int code) {
    Project& project = context.project;
    FileCommandContext& files = context.files;
    switch (code) {
        case code::kAbout:
            context.windows.showAbout();
            return true;
        case code::kEnvironment:
        case code::kSettings:
        case code::kSysExManager:
        case code::kMixer:
        case code::kTransformer:
            context.windows.openToolWindow(code);
            return true;
        case code::kSnapshot:
            context.windows.snapshotAllWindows();
            return true;
        case code::kQuit:
            context.windows.askQuit(text::kReallyQuit, text::kQuitButtons);
            return true;
        case code::kNew: {
            // The braces around this case are required, as C++ forbids jumping to a later label
            // past the initialization of busy. They also end the busy pointer before the switch is
            // left.
            Busy busy(context.windows);
            newProjectCommand(files);
            return true;
        }
        case code::kLoad:
            // Busy starts only after askLoadFile has agreed, so the busy pointer covers the
            // loading and not the asking.
            if (askLoadFile(files, FileKind::Project)) {
                Busy busy(context.windows);
                loadProjectFromPath(files);
            }
            return true;
        case code::kSave: {
            Busy busy(context.windows);
            saveProjectCommand(files);
            return true;
        }
        case code::kSaveAs:
            saveProjectAsCommand(files);
            return true;
        case code::kSaveStart:
            saveAsStartProjectCommand(files);
            return true;
        case code::kImportSmf:
            importSmfCommand(files);
            return true;
        case code::kExportSmf:
            exportSmfCommand(files);
            return true;
        case code::kSendPrograms:
            for (int track = 0; track < project.trackCount; ++track)
                sendTrackProgram(project, track);
            return true;
        case code::kSendSysEx:
            if (askYes(project, text::kReallySendSysEx)) sendAllSysEx(project);
            return true;
        case code::kSendMix:
            sendMix(project);
            return true;
        case code::kAllNotesOff:
            allNotesOff(project);
            return true;
        default:
            return false;
    }
}

void deleteActiveTrack(Project& project) {
    const int track = project.activeTrack;
    // A track without sequences goes without a question, since the first test fails before the
    // requester is called. With sequences, any answer but Yes returns early and leaves both the
    // track and the strips as they were.
    if (project.track(track).sequences != nullptr &&
        project.requester().askQuestion(catalogText(text::kReallyDeleteTrack), catalogText(text::kYesNo)) != 1)
        return;
    deleteTrack(project, track);
    rebuildStrips(project);
}

void quantize(ShellCommandContext& context) {
    if (context.project.playerRunning()) return;
    Project& project = context.project;
    // The answer may come after runArrangeCommand has finished its closing summary, so the
    // callback refreshes the summary and the info section itself. It holds project by reference,
    // which must therefore outlive the open popup.
    context.windows.askQuantizeGrid([&project](int grid) {
        // The player may have started while the popup was open.
        if (project.playerRunning()) return;
        quantizeMarkedSequences(project, grid);
        summarizeMarkedSequences(project);
        project.observer().redrawInfoSequenceSection();
    });
}

void runArrangeCommand(ShellCommandContext& context, int code, bool shift) {
    Project& project = context.project;
    const int active = project.activeTrack;
    // A lane code gives 0 or more, a negative result means some other command. Lane changes return
    // here and skip the closing summary; shift applies the lane to all tracks and has no effect on
    // the other commands.
    if (const int lane = automationLaneFor(code); lane >= 0) {
        showLane(project, lane, shift);
        return;
    }
    switch (code) {
        case code::kTrackAdd:
            addTrack(project);
            rebuildStrips(project);
            break;
        case code::kTrackDuplicate:
            duplicateTrack(project, active);
            rebuildStrips(project);
            break;
        case code::kTrackDelete:
            deleteActiveTrack(project);
            break;
        case code::kTrackMute:
            toggleMute(project, active);
            break;
        case code::kTrackSolo:
            soloTrack(project, active);
            break;
        case code::kAllMutesOff:
            unmuteAll(project);
            break;
        case code::kCurveCopy:
            onShownCurve(project, [](Automation& a, const CurveAddress& c) {
                a.copyCurve(c.port, c.channel, c.type);
            });
            break;
        case code::kCurvePaste:
            onShownCurve(project, [](Automation& a, const CurveAddress& c) {
                a.pasteCurve(c.port, c.channel, c.type);
            });
            break;
        case code::kCurveDelete:
            onShownCurve(project, [](Automation& a, const CurveAddress& c) {
                a.freeCurve(c.port, c.channel, c.type);
            });
            break;
        case code::kCurveToSequence:
            convertToSequence(project, active);
            break;
        case code::kCurveFromSequences:
            getFromSequences(project, active);
            break;
        case code::kMarkAllInTrack:
            markTrackSequences(project, active);
            break;
        case code::kMarkAllInSong:
            for (int track = 0; track < project.trackCount; ++track)
                markTrackSequences(project, track);
            break;
        case code::kMarkFromPosition:
            markFromPosition(project, project.editPosition);
            break;
        case code::kSetLoopAroundMarked:
            setLoopAroundMarked(project);
            break;
        case code::kSeqCopy:
            copySequences(project);
            break;
        case code::kSeqPaste:
            pasteSequences(project, project.editPosition);
            break;
        case code::kSeqDelete:
            deleteMarkedSequences(project);
            break;
        case code::kSeqQuantize:
            quantize(context);
            break;
        case code::kSeqSplit:
            splitMarkedSequences(project, project.editPosition);
            break;
        case code::kSeqSubdivide:
            subdivideSequence(project, project.activeSequence, project.editPosition);
            break;
        case code::kSeqMerge:
            mergeMarkedSequences(project);
            break;
        case code::kSeqAliasToReal:
            aliasToReal(project);
            break;
        default:
            // An unknown code returns instead of breaking, so it causes neither a new summary nor
            // a redraw.
            return;
    }
    // Reached after every case above that breaks, including those like mute that leave the marking
    // alone, so a new sequence command needs no refresh of its own.
    summarizeMarkedSequences(project);
    project.observer().redrawInfoSequenceSection();
}

void scrollBy(Project& project, int direction) {
    ArrangeViewState& view = project.view;
    // One step is a third of the visible beats: with 12 visible it is 4 beats. Scrolling left from
    // beat 2 would give -2, which the next line raises to 0; there is no limit to the right.
    const Tick step = static_cast<Tick>(view.visibleBeats / 3) * kTicksPerBeat;
    view.arrangeLeftTick = std::max<Tick>(0, view.arrangeLeftTick + direction * step);
    // The new left edge must be stored before this call and the redraws, as they work from the
    // view state.
    checkFollow(project);
    project.observer().redrawArrange();
    project.observer().redrawBarRuler();
}

}  // namespace

void runMenuCommand(ShellCommandContext& context, int code, bool shift) {
    if (runProjectCommand(context, code)) return;
    // Both ends belong to the range: 519 is passed on, 520 is dropped without effect.
    if (code >= 400 && code <= 519) runArrangeCommand(context, code, shift);
}

void runKeyCommand(ShellCommandContext& context, KeyCommand command) {
    Project& project = context.project;
    const TransportLinks& links = context.transport;
    // Read once on entry, so that the relative jump and the marker searches start from one fixed
    // position even if songPosition changes meanwhile.
    const Tick position = project.songPosition.load();
    ArrangeViewState& view = project.view;
    switch (command.action) {
        case KeyAction::None:
            break;
        case KeyAction::LocateToTextMarker:
            locateToTextMarker(project, links, command.argument);
            break;
        case KeyAction::StartRecording:
            // A start key is ignored while the player runs: it neither restarts it nor turns
            // playback into recording. Only the toggle below uses the same key action to stop.
            if (!project.playerRunning()) startRecording(project, links);
            break;
        case KeyAction::StartPlayback:
            if (!project.playerRunning()) startPlayback(project, links, false);
            break;
        case KeyAction::TogglePlayback:
            if (project.playerRunning()) {
                stopPlayback(project, links);
            } else {
                startPlayback(project, links, false);
            }
            break;
        case KeyAction::StopOrRewind:
            stopOrRewind(project, links);
            break;
        case KeyAction::LocateBy:
            // The argument is a signed distance: from position 960, an argument of -480 locates to
            // 480.
            locate(project, links, position + command.argument);
            break;
        case KeyAction::NextTextMarker:
            locate(project, links, nextTextMarkerPosition(project, position));
            break;
        case KeyAction::PreviousTextMarker:
            locate(project, links, previousTextMarkerPosition(project, position));
            break;
        case KeyAction::DeleteSequences:
            if (project.playerRunning()) break;
            deleteMarkedSequences(project);
            // Keys do not pass through the closing step of runArrangeCommand, so the summary is
            // cleared and redrawn here.
            clearSelectionSummary(project);
            project.observer().redrawFlaggedRows();
            project.observer().redrawInfoSequenceSection();
            break;
        case KeyAction::PreviousTrack:
            // Stepping stops at track 0 and, in the next case, at lastTrack(); it does not wrap
            // around.
            if (project.activeTrack > 0) setActiveTrack(project, project.activeTrack - 1);
            break;
        case KeyAction::NextTrack:
            if (project.activeTrack < project.lastTrack())
                setActiveTrack(project, project.activeTrack + 1);
            break;
        case KeyAction::TrackHeightBy: {
            const int height = view.trackHeight + command.argument;
            // The floor is compared with the height before the step, so a step may still land
            // below it: 16 with an argument of -4 goes on to the clamp as 12. At 15 or less a
            // shrinking key does nothing, while a growing one still works.
            if (command.argument < 0 && view.trackHeight <= kRowShrinkKeyFloor) break;
            view.trackHeight = static_cast<std::uint16_t>(std::clamp(height, kMinTrackHeight, kMaxTrackHeight));
            context.windows.fitArrangeRows();
            break;
        }
        case KeyAction::ScrollRight:
            scrollBy(project, 1);
            break;
        case KeyAction::ScrollLeft:
            scrollBy(project, -1);
            break;
        case KeyAction::ZoomBy: {
            if (command.argument < 0 && view.arrangeZoom <= kZoomOutKeyFloor) break;
            // The sum is formed and clamped as int before it is narrowed to sixteen bits; a
            // negative sum stored directly would wrap to a huge zoom. As with the height, the
            // floor test looks at the old value: 5 with -1 gives 4, and the next such key is
            // ignored.
            const int zoom = std::clamp(view.arrangeZoom + command.argument, kMinZoom, kMaxZoom);
            view.arrangeZoom = static_cast<std::uint16_t>(zoom);
            project.observer().redrawArrange();
            project.observer().redrawBarRuler();
            break;
        }
    }
}

}  // namespace trelvo::gui
