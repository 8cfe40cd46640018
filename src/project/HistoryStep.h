#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace trelvo {

class Project;

// One reversible part of a step: what one kind of project state (the
// sequences and tracks, the markers, the mixer...) was before the command and
// is after it. It holds only what changed. A change is made "done" (as the
// command left the project); undo() puts the project back as it was before,
// redo() as it was after. Whatever it holds that the project does not (the
// sequences a command removed while done, those it created while undone) it
// owns and releases with itself.
class HistoryChange {
public:
    virtual ~HistoryChange() = default;
    virtual void undo(Project& project) = 0;
    virtual void redo(Project& project) = 0;
    // Roughly what it holds, for the history's memory limit.
    virtual std::size_t bytes() const = 0;
    // Whether putting it back restructures what the player walks without a
    // lock (sequence lists, tracks, markers): then not while it plays.
    virtual bool needsStoppedPlayer() const { return true; }
    // Takes over a change of the same part made right after this one, so
    // that the two are one: undone, the project is as before this one. False
    // when it can't; the later change is then kept beside it.
    virtual bool absorb(HistoryChange& /*later*/) { return false; }

protected:
    HistoryChange() = default;
    HistoryChange(const HistoryChange&) = delete;
    HistoryChange& operator=(const HistoryChange&) = delete;
};

using HistoryChanges = std::vector<std::unique_ptr<HistoryChange>>;

// One entry of the project history: a command's label (a catalog number)
// and its changes, undone in reverse order.
struct HistoryStep {
    int label = 0;
    std::uint64_t id = 0;  // unique within the history's life, for the saved mark
    HistoryChanges changes;
    std::size_t bytes = 0;
    bool needsStoppedPlayer = false;
    // Nonzero: the command goes on over several calls under this key, and
    // what the next one changes joins the step (see ProjectHistory::push).
    std::uint64_t continuation = 0;
};

}  // namespace trelvo
