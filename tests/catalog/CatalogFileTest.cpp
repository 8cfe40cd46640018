/*
 * Feeds catalog text to parseCatalogFile and checks which numbered entries come out and which line
 * numbers land in skippedLines. The last tests also go the other way: text written by
 * formatBuiltinCatalog and formatCatalogEntry is parsed again and must equal what went in.
 */
#include <gtest/gtest.h>

#include "catalog/BuiltinTexts.h"
#include "catalog/CatalogFile.h"

namespace trelvo {
namespace {

TEST(CatalogFileTest, ReadsEntriesWithEscapesCommentsAndBlankLines) {
    // The input begins with a UTF-8 byte order mark and its last line ends in CR LF; neither may
    // make a line count as damaged.
    const auto contents = parseCatalogFile(
        "\xEF\xBB\xBF# German\n"
        "\n"
        "146 = \"Trennen\"\n"
        "  40=\"Nicht genug Speicher für Marker\\n<Marker>\"  \n"
        "\t# indented comment\n"
        "184 = \"Say \\\"hi\\\" \\\\ \\t\\101\\x42\"\r\n");
    EXPECT_TRUE(contents.skippedLines.empty());
    ASSERT_EQ(contents.entries.size(), 3u);
    EXPECT_EQ(contents.entries.at(146), "Trennen");
    EXPECT_EQ(contents.entries.at(40), "Nicht genug Speicher für Marker\n<Marker>");
    // The parser sees \101 and \x42 with single backslashes: octal 101 is 65 and hexadecimal 42 is
    // 66, hence AB.
    EXPECT_EQ(contents.entries.at(184), "Say \"hi\" \\ \tAB");
}

TEST(CatalogFileTest, MalformedLinesAreSkippedAndTheRestIsKept) {
    const char* const badLines[] = {
        "146 \"no equals\"",
        "146 = unquoted",
        "146 = \"unterminated",
        "146 = \"trailing\" junk",
        "146 = \"bad escape \\q\"",
        "146 = \"dangling \\",
        "= \"no number\"",
        "x146 = \"letters\"",
        "99999999999999999999 = \"overflow\"",
        "-5 = \"negative\"",
        "13 = \"a number the program does not use\"",
        "146 = \"\xC3\"",            // cut UTF-8 sequence
        "146 = \"\xC0\xAF\"",        // overlong encoding
        "146 = \"nul \\0 inside\"",  // would cut the text short in C APIs
    };
    for (const char* bad : badLines) {
        const std::string file = std::string("145 = \"Q\"\n") + bad + "\n147 = \"S\"\n";
        const auto contents = parseCatalogFile(file);
        EXPECT_EQ(contents.skippedLines, std::vector<int>{2}) << bad;
        EXPECT_EQ(contents.entries.size(), 2u) << bad;
        EXPECT_FALSE(contents.entries.contains(146)) << bad;
    }
}

TEST(CatalogFileTest, PlaceholdersMustMatchTheEnglishText) {
    struct Case {
        const char* line;
        bool accepted;
    };
    const Case cases[] = {
        {"12 = \"Spur %d\"", true},
        {"12 = \"Spur %3d\"", true},     // width doesn't change the argument
        {"12 = \"Spur %d %%\"", true},   // a literal percent sign
        {"12 = \"Spur\"", false},        // argument dropped
        {"12 = \"Spur %s\"", false},     // wrong kind: would read an int as a pointer
        {"12 = \"Spur %d %d\"", false},  // one argument too many
        {"12 = \"Spur %*d\"", false},    // takes an extra argument
        {"12 = \"Spur %n\"", false},     // writes through a pointer
        {"12 = \"Spur %1$d\"", false},   // positional
        {"12 = \"Spur 100%\"", false},   // an unfinished conversion
        {"16 = \"%s: Kanal %d\"", true},
        {"16 = \"Kanal %d: %s\"", false},  // reordered
        {"146 = \"Trennen %d\"", false},   // a text without arguments gains one
    };
    for (const Case& c : cases) {
        const auto contents = parseCatalogFile(c.line);
        // The file consists of this one line, so one entry means accepted and none means rejected.
        EXPECT_EQ(contents.entries.size() == 1, c.accepted) << c.line;
    }
}

TEST(CatalogFileTest, ANumberGivenTwiceTakesTheLastEntry) {
    EXPECT_EQ(parseCatalogFile("146 = \"A\"\n146 = \"B\"\n").entries.at(146), "B");
}

TEST(CatalogFileTest, TemplateListsEveryBuiltinTextAscendingAndReadsBackUnchanged) {
    const std::string file = formatBuiltinCatalog();
    const auto contents = parseCatalogFile(file);
    EXPECT_TRUE(contents.skippedLines.empty());
    ASSERT_EQ(contents.entries.size(), builtinTexts().size());
    // Starting at -1 lets a first number of 0 pass; the strict comparison in the loop also rules
    // out the same number twice in a row.
    int previous = -1;
    for (const BuiltinText& entry : builtinTexts()) {
        EXPECT_GT(entry.number, previous);
        previous = entry.number;
        EXPECT_EQ(contents.entries.at(entry.number), entry.text);
    }
    // A line break inside a text must be written as backslash and n, which keeps the entry on one
    // line of the file.
    EXPECT_NE(file.find("40 = \"Not enough memory for marker\\n<Marker>\"\n"), std::string::npos);
}

TEST(CatalogFileTest, EscapingRoundTripsAwkwardTexts) {
    const std::string awkward = "quote \" backslash \\ tab \t cr \r bell \a del \x7F ü";
    EXPECT_EQ(escapeCatalogText("a\nb"), "a\\nb");
    // Any text survives the file format; 184 takes no placeholders.
    const auto contents = parseCatalogFile(formatCatalogEntry(184, awkward));
    // An unescaped quote would end the text early and a raw carriage return could be taken for a
    // line end, so equality here depends on the escaping.
    EXPECT_EQ(contents.entries.at(184), awkward);
}

}  // namespace
}  // namespace trelvo
