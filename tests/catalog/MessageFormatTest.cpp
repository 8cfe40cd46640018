/*
 * Checks formatMessage, which fills printf-like placeholders from a list of arguments that know
 * their own kind. One test covers the supported flags, widths and precisions, the other formats
 * that do not fit their arguments.
 */
#include <gtest/gtest.h>

#include <climits>

#include "catalog/MessageFormat.h"

namespace trelvo {
namespace {

TEST(MessageFormatTest, FillsPlaceholdersInOrder) {
    struct Case {
        std::string format;
        std::string expected;
    };
    // With %5.3d the precision first makes 007, then the width adds two spaces. %1s shows that a
    // width does not cut, while the precision in %.2s does.
    const Case cases[] = {
        {formatMessage("Track %d", {12}), "Track 12"},
        {formatMessage("%s: Channel %d", {"Out 1", 3}), "Out 1: Channel 3"},
        {formatMessage("Editor [ %s: %s ]     UNDO: %s, REDO: %s", {"T", "S", "Move", "-"}),
         "Editor [ T: S ]     UNDO: Move, REDO: -"},
        {formatMessage("%ld | %ld | %ld", {1L, 2L, 3L}), "1 | 2 | 3"},
        {formatMessage("%3d|%-3d|%03d|%+d|%.2s", {7, 7, 7, 7, "abc"}), "  7|7  |007|+7|ab"},
        {formatMessage("%5.3d|%05d|%-+5d|% d", {7, -7, 7, 7}), "  007|-0007|+7   | 7"},
        {formatMessage("%5s|%-5s|%1s", {"ab", "ab", "abc"}), "   ab|ab   |abc"},
        {formatMessage("%d", {LLONG_MIN}), "-9223372036854775808"},
        {formatMessage("100%% of %s", {"it"}), "100% of it"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.format, c.expected);
}

TEST(MessageFormatTest, TheTextCannotLeadItAstray) {
    // A translation may be wrong; the result stays a harmless text.
    EXPECT_EQ(formatMessage("%s", {42}), "42");                    // kind mismatch
    // A placeholder without an argument stays in the text as written.
    EXPECT_EQ(formatMessage("%d and %d", {1}), "1 and %d");        // too few arguments
    EXPECT_EQ(formatMessage("%n %x %", {1}), "%n %x %");           // not ours to fill
    // The width asked for is too large for a 32-bit int; the result ends at 4096 characters.
    EXPECT_EQ(formatMessage("%99999999999d", {1}).size(), 4096u);  // width is bounded
}

}  // namespace
}  // namespace trelvo
