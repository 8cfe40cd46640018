/*
 * Flattens a group's linked list of messages, from firstMessage along next, into plain vectors
 * that a test can compare in one expectation. List order is kept, so such a comparison checks the
 * order too, and an empty group gives an empty vector. addMessage goes the other way and fills a
 * group from a byte vector.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/memory/Allocation.h"
#include "sysex/SysExLibrary.h"

namespace trelvo::test {

using Bytes = std::vector<std::uint8_t>;

inline std::string asText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

inline std::vector<std::string> namesOf(const SysExGroup& group) {
    std::vector<std::string> names;
    for (const SysExMessage* m = group.firstMessage; m != nullptr; m = m->next)
        names.emplace_back(m->name.view());
    return names;
}

inline std::vector<Bytes> bytesOf(const SysExGroup& group) {
    std::vector<Bytes> all;
    for (const SysExMessage* m = group.firstMessage; m != nullptr; m = m->next)
        all.emplace_back(m->bytes().begin(), m->bytes().end());
    return all;
}

// These point at the group's own messages, so unlike the copies from bytesOf they are good only
// while those messages exist.
inline std::vector<const SysExMessage*> messagesOf(const SysExGroup& group) {
    std::vector<const SysExMessage*> all;
    for (const SysExMessage* m = group.firstMessage; m != nullptr; m = m->next)
        all.push_back(m);
    return all;
}

inline SysExMessage* addMessage(SysExLibrary& library, SysExGroup& group, const char* name,
                                const Bytes& bytes) {
    return library.addSysExMessageCopy(group, name, bytes);
}

}  // namespace trelvo::test
