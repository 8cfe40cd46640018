/*
 * Keeps undo and redo as one row of steps with a cursor, current_: the steps below it are done,
 * the rest can be redone. push() cuts off the undone steps, appends the new one or joins it to the
 * newest, then trims from the front. undo() and redo() first let open sessions record their
 * changes, then run one step's changes, move the cursor and restart the sessions from the result.
 * Step ids stand for states of the project, so comparing the saved id with the current one tells
 * whether anything is unsaved.
 */
#include "project/ProjectHistory.h"

#include <algorithm>
#include <utility>

#include "model/EventList.h"
#include "project/EventListCompare.h"
#include "project/HistoryLabels.h"
#include "project/Project.h"
#include "project/SongStructureChange.h"

namespace trelvo {

ProjectHistory::~ProjectHistory() {
    freeEventList(editorCopy_);
    // Undone steps own what they created, done steps what they removed; the
    // newest go first, since an older step's records may be referred to by
    // a newer one's (an alias created after its original).
    discardRedoBranch();
    while (!steps_.empty()) {
        steps_.pop_back();
    }
}

// Pops from the back, newest first: with five steps and current_ at 3, the fifth goes, then the
// fourth.
void ProjectHistory::discardRedoBranch() {
    while (steps_.size() > current_) {
        bytes_ -= steps_.back()->bytes;
        steps_.pop_back();
    }
}

// Needs a done step at the front, since current_ is unsigned and would wrap below 0. The dropped
// id becomes the base: with steps 4, 5, 6 and 4 saved, dropping 4 sets baseId_ to 4, so undoing 6
// and 5 still arrives at the saved state.
void ProjectHistory::dropOldest() {
    baseId_ = steps_.front()->id;
    bytes_ -= steps_.front()->bytes;
    steps_.pop_front();
    --current_;
}

void ProjectHistory::enforceLimits() {
    // Only done steps go, and one of them stays: 201 done steps under a limit of 200 lose one,
    // while a single step larger than the byte limit is kept.
    while (steps_.size() > 1 && current_ > 1 &&
           (steps_.size() > limits_.steps || bytes_ > limits_.bytes)) {
        dropOldest();
    }
    // The loop above leaves one done step, so a limit of zero needs this second pass.
    if (limits_.steps == 0) {
        while (current_ > 0) dropOldest();
    }
}

void ProjectHistory::forgetAll() {
    // Read before anything goes. A saved project needs no further care, because baseId_ ends as
    // the id of the step that was current; an unsaved one gets a saved id that no state can match.
    const bool unsaved = hasUnsavedChanges();
    discardRedoBranch();
    while (current_ > 0) dropOldest();
    if (unsaved) markUnsaved();
}

bool ProjectHistory::forgetIfUntrustworthy(const Project& project) {
    if (project.sequencesFreedUnkept == freedSeen_) return false;
    // Noted even when there are no steps, so frees from before the first step don't cost later
    // steps their place.
    freedSeen_ = project.sequencesFreedUnkept;
    if (steps_.empty()) return false;
    forgetAll();
    return true;
}

void ProjectHistory::beginEditorSession(Project& project, Sequence& sequence) {
    endEditorSession(project);
    EventBlock* copy = nullptr;
    if (sequence.events != nullptr) {
        copy = copyEventList(project, sequence.events);
        if (copy == nullptr || countEvents(copy) != countEvents(sequence.events)) {
            // Without the list as it was, the session's edits can't become a
            // step; the history can't go back over them either.
            freeEventList(copy);
            forgetAll();
            // forgetAll() would leave a saved project counted as saved, and without a session the
            // coming edits would go unnoticed by hasUnsavedChanges().
            markUnsaved();
            project.observer().historyChanged();
            return;
        }
    }
    editorSequence_ = &sequence;
    editorCopy_ = copy;
}

void ProjectHistory::endEditorSession(Project& project) {
    Sequence* sequence = editorSequence_;
    EventBlock* before = editorCopy_;
    // Emptied before push(), so that neither it nor the observer finds a session still open over a
    // list that now belongs to the new change.
    editorSequence_ = nullptr;
    editorCopy_ = nullptr;
    if (sequence == nullptr) return;
    if (sameEvents(before, sequence->events)) {
        freeEventList(before);
        return;
    }
    HistoryChanges changes;
    changes.push_back(makeEventsChange(project, *sequence, before));
    push(project, kLabelEditNotes, std::move(changes));
}

void ProjectHistory::restartEditorSession(Project& project) {
    Sequence* sequence = editorSequence_;
    if (sequence == nullptr) return;
    freeEventList(editorCopy_);
    // Cleared before beginning again, because beginEditorSession() ends an open session and would
    // record the undo or redo itself as a new edit.
    editorSequence_ = nullptr;
    editorCopy_ = nullptr;
    beginEditorSession(project, *sequence);
}

void ProjectHistory::flushEditorSession(Project& project) {
    Sequence* sequence = editorSequence_;
    if (sequence == nullptr) return;
    endEditorSession(project);
    beginEditorSession(project, *sequence);
}

void ProjectHistory::countChanges(HistoryStep& step) {
    step.bytes = sizeof(HistoryStep);
    step.needsStoppedPlayer = false;
    for (const auto& change : step.changes) {
        step.bytes += change->bytes();
        step.needsStoppedPlayer = step.needsStoppedPlayer || change->needsStoppedPlayer();
    }
}

bool ProjectHistory::joinNewest(int label, HistoryChanges& changes, std::uint64_t continuation) {
    // Nothing may be undone beyond the newest step, and the saved step must not grow: its id would
    // then stand for a state that was never saved.
    if (continuation == 0 || current_ == 0 || current_ != steps_.size()) return false;
    HistoryStep& step = *steps_.back();
    if (step.continuation != continuation || step.label != label || step.id == savedId_) return false;
    // The step leaves the total at its old size and returns at its new one: growing from 500 to
    // 620 bytes raises bytes_ by 120.
    bytes_ -= step.bytes;
    for (auto& change : changes) {
        if (!step.changes.empty() && step.changes.back()->absorb(*change)) continue;
        step.changes.push_back(std::move(change));
    }
    countChanges(step);
    bytes_ += step.bytes;
    return true;
}

void ProjectHistory::push(Project& project, int label, HistoryChanges changes,
                          std::uint64_t continuation) {
    if (changes.empty()) return;
    // Done before the new step exists, so only older steps are dropped.
    forgetIfUntrustworthy(project);
    if (joinNewest(label, changes, continuation)) {
        enforceLimits();
        project.observer().historyChanged();
        return;
    }
    discardRedoBranch();
    auto step = std::make_unique<HistoryStep>();
    step->label = label;
    step->id = nextId_++;
    step->continuation = continuation;
    step->changes = std::move(changes);
    countChanges(*step);
    bytes_ += step->bytes;
    steps_.push_back(std::move(step));
    current_ = steps_.size();
    enforceLimits();
    project.observer().historyChanged();
}

int ProjectHistory::pendingLabel() const {
    // Flushed in order, the editor first: the newest is the last one that
    // changed something.
    for (auto session = openSessions_.rbegin(); session != openSessions_.rend(); ++session)
        if (const int label = (*session)->pendingLabel()) return label;
    if (editorSequence_ != nullptr && !sameEvents(editorCopy_, editorSequence_->events))
        return kLabelEditNotes;
    return 0;
}

bool ProjectHistory::canUndo(const Project& project) const {
    if (const int pending = pendingLabel()) {
        // The editor's list goes back safely beside the player; a window's
        // values may include some it reads unlocked.
        return pending == kLabelEditNotes || !project.playerRunning();
    }
    if (current_ == 0) return false;
    return !(steps_[current_ - 1]->needsStoppedPlayer && project.playerRunning());
}

bool ProjectHistory::canRedo(const Project& project) const {
    // Pending changes rule out redo, since flushing them pushes a step and that discards the
    // undone ones.
    if (current_ >= steps_.size() || pendingLabel() != 0) return false;
    return !(steps_[current_]->needsStoppedPlayer && project.playerRunning());
}

int ProjectHistory::undoLabel() const {
    if (const int pending = pendingLabel()) return pending;
    return current_ == 0 ? 0 : steps_[current_ - 1]->label;
}

int ProjectHistory::redoLabel() const {
    return current_ >= steps_.size() || pendingLabel() != 0 ? 0 : steps_[current_]->label;
}

bool ProjectHistory::undo(Project& project) {
    // Edits the editor and the open windows made since their sessions began
    // are the newest step.
    if (!recording_) flushOpenSessions(project);
    if (forgetIfUntrustworthy(project)) project.observer().historyChanged();
    if (!canUndo(project)) return false;
    HistoryStep& step = *steps_[current_ - 1];
    // Backwards, because a later change in the step was made on top of the earlier ones.
    for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change)
        (*change)->undo(project);
    --current_;
    restartOpenSessions(project);
    project.observer().historyChanged();
    return true;
}

bool ProjectHistory::redo(Project& project) {
    if (!recording_) flushOpenSessions(project);
    if (forgetIfUntrustworthy(project)) project.observer().historyChanged();
    if (!canRedo(project)) return false;
    HistoryStep& step = *steps_[current_];
    for (const auto& change : step.changes) change->redo(project);
    ++current_;
    restartOpenSessions(project);
    project.observer().historyChanged();
    return true;
}

void ProjectHistory::addOpenSession(OpenSession& session) {
    if (std::find(openSessions_.begin(), openSessions_.end(), &session) == openSessions_.end())
        openSessions_.push_back(&session);
}

void ProjectHistory::removeOpenSession(OpenSession& session) {
    std::erase(openSessions_, &session);
}

void ProjectHistory::flushOpenSessions(Project& project) {
    flushEditorSession(project);
    // By index: what the observer does for a step may close a window, and
    // its session with it.
    for (std::size_t i = 0; i < openSessions_.size(); ++i) openSessions_[i]->flush();
}

void ProjectHistory::restartOpenSessions(Project& project) {
    restartEditorSession(project);
    for (std::size_t i = 0; i < openSessions_.size(); ++i) openSessions_[i]->restart();
}

void ProjectHistory::clear() {
    freeEventList(editorCopy_);
    editorCopy_ = nullptr;
    editorSequence_ = nullptr;
    // From here current_ equals the number of steps, so both reach zero together in the loop
    // below.
    discardRedoBranch();
    while (!steps_.empty()) dropOldest();
    // A fresh id, so the new base can't be mistaken for a state from before the clear.
    baseId_ = nextId_++;
    savedId_ = baseId_;
    ++generation_;
}

void ProjectHistory::setLimits(HistoryLimits limits) {
    limits_ = limits;
    enforceLimits();
}

}  // namespace trelvo
