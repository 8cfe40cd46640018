#pragma once

#include <cstdint>

#include "editing/ControllerLanes.h"
#include "editing/NoteMarking.h"
#include "editing/NoteQuantize.h"
#include "editing/VelocityCompressor.h"

namespace trelvo {

class Project;
class EditorSession;

// The editor's menu and key commands: each runs its operation on the edited
// sequence, keeps the reference note, records the labelled undo step, flags
// the sequence's arrange row where the events changed, and tells the window
// what to redraw. With no sequence open they do nothing.

// What the editor window redraws after a command.
enum class EditorRedraw : std::uint8_t {
    None = 0,
    Marks = 1,       // marks changed: the notes or lanes, without background
    Events = 2,      // events changed: the notes with background, or the lanes
    Lanes = 4,       // the lane list changed
    Title = 8,       // the undo labels changed: setEditorTitle
    InfoStrip = 16,  // the reference note may have changed
};

constexpr EditorRedraw operator|(EditorRedraw a, EditorRedraw b) {
    return static_cast<EditorRedraw>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool includes(EditorRedraw set, EditorRedraw flag) {
    return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(flag)) != 0;
}

// How an edit made outside these commands (the mouse gestures) changed the
// list, for the reference note: events changed where they lie, or events
// inserted, deleted or sorted.
enum class EventChange : std::uint8_t { InPlace, Reordered };

// Edit > "Undo" and "Redo". Events, Title and InfoStrip when a step was
// undone or redone; None otherwise.
EditorRedraw undoCommand(Project& project, EditorSession& session);
EditorRedraw redoCommand(Project& project, EditorSession& session);

// Note(s) > Mark > "All" (rule All) and the rules that compare with the
// reference note ("A reference note must be marked" without one). No step.
EditorRedraw markNotesCommand(Project& project, EditorSession& session, MarkRule rule);

// Note(s) > "Delete" and Controller > "Delete" (step "Delete", catalog 244),
// or the Del key (the same step, catalog 256).
enum class DeleteTrigger : std::uint8_t { Menu, Key };
EditorRedraw deleteCommand(Project& project, EditorSession& session, DeleteTrigger trigger);

// Note(s) > Quantize > "Starts", "Ends", "Starts Nearer" on the editor grid
// with the session's triplet flag: steps "Quantize", "Quantize (Ends)",
// "Quantize (Near)". On the free grid only "Quantizing on free grid is
// useless" is shown.
EditorRedraw quantizeCommand(Project& project, EditorSession& session, QuantizeMode mode,
                             int gridExponent);

// "Velocity Compressor..." and "Compressor..." after the popup answered Okay
// with these settings: step "Edit Dynamics" (catalog 248).
EditorRedraw compressorCommand(Project& project, EditorSession& session,
                               const CompressorSettings& settings);

// Note(s) > "Repair Notes": step "Repair"; the operation shows its message.
EditorRedraw repairNotesCommand(Project& project, EditorSession& session);

// Controller > "Nothing Marked": no step.
EditorRedraw nothingMarkedCommand(EditorSession& session);

// Controller > "Add..." (and Alt-click below the last lane label) with the
// controller choice window's answer; no step.
EditorRedraw addLaneCommand(EditorSession& session, int chosenController);

// A click on the label of lane `laneIndex` (0 = first of the list): only its
// events are marked; no step.
EditorRedraw markLaneCommand(EditorSession& session, int laneIndex);

// Controller > "Reduce..." with the quantize popup's answer (0 = Cancel,
// nothing happens): step "Reduce".
EditorRedraw reduceCommand(Project& project, EditorSession& session, int gridExponent);

// Controller > "Smooth": step "Smooth".
EditorRedraw smoothCommand(Project& project, EditorSession& session);

// The end of a mouse gesture that changed events (labels 239 "Edit Dynamics",
// 240 "Move Notes", 241 "Create Note", 242 "Create Controller", 243 "Move
// Controller"): keeps the reference note, records the step and flags the
// arrange row.
EditorRedraw recordEditCommand(Project& project, EditorSession& session, int label,
                               EventChange change);

}  // namespace trelvo
