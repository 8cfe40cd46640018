#pragma once

#include "editing/ControllerLanes.h"
#include "editing/ReferenceNote.h"
#include "editing/UndoHistory.h"

namespace trelvo {

class Project;
struct Sequence;

// What the editor holds while it shows a sequence and forgets when it closes:
// the edited original, its reference note, its lanes with the instrument's
// controller table, and its undo history. The triplet flag outlives
// sequences (it is off when the program starts).
class EditorSession {
public:
    EditorSession() = default;
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // Starts editing an original (an alias's original; the window has asked
    // the user before): the history of any sequence shown before is cleared,
    // the reference forgotten, the lanes built, all marks cleared and the
    // opening step recorded. The lanes are named from the controller table of
    // the instrument that serves the track's port and channel.
    void open(Project& project, Sequence& sequence);

    // Forgets the sequence and clears the history. Whatever the session
    // changed of the list becomes one step of the project history ("Edit
    // Notes"), also when opening turns the editor to another sequence.
    void close();

    bool isOpen() const { return sequence_ != nullptr; }
    Sequence* sequence() const { return sequence_; }

    ReferenceNote& reference() { return reference_; }
    const ReferenceNote& reference() const { return reference_; }
    LaneList& lanes() { return lanes_; }
    const LaneList& lanes() const { return lanes_; }
    const ControllerTable* controllerTable() const { return controllers_; }
    UndoHistory& history() { return history_; }
    const UndoHistory& history() const { return history_; }

    bool triplet() const { return triplet_; }
    void setTriplet(bool on) { triplet_ = on; }

private:
    Project* project_ = nullptr;
    Sequence* sequence_ = nullptr;
    ReferenceNote reference_;
    LaneList lanes_;
    const ControllerTable* controllers_ = nullptr;  // the instrument library's
    UndoHistory history_;
    bool triplet_ = false;
};

}  // namespace trelvo
