/*
 * Carries out the script commands that work in the sequence editor and adds them to the command
 * table. The open command picks a sequence from a track's list and hands it to the editor session,
 * where the note and controller commands find it again, so a script has to open before it edits.
 * Some functions change the sequence themselves and then update the session's reference or record
 * the edit; others pass the work to an editing command that takes the project and the session.
 * Undo and redo choose between the session's history and the project's by whether the editor is
 * open.
 */
#include <utility>

#include "catalog/Catalog.h"
#include "cli/EditCommandTable.h"
#include "cli/EditContext.h"
#include "editing/ControllerLanes.h"
#include "editing/ControllerOperations.h"
#include "editing/EditorCommands.h"
#include "editing/EditorSession.h"
#include "editing/NoteEditing.h"
#include "editing/NoteMarking.h"
#include "model/EventOrder.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "project/Project.h"

namespace trelvo::cli {

namespace {

constexpr int kAliasQuestion = 237;
constexpr int kAliasButtons = 238;  // Original|Alias to real|Cancel
constexpr int kEditOriginal = 1;
constexpr int kAliasToReal = 2;
constexpr int kMoveNotesLabel = 240;
constexpr int kCreateNoteLabel = 241;
constexpr std::uint8_t kNewNoteVelocity = 100;
constexpr int kUndoWord = 151;
constexpr int kRedoWord = 152;
constexpr int kNothingToUndo = 410;
constexpr int kNothingToRedo = 411;

// Dereferences the session's sequence without a test, so it may be called only while the editor is
// open. The needsEditor flag set in add() makes the edit run check that before the command starts.
Sequence& edited(EditContext& context) {
    return *context.editor.sequence();
}

// "Alias to real" for the one alias the editor was asked to show; its marking
// stays as it was.
Sequence* makeAliasReal(Project& project, Sequence& alias) {
    // The track and the active state are read while the alias still exists, since it is discarded
    // before its replacement is inserted. The copy is made first of all: if that yields null, the
    // function returns with the alias still in its track.
    const int track = alias.track;
    Sequence* real = makeRealCopy(project, alias);
    if (real == nullptr) return nullptr;
    real->marked = alias.marked;
    const bool active = project.activeSequence == &alias;
    project.row(track).requestRedraw(RedrawRequest::Content);
    unlinkSequence(project, alias);
    discardSequence(project, &alias);
    insertIntoTrack(project, track, real);
    // The active pointer referred to the discarded alias, so it has to move to the copy.
    if (active) project.activeSequence = real;
    project.observer().redrawFlaggedRows();
    return real;
}

// An original opens at once, while an alias first puts the question to the requester. Answer 1
// passes the alias itself to the editor and answer 2 replaces it by a real copy, which is then
// opened.
EditStatus open(EditContext& context, const EditArguments& args) {
    Project& project = context.project;
    Sequence* sequence = nullptr;
    EditStatus found = findSequence(project, args[0].number, args[1].number, sequence);
    if (!found.ok()) return found;
    if (sequence->isAlias()) {
        const int answer = project.requester().askQuestion(catalogText(kAliasQuestion),
                                                           catalogText(kAliasButtons));
        if (answer == kAliasToReal) {
            sequence = makeAliasReal(project, *sequence);
        } else if (answer != kEditOriginal) {
            // Any other answer counts as cancelling: the command succeeds, the script goes on and
            // the editor is left as it was. A later line that needs an open editor can then fail.
            return EditStatus::done();
        }
        if (sequence == nullptr) return EditStatus::done();
    }
    context.editor.open(project, *sequence);
    return EditStatus::done();
}

EditStatus close(EditContext& context, const EditArguments&) {
    context.editor.close();
    return EditStatus::done();
}

// With the editor open, its own history; otherwise the project's, saying
// what was undone or redone.
EditStatus undo(EditContext& context, const EditArguments&) {
    if (context.editor.isOpen()) {
        (void)undoCommand(context.project, context.editor);
        return EditStatus::done();
    }
    ProjectHistory& history = context.project.history;
    // The label is fetched before the undo, because afterwards the history stands at a different
    // step and the printed text has to name the one just undone.
    const int label = history.undoLabel();
    if (history.undo(context.project)) {
        context.out << catalogText(kUndoWord) << ' ' << catalogText(label) << '\n';
    } else {
        context.out << catalogText(kNothingToUndo) << '\n';
    }
    return EditStatus::done();
}

EditStatus redo(EditContext& context, const EditArguments&) {
    if (context.editor.isOpen()) {
        (void)redoCommand(context.project, context.editor);
        return EditStatus::done();
    }
    ProjectHistory& history = context.project.history;
    // As in undo, the label has to be read before the history moves.
    const int label = history.redoLabel();
    if (history.redo(context.project)) {
        context.out << catalogText(kRedoWord) << ' ' << catalogText(label) << '\n';
    } else {
        context.out << catalogText(kNothingToRedo) << '\n';
    }
    return EditStatus::done();
}

// --- Notes -------------------------------------------------------------------

EditStatus noteMark(EditContext& context, const EditArguments& args) {
    // The casts rely on the ranges given in addEditorCommands, 0..5 for RULE and 0..127 for VALUE;
    // there is no further check here.
    markNotesByRule(edited(context), static_cast<MarkRule>(args[0].number),
                    static_cast<std::uint8_t>(args[1].number));
    context.editor.reference().changedInPlace(edited(context));
    return EditStatus::done();
}

EditStatus noteMarkRectangle(EditContext& context, const EditArguments& args) {
    toggleMarksInRectangle(edited(context), intOf(args[0]), intOf(args[1]), tickOf(args[2]),
                           tickOf(args[3]));
    context.editor.reference().changedInPlace(edited(context));
    return EditStatus::done();
}

EditStatus noteClearMarks(EditContext& context, const EditArguments&) {
    (void)nothingMarkedCommand(context.editor);
    return EditStatus::done();
}

// A drag changes the events where they lie; its release sorts and records.
EditStatus endDrag(EditContext& context) {
    // Shared end of move, resize and duplicate. The reference is told of the change while the
    // events still lie in their old order; then they are sorted, and the edit is recorded last, as
    // Reordered, so that the record is made from the sorted sequence.
    Sequence& sequence = edited(context);
    context.editor.reference().changedInPlace(sequence);
    sortEvents(sequence);
    (void)recordEditCommand(context.project, context.editor, kMoveNotesLabel,
                            EventChange::Reordered);
    return EditStatus::done();
}

// A press and release without movement changes nothing, so records nothing.
EditStatus noteMove(EditContext& context, const EditArguments& args) {
    // Both distances must be 0 to skip the move: DT 0 with DKEY 12 still shifts the marked notes
    // by key and records a step.
    if (args[0].number == 0 && args[1].number == 0) return EditStatus::done();
    moveMarkedNotes(edited(context), tickOf(args[0]), intOf(args[1]));
    return endDrag(context);
}

EditStatus noteResize(EditContext& context, const EditArguments& args) {
    // A length change of 0 returns before endDrag, so the history gains no step for it.
    if (args[0].number == 0) return EditStatus::done();
    resizeMarkedNotes(edited(context), tickOf(args[0]));
    return endDrag(context);
}

// Alt-click on a note without moving: the marked copies lie on the originals.
EditStatus noteDuplicate(EditContext& context, const EditArguments&) {
    duplicateMarkedEvents(context.project, edited(context));
    return endDrag(context);
}

// Alt-click on empty space without moving: a marked note of the chosen
// length class, ending 8 ticks short of it, that becomes the reference.
EditStatus noteCreate(EditContext& context, const EditArguments& args) {
    Project& project = context.project;
    Sequence& sequence = edited(context);
    const int lengthIndex = intOf(args[2]);
    project.editorView.lengthIndex = static_cast<std::int8_t>(lengthIndex);
    clearMarks(sequence);
    const auto key = static_cast<std::uint8_t>(args[1].number);
    // P is a song position, while events count from the start of their sequence. With P 1000 and a
    // sequence starting at 768, the note begins at tick 232; a P before the start gives a negative
    // tick.
    const Tick on = static_cast<Tick>(args[0].number - sequence.start);
    // Each higher index halves the length: index 0 gives 1024 - 8 = 1016 ticks, index 2 gives 256
    // - 8 = 248 and index 5 gives 32 - 8 = 24. A note starting at 232 with index 2 thus ends at
    // 480.
    const Tick off = on + (1024 >> lengthIndex) - 8;
    if (Event* noteOn = insertEvent(project, sequence, on, 0x90, key, kNewNoteVelocity, 1))
        context.editor.reference().set(sequence, *noteOn);
    (void)insertEvent(project, sequence, off, 0x80, key, kNewNoteVelocity, 1);
    (void)recordEditCommand(project, context.editor, kCreateNoteLabel, EventChange::Reordered);
    return EditStatus::done();
}

// The editor grid buttons: 1/4 .. 1/64 and free.
bool isEditorGrid(std::int64_t grid) {
    return grid == 0 || (grid >= 4 && grid <= 8);
}

// Closes the gap that the range 0..8 of GRID leaves: 3 lies within it but is no editor grid. As
// the command's check function it runs while the script is bound, so a bad grid stops the script
// before its first command.
EditStatus checkEditorGrid(const EditArguments& args) {
    if (isEditorGrid(args[1].number)) return EditStatus::done();
    return EditStatus::failed("GRID must be 8, 7, 6, 5, 4 or 0 (free), not " + args[1].text);
}

EditStatus noteQuantize(EditContext& context, const EditArguments& args) {
    // The grid buttons and the triplet switch as the window would have them.
    context.project.editorView.gridExponent = static_cast<std::uint8_t>(args[1].number);
    // A missing switch counts 0, so leaving out "triplet" turns the setting off, even if an
    // earlier line had turned it on.
    context.editor.setTriplet(args[2].number != 0);
    (void)quantizeCommand(context.project, context.editor,
                          static_cast<QuantizeMode>(args[0].number), intOf(args[1]));
    return EditStatus::done();
}

EditStatus compress(EditContext& context, const EditArguments& args) {
    // The values are taken by position, in the order threshold, compression, gain, which the param
    // list in addEditorCommands has to keep.
    const CompressorSettings settings{intOf(args[0]), intOf(args[1]), intOf(args[2])};
    (void)compressorCommand(context.project, context.editor, settings);
    return EditStatus::done();
}

EditStatus noteRepair(EditContext& context, const EditArguments&) {
    (void)repairNotesCommand(context.project, context.editor);
    return EditStatus::done();
}

EditStatus deleteMarked(EditContext& context, const EditArguments&) {
    (void)deleteCommand(context.project, context.editor, DeleteTrigger::Menu);
    return EditStatus::done();
}

// --- Controllers -------------------------------------------------------------

EditStatus markLane(EditContext& context, const EditArguments& args) {
    // KIND is cast unchecked, so the lower bound kPolyPressureLane in the param table is what
    // keeps smaller numbers out.
    markControllerLane(edited(context), static_cast<LaneKind>(args[0].number));
    context.editor.reference().changedInPlace(edited(context));
    return EditStatus::done();
}

EditStatus reduce(EditContext& context, const EditArguments& args) {
    (void)reduceCommand(context.project, context.editor, intOf(args[0]));
    return EditStatus::done();
}

EditStatus smooth(EditContext& context, const EditArguments&) {
    (void)smoothCommand(context.project, context.editor);
    return EditStatus::done();
}

// Every command but open and close works on the sequence the editor shows;
// undo and redo reach the project history while it is closed.
void add(EditCommandList& commands, EditCommand command) {
    // Derived from the name, overriding whatever the entry says. A new command is therefore taken
    // to need the editor unless its name is added to this test.
    command.needsEditor = command.name != "open" && command.name != "close" &&
                          command.name != "undo" && command.name != "redo";
    commands.push_back(std::move(command));
}

}  // namespace

// The order of the params is a contract with the functions above, which read args by index;
// swapping two params here changes their meaning without a compile error.
void addEditorCommands(EditCommandList& commands) {
    const std::vector<EditParam> compressor = {
        number("THRESHOLD", 0, 127), number("COMPRESSION", -10, 10), number("GAIN", -127, 127)};
    const EditParam key = number("KEY", 0, 127);
    add(commands, {"open", {trackParam("T"), indexParam("S")}, open});
    add(commands, {"note-mark", {number("RULE", 0, 5), number("VALUE", 0, 127)}, noteMark});
    add(commands,
        {"note-mark-rect",
         {number("KEY1", 0, 127), number("KEY2", 0, 127), tickParam("P1"), tickParam("P2")},
         noteMarkRectangle});
    add(commands, {"note-clear-marks", {}, noteClearMarks});
    add(commands, {"note-move", {tickParam("DT"), number("DKEY", -127, 127)}, noteMove});
    add(commands, {"note-resize", {tickParam("D")}, noteResize});
    add(commands, {"note-duplicate", {}, noteDuplicate});
    add(commands,
        {"note-create", {positionParam("P"), key, number("LENGTHINDEX", 0, 5)}, noteCreate});
    // The false only fills the place of needsEditor so that the check function can follow it;
    // add() sets the flag to true for this name.
    add(commands, {"note-quantize",
                   {number("MODE", 0, 2), number("GRID", 0, 8), optionalWord("triplet")},
                   noteQuantize,
                   false,
                   checkEditorGrid});
    add(commands, {"note-compress", compressor, compress});
    add(commands, {"note-repair", {}, noteRepair});
    // Shares its function with ctrl-delete, so either name deletes what is marked in the same way.
    add(commands, {"note-delete", {}, deleteMarked});
    add(commands, {"ctrl-mark-lane", {number("KIND", kPolyPressureLane, 127)}, markLane});
    // The grids the Reduce popup offers: 1/16 .. 1/256.
    add(commands, {"ctrl-reduce", {number("GRID", 2, 6)}, reduce});
    add(commands, {"ctrl-smooth", {}, smooth});
    add(commands, {"ctrl-compress", compressor, compress});
    add(commands, {"ctrl-delete", {}, deleteMarked});
    add(commands, {"undo", {}, undo});
    add(commands, {"redo", {}, redo});
    add(commands, {"close", {}, close});
}

}  // namespace trelvo::cli
