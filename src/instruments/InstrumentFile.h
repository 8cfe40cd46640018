#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

#include "instruments/Instrument.h"

namespace trelvo {

inline constexpr std::string_view kInstrumentFolder = "PROGDIR:System/Instruments/";
inline constexpr std::string_view kDefaultControllerFile =
    "PROGDIR:System/Instruments/GM.controller";
inline constexpr std::string_view kControllerFileExtension = ".controller";

// Both files are text: lines end with "\n"; a line is cut at a NUL and after
// 255 characters, and the rest of a longer line is dropped, so its tail never
// passes for a line of its own. A blank is a space or a tab.
inline constexpr std::size_t kMaxInstrumentLineLength = 255;
// Larger files are not read at all, as if they could not be opened.
inline constexpr std::size_t kMaxInstrumentFileBytes = 1024 * 1024;
// A numbered series ("#N") adds at most this many entries, one per program
// number; the rest of a larger range is left out.
inline constexpr int kMaxSeriesEntries = 128;

// Adds the banks and programs of an instrument file to `instrument`. False,
// adding nothing, when the first line is not exactly "TRELVO INSTRUMENT"
// with its newline. Damaged lines are left out:
// - directives ("#B", "#P", "#C", "#N") whose values are missing (a value is
//   an optional sign and at least one digit; reading stops at the first other
//   character); other second characters ("# comment") are ignored;
// - "#N <name> <first> <last>" takes its two numbers from the end of the
//   line, so the name may hold blanks;
// - values are kept in 8 bits (300 gives 44); program numbers count on in
//   8 bits too;
// - a bank or entry the allocation hook refuses is left out; lines that would
//   fill a missing bank are ignored, and a missing entry still takes its
//   program number.
bool parseInstrumentFile(std::string_view text, Instrument& instrument);

// Resets `table` and names the controllers of a controller file in it. False,
// leaving the table as it was, when the first line is not exactly
// "TRELVO INSTRUMENT CONTROLLER" with its newline. A line names a controller
// when it starts with its number (digits, 0-127) and has a blank within its
// first six characters; the character before that blank may be "+" (centred)
// or "-" (switch); the name is the rest of the line. Other lines are skipped;
// a later line for the same number replaces the earlier one.
bool parseControllerFile(std::string_view text, ControllerTable& table);

// Reads a controller file into `table`; false, leaving it as it was, when the
// file can't be read or is no controller file.
bool readControllerFileInto(const std::filesystem::path& path, ControllerTable& table);

// A new table from a controller file; none when the file can't be read, is
// no controller file, or no memory is available.
std::unique_ptr<ControllerTable> readControllerFile(const std::filesystem::path& path);

}  // namespace trelvo
