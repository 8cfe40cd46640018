/*
 * Keeps the history as a doubly linked chain of steps, newest at head_, with current_ marking the
 * step the sequence stands on. Recording cuts the chain back to current_ and puts a new copy in
 * front. Undo and redo hand the sequence a copy of the neighbouring step's list and then move
 * current_ one link, leaving the chain itself as it is.
 */
#include "editing/UndoHistory.h"

#include "catalog/Catalog.h"
#include "model/EventList.h"
#include "model/Sequence.h"
#include "model/SequenceLifecycle.h"
#include "platform/memory/Allocation.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr int kEventBlockMemoryText = 173;
constexpr std::string_view kNoLabel = "--";

// Serves copyWhole, which compares the lengths of two lists; a null list counts as 0 blocks.
std::size_t countBlocks(const EventBlock* first) {
    std::size_t count = 0;
    for (; first != nullptr; first = first->next)
        ++count;
    return count;
}

// A complete copy of a list, or false when memory ran out part-way (the copy
// routine has shown its message; what it got is released).
bool copyWhole(Project& project, const EventBlock* source, EventBlock*& copy) {
    copy = copyEventList(project, source);
    // A copy that stopped early has fewer blocks than its source, so equal counts mean it is
    // complete. An empty source passes with 0 against 0, which is why success can't be read from a
    // non-null copy.
    if (countBlocks(copy) == countBlocks(source)) return true;
    freeEventList(copy);
    copy = nullptr;
    return false;
}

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
    // This link may still point to a step released above. It is cut before anything below can
    // fail, or redoStep would follow it into freed memory.
    if (head_ != nullptr) head_->newer = nullptr;

    Step* step = tryCreate<Step>().release();
    if (step == nullptr) {
        project.requester().showMessage(catalogText(kEventBlockMemoryText));
        return false;
    }
    if (!copyWhole(project, sequence.events, step->events)) {
        // The step owns no blocks here, since copyWhole has released the partial copy and set
        // events to null; deleting the step alone is enough.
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

bool UndoHistory::restore(Project& project, Sequence& sequence, Step* step) {
    EventBlock* copy = nullptr;
    // The copy comes before the old list is freed, so a failure leaves the sequence and current_
    // untouched.
    if (!copyWhole(project, step->events, copy)) return false;
    freeEventList(sequence.events);
    sequence.events = copy;
    current_ = step;
    // The aliases shared the list just freed and must be given the new one. The shift is 0 because
    // restoring a list doesn't move the sequence's start.
    updateAliases(project, sequence, 0);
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

// Undo takes back the edit that led to the current step, while redo repeats the one that led to
// the next. With steps A, B, C and B current, undo shows B's label and redo shows C's.
std::string_view UndoHistory::undoLabel() const {
    if (current_ == nullptr || current_->older == nullptr) return kNoLabel;
    return labelText(current_->label);
}

std::string_view UndoHistory::redoLabel() const {
    if (current_ == nullptr || current_->newer == nullptr) return kNoLabel;
    return labelText(current_->newer->label);
}

std::size_t UndoHistory::stepCount() const {
    std::size_t count = 0;
    for (const Step* step = head_; step != nullptr; step = step->older)
        ++count;
    return count;
}

}  // namespace trelvo
