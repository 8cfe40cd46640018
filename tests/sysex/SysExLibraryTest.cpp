/*
 * Exercises the SysEx library's data structure directly: a doubly linked list of groups, with a
 * doubly linked list of messages in each, a current group and a counter for message names. The
 * tests add and remove at the ends and in the middle, and compare names in list order. Allocation
 * failures are forced for a limited scope, to show that an add which fails returns null and leaves
 * the lists as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/memory/Allocation.h"
#include "sysex/SysExLibrary.h"
#include "sysex/SysExTestSupport.h"

namespace trelvo {
namespace {

using test::Bytes;
using test::bytesOf;
using test::namesOf;

// Collects the names front to back and checks the list on the way: back links, the last pointer
// and the stored count. After the walk `previous` is the final node, or null for an empty list,
// which is just what lastGroup() must return. Tests that compare names through this helper
// therefore check the links as well.
std::vector<std::string> groupNames(const SysExLibrary& library) {
    std::vector<std::string> names;
    const SysExGroup* previous = nullptr;
    for (const SysExGroup* g = library.firstGroup(); g != nullptr; g = g->next) {
        EXPECT_EQ(g->previous, previous) << "back link of " << g->name.view();
        previous = g;
        names.emplace_back(g->name.view());
    }
    EXPECT_EQ(library.lastGroup(), previous);
    EXPECT_EQ(library.groupCount(), names.size());
    return names;
}

TEST(SysExLibrary, StartsEmptyWithoutCurrentGroupAndNotRecording) {
    SysExLibrary library;
    EXPECT_EQ(library.firstGroup(), nullptr);
    EXPECT_EQ(library.currentGroup(), nullptr);
    EXPECT_FALSE(library.recordSysEx());
    // Numbering starts at 1, so the first message name ends in "1", not "0".
    EXPECT_EQ(library.messageCounter(), 1);
}

TEST(SysExLibrary, NewGroupsAreAppendedWithPortZeroUnlockedAndEmpty) {
    SysExLibrary library;
    SysExGroup* a = library.addSysExGroup("Standard");
    SysExGroup* b = library.addSysExGroup("Synth");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(groupNames(library), (std::vector<std::string>{"Standard", "Synth"}));
    EXPECT_EQ(b->outputPort, 0);
    EXPECT_EQ(b->locked, 0);
    EXPECT_EQ(SysExLibrary::countSysExMessages(*b), 0u);
    EXPECT_EQ(library.currentGroup(), nullptr) << "adding a group does not make it current";
}

TEST(SysExLibrary, NamesAreCutTo127Bytes) {
    SysExLibrary library;
    SysExGroup* group = library.addSysExGroup(std::string(200, 'g'));
    SysExMessage* message =
        library.addSysExMessageCopy(*group, std::string(130, 'm'), Bytes{0xF0, 0xF7});
    EXPECT_EQ(group->name.view(), std::string(127, 'g'));
    EXPECT_EQ(message->name.view(), std::string(127, 'm'));
}

// Removing index 0, 1 and 2 covers the head, the middle and the tail. The removed group holds a
// message, so a group that isn't empty is covered too.
TEST(SysExLibrary, RemovingGroupsAnywhereKeepsTheListLinked) {
    for (int removed = 0; removed < 3; ++removed) {
        SysExLibrary library;
        SysExGroup* groups[] = {library.addSysExGroup("A"), library.addSysExGroup("B"),
                                library.addSysExGroup("C")};
        library.addSysExMessageCopy(*groups[removed], "m", Bytes{0xF0, 0xF7});
        library.removeSysExGroup(groups[removed]);
        std::vector<std::string> expected{"A", "B", "C"};
        expected.erase(expected.begin() + removed);
        EXPECT_EQ(groupNames(library), expected) << "removed " << removed;
    }
}

TEST(SysExLibrary, RemovingTheCurrentGroupLeavesNoneCurrent) {
    SysExLibrary library;
    SysExGroup* a = library.addSysExGroup("A");
    SysExGroup* b = library.addSysExGroup("B");
    library.setCurrentGroup(a);
    // Removing another group leaves the current one alone; the pointer is cleared when its own
    // group goes, since it would dangle otherwise.
    library.removeSysExGroup(b);
    EXPECT_EQ(library.currentGroup(), a);
    library.removeSysExGroup(a);
    EXPECT_EQ(library.currentGroup(), nullptr);
    EXPECT_EQ(library.firstGroup(), nullptr);
    EXPECT_EQ(library.lastGroup(), nullptr);
}

TEST(SysExLibrary, ClearFreesEveryGroupAndTheCurrentOne) {
    SysExLibrary library;
    library.setCurrentGroup(library.addSysExGroup("A"));
    library.addSysExMessageCopy(*library.addSysExGroup("B"), "m", Bytes{0xF0, 0x01, 0xF7});
    library.clearSysExLibrary();
    EXPECT_TRUE(groupNames(library).empty());
    EXPECT_EQ(library.currentGroup(), nullptr);
    // After a clear the same library takes new groups again.
    library.setCurrentGroup(library.addSysExGroup("C"));
    library.makeFirstGroupCurrent();
    EXPECT_EQ(library.currentGroup(), library.firstGroup());
}

TEST(SysExLibrary, MessagesKeepInsertionOrderAndRemoveFromAnywhere) {
    SysExLibrary library;
    SysExGroup& group = *library.addSysExGroup("G");
    SysExMessage* first = test::addMessage(library, group, "1", {0xF0, 0x01, 0xF7});
    SysExMessage* middle = test::addMessage(library, group, "2", {0xF0, 0x02, 0xF7});
    SysExMessage* last = test::addMessage(library, group, "3", {0xF0, 0x03, 0xF7});
    EXPECT_EQ(namesOf(group), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(SysExLibrary::countSysExMessages(group), 3u);

    // The middle goes first, so its neighbours must be joined to each other. Then the head goes,
    // and last the only message left, which has to reset both end pointers.
    library.removeSysExMessage(group, middle);
    EXPECT_EQ(namesOf(group), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(last->previous, first);
    library.removeSysExMessage(group, first);
    library.removeSysExMessage(group, last);
    EXPECT_EQ(group.firstMessage, nullptr);
    EXPECT_EQ(group.lastMessage, nullptr);
    EXPECT_EQ(SysExLibrary::countSysExMessages(group), 0u);
}

TEST(SysExLibrary, AddedMessageTakesItsData) {
    SysExLibrary library;
    SysExGroup& group = *library.addSysExGroup("G");
    ByteBuffer data = tryAllocateBytes(3);
    // Noted before the move, which hands the buffer over and leaves `data` empty; the same address
    // in the message then shows that ownership passed without a copy.
    const std::byte* block = data.get();
    data[0] = std::byte{0xF0};
    data[1] = std::byte{0x7E};
    data[2] = std::byte{0xF7};
    SysExMessage* message = library.addSysExMessage(group, "dump", 3, std::move(data));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->data.get(), block) << "no copy";
    EXPECT_EQ(bytesOf(group), (std::vector<Bytes>{{0xF0, 0x7E, 0xF7}}));
}

TEST(SysExLibrary, WithoutMemoryNothingIsAddedAndTheListsStayIntact) {
    SysExLibrary library;
    SysExGroup& group = *library.addSysExGroup("G");
    test::addMessage(library, group, "kept", {0xF0, 0xF7});
    {
        // The failure ends with the block, so the checks further down can allocate normally.
        auto noMemory = AllocationFailureScope::failAll();
        EXPECT_EQ(library.addSysExGroup("H"), nullptr);
        EXPECT_EQ(test::addMessage(library, group, "lost", {0xF0, 0xF7}), nullptr);
    }
    {
        // The data block is had, the record is not.
        auto recordFails = AllocationFailureScope::failOnly(2);
        EXPECT_EQ(test::addMessage(library, group, "lost", {0xF0, 0xF7}), nullptr);
    }
    // One group and one message remain: the failed adds linked nothing in and didn't raise the
    // group count.
    EXPECT_EQ(groupNames(library), (std::vector<std::string>{"G"}));
    EXPECT_EQ(namesOf(group), (std::vector<std::string>{"kept"}));
}

TEST(SysExLibrary, MessageNamesCountFromOneAndWrapAfter16Bits) {
    SysExLibrary library;
    EXPECT_EQ(library.nextMessageName("Synth").view(), "Synth 1");
    EXPECT_EQ(library.nextMessageName("Synth").view(), "Synth 2");
    // The counter belongs to the library, not to a base name: without this reset "dump.syx" would
    // get number 3.
    library.resetMessageCounter();
    EXPECT_EQ(library.nextMessageName("dump.syx").view(), "dump.syx 1");
    // Number 1 is used up, and the loop takes 2 to 65534, so the next call gives 65535, the
    // largest 16-bit value. The one after wraps to 0, and the long name below gets 1: 126 letters,
    // a space and a digit make 128 bytes, one too many, so the digit is lost.
    for (int i = 2; i < 65535; ++i)
        library.nextMessageName("x");
    EXPECT_EQ(library.nextMessageName("x").view(), "x 65535");
    EXPECT_EQ(library.nextMessageName("x").view(), "x 0");
    // The whole name is cut to 127 bytes: a long base name loses the number.
    EXPECT_EQ(library.nextMessageName(std::string(126, 'n')).view(), std::string(126, 'n') + " ");
}

}  // namespace
}  // namespace trelvo
