#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

// The catalog file format, one entry per line:
//
//     # a comment
//     146 = "Split"
//     40 = "Not enough memory for marker\n<Marker>"
//
// UTF-8, the text in double quotes with C escapes. Blank lines and lines whose
// first non-blank character is '#' are ignored.
struct CatalogFileContents {
    std::map<int, std::string> entries;
    // 1-based numbers of the lines that were skipped as malformed or unusable.
    std::vector<int> skippedLines;
};

// Reads a catalog file's text. A line is skipped, and the rest still read, when
// it is malformed, not valid UTF-8, names a number the program doesn't use, or
// its text's printf placeholders differ from the English text's (such a text
// would make the program print garbage or crash when it fills them in). A
// number given twice takes the last entry.
CatalogFileContents parseCatalogFile(std::string_view text);

// `text` as it stands between the quotes of an entry.
std::string escapeCatalogText(std::string_view text);

// One line of the file, with its newline.
std::string formatCatalogEntry(int number, std::string_view text);

// The translator's template: every built-in English text, ascending by number.
std::string formatBuiltinCatalog();

// True when both texts take the same printf arguments in the same order.
// Texts with placeholders that take extra arguments ("%*d"), write through a
// pointer ("%n") or pick arguments by position ("%1$s") never match.
bool samePlaceholders(std::string_view a, std::string_view b);

}  // namespace trelvo
