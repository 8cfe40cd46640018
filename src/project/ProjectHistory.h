#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "project/HistoryStep.h"

namespace trelvo {

class Project;
struct EventBlock;
struct Sequence;

// How much history is kept; the oldest steps go first when either is passed.
// The newest step is kept even when it alone is larger.
struct HistoryLimits {
    std::size_t steps = 200;
    std::size_t bytes = std::size_t{64} << 20;
};

// A window session that becomes one step when it ends (see ValuesSession).
// Its steps must stay in the order the user made the changes, so the
// history has it record what it changed so far before an undo, a redo,
// another recorded command or a save, and after an undo or redo it goes on
// from the project as it is then.
class OpenSession {
public:
    // Records the changes so far as their step and goes on from here.
    virtual void flush() = 0;
    // Goes on from here, recording nothing.
    virtual void restart() = 0;
    // The label of the step flush() would record now, 0 when nothing changed.
    virtual int pendingLabel() const = 0;

protected:
    OpenSession() = default;
    ~OpenSession() = default;
};

// The project's history of changes to the song: every command that changes
// what is saved records one step (see StepRecording), Undo and Redo move
// through them. It also knows whether the project has unsaved changes: the
// saved (or loaded) state is one position in the history, and undoing back
// to it counts as unchanged.
//
// Application thread only.
class ProjectHistory {
public:
    ProjectHistory() = default;
    ~ProjectHistory();
    ProjectHistory(const ProjectHistory&) = delete;
    ProjectHistory& operator=(const ProjectHistory&) = delete;

    // Records a step after the command it describes has run: the redo branch
    // is discarded, the step becomes the newest and the limits drop the
    // oldest steps. Nothing for an empty list of changes.
    //
    // A command that goes on over several calls (SysEx taken in while
    // recording is on) gives each the same nonzero continuation key: while
    // the newest step is the one with that key and label, done, and not the
    // saved state, the changes join it instead of making a step of their own.
    void push(Project& project, int label, HistoryChanges changes, std::uint64_t continuation = 0);

    // False, with nothing changed, when there is nothing to undo (redo) or
    // the step may not be put back while the player runs. An open editor
    // session's changes become a step first, so Undo takes them back.
    bool undo(Project& project);
    bool redo(Project& project);

    // What Undo and Redo would do. With changes an open session (the editor,
    // a window) has not recorded yet, Undo takes them back first, as their
    // step, and there is nothing to redo.
    bool canUndo(const Project& project) const;
    bool canRedo(const Project& project) const;
    // The catalog number of the step Undo (Redo) would act on, 0 for none.
    int undoLabel() const;
    int redoLabel() const;
    // The label of the step the open sessions would record now: the newest
    // of them that changed something; 0 when none did.
    int pendingLabel() const;

    // New, Load, Import: every step goes; the project as it is now counts as
    // saved.
    void clear();
    // Counts the clears: what was captured before one belongs to another
    // project.
    std::uint64_t generation() const { return generation_; }

    // Whether the project differs from its last saved or loaded state
    // (changes an open session has not recorded yet count).
    bool hasUnsavedChanges() const { return savedId_ != currentId() || pendingLabel() != 0; }
    // The project as it is now was saved.
    void markSaved() { savedId_ = currentId(); }
    // A change the history could not record: the project stays changed until
    // it is saved, whatever is undone.
    void markUnsaved() { savedId_ = kUnreachable; }

    void setLimits(HistoryLimits limits);
    HistoryLimits limits() const { return limits_; }
    std::size_t stepCount() const { return steps_.size(); }
    std::size_t undoableCount() const { return current_; }
    std::size_t bytes() const { return bytes_; }

    // The editor's net change: while the editor shows a sequence its own
    // history works; when it closes or turns to another sequence (or a
    // project command is about to run), whatever it changed of the list
    // since it opened becomes one step, "Edit Notes". Beginning ends a
    // session still open.
    void beginEditorSession(Project& project, Sequence& sequence);
    void endEditorSession(Project& project);
    // Records the session's change so far and goes on from here.
    void flushEditorSession(Project& project);
    bool editorSessionOpen() const { return editorSequence_ != nullptr; }

    // Sessions register while they run.
    void addOpenSession(OpenSession& session);
    void removeOpenSession(OpenSession& session);
    // Every open session, the editor's too, records its changes so far.
    void flushOpenSessions(Project& project);

    // A command is being recorded (see StepRecording).
    bool recording() const { return recording_; }
    void setRecording(bool recording) { recording_ = recording; }

    // Every step goes; whether there are unsaved changes stays as it is.
    void forgetAll();

    // Drops every step if sequences of the song were freed while no step
    // kept them: a step could refer to them. True when it did.
    bool forgetIfUntrustworthy(const Project& project);

private:
    static constexpr std::uint64_t kUnreachable = ~std::uint64_t{0};

    std::uint64_t currentId() const { return current_ == 0 ? baseId_ : steps_[current_ - 1]->id; }
    void discardRedoBranch();
    // After an undo or redo: the session goes on from the list as it is now.
    void restartEditorSession(Project& project);
    void restartOpenSessions(Project& project);
    // Joins the changes to the newest step when push() may; true when it did.
    bool joinNewest(int label, HistoryChanges& changes, std::uint64_t continuation);
    static void countChanges(HistoryStep& step);
    void dropOldest();
    void enforceLimits();

    std::deque<std::unique_ptr<HistoryStep>> steps_;
    std::size_t current_ = 0;  // steps_[0, current_) are done, the rest undone
    std::size_t bytes_ = 0;
    std::uint64_t nextId_ = 1;
    std::uint64_t baseId_ = 0;  // the state before the oldest step
    std::uint64_t savedId_ = 0;
    std::uint64_t freedSeen_ = 0;  // the song's count of unkept frees last looked at
    HistoryLimits limits_;
    bool recording_ = false;
    std::uint64_t generation_ = 0;
    Sequence* editorSequence_ = nullptr;
    EventBlock* editorCopy_ = nullptr;
    std::vector<OpenSession*> openSessions_;
};

}  // namespace trelvo
