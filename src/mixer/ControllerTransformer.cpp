/*
 * Keeps a linked list of controller remappings, newest first, and flattens it so that a lookup is
 * a single atomic read. The result has two layers: rest_ holds the outcome of the entries behind
 * the head, and mapping_, which mapController reads, puts the head on top. Editing the head
 * therefore republishes at most two controllers from rest_, while removing, reordering or editing
 * further back goes through rebuild. Each change to the list must leave rest_ matching the entries
 * behind the current head, or a later edit of the head would uncover stale numbers.
 */
#include "mixer/ControllerTransformer.h"

#include "platform/memory/Allocation.h"

namespace trelvo {

namespace {

bool isControllerNumber(int value) {
    return value >= 0 && value <= 127;
}

}  // namespace

TransformerList::TransformerList() {
    // Neither table has usable contents before this; with no entries, it makes every controller
    // map to itself.
    rebuild();
}

TransformerList::~TransformerList() {
    clearTransformers();
}

TransformerEntry* TransformerList::addTransformer(std::string_view name) {
    std::unique_ptr<TransformerEntry> entry = tryCreate<TransformerEntry>();
    if (!entry) return nullptr;
    entry->name_.assign(name);
    // The old head is newer than everything behind it, so it wins there.
    if (head_ && applies(*head_))
        rest_[static_cast<std::size_t>(head_->original_)] =
            static_cast<std::uint8_t>(head_->destination_);
    entry->next_ = std::move(head_);
    head_ = std::move(entry);
    // The new head maps 0 to 0, so only controller 0 can change; the old head's mapping already
    // stands in the table and now in rest_ too.
    publish(head_->original_);
    return head_.get();
}

void TransformerList::removeTransformer(const TransformerEntry* entry) {
    for (std::unique_ptr<TransformerEntry>* link = &head_; *link; link = &(*link)->next_) {
        if (link->get() != entry) continue;
        std::unique_ptr<TransformerEntry> removed = std::move(*link);
        *link = std::move(removed->next_);
        // The removed entry may have hidden an older one for the same controller, so the winners
        // are worked out again.
        rebuild();
        return;
    }
}

void TransformerList::clearTransformers() {
    // One by one: releasing the head alone would recurse down a long list.
    while (head_)
        head_ = std::move(head_->next_);
    rebuild();
}

void TransformerList::reverseNewest(std::size_t count) {
    std::unique_ptr<TransformerEntry> reversed;
    TransformerEntry* endOfRun = nullptr;  // the first entry taken
    for (; count > 0 && head_; --count) {
        std::unique_ptr<TransformerEntry> rest = std::move(head_->next_);
        if (endOfRun == nullptr) endOfRun = head_.get();
        head_->next_ = std::move(reversed);
        reversed = std::move(head_);
        head_ = std::move(rest);
    }
    if (endOfRun == nullptr) return;
    // The first entry taken now ends the reversed run and is joined to the untouched remainder: A
    // B C D with a count of 3 becomes C B A D.
    endOfRun->next_ = std::move(head_);
    head_ = std::move(reversed);
    rebuild();
}

void TransformerList::setName(TransformerEntry& entry, std::string_view name) {
    entry.name_.assign(name);
}

void TransformerList::setOriginal(TransformerEntry& entry, std::int8_t controller) {
    edit(entry, controller, entry.destination_, entry.active());
}

void TransformerList::setDestination(TransformerEntry& entry, std::int8_t controller) {
    edit(entry, entry.original_, controller, entry.active());
}

void TransformerList::setActive(TransformerEntry& entry, bool active) {
    edit(entry, entry.original_, entry.destination_, active);
}

int TransformerList::mapController(int controller) const {
    if (!isControllerNumber(controller)) return controller;
    return mapping_[static_cast<std::size_t>(controller)].load(std::memory_order_relaxed);
}

// An entry whose numbers are not controllers (negative, from a damaged file)
// is passed over: it could only send a broken message.
bool TransformerList::applies(const TransformerEntry& entry) {
    return entry.active() && isControllerNumber(entry.original_) &&
           isControllerNumber(entry.destination_);
}

void TransformerList::edit(TransformerEntry& entry, std::int8_t original, std::int8_t destination,
                           bool active) {
    const std::int8_t before = entry.original_;
    entry.original_ = original;
    entry.destination_ = destination;
    entry.active_ = active ? 1 : 0;
    if (&entry != head_.get()) {
        rebuild();
        return;
    }
    // When the head's original moves from 7 to 10, controller 7 falls back to rest_[7] and 10
    // takes the head's destination.
    publish(before);
    publish(original);
}

void TransformerList::publish(int controller) {
    if (!isControllerNumber(controller)) return;
    const auto c = static_cast<std::size_t>(controller);
    const bool headWins = head_ && applies(*head_) && head_->original_ == controller;
    mapping_[c].store(headWins ? static_cast<std::uint8_t>(head_->destination_) : rest_[c],
                      std::memory_order_relaxed);
}

// Newest first, the first entry that applies to a controller wins.
void TransformerList::rebuild() {
    std::array<bool, 128> decided{};
    for (std::size_t c = 0; c < rest_.size(); ++c)
        rest_[c] = static_cast<std::uint8_t>(c);
    int undecided = 128;
    for (const TransformerEntry* e = head_ ? head_->next_.get() : nullptr;
         e != nullptr && undecided > 0; e = e->next_.get()) {
        if (!applies(*e)) continue;
        const auto c = static_cast<std::size_t>(e->original_);
        // An older entry for a decided controller loses: behind the head, 7 to 20 followed by 7 to
        // 30 leaves rest_[7] at 20.
        if (decided[c]) continue;
        decided[c] = true;
        --undecided;
        rest_[c] = static_cast<std::uint8_t>(e->destination_);
    }
    for (int c = 0; c < 128; ++c)
        publish(c);
}

}  // namespace trelvo
