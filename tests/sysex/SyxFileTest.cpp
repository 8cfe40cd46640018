/*
 * Tests raw SysEx files at three levels: splitting bytes into messages, loading a file into a
 * project's group, and writing messages back to disk. The parsing cases run on byte vectors in
 * memory, while the load and write fixtures use real files in a temporary folder. Load tests
 * compare the result flags with the group's contents and with what the requester recorded, because
 * a damaged file is reported to the user and an unreadable one is not. Write tests read the output
 * file back and compare it byte for byte.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/SyxFile.h"
#include "platform/memory/Allocation.h"
#include "support/TemporaryFolder.h"
#include "support/TestProject.h"
#include "sysex/SysExTestSupport.h"

namespace trelvo {
namespace {

using test::asText;
using test::Bytes;
using test::bytesOf;
using test::namesOf;

// Copies the bytes of each span into a vector of its own, so the comparison after parsing doesn't
// depend on how long the callback's span stays valid.
std::vector<Bytes> parse(const Bytes& content, bool& complete) {
    std::vector<Bytes> messages;
    complete = parseSyx(content, [&](std::span<const std::uint8_t> m) {
        messages.emplace_back(m.begin(), m.end());
    });
    return messages;
}

TEST(ParseSyx, TakesMessagesUpToTheFirstFault) {
    // Content is complete when F0...F7 runs cover it from first byte to last, with at least one
    // run. In "garbage between", F0 F7 is delivered, 00 stops the parse, and the well-formed F0 F7
    // behind it is not picked up.
    const struct {
        const char* what;
        Bytes content;
        std::vector<Bytes> messages;
        bool complete;
    } cases[] = {
        {"two messages",
         {0xF0, 0x41, 0x10, 0xF7, 0xF0, 0x43, 0xF7},
         {{0xF0, 0x41, 0x10, 0xF7}, {0xF0, 0x43, 0xF7}},
         true},
        {"shortest message", {0xF0, 0xF7}, {{0xF0, 0xF7}}, true},
        {"F0 inside is data", {0xF0, 0xF0, 0x01, 0xF7}, {{0xF0, 0xF0, 0x01, 0xF7}}, true},
        {"empty", {}, {}, false},
        {"starts with another byte", {0x41, 0xF0, 0xF7}, {}, false},
        {"starts with F7", {0xF7, 0xF0, 0xF7}, {}, false},
        {"lone F0", {0xF0}, {}, false},
        {"last lacks F7", {0xF0, 0x41, 0xF7, 0xF0, 0x43}, {{0xF0, 0x41, 0xF7}}, false},
        {"garbage between", {0xF0, 0xF7, 0x00, 0xF0, 0xF7}, {{0xF0, 0xF7}}, false},
        {"F7 after a message", {0xF0, 0xF7, 0xF7}, {{0xF0, 0xF7}}, false},
    };
    for (const auto& c : cases) {
        // Starts at the opposite of the expected value, so a result that was never assigned can't
        // pass by chance.
        bool complete = !c.complete;
        EXPECT_EQ(parse(c.content, complete), c.messages) << c.what;
        EXPECT_EQ(complete, c.complete) << c.what;
    }
}

class ReadSyxFile : public testing::Test {
protected:
    ReadSyxFile() {
        group = song.project.sysex.addSysExGroup("Standard");
        song.project.sysex.setCurrentGroup(group);
    }
    // The file name matters to the caller: it becomes the stem of the message names, as in
    // "dump.syx 1".
    SyxLoadResult read(const Bytes& content, const char* name = "dump.syx") {
        return readSyxFile(song.project, *group, folder.write(name, asText(content)));
    }

    test::TestProject song;
    test::TemporaryFolder folder;
    SysExGroup* group = nullptr;
};

TEST_F(ReadSyxFile, MessagesAreNamedAfterTheFileAndNumberedFromOneOnEveryLoad) {
    const SyxLoadResult first = read({0xF0, 0x41, 0x10, 0xF7, 0xF0, 0x43, 0xF7});
    EXPECT_TRUE(first.opened);
    EXPECT_TRUE(first.complete);
    EXPECT_EQ(first.appended, 2u);
    EXPECT_EQ(bytesOf(*group), (std::vector<Bytes>{{0xF0, 0x41, 0x10, 0xF7}, {0xF0, 0x43, 0xF7}}));

    // The second load appends to the same group, yet its number restarts at 1 instead of
    // continuing with 3.
    read({0xF0, 0x01, 0xF7}, "Bank A.syx");
    EXPECT_EQ(namesOf(*group),
              (std::vector<std::string>{"dump.syx 1", "dump.syx 2", "Bank A.syx 1"}));
    EXPECT_TRUE(song.requester.calls().empty());
}

TEST_F(ReadSyxFile, AFaultKeepsTheMessagesBeforeItAndWhatTheGroupHeld) {
    test::addMessage(song.project.sysex, *group, "old", {0xF0, 0x7E, 0xF7});
    // 00 follows the first message, so F0 43 F7 is lost although it is well formed, and one
    // message joins "old".
    const SyxLoadResult result = read({0xF0, 0x41, 0xF7, 0x00, 0xF0, 0x43, 0xF7});
    EXPECT_TRUE(result.opened);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(namesOf(*group), (std::vector<std::string>{"old", "dump.syx 1"}));
    EXPECT_EQ(song.requester.messages(), (std::vector<std::string>{"Error in SysEx file"}));
}

TEST_F(ReadSyxFile, EmptyFileAndFileWithoutF0AddNothingAndSayWhy) {
    // The second content ends in F7, which shows that a terminator without a leading F0 yields
    // nothing.
    for (const Bytes& content : {Bytes{}, Bytes{'h', 'e', 'l', 'l', 'o', 0xF7}}) {
        // Without this, the second pass would also find the message recorded by the first.
        song.requester.clearCalls();
        const SyxLoadResult result = read(content);
        EXPECT_TRUE(result.opened);
        EXPECT_EQ(result.appended, 0u);
        EXPECT_EQ(song.requester.messages(), (std::vector<std::string>{"Error in SysEx file"}));
    }
    EXPECT_EQ(group->messageCount, 0u);
}

TEST_F(ReadSyxFile, AFileThatCantBeReadDoesNothingAndShowsNothing) {
    // A directory exists but can't be read as a file, so it must behave like the missing path.
    for (const std::filesystem::path& path : {folder / "missing.syx", folder.path()}) {
        const SyxLoadResult result = readSyxFile(song.project, *group, path);
        EXPECT_FALSE(result.opened) << path;
    }
    EXPECT_TRUE(song.requester.calls().empty());
    EXPECT_EQ(group->messageCount, 0u);
}

TEST_F(ReadSyxFile, AMessageWithoutMemoryIsLeftOutAndTakesNoNumber) {
    SyxLoadResult result;
    {
        // Per message: its copy, the copy's owner count, then its record. The
        // fourth attempt is the second copy.
        auto secondCopyFails = AllocationFailureScope::failOnly(4);
        // The first message uses attempts 1 to 3. The inner block ends the failure scope before
        // the checks below, which allocate memory themselves. Changing the allocation order while
        // loading shifts which attempt is the second copy.
        result = read({0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7, 0xF0, 0x03, 0xF7});
    }
    // Completeness describes the file's structure, so it stays true although one of three messages
    // was dropped.
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.appended, 2u);
    EXPECT_EQ(bytesOf(*group), (std::vector<Bytes>{{0xF0, 0x01, 0xF7}, {0xF0, 0x03, 0xF7}}));
    EXPECT_EQ(namesOf(*group), (std::vector<std::string>{"dump.syx 1", "dump.syx 2"}));
    EXPECT_TRUE(song.requester.calls().empty());
}

class WriteSyxFile : public testing::Test {
protected:
    test::TemporaryFolder folder;
    SysExLibrary library;
    // Initialised from the library, which must therefore stay declared above it.
    SysExGroup& group = *library.addSysExGroup("G");
};

TEST_F(WriteSyxFile, WritesTheBytesBackToBackWithoutHeader) {
    Bytes big(200000, 0x11);  // more than one piece of output
    big.front() = 0xF0;
    big.back() = 0xF7;
    test::addMessage(library, group, "a", {0xF0, 0x41, 0xF7});
    test::addMessage(library, group, "b", big);
    test::addMessage(library, group, "c", {0xF0, 0xF7});
    const auto messages = test::messagesOf(group);

    EXPECT_TRUE(writeSyxFile(messages, folder / "out.syx").ok());

    // The expected size is 3 + 200000 + 2 = 200005 bytes, so any separator, header or lost piece
    // breaks the comparison.
    Bytes expected{0xF0, 0x41, 0xF7};
    expected.insert(expected.end(), big.begin(), big.end());
    expected.insert(expected.end(), {0xF0, 0xF7});
    EXPECT_EQ(folder.read("out.syx"), asText(expected));
}

TEST_F(WriteSyxFile, AFailedWriteLeavesThePreviousFile) {
    // The writer's temporary name beside a file of 250 characters is too long.
    const std::string name(250, 'x');
    // This succeeds because 250 characters still fit the 255 limit common to file systems.
    folder.write(name, "previous");
    test::addMessage(library, group, "a", {0xF0, 0xF7});
    EXPECT_FALSE(writeSyxFile(test::messagesOf(group), folder / name).ok());
    EXPECT_EQ(folder.read(name), "previous");
}

}  // namespace
}  // namespace trelvo
