/*
 * Turns what a command or a settings window changed into steps of the project history, by
 * capturing state beforehand and comparing it afterwards. A recording holds the history's
 * recording flag from construction to commit(), and that flag keeps nested recordings inert. A
 * values session holds no flag; it registers with the history and compares generation numbers to
 * tell whether its capture still belongs to the project.
 */
#include "project/StepRecording.h"

#include "project/Project.h"

namespace trelvo {

StepRecording::StepRecording(Project& project, int label, unsigned facets, EventScope scope,
                             const Sequence* oneSequence)
    : project_(project), label_(label), facets_(facets) {
    ProjectHistory& history = project.history;
    // A nested recording leaves here with active_ false, so its commit() does nothing and the
    // outer recording's flag stays set.
    if (history.recording()) return;
    active_ = true;
    history.setRecording(true);
    // Open sessions push their pending values before anything is captured, so those edits come
    // ahead of this command's step.
    history.flushOpenSessions(project);
    captured_ = true;
    // Of the captures, this one reports failure. The command runs all the same, and commit() then
    // gives up the older steps.
    if ((facets & facet::kSequences) != 0)
        captured_ = structure_.capture(project, scope, oneSequence);
    if ((facets & facet::kSongValues) != 0) values_.capture(project);
    if ((facets & facet::kMixer) != 0) mixer_.capture(project);
    if ((facets & facet::kAutomation) != 0) automation_.capture(project);
    if ((facets & facet::kTransformers) != 0) transformers_.capture(project);
    if ((facets & facet::kSysEx) != 0) sysex_.capture(project);
}

StepRecording::~StepRecording() {
    commit();
}

bool StepRecording::commit() {
    if (!active_) return false;
    // Cleared first, so the destructor after an explicit commit() finds nothing left to do.
    active_ = false;
    ProjectHistory& history = project_.history;
    history.setRecording(false);
    if (!captured_) {
        // The command ran without a step: what is older can't be put back
        // over it.
        history.forgetAll();
        history.markUnsaved();
        project_.observer().historyChanged();
        return false;
    }
    HistoryChanges changes;
    if ((facets_ & facet::kSequences) != 0)
        if (auto change = structure_.takeChange(project_)) changes.push_back(std::move(change));
    if ((facets_ & facet::kSongValues) != 0)
        if (auto change = values_.takeChange(project_)) changes.push_back(std::move(change));
    if ((facets_ & facet::kMixer) != 0)
        if (auto change = mixer_.takeChange(project_)) changes.push_back(std::move(change));
    if ((facets_ & facet::kAutomation) != 0)
        if (auto change = automation_.takeChange(project_)) changes.push_back(std::move(change));
    if ((facets_ & facet::kTransformers) != 0)
        if (auto change = transformers_.takeChange(project_)) changes.push_back(std::move(change));
    if ((facets_ & facet::kSysEx) != 0)
        if (auto change = sysex_.takeChange(project_)) changes.push_back(std::move(change));
    if (changes.empty()) return false;
    history.push(project_, label_, std::move(changes), continuation_);
    return true;
}

ValuesSession::ValuesSession(Project& project, int label) : project_(project), label_(label) {
    restart();
    project.history.addOpenSession(*this);
}

// Changes still pending are dropped here: they become a step through finish() or flush().
ValuesSession::~ValuesSession() {
    project_.history.removeOpenSession(*this);
}

void ValuesSession::restart() {
    generation_ = project_.history.generation();
    values_.capture(project_, false);
}

bool ValuesSession::record() {
    if (project_.history.generation() != generation_) return false;
    HistoryChanges changes;
    if (auto change = values_.takeChange(project_)) changes.push_back(std::move(change));
    if (changes.empty()) return false;
    project_.history.push(project_, label_, std::move(changes));
    return true;
}

// Zero means nothing is pending, either because the values are equal or because the generation
// moved on.
int ValuesSession::pendingLabel() const {
    if (project_.history.generation() != generation_) return 0;
    return values_.changedFrom(project_) ? label_ : 0;
}

// The restart follows even when nothing was pushed, so the next step begins at the present values
// and generation.
void ValuesSession::flush() {
    record();
    restart();
}

bool ValuesSession::finish() {
    project_.history.removeOpenSession(*this);
    return record();
}

}  // namespace trelvo
