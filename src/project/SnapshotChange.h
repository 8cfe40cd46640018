#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "project/HistoryStep.h"

namespace trelvo {

class Project;

// A part of the project that is read whole into a snapshot and built anew
// from one: small lists whose records the windows point into (the
// transformer list, the SysEx library). Putting a snapshot back makes every
// record anew, so applyTo() tells the windows to refresh. A Snapshot has
//
//     static Snapshot of(const Project&);
//     void applyTo(Project&) const;
//     bool operator==(const Snapshot&) const;  // whether anything saved differs
//     static std::size_t bytes(const Snapshot& before, const Snapshot& after);
//
// None of these parts is read by the player, so no change waits for it.
template <class Snapshot>
class SnapshotChange final : public HistoryChange {
public:
    SnapshotChange(Snapshot before, Snapshot after)
        : before_(std::move(before)), after_(std::move(after)) {}

    void undo(Project& project) override { before_.applyTo(project); }
    void redo(Project& project) override { after_.applyTo(project); }
    std::size_t bytes() const override { return sizeof(*this) + Snapshot::bytes(before_, after_); }
    bool needsStoppedPlayer() const override { return false; }
    bool absorb(HistoryChange& later) override {
        auto* next = dynamic_cast<SnapshotChange*>(&later);
        if (next == nullptr) return false;
        after_ = std::move(next->after_);
        return true;
    }

private:
    Snapshot before_;
    Snapshot after_;
};

template <class Snapshot>
class SnapshotCapture {
public:
    void capture(const Project& project) { before_ = Snapshot::of(project); }

    std::unique_ptr<HistoryChange> takeChange(const Project& project) {
        if (!before_) return nullptr;
        Snapshot before = std::move(*before_);
        before_.reset();
        Snapshot after = Snapshot::of(project);
        if (after == before) return nullptr;
        return std::make_unique<SnapshotChange<Snapshot>>(std::move(before), std::move(after));
    }

private:
    std::optional<Snapshot> before_;
};

}  // namespace trelvo
