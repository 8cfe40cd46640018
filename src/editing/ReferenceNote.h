#pragma once

#include <cstddef>
#include <optional>

#include "model/Event.h"

namespace trelvo {

struct Sequence;

// The event the user last clicked or created in the editor, which the info
// strip shows and the marking rules compare with.
//
// It is held as a copy of the event's values and its index in the list, never
// as a pointer, so no edit can leave it pointing into released or reused
// storage. It is only answered while the event at that index still has those
// values; after an edit the editor tells it how the list changed:
// - in place (marks, values, moved positions before sorting): the event at
//   the index is still the same event, and its values are taken again;
// - reordered (insert, delete, sort, a replaced list on undo and redo): it is
//   looked up by its values, preferring an event with the same mark and then
//   the one nearest its old index, and forgotten when none has them.
class ReferenceNote {
public:
    // The event must lie in the sequence's list; otherwise nothing is set.
    void set(const Sequence& sequence, const Event& event);
    void clear() { held_.reset(); }

    // The reference's values, or none when there is none or the list no longer
    // holds it where it was.
    std::optional<Event> value(const Sequence& sequence) const;
    std::optional<std::size_t> index() const {
        return held_ ? std::optional<std::size_t>(held_->index) : std::nullopt;
    }

    // An operation about to reorder the list will change the reference's
    // values to these (it quantizes the reference, say): they are what
    // `reordered` then looks for.
    void expect(const Event& values);

    void changedInPlace(const Sequence& sequence);
    void reordered(const Sequence& sequence);

private:
    struct Held {
        Event event;
        std::size_t index = 0;
    };

    std::optional<Held> held_;
};

}  // namespace trelvo
