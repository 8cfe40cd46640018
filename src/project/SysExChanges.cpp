/*
 * Converts the SysEx library to a snapshot and back, and works out how much memory a step built
 * from two snapshots takes. Restoring creates new group and message records, so pointers to the
 * old ones are stale after a successful applyTo(). Message bytes are passed along by shared
 * reference in both directions, which is why buffer addresses can tell whether two snapshots hold
 * the same dump.
 */
#include "project/SysExChanges.h"

#include <algorithm>

#include "catalog/Catalog.h"
#include "platform/ui/Requester.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr int kNoMemoryText = 211;  // "Not enough memory for SysEx"

}  // namespace

SysExSnapshot SysExSnapshot::of(const Project& project) {
    const SysExLibrary& library = project.sysex;
    SysExSnapshot snapshot;
    snapshot.messageCounter = library.messageCounter();
    snapshot.groups.reserve(library.groupCount());
    for (const SysExGroup* g = library.firstGroup(); g != nullptr; g = g->next) {
        // Tested before the group is appended, so the size is the place it is about to get: 2 for
        // the third group. With no current group the value stays -1.
        if (g == library.currentGroup())
            snapshot.currentGroup = static_cast<std::ptrdiff_t>(snapshot.groups.size());
        Group& group = snapshot.groups.emplace_back();
        group.name = g->name;
        group.outputPort = g->outputPort;
        group.locked = g->locked;
        group.messages.reserve(g->messageCount);
        for (const SysExMessage* m = g->firstMessage; m != nullptr; m = m->next)
            group.messages.push_back({m->name, m->length, m->data});
    }
    return snapshot;
}

// The snapshot's groups are built behind those there are, which go only once
// the whole snapshot stands: short of memory, the library stays as it was.
void SysExSnapshot::applyTo(Project& project) const {
    SysExLibrary& library = project.sysex;
    // The old count is the border between old and new groups. With 3 old groups and 2 in the
    // snapshot, success removes the first 3 of 5; a failure removes from the end until 3 are left.
    const std::size_t oldGroups = library.groupCount();
    SysExGroup* current = nullptr;
    bool built = true;
    for (std::size_t i = 0; built && i < groups.size(); ++i) {
        const Group& group = groups[i];
        SysExGroup* g = library.addSysExGroup(group.name.view());
        if (g == nullptr) {
            built = false;
            break;
        }
        g->outputPort = group.outputPort;
        g->locked = group.locked;
        for (const Message& m : group.messages) {
            if (library.addSysExMessageSharing(*g, m.name.view(), m.length, m.data) == nullptr) {
                built = false;
                // Leaves the inner loop only; the outer one stops because its condition tests
                // built.
                break;
            }
        }
        if (static_cast<std::ptrdiff_t>(i) == currentGroup) current = g;
    }
    if (built) {
        for (std::size_t i = 0; i < oldGroups; ++i)
            library.removeSysExGroup(library.firstGroup());
        // Set after all adding and removing, so the snapshot's values have the last word. A place
        // of -1 gives null here.
        library.setCurrentGroup(current);
        library.setMessageCounter(messageCounter);
    } else {
        while (library.groupCount() > oldGroups)
            library.removeSysExGroup(library.lastGroup());
        project.requester().showMessage(catalogText(kNoMemoryText));
    }
    project.observer().refreshSysEx();
}

namespace {

// Messages without data are left out. The order by buffer address is what lets
// bytesHeldByOneSide() walk two lists in step.
std::vector<const SysExSnapshot::Message*> messagesOf(const SysExSnapshot& snapshot) {
    std::vector<const SysExSnapshot::Message*> messages;
    for (const SysExSnapshot::Group& g : snapshot.groups)
        for (const SysExSnapshot::Message& m : g.messages)
            if (m.data) messages.push_back(&m);
    std::sort(messages.begin(), messages.end(),
              [](const auto* a, const auto* b) { return a->data.get() < b->data.get(); });
    return messages;
}

// The bytes of the messages one snapshot holds and the other doesn't: the
// library keeps those of the side it shows, the step alone the others'.
std::size_t bytesHeldByOneSide(const SysExSnapshot& a, const SysExSnapshot& b) {
    const auto left = messagesOf(a);
    const auto right = messagesOf(b);
    std::size_t bytes = 0;
    auto l = left.begin();
    auto r = right.begin();
    // Merges the two sorted lists. If the left holds buffers of 10 and 20 bytes and the right the
    // same 20 and another of 30, the shared one is skipped and the result is 40.
    while (l != left.end() || r != right.end()) {
        if (r == right.end() || (l != left.end() && (*l)->data.get() < (*r)->data.get())) {
            bytes += (*l++)->length;
        } else if (l == left.end() || (*r)->data.get() < (*l)->data.get()) {
            bytes += (*r++)->length;
        } else {
            ++l;
            ++r;
        }
    }
    return bytes;
}

// Counts the records with the names inside them, but not the dumps, which are added separately.
std::size_t recordBytes(const SysExSnapshot& snapshot) {
    std::size_t bytes = snapshot.groups.size() * sizeof(SysExSnapshot::Group);
    for (const SysExSnapshot::Group& g : snapshot.groups)
        bytes += g.messages.size() * sizeof(SysExSnapshot::Message);
    return bytes;
}

}  // namespace

// Renaming a message adds no dump bytes, as both sides share the buffer; deleting one of 1000
// bytes adds 1000.
std::size_t SysExSnapshot::bytes(const SysExSnapshot& before, const SysExSnapshot& after) {
    return recordBytes(before) + recordBytes(after) + bytesHeldByOneSide(before, after);
}

}  // namespace trelvo
