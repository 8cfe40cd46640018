/*
 * Keeps a copy of the project's transformer list by value, so that two states can be compared,
 * measured and written back; TransformerCapture is the SnapshotCapture made for it.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/FixedString.h"
#include "project/SnapshotChange.h"

namespace trelvo {

// The controller transformer list, entry by entry (name, controllers, active)
// in its order.
struct TransformerSnapshot {
    struct Entry {
        Name name;
        std::int8_t original = 0;
        std::int8_t destination = 0;
        bool active = true;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;

    static TransformerSnapshot of(const Project& project);
    void applyTo(Project& project) const;
    bool operator==(const TransformerSnapshot&) const = default;
    // Counts the entries in use, not the vectors' spare capacity: 3 before and 5 after give 8 *
    // sizeof(Entry).
    static std::size_t bytes(const TransformerSnapshot& before, const TransformerSnapshot& after) {
        return (before.entries.size() + after.entries.size()) * sizeof(Entry);
    }
};

using TransformerCapture = SnapshotCapture<TransformerSnapshot>;

}  // namespace trelvo
