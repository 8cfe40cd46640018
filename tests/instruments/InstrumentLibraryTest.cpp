#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "instruments/InstrumentLibrary.h"
#include "platform/memory/Allocation.h"
#include "platform/ui/ScriptedRequester.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;

const std::string kHeader = "TRELVO INSTRUMENT\n";
const std::string kControllerHeader = "TRELVO INSTRUMENT CONTROLLER\n";

// Gives each test its own empty folder and an unloaded library.
class InstrumentLibraryTest : public testing::Test {
protected:
    void writeProgram(const std::string& name, const std::string& text) {
        folder.write("prog/System/Instruments/" + name, text);
    }
    void writeUser(const std::string& name, const std::string& text) {
        folder.write("user/System/Instruments/" + name, text);
    }
    // Walks the linked list, so the tests see its real order and not just its count.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const Instrument* i = library.firstInstrument(); i != nullptr; i = i->next)
            result.emplace_back(i->name.view());
        return result;
    }

    // Must stay above paths, whose initializer uses it: members are built in the order of
    // declaration.
    test::TemporaryFolder folder;
    ProgramPaths paths{folder / "prog", folder / "user", [](const fs::path&) { return true; }};
    InstrumentLibrary library;
};

// Before loading, the default instrument has no bank, and its controllers bear generic names.
// Loading gives it one bank for all channels with 128 generated programs, and its controller names
// come from GM.controller. That file is not an instrument itself, so the count stays 1.
TEST_F(InstrumentLibraryTest, DefaultInstrumentBeforeAndAfterLoading) {
    EXPECT_EQ(library.instrumentCount(), 1);
    EXPECT_EQ(library.defaultInstrument().name.view(), "???");
    EXPECT_EQ(library.defaultInstrument().firstBank, nullptr);
    EXPECT_EQ(library.defaultInstrument().controllers.names[7].view(), "(Contr. 7)");

    writeProgram("GM.controller", kControllerHeader + "7 Volume\n");
    library.loadInstruments(paths);

    const Instrument& standard = library.defaultInstrument();
    EXPECT_EQ(library.instrumentCount(), 1);
    EXPECT_EQ(standard.controllers.names[7].view(), "Volume");
    ASSERT_EQ(standard.bankCount, 1u);
    const Bank& bank = *standard.firstBank;
    EXPECT_EQ(bank.name.view(), "Standard");
    EXPECT_EQ(bank.firstChannel, 0);
    EXPECT_EQ(bank.lastChannel, 15);
    ASSERT_EQ(bank.programCount, 128u);
    int program = 0;
    for (const ProgramEntry* e = bank.firstProgram; e != nullptr; e = e->next, ++program) {
        EXPECT_EQ(e->name.view(), "Program " + std::to_string(program));
        EXPECT_EQ(e->program, program);
        EXPECT_EQ(e->bankMsb, -1);
        EXPECT_EQ(e->bankLsb, -1);
    }
}

TEST_F(InstrumentLibraryTest, DefaultBankTextsComeFromTheCatalog) {
    // Has to be in place before the load, which builds the bank from texts 192 and 193. The %d
    // takes the program number, so the last of 128 programs reads "Klang 127".
    ScopedCatalog catalog(Catalog("de", {{192, "Normal"}, {193, "Klang %d"}}));
    library.loadInstruments(paths);
    EXPECT_EQ(library.defaultInstrument().firstBank->name.view(), "Normal");
    EXPECT_EQ(library.defaultInstrument().firstBank->lastProgram->name.view(), "Klang 127");
}

// Any dot in the name rules a file out, at the front as well. The rest must pass the header check,
// which drops Broken and Empty, and the folder is no file. In byte order capitals come before
// small letters, so "alpha" follows "Synth". Alpha and alpha are two files only where the file
// system tells case apart.
TEST_F(InstrumentLibraryTest, FolderScanTakesNamesWithoutDotInByteOrder) {
    writeProgram("Synth", kHeader + "*S\n");
    writeProgram("Alpha", kHeader + "*A\n");
    writeProgram("alpha", kHeader);
    writeProgram("Drums.txt", kHeader + "*D\n");  // has an extension
    writeProgram("Synth.controller", kControllerHeader);
    writeProgram(".hidden", kHeader);
    writeProgram("Broken", "TRELVO INSTRUMENTS\n*B\n");  // wrong first line
    writeProgram("Empty", "");
    fs::create_directories(folder / "prog/System/Instruments/Folder");

    library.loadInstruments(paths);

    EXPECT_EQ(names(), (std::vector<std::string>{"???", "Alpha", "Synth", "alpha"}));
    EXPECT_EQ(library.instrumentCount(), 4);
    EXPECT_EQ(library.findInstrument("Synth")->firstBank->name.view(), "S");
}

// Both folders are merged into one sorted list, so "Only user" lands between the program's files.
// A name found in both appears once, with the user's contents.
TEST_F(InstrumentLibraryTest, UserFolderAddsFilesAndWinsOnTheSameName) {
    writeProgram("Shared", kHeader + "*Program copy\n");
    writeProgram("Only program", kHeader);
    writeUser("Shared", kHeader + "*User copy\n");
    writeUser("Only user", kHeader);

    library.loadInstruments(paths);

    EXPECT_EQ(names(), (std::vector<std::string>{"???", "Only program", "Only user", "Shared"}));
    EXPECT_EQ(library.findInstrument("Shared")->firstBank->name.view(), "User copy");
}

// An instrument's own controller file comes first, then GM.controller, then the generic names. A
// damaged own file counts as absent and falls through to GM.
TEST_F(InstrumentLibraryTest, ControllerNamesOwnFileThenGmThenDefaults) {
    writeProgram("Own", kHeader);
    writeProgram("Own.controller", kControllerHeader + "10+ Own Pan\n");
    writeProgram("Plain", kHeader);
    writeProgram("Damaged", kHeader);
    writeProgram("Damaged.controller", "not a controller file\n");
    writeProgram("GM.controller", kControllerHeader + "10+ Pan\n");
    library.loadInstruments(paths);

    EXPECT_EQ(library.findInstrument("Own")->controllers.names[10].view(), "Own Pan");
    EXPECT_EQ(library.findInstrument("Plain")->controllers.names[10].view(), "Pan");
    EXPECT_EQ(library.findInstrument("Damaged")->controllers.names[10].view(), "Pan");
    EXPECT_EQ(library.findInstrument("Plain")->controllers.kinds[10],
              kControllerNamed | kControllerCentred);

    fs::remove(folder / "prog/System/Instruments/GM.controller");
    // The second load must not keep names from the first: with GM.controller gone, Plain and the
    // default go back to generic names.
    library.loadInstruments(paths);
    EXPECT_EQ(library.findInstrument("Plain")->controllers.names[10].view(), "(Contr. 10)");
    EXPECT_EQ(library.findInstrument("Plain")->controllers.kinds[10], 0);
    EXPECT_EQ(library.defaultInstrument().controllers.names[10].view(), "(Contr. 10)");
}

// Index 0 is the default, and the files follow from 1. A failed search gives a null pointer or -1,
// whereas instrumentAt() brings its index into range: 99 gives the last instrument, -3 the
// default. The reference it returns is therefore usable for any index.
TEST_F(InstrumentLibraryTest, LookUpByNameAndIndex) {
    writeProgram("A", kHeader);
    writeProgram("B", kHeader);
    library.loadInstruments(paths);

    EXPECT_EQ(library.findInstrument("B"), &library.instrumentAt(2));
    EXPECT_EQ(library.findInstrument("???"), &library.defaultInstrument());
    EXPECT_EQ(library.findInstrument("b"), nullptr);  // case-sensitive
    EXPECT_EQ(library.findInstrument("A "), nullptr);
    EXPECT_EQ(library.instrumentIndex("???"), 0);
    EXPECT_EQ(library.instrumentIndex("A"), 1);
    EXPECT_EQ(library.instrumentIndex("C"), -1);
    EXPECT_EQ(&library.instrumentAt(0), &library.defaultInstrument());
    EXPECT_EQ(&library.instrumentAt(99), library.findInstrument("B"));
    EXPECT_EQ(&library.instrumentAt(-3), &library.defaultInstrument());
}

// Loading starts afresh, so neither the files nor the default's bank are doubled. Freeing removes
// that bank too, but the default itself stays, and so index 5 still finds something.
TEST_F(InstrumentLibraryTest, LoadingAgainRebuildsAndFreeingEmpties) {
    writeProgram("A", kHeader + "*X\n");
    library.loadInstruments(paths);
    library.loadInstruments(paths);
    EXPECT_EQ(names(), (std::vector<std::string>{"???", "A"}));
    EXPECT_EQ(library.defaultInstrument().bankCount, 1u);

    library.freeInstruments();
    EXPECT_EQ(names(), (std::vector<std::string>{"???"}));
    EXPECT_EQ(library.defaultInstrument().firstBank, nullptr);
    EXPECT_EQ(library.instrumentAt(5).name.view(), "???");
}

// Reads a single file without a load before it. Success appends to the list; a bad header, an
// absent file or lack of memory gives null and adds nothing, as the final list shows.
TEST_F(InstrumentLibraryTest, ReadInstrumentFileAppendsOrGivesNone) {
    writeProgram("A", kHeader + "*X\n");
    writeProgram("Bad", "junk\n");
    const Instrument* read = library.readInstrumentFile(paths, "A");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->name.view(), "A");
    EXPECT_EQ(library.readInstrumentFile(paths, "Bad"), nullptr);
    EXPECT_EQ(library.readInstrumentFile(paths, "Absent"), nullptr);
    {
        AllocationFailureScope scope = AllocationFailureScope::failAll();
        EXPECT_EQ(library.readInstrumentFile(paths, "A"), nullptr);
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"???", "A"}));
}

// The default survives because it needs no allocation, but its generated bank does and is left
// out.
TEST_F(InstrumentLibraryTest, NoMemoryLeavesObjectsOut) {
    writeProgram("A", kHeader + "*X\nOne\n");
    writeProgram("B", kHeader + "*Y\n");
    AllocationFailureScope scope = AllocationFailureScope::failAll();
    library.loadInstruments(paths);
    EXPECT_EQ(names(), (std::vector<std::string>{"???"}));
    EXPECT_EQ(library.defaultInstrument().firstBank, nullptr);
}

// Loads A and B before each test and adds the ports, whose slots assign instruments to channels.
class InstrumentForTest : public InstrumentLibraryTest {
protected:
    void SetUp() override {
        writeProgram("A", kHeader);
        writeProgram("B", kHeader);
        library.loadInstruments(paths);
    }
    void setSlots(int port, std::vector<std::pair<std::string, int>> slots) {
        auto& table = ports.output(port).instrumentSlots;
        for (std::size_t i = 0; i < table.size(); ++i) {
            table[i].instrument.assign(i < slots.size() ? slots[i].first : "???");
            table[i].firstChannel =
                static_cast<std::int8_t>(i < slots.size() ? slots[i].second : 16);
        }
    }
    std::string servedBy(int port, int channel) const {
        return std::string(library.instrumentFor(ports, port, channel).name.view());
    }

    PortTable ports;
};

// A slot serves from its first channel up to the next slot's: A has 0 to 8, B has 9 to 15. Ports
// out of range give the default.
TEST_F(InstrumentForTest, SlotsServeChannelRanges) {
    setSlots(0, {{"A", 0}, {"B", 9}});
    for (int channel = 0; channel < 16; ++channel)
        EXPECT_EQ(servedBy(0, channel), channel < 9 ? "A" : "B") << channel;

    EXPECT_EQ(servedBy(1, 5), "???");  // a new port's slots
    EXPECT_EQ(servedBy(-1, 0), "???");
    EXPECT_EQ(servedBy(16, 0), "???");
}

TEST_F(InstrumentForTest, UnpassedSlotsMissingNamesAndUnusedSlots) {
    struct Case {
        std::vector<std::pair<std::string, int>> slots;
        int channel;
        const char* expected;
    };
    // The walk goes on while a slot's first channel is not above the wanted one, and the last slot
    // passed serves. With starts 0, 12 and 4, channel 8 passes A and stops at 12, so the slot at 4
    // is never reached. Channel 13 passes all three and gets the last.
    const Case cases[] = {
        {{{"A", 3}}, 2, "???"},  // no slot passed
        {{{"A", 3}}, 3, "A"},
        {{{"Missing", 0}}, 4, "???"},               // not installed
        {{{"A", 0}, {"B", 16}, {"B", 5}}, 9, "A"},  // an unused slot ends the walk
        {{{"A", 16}, {"B", 0}}, 0, "???"},
        {{{"A", 0}, {"B", 12}, {"B", 4}}, 8, "A"},  // out of order: the walk stops early
        {{{"A", 0}, {"B", 12}, {"B", 4}}, 13, "B"},
    };
    for (const Case& c : cases) {
        setSlots(2, c.slots);
        EXPECT_EQ(servedBy(2, c.channel), c.expected) << c.channel;
    }
}

TEST_F(InstrumentForTest, MissingInstrumentsAreListedOnce) {
    ScriptedRequester requester;
    ports.output(0).clusterName.assign("out.synth");
    setSlots(0, {{"Lost", 0}, {"A", 4}, {"Lost", 8}, {"Gone", 12}});
    ports.output(1).clusterName.assign("out.other");
    setSlots(1, {{"???", 0}, {"Unused", 16}, {"Third", 2}});
    // Port 3 is not looked at: port 2 has no name.
    ports.output(3).clusterName.assign("out.late");
    setSlots(3, {{"Late", 0}});

    library.reportMissingInstruments(ports, requester);

    ASSERT_EQ(requester.messages().size(), 1u);
    EXPECT_EQ(requester.messages()[0], std::string(catalogText(194)) + "\nLost\nGone\nThird");
    EXPECT_EQ(requester.messages()[0],
              "Following instrument files\nare missing for this project:\n\nLost\nGone\nThird");
}

// Ports without a name are not looked at. With all of them named, installed instruments, the
// default and unused slots still give no reason for a message, and no empty one may appear.
TEST_F(InstrumentForTest, NothingMissingShowsNothing) {
    ScriptedRequester requester;
    library.reportMissingInstruments(ports, requester);  // no port set up
    for (int port = 0; port < kOutputPorts; ++port) {
        ports.output(port).clusterName.assign("out." + std::to_string(port));
        setSlots(port, {{"A", 0}, {"???", 4}, {"B", 8}, {"Unused", 16}});
    }
    library.reportMissingInstruments(ports, requester);
    EXPECT_TRUE(requester.messages().empty());
}

}  // namespace
}  // namespace trelvo
