/*
 * Exercises FixedString, a text in a field of fixed size that ends with a zero byte and so holds
 * one byte less than the field. The table runs assign on a five-byte text to show where UTF-8 text
 * is cut; the tests after it cover append, clear and comparison. Both assign and append return
 * true when part of the input was dropped, and keep what fits.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/FixedString.h"

namespace trelvo {
namespace {

using namespace std::string_view_literals;

// Five bytes of room make the UTF-8 cuts easy to follow.
using Small = FixedString<6>;

// Checked at compile time: the capacity is the field size less the closing zero, here 6 - 1 = 5.
static_assert(Small::kCapacity == 5);
static_assert(Name::kFieldSize == 128 && Name::kCapacity == 127);
static_assert(PathText::kFieldSize == 1024 && PathText::kCapacity == 1023);
static_assert(Small("abc").size() == 3 && Small("abc") == "abc"sv,
              "usable in constant expressions");

// The texts are views with their own length, so the input of the zero byte case reaches assign
// with all its five bytes.
struct AssignCase {
    const char* label;
    std::string_view input;
    std::string_view stored;
    bool truncated;
};

class FixedStringAssign : public ::testing::TestWithParam<AssignCase> {};

TEST_P(FixedStringAssign, StoresWholeCharactersThatFit) {
    const AssignCase& c = GetParam();
    // Starting with a text shows that assign replaces it, also when the input is empty.
    Small text("old");
    EXPECT_EQ(text.assign(c.input), c.truncated);
    EXPECT_EQ(text.view(), c.stored);
    EXPECT_EQ(text.size(), c.stored.size());
    // This view is measured up to the first zero byte, so it would be longer if the terminator
    // were misplaced.
    EXPECT_EQ(std::string_view(text.c_str()), c.stored) << "terminated after the text";
}

// The labels become part of the test names, so GoogleTest needs them to be unique and free of
// spaces and punctuation. In the Latin-1 row the cut falls after E9; the x behind it continues no
// character, so nothing is taken back.
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedStringAssign,
    ::testing::Values(
        AssignCase{"Empty", ""sv, ""sv, false},
        AssignCase{"ExactlyFull", "abcde"sv, "abcde"sv, false},
        AssignCase{"OneByteOver", "abcdef"sv, "abcde"sv, true},
        // é is C3 A9: its second byte would be the sixth.
        AssignCase{"TwoByteCharacterAcrossTheEnd", "abcd\xC3\xA9"sv, "abcd"sv, true},
        AssignCase{"TwoByteCharacterEndingTheField", "abc\xC3\xA9x"sv, "abc\xC3\xA9"sv, true},
        // € is E2 82 AC.
        AssignCase{"ThreeByteCharacterFits", "ab\xE2\x82\xAC"sv, "ab\xE2\x82\xAC"sv, false},
        AssignCase{"ThreeByteCharacterAcrossTheEnd", "abc\xE2\x82\xAC"sv, "abc"sv, true},
        // U+1F600 is F0 9F 98 80.
        AssignCase{"FourByteCharacterEndingTheField", "a\xF0\x9F\x98\x80z"sv, "a\xF0\x9F\x98\x80"sv,
                   true},
        AssignCase{"FourByteCharacterAcrossTheEnd", "ab\xF0\x9F\x98\x80"sv, "ab"sv, true},
        AssignCase{"NothingButContinuationBytesIsCutAsBytes", "\x80\x80\x80\x80\x80\x80"sv,
                   "\x80\x80\x80\x80\x80"sv, true},
        AssignCase{"Latin1IsCutAsBytes", "abcd\xE9x"sv, "abcd\xE9"sv, true},
        AssignCase{"ZeroByteEndsTheText", "ab\0cd"sv, "ab"sv, false}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(FixedString, AppendFillsUpToTheCapacityAndNeverSplitsACharacter) {
    Small text("abc");
    EXPECT_FALSE(text.append("d"));
    // One byte is free and the character needs two, so none of it is stored. The free byte stays
    // usable: the next append puts x there and drops yz.
    EXPECT_TRUE(text.append("\xC3\xA9"));
    EXPECT_EQ(text.view(), "abcd");
    EXPECT_TRUE(text.append("xyz"));
    EXPECT_EQ(text.view(), "abcdx");
    EXPECT_TRUE(text.append("y"));
    EXPECT_EQ(text.view(), "abcdx");
    // Adding nothing to a full text drops nothing, so this is no truncation.
    EXPECT_FALSE(text.append(""));
}

TEST(FixedString, NameAndPathHoldOneByteLessThanTheirField) {
    Name name;
    EXPECT_FALSE(name.assign(std::string(127, 'n')));
    EXPECT_TRUE(name.assign(std::string(200, 'n')));
    EXPECT_EQ(name.size(), 127u);
    // Index 127 is the last byte of the 128-byte field and must stay the terminator even when the
    // name is full.
    EXPECT_EQ(name.c_str()[127], '\0');

    PathText path(std::string(1023, 'p'));
    EXPECT_EQ(path.size(), 1023u);
    EXPECT_TRUE(path.append("/"));
    EXPECT_EQ(path.size(), 1023u);
}

TEST(FixedString, ClearEmptiesTheText) {
    Name name("Track 1");
    EXPECT_FALSE(name.empty());
    name.clear();
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(name.size(), 0u);
    EXPECT_STREQ(name.c_str(), "");
    EXPECT_TRUE(Name().empty());
}

TEST(FixedString, ComparesByTextWithFieldsAndViews) {
    const Name a("Bass");
    const Name b("Drums");
    EXPECT_EQ(a, Name("Bass"));
    EXPECT_NE(a, b);
    EXPECT_LT(a, b);
    EXPECT_EQ(a, "Bass");
    EXPECT_EQ("Bass", a);
    // Trailing spaces count in a comparison, and a text sorts before a longer one that begins with
    // it.
    EXPECT_NE(a, "Bass "sv);
    EXPECT_LT(a, "Bassoon"sv);
    EXPECT_GT(b, "Bass"sv);
    // Text after a truncation compares as stored.
    EXPECT_EQ(Small("abcdef"), "abcde");
}

}  // namespace
}  // namespace trelvo
