/*
 * Keeps a sequence's edit steps as a doubly linked chain running from head_, the newest, back
 * through older, with current_ pointing into it. A new edit frees what lies beyond current_ and
 * adds its step there, while undo and redo only move current_ along the chain. Event lists are
 * copied both into and out of steps, so a step never shares its list with the sequence.
 */
#include "editing/UndoHistory.h"

#include "catalog/Catalog.h"
#include "model/EventList.h"
#include "model/EventListExchange.h"
#include "model/Sequence.h"
#include "platform/memory/Allocation.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr int kEventBlockMemoryText = 173;
constexpr std::string_view kNoLabel = "--";

std::string_view labelText(int label) {
    return label == kOpeningStepLabel ? std::string_view{} : catalogText(label);
}

}  // namespace

void UndoHistory::release(Step* step) {
    freeEventList(step->events);
    delete step;
}

bool UndoHistory::pushUndoStep(Project& project, const Sequence& sequence, int label) {
    // The redo branch goes first, so its memory is there for the new copy.
    while (head_ != nullptr && head_ != current_) {
        Step* older = head_->older;
        release(head_);
        head_ = older;
    }
    // The step this pointed to may just have been freed; if the copy below fails, redoStep would
    // otherwise follow a dangling link.
    if (head_ != nullptr) head_->newer = nullptr;

    Step* step = tryCreate<Step>().release();
    if (step == nullptr) {
        project.requester().showMessage(catalogText(kEventBlockMemoryText));
        return false;
    }
    if (!copyWholeEventList(project, sequence.events, step->events)) {
        delete step;
        return false;
    }
    step->label = label;
    step->older = head_;
    if (head_ != nullptr) head_->newer = step;
    head_ = step;
    current_ = step;
    return true;
}

// The player may be playing the list that goes: it is released only once
// the player has let go of it.
bool UndoHistory::restore(Project& project, Sequence& sequence, Step* step) {
    // Copying first lets a failure leave the sequence and current_ untouched. The step keeps its
    // own list, so it can be restored again.
    EventBlock* copy = nullptr;
    if (!copyWholeEventList(project, step->events, copy)) return false;
    releaseEventList(project, putEventList(project, sequence, copy));
    current_ = step;
    return true;
}

bool UndoHistory::undoStep(Project& project, Sequence& sequence) {
    if (current_ == nullptr || current_->older == nullptr) return false;
    return restore(project, sequence, current_->older);
}

bool UndoHistory::redoStep(Project& project, Sequence& sequence) {
    if (current_ == nullptr || current_->newer == nullptr) return false;
    return restore(project, sequence, current_->newer);
}

void UndoHistory::clearUndoHistory() {
    while (head_ != nullptr) {
        Step* older = head_->older;
        release(head_);
        head_ = older;
    }
    current_ = nullptr;
}

std::string_view UndoHistory::undoLabel() const {
    if (current_ == nullptr || current_->older == nullptr) return kNoLabel;
    // A step carries the label of the edit that led to it: with steps opening, A, B and current_
    // at B, undo shows B; after one undo it shows A and redo shows B.
    return labelText(current_->label);
}

std::string_view UndoHistory::redoLabel() const {
    if (current_ == nullptr || current_->newer == nullptr) return kNoLabel;
    return labelText(current_->newer->label);
}

std::size_t UndoHistory::stepCount() const {
    std::size_t count = 0;
    // Starting at head_ includes the steps open to redo.
    for (const Step* step = head_; step != nullptr; step = step->older)
        ++count;
    return count;
}

}  // namespace trelvo
