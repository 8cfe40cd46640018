#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/FixedString.h"

namespace trelvo {

class TransformerList;

// One transformer: control changes on `original` go on as `destination`
// while it is active. Changed only through the list, which keeps the
// mapping the other threads read in step.
class TransformerEntry {
public:
    TransformerEntry() noexcept = default;
    TransformerEntry(const TransformerEntry&) = delete;
    TransformerEntry& operator=(const TransformerEntry&) = delete;

    const Name& name() const { return name_; }
    std::int8_t original() const { return original_; }
    std::int8_t destination() const { return destination_; }
    bool active() const { return active_ != 0; }
    TransformerEntry* next() { return next_.get(); }
    const TransformerEntry* next() const { return next_.get(); }

private:
    friend class TransformerList;

    Name name_;
    std::int8_t original_ = 0;
    std::int8_t destination_ = 0;
    std::uint16_t active_ = 1;
    std::unique_ptr<TransformerEntry> next_;
};

// The list of controller transformers that remap incoming controller numbers,
// newest first.
//
// Threads: the list itself belongs to the application thread (the window,
// project load, new project). The thru and player threads only call
// mapController, which reads a table of 128 atomic bytes, one per controller,
// that every edit rebuilds from the list; it never sees an entry, so entries
// can be edited and released at any time. A lookup gets the old or the new
// mapping of its controller, never a torn one.
//
// Adding at the head and editing the head (how a project load and the
// window's "New" fill the list) cost a constant; editing or removing any
// other entry rebuilds the table from the whole list.
class TransformerList {
public:
    TransformerList();
    ~TransformerList();
    TransformerList(const TransformerList&) = delete;
    TransformerList& operator=(const TransformerList&) = delete;

    TransformerEntry* first() { return head_.get(); }
    const TransformerEntry* first() const { return head_.get(); }

    // The new entry (name cut to 127 bytes, 0 → 0, active) at the head, or
    // null when memory is short; no message.
    TransformerEntry* addTransformer(std::string_view name);
    // Nothing happens for an entry that is not in the list.
    void removeTransformer(const TransformerEntry* entry);
    void clearTransformers();
    // Turns the first `count` entries around: a project load adds the file's
    // entries at the head one by one, then puts them in the order they were
    // saved.
    void reverseNewest(std::size_t count);

    void setName(TransformerEntry& entry, std::string_view name);
    void setOriginal(TransformerEntry& entry, std::int8_t controller);
    void setDestination(TransformerEntry& entry, std::int8_t controller);
    void setActive(TransformerEntry& entry, bool active);

    // Any thread. The destination of the newest active entry for the
    // controller, else the controller itself; mapped once, not again.
    // Numbers outside 0..127 come back unchanged.
    int mapController(int controller) const;

private:
    // Whether an entry maps its original, and to what.
    static bool applies(const TransformerEntry& entry);
    // The table entry of one controller from the head and rest_.
    void publish(int controller);
    // rest_ from the whole list, then the table.
    void rebuild();
    // Stores the fields; only the head's controllers change when it is the head.
    void edit(TransformerEntry& entry, std::int8_t original, std::int8_t destination, bool active);

    std::unique_ptr<TransformerEntry> head_;
    // The mapping of the entries behind the head; application thread only.
    std::array<std::uint8_t, 128> rest_;
    std::array<std::atomic<std::uint8_t>, 128> mapping_;
};

}  // namespace trelvo
