#pragma once

#include <cstddef>
#include <string_view>

#include "model/Event.h"

namespace trelvo {

class Project;
struct Sequence;

// Labels are catalog numbers; the step taken when the editor opens has none.
inline constexpr int kOpeningStepLabel = -1;

// The editor's history of one sequence's event list: each step is a complete
// private copy taken right after an edit, labelled with the edit's name. The
// current step is the one whose copy equals the sequence's list; the steps
// newer than it can be redone. Steps are kept without limit until cleared.
class UndoHistory {
public:
    UndoHistory() = default;
    ~UndoHistory() { clearUndoHistory(); }
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // Discards the redo branch, then records a copy of the sequence's list as
    // the new current step. When memory runs out for the step or any block of
    // its copy, shows "Not enough memory for event block\n<Sequenzen>" and
    // records nothing (never part of a list); the edit itself stays. False then.
    bool pushUndoStep(Project& project, const Sequence& sequence, int label);

    // Gives the sequence a fresh copy of the older (newer) step's list and
    // makes its aliases share it (putEventList: the player may be playing
    // the list it replaces). False, with nothing changed, when there is
    // no such step, or when the copy can't be completed (with the message).
    bool undoStep(Project& project, Sequence& sequence);
    bool redoStep(Project& project, Sequence& sequence);

    void clearUndoHistory();

    // The label of the current step when an older one exists, of the next
    // newer step for redo; "--" when there is none. The opening step's label
    // is empty.
    std::string_view undoLabel() const;
    std::string_view redoLabel() const;

    bool empty() const { return head_ == nullptr; }
    std::size_t stepCount() const;

private:
    struct Step {
        int label = kOpeningStepLabel;
        EventBlock* events = nullptr;
        Step* newer = nullptr;
        Step* older = nullptr;
    };

    static void release(Step* step);
    bool restore(Project& project, Sequence& sequence, Step* step);

    Step* head_ = nullptr;
    Step* current_ = nullptr;
};

}  // namespace trelvo
