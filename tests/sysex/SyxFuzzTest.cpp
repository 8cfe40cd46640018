/*
 * Feeds random, valid and damaged byte sequences to parseSyx and checks rules that hold for any
 * input, instead of comparing with stored results. randomContent, validFile and mutate make the
 * inputs, and parsesSanely judges one parse. The last test sends damaged files through readSyxFile
 * and compares the group with what the parser alone finds. The generators have fixed seeds, so a
 * failure comes back on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "files/SyxFile.h"
#include "support/TemporaryFolder.h"
#include "support/TestProject.h"
#include "sysex/SysExTestSupport.h"

namespace trelvo {
namespace {

using test::Bytes;

// What every parse must give, whatever the input: messages F0 ... F7 with no
// F7 before their end, back to back from the start of the input, and
// "complete" exactly when they cover all of a non-empty input. When they
// don't, the rest must really be faulty.
::testing::AssertionResult parsesSanely(const Bytes& content) {
    std::size_t covered = 0;
    bool contiguous = true;
    bool wellFormed = true;
    const bool complete = parseSyx(content, [&](std::span<const std::uint8_t> m) {
        // Comparing addresses shows that each span lies in content itself and begins where the
        // last one ended. For F0 41 F7 00, covered goes from 0 to 3 and the parse must then report
        // false.
        contiguous = contiguous && m.data() == content.data() + covered;
        // The size test comes first because front, back and end() - 1 need a non-empty span. The
        // search leaves out the last byte, so reaching end() - 1 means that no earlier F7 exists.
        wellFormed = wellFormed && m.size() >= 2 && m.front() == 0xF0 && m.back() == 0xF7 &&
                     std::find(m.begin(), m.end() - 1, 0xF7) == m.end() - 1;
        covered += m.size();
    });
    if (!contiguous || !wellFormed) return ::testing::AssertionFailure() << "bad message";
    if (complete != (!content.empty() && covered == content.size()))
        return ::testing::AssertionFailure() << "complete is " << complete;
    // A rest that begins with F0 and has an F7 later holds a whole message, so stopping there was
    // too early. As covered is below the size, rest can be read and rest + 1 is at most the end.
    if (!complete && covered < content.size()) {
        const auto rest = content.begin() + static_cast<long>(covered);
        if (*rest == 0xF0 && std::find(rest + 1, content.end(), 0xF7) != content.end())
            return ::testing::AssertionFailure() << "stopped before a good message at " << covered;
    }
    return ::testing::AssertionSuccess();
}

// Bytes rich in F0 and F7, so that inputs get past the first byte.
Bytes randomContent(std::mt19937& random, std::size_t size) {
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes content(size);
    for (std::uint8_t& b : content) {
        const int kind = pick(random);
        // Kinds 0 and 1 give F0 and 2 and 3 give F7, a fifth of the bytes each. The other six
        // kinds give any value, F0 and F7 included.
        b = kind < 2 ? 0xF0 : kind < 4 ? 0xF7 : static_cast<std::uint8_t>(byte(random));
    }
    return content;
}

// Makes 1 to 20 messages of 0 to 200 data bytes, at most 20 * 202 = 4040 bytes. Data stays below
// 80 hex, so no F0 or F7 turns up inside a message.
Bytes validFile(std::mt19937& random) {
    std::uniform_int_distribution<int> count(1, 20);
    std::uniform_int_distribution<int> length(0, 200);
    std::uniform_int_distribution<int> data(0, 0x7F);
    Bytes content;
    for (int m = count(random); m > 0; --m) {
        content.push_back(0xF0);
        for (int i = length(random); i > 0; --i)
            content.push_back(static_cast<std::uint8_t>(data(random)));
        content.push_back(0xF7);
    }
    return content;
}

void mutate(std::mt19937& random, Bytes& content) {
    std::uniform_int_distribution<int> how(0, 4);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = std::uniform_int_distribution<int>(1, 4)(random); n > 0; --n) {
        // An erase or a cut can empty the content between rounds, and then size() - 1 below would
        // wrap around to a huge index.
        if (content.empty()) return;
        std::uniform_int_distribution<std::size_t> at(0, content.size() - 1);
        const std::size_t i = at(random);
        switch (how(random)) {
            case 0:
                content[i] = static_cast<std::uint8_t>(byte(random));
                break;
            case 1:
                content[i] ^= static_cast<std::uint8_t>(1u << (byte(random) % 8));
                break;
            case 2:
                content.erase(content.begin() + static_cast<long>(i));
                break;
            case 3:
                // Ends a message early: F0 01 F7 with i = 1 becomes F0 F7 01 F7, one short message
                // followed by garbage.
                content.insert(content.begin() + static_cast<long>(i), 0xF7);
                break;
            default:
                content.resize(i);
                break;
        }
    }
}

TEST(SyxFuzz, RandomBytesParseSanely) {
    for (unsigned seed = 1; seed <= 2; ++seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<std::size_t> size(0, 4096);
        for (int i = 0; i < 1000; ++i) {
            const Bytes content = randomContent(random, size(random));
            ASSERT_TRUE(parsesSanely(content)) << "seed " << seed << " input " << i;
        }
    }
}

TEST(SyxFuzz, MutatedFilesParseSanely) {
    std::mt19937 random(2024);
    for (int i = 0; i < 1500; ++i) {
        Bytes content = validFile(random);
        // A valid file passes only if all of it was parsed, since any uncovered rest would begin
        // with a whole message.
        ASSERT_TRUE(parsesSanely(content)) << "valid input " << i;
        mutate(random, content);
        ASSERT_TRUE(parsesSanely(content)) << "mutated input " << i;
    }
}

// The whole load, file to group, on damaged files: what the
// group gets is what the parser found, under the file's name.
TEST(SyxFuzz, LoadingDamagedFilesKeepsWhatParses) {
    test::TemporaryFolder folder;
    test::TestProject song;
    SysExGroup& group = *song.project.sysex.addSysExGroup("G");
    std::mt19937 random(77);
    std::size_t expected = 0;
    for (int i = 0; i < 50; ++i) {
        Bytes content = validFile(random);
        mutate(random, content);
        // The group is never emptied between rounds, so the count adds up over all 50 files.
        parseSyx(content, [&](std::span<const std::uint8_t>) { ++expected; });
        const SyxLoadResult result =
            readSyxFile(song.project, group, folder.write("f.syx", test::asText(content)));
        ASSERT_TRUE(result.opened);
    }
    EXPECT_EQ(group.messageCount, expected);
    for (const SysExMessage* m = group.firstMessage; m != nullptr; m = m->next)
        ASSERT_TRUE(m->name.view().starts_with("f.syx ")) << m->name.view();
}

}  // namespace
}  // namespace trelvo
