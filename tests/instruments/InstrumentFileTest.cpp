/*
 * Checks the two text parsers, for instruments and for controller names, by feeding them short
 * texts and comparing what they build. Instrument results are linked lists, so helpers copy them
 * into plain value structs that can be compared and printed whole; controller results are read
 * straight from the table by number. Later tests refuse allocations, read real files and run
 * thousands of damaged inputs, where only the structural rules are checked and not the exact
 * contents.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "instruments/InstrumentFile.h"
#include "platform/memory/Allocation.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

using namespace std::string_literals;

const std::string kHeader = "TRELVO INSTRUMENT\n";
const std::string kControllerHeader = "TRELVO INSTRUMENT CONTROLLER\n";

// Value copy of one program entry. A bank number of -1 means that none is selected.
struct EntryView {
    std::string name;
    int msb;
    int lsb;
    int program;

    friend bool operator==(const EntryView&, const EntryView&) = default;
    friend void PrintTo(const EntryView& e, std::ostream* os) {
        *os << "{" << e.name << " " << e.msb << " " << e.lsb << " " << e.program << "}";
    }
};

// Value copy of one bank. Channels count from 0 and both ends are included, so 0 and 15 cover all
// sixteen.
struct BankView {
    std::string name;
    int firstChannel;
    int lastChannel;
    std::vector<EntryView> entries;

    friend bool operator==(const BankView&, const BankView&) = default;
    friend void PrintTo(const BankView& b, std::ostream* os) {
        *os << "[" << b.name << " " << b.firstChannel << "-" << b.lastChannel << ":";
        for (const EntryView& e : b.entries)
            PrintTo(e, os);
        *os << "]";
    }
};

// Follows the next pointers in file order and copies the names, so the result stays valid after
// the instrument is gone. It also checks the stored program count against the entries really
// linked, which gives this check to each test that goes through parse().
std::vector<BankView> banksOf(const Instrument& instrument) {
    std::vector<BankView> banks;
    for (const Bank* bank = instrument.firstBank; bank != nullptr; bank = bank->next) {
        BankView view{std::string(bank->name.view()), bank->firstChannel, bank->lastChannel, {}};
        for (const ProgramEntry* e = bank->firstProgram; e != nullptr; e = e->next)
            view.entries.push_back(
                {std::string(e->name.view()), e->bankMsb, e->bankLsb, e->program});
        EXPECT_EQ(view.entries.size(), bank->programCount);
        banks.push_back(std::move(view));
    }
    return banks;
}

// Adds the header line, so callers pass only what follows it. The instrument dies on return, which
// is why copies are handed back.
std::vector<BankView> parse(const std::string& body) {
    Instrument instrument;
    EXPECT_TRUE(parseInstrumentFile(kHeader + body, instrument));
    return banksOf(instrument);
}

// The file counts channels from 1 and the parser stores them from 0, so "1 9" becomes 0 to 8.
// #PROGRAM sets the number of the next entry and each entry moves it on: Grand gets 4, Upright 5.
TEST(InstrumentFile, ChannelsBankAndProgramDirectives) {
    EXPECT_EQ(
        parse("#CHANNELS 1 9\n*Pianos\n#PROGRAM 4\nGrand\nUpright\n"),
        (std::vector<BankView>{{"Pianos", 0, 8, {{"Grand", -1, -1, 4}, {"Upright", -1, -1, 5}}}}));
}

// Both ends of a series are included: 1 to 3 makes three entries with programs 10, 11 and 12, and
// the line after it goes on with 13.
TEST(InstrumentFile, NumberedSeriesCountsProgramsOn) {
    EXPECT_EQ(parse("*Kits\n#PROGRAM 10\n#NUMBERED Drums 1 3\nAfter\n"),
              (std::vector<BankView>{{"Kits",
                                      0,
                                      15,
                                      {{"Drums 1", -1, -1, 10},
                                       {"Drums 2", -1, -1, 11},
                                       {"Drums 3", -1, -1, 12},
                                       {"After", -1, -1, 13}}}}));
}

// Bank and channel settings stay in force until changed. Before B, only the MSB is reset with -1,
// so Two still carries LSB 2 from the top of the file.
TEST(InstrumentFile, BankSelectAndRangesApplyToLaterBanks) {
    // The sixth character tells the LSB ("#BANK32") from the MSB ("#BANK0").
    EXPECT_EQ(parse("#BANK0 1\n#BANK32 2\n*A\nOne\n#BANK0 -1\n#CHANNELS 10 10\n*B\n"
                    "#PROGRAM 7\nTwo\n"),
              (std::vector<BankView>{{"A", 0, 15, {{"One", 1, 2, 0}}},
                                     {"B", 9, 9, {{"Two", -1, 2, 7}}}}));
}

// 300 is 256 + 44 and leaves 44. The long number ends in 5 and its other part is a multiple of
// 256, so 5 is left. Channels lose 1 first: 0 becomes -1, and 257 becomes 256, whose low byte is
// 0. Programs are signed: the one after 127 is -128, and 255 reads as -1.
TEST(InstrumentFile, ValuesAreKeptInEightBits) {
    EXPECT_EQ(parse("#BANK0 300\n#BANK32 100000000000000000000005\n#CHANNELS 0 257\n*A\n"
                    "#PROGRAM 127\nX\nY\n#PROGRAM 255\nZ\n"),
              (std::vector<BankView>{
                  {"A", -1, 0, {{"X", 44, 5, 127}, {"Y", 44, 5, -128}, {"Z", 44, 5, -1}}}}));
}

TEST(InstrumentFile, LinesThatAddNothing) {
    // Before the first bank, program lines and series are ignored and do not
    // count programs; directives with missing values or unknown letters change
    // nothing; comments are directives with a blank as second character.
    EXPECT_EQ(parse("Orphan\n#NUMBERED X 1 4\n# a comment\n#\n#PROGRAM\n#PROGRAM x\n"
                    "#CHANNELS 3\n#BANK0\n#Q 5\n*A\n\n#NUMBERED 1 4\n#NUMBERED X 4\n"
                    "#NUMBERED X 3 1\nFirst\n"),
              (std::vector<BankView>{{"A", 0, 15, {{"First", -1, -1, 0}}}}));
}

// The last two numbers are the range and what stands before them is the name. Blanks inside the
// name are kept, but those before the number shrink to one. The huge end value must not lead to a
// huge loop: the series stops at its cap, here after "Big 127".
TEST(InstrumentFile, SeriesNameMayHoldBlanksAndIsCapped) {
    const std::vector<BankView> banks = parse("*A\n#N Bass  Drum  7 8\n#N Big 0 100000000000\n");
    ASSERT_EQ(banks.size(), 1u);
    const std::vector<EntryView>& entries = banks[0].entries;
    ASSERT_EQ(entries.size(), 2u + kMaxSeriesEntries);
    EXPECT_EQ(entries[0], (EntryView{"Bass  Drum 7", -1, -1, 0}));
    EXPECT_EQ(entries[2], (EntryView{"Big 0", -1, -1, 2}));
    EXPECT_EQ(entries.back().name, "Big 127");
}

TEST(InstrumentFile, LongLinesNulAndNamesAreCut) {
    const std::string longLine(300, 'a');
    // The s suffix matters: without it the literal would end at the NUL and the last two lines
    // would never reach the parser.
    const std::vector<BankView> banks =
        parse("*" + std::string(200, 'b') + "\n" + longLine + "\nNa\0me\nLast"s);
    ASSERT_EQ(banks.size(), 1u);
    EXPECT_EQ(banks[0].name, std::string(127, 'b'));
    // The tail of the long line is no entry of its own; the last line needs no newline.
    ASSERT_EQ(banks[0].entries.size(), 3u);
    EXPECT_EQ(banks[0].entries[0].name, std::string(127, 'a'));
    EXPECT_EQ(banks[0].entries[1].name, "Na");
    EXPECT_EQ(banks[0].entries[2], (EntryView{"Last", -1, -1, 2}));
}

// The first line must match byte for byte, newline included. A missing newline, a carriage return,
// other case or a leading blank each refuse the file and leave the instrument without banks. The
// header alone is a valid, empty instrument.
TEST(InstrumentFile, FirstLineMustBeTheHeader) {
    for (const std::string& text :
         {""s, "TRELVO INSTRUMENT"s, "TRELVO INSTRUMENT\r\n*A\n"s, "trelvo instrument\n*A\n"s,
          "TRELVO INSTRUMENT CONTROLLER\n*A\n"s, " TRELVO INSTRUMENT\n*A\n"s}) {
        Instrument instrument;
        EXPECT_FALSE(parseInstrumentFile(text, instrument)) << text;
        EXPECT_EQ(instrument.firstBank, nullptr);
    }
    Instrument empty;
    EXPECT_TRUE(parseInstrumentFile(kHeader, empty));
    EXPECT_EQ(empty.bankCount, 0u);
}

TEST(InstrumentFile, ObjectsWithoutMemoryAreLeftOut) {
    {
        // The first bank is refused: its lines go nowhere, the next bank is filled.
        AllocationFailureScope scope = AllocationFailureScope::failOnly(1);
        // The first allocation is bank A. Its entries must not end up in B, and Kept starts at
        // program 0 as usual.
        EXPECT_EQ(parse("*A\nLost\n#N L 1 2\n*B\nKept\n"),
                  (std::vector<BankView>{{"B", 0, 15, {{"Kept", -1, -1, 0}}}}));
    }
    {
        // A refused entry still takes its program number.
        AllocationFailureScope scope = AllocationFailureScope::failOnly(3);
        // The allocations run bank A, One, Two, Three, so the third is Two. Three keeps program 2,
        // which means a shortage never shifts the numbers of later entries.
        EXPECT_EQ(
            parse("*A\nOne\nTwo\nThree\n"),
            (std::vector<BankView>{{"A", 0, 15, {{"One", -1, -1, 0}, {"Three", -1, -1, 2}}}}));
    }
}

// Counterpart of parse() for controller files. The table is returned by value and starts from its
// defaults.
ControllerTable parseControllers(const std::string& body) {
    ControllerTable table;
    EXPECT_TRUE(parseControllerFile(kControllerHeader + body, table));
    return table;
}

TEST(ControllerFile, NamesAndKinds) {
    struct Case {
        const char* line;
        int number;
        const char* name;
        int kind;
    };
    // A kind is a sum of flags: 4 for a named controller, plus 1 for a "+" or 2 for a "-" right
    // before the blank. So "10+" gives 5 and "10-" gives 6. Just one blank separates number and
    // name, so a second one becomes part of the name.
    const Case cases[] = {
        {"10+ Pan", 10, "Pan", 5},
        {"10- Pan", 10, "Pan", 6},
        {"10 Pan", 10, "Pan", 4},
        {"0 Bank Select", 0, "Bank Select", 4},
        {"127 Poly", 127, "Poly", 4},
        {"0064-\tSustain", 64, "Sustain", 6},  // the blank as the sixth character, a tab
        {"7x Volume", 7, "Volume", 4},         // the number stops at the first non-digit
        {"3 ", 3, "", 4},
        {"12  Two blanks", 12, " Two blanks", 4},
    };
    for (const Case& c : cases) {
        const ControllerTable table = parseControllers(std::string(c.line) + "\n");
        const auto index = static_cast<std::size_t>(c.number);
        EXPECT_EQ(table.names[index].view(), c.name) << c.line;
        EXPECT_EQ(table.kinds[index], c.kind) << c.line;
    }
}

TEST(ControllerFile, SkippedLinesLeaveTheDefaults) {
    // A six-letter word before the first blank, a leading blank, no number,
    // numbers out of range, a sign, and no blank at all.
    const ControllerTable table = parseControllers(
        "Volume 7\n 5 Lead\nPan 10\n128 Big\n-1 Neg\n+2 Pos\n1000000000000000000000 Huge\n"
        "9\n12345678 Far\n");
    // The whole table is checked, so a bad number that landed in some other slot would show up
    // too.
    for (int number = 0; number < kControllerCount; ++number) {
        const auto index = static_cast<std::size_t>(number);
        EXPECT_EQ(table.kinds[index], 0) << number;
        EXPECT_EQ(table.names[index], defaultControllerName(number));
    }
    EXPECT_EQ(table.names[3].view(), "(Contr. 3)");
}

TEST(ControllerFile, LaterLineWinsAndNamesAreCut) {
    const ControllerTable table =
        parseControllers("1+ Mod\n1 Modulation\n2 " + std::string(300, 'n') + "\n4 Last");
    EXPECT_EQ(table.names[1].view(), "Modulation");
    // A later line replaces the kind along with the name: the "+" of the first line is gone.
    EXPECT_EQ(table.kinds[1], kControllerNamed);
    EXPECT_EQ(table.names[2].view(), std::string(127, 'n'));
    EXPECT_EQ(table.names[4].view(), "Last");  // no newline: no character lost
}

// A refused file must leave earlier contents as they were, so the header has to be checked before
// the table is reset. The last text fails only because its newline is missing.
TEST(ControllerFile, WrongHeaderLeavesTheTableAlone) {
    ControllerTable table;
    table.names[5].assign("Kept");
    table.kinds[5] = 7;
    for (const std::string& text :
         {""s, "TRELVO INSTRUMENT\n5 X\n"s, "TRELVO INSTRUMENT CONTROLLER"s})
        EXPECT_FALSE(parseControllerFile(text, table)) << text;
    EXPECT_EQ(table.names[5].view(), "Kept");
    EXPECT_EQ(table.kinds[5], 7);
    // A good file starts from the defaults.
    EXPECT_TRUE(parseControllerFile(kControllerHeader + "6 Six\n", table));
    EXPECT_EQ(table.names[5].view(), "(Contr. 5)");
    EXPECT_EQ(table.kinds[5], 0);
}

TEST(ControllerFile, ReadFromDisk) {
    test::TemporaryFolder folder;
    const auto good = folder.write("good.controller", kControllerHeader + "64- Sustain\n");
    const auto bad = folder.write("bad.controller", "nonsense\n");
    // The header is valid and the rest is empty lines, so the size is what gets this file refused:
    // it exceeds the limit by the length of the header.
    const auto huge = folder.write("huge.controller",
                                   kControllerHeader + std::string(kMaxInstrumentFileBytes, '\n'));

    const std::unique_ptr<ControllerTable> table = readControllerFile(good);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->names[64].view(), "Sustain");
    EXPECT_EQ(table->kinds[64], kControllerNamed | kControllerSwitch);

    EXPECT_EQ(readControllerFile(bad), nullptr);
    EXPECT_EQ(readControllerFile(huge), nullptr);
    EXPECT_EQ(readControllerFile(folder / "absent"), nullptr);
    EXPECT_EQ(readControllerFile(folder.path()), nullptr);  // a folder
    {
        // The same file was read successfully above, so the null result comes from the refused
        // allocation and not from its contents.
        AllocationFailureScope scope = AllocationFailureScope::failAll();
        EXPECT_EQ(readControllerFile(good), nullptr);
    }
}

// Random bytes, and valid files with bytes changed, must neither crash nor
// leave an inconsistent instrument.
std::vector<std::string> fuzzInputs(const std::string& valid, std::uint32_t seed) {
    // The seed is fixed, so a failing input turns up again on the next run.
    std::mt19937 random(seed);
    std::vector<std::string> inputs;
    const std::string alphabet = "#*+- \t\n0123456789BPCNTRELVO3\0x"s;
    for (int i = 0; i < 1500; ++i) {
        // The first 1500 inputs are noise. Even ones draw from characters that mean something to
        // the parsers and so get deeper into them, odd ones use any byte. Since i % 4 picks the
        // header and i % 2 the kind, both kinds occur with and without a header.
        std::string input;
        const std::size_t size = random() % 3000;
        const bool fromAlphabet = i % 2 == 0;
        for (std::size_t j = 0; j < size; ++j) {
            input += fromAlphabet ? alphabet[random() % alphabet.size()]
                                  : static_cast<char>(random() & 0xFF);
        }
        // Half of them pass the header check.
        if (i % 4 < 2) input.insert(0, valid.substr(0, valid.find('\n') + 1));
        inputs.push_back(std::move(input));
    }
    // The other 1500 start from the valid file and take one to eight changes: a byte replaced, up
    // to 16 bytes removed, or a run of up to 300 equal characters inserted, which is long enough
    // to pass the name limit.
    for (int i = 0; i < 1500; ++i) {
        std::string input = valid;
        const int changes = 1 + static_cast<int>(random() % 8);
        // Removals can use up the text, and a remainder by a size of zero would be undefined.
        for (int c = 0; c < changes && !input.empty(); ++c) {
            const std::size_t at = random() % input.size();
            switch (random() % 3) {
                case 0:
                    input[at] = static_cast<char>(random() & 0xFF);
                    break;
                case 1:
                    input.erase(at, 1 + random() % 16);
                    break;
                default:
                    input.insert(
                        at, std::string(1 + random() % 300, alphabet[random() % alphabet.size()]));
                    break;
            }
        }
        inputs.push_back(std::move(input));
    }
    return inputs;
}

TEST(InstrumentFile, FuzzedInputsAreHandled) {
    const std::string valid = kHeader +
                              "#CHANNELS 1 9\n#BANK0 3\n#BANK32 4\n*Pianos\n#PROGRAM 4\nGrand\n"
                              "#NUMBERED Kit 1 20\n*Other\nUpright\n";
    for (const std::string& input : fuzzInputs(valid, 1234)) {
        Instrument instrument;
        // The result is ignored because both outcomes are allowed. The counts must match the lists
        // even when the file was refused.
        parseInstrumentFile(input, instrument);
        std::size_t banks = 0;
        for (const Bank* bank = instrument.firstBank; bank != nullptr; bank = bank->next) {
            ++banks;
            std::size_t entries = 0;
            for (const ProgramEntry* e = bank->firstProgram; e != nullptr; e = e->next)
                ++entries;
            ASSERT_EQ(entries, bank->programCount);
            ASSERT_LE(bank->name.size(), 127u);
        }
        ASSERT_EQ(banks, instrument.bankCount);
    }
}

TEST(ControllerFile, FuzzedInputsAreHandled) {
    const std::string valid = kControllerHeader + "0 Bank\n7 Volume\n10+ Pan\n64- Sustain\n";
    ControllerTable table;  // a good file resets it first
    for (const std::string& input : fuzzInputs(valid, 4321)) {
        // A refused file leaves the table from the previous round, which was checked then.
        if (!parseControllerFile(input, table)) continue;
        for (int number = 0; number < kControllerCount; ++number) {
            const auto index = static_cast<std::size_t>(number);
            ASSERT_LE(table.names[index].size(), 127u);
            // 6 is the largest valid sum, named plus switch. Centred and switch exclude each
            // other, so their two bits, 1 and 2, must not be set together.
            ASSERT_LE(table.kinds[index], 6);
            ASSERT_NE(table.kinds[index] & (kControllerCentred | kControllerSwitch), 3);
        }
    }
}

}  // namespace
}  // namespace trelvo
