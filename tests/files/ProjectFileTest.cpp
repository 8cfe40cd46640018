/*
 * Checks what `saveProject` writes and how `loadProject` copes with whole, old, cut and damaged
 * files. The files come from three sources: `FileBuilder` puts them together byte by byte, songs
 * built in memory are saved, and saved files are shortened or altered. Each is loaded, and the
 * tests then look at the tracks, the sequences and the messages kept by the requester. The reader
 * often keeps what it can and still returns true, so the messages matter as much as the result.
 * The last tests make allocations and disk writes fail on purpose.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <random>

#include "files/ChunkBuffer.h"
#include "files/ProjectFile.h"
#include "files/TagRecords.h"
#include "model/EventList.h"
#include "model/Markers.h"
#include "platform/memory/Allocation.h"
#include "project/ProjectReset.h"
#include "support/SongBuilder.h"
#include "support/TemporaryFolder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::addAlias;
using test::addSequence;
using test::controller;
using test::eventsOf;
using test::noteOn;
using test::sequencesOf;
using test::Span;
using test::spansOf;
using Spans = std::vector<Span>;
using Messages = std::vector<std::string>;

// Builds project files byte by byte.
class FileBuilder {
public:
    // The file header is six bytes: "TRLV" and the version, high byte first. The tests rely on
    // that size when they cut the header off or spare it from damage.
    explicit FileBuilder(std::uint16_t version = 0x1010) {
        bytes_ = "TRLV";
        bytes_ += static_cast<char>(version >> 8);
        bytes_ += static_cast<char>(version & 0xFF);
    }
    // A chunk whose records `fill` writes.
    template <class Fill>
    FileBuilder& chunk(const char* id, Fill fill) {
        // The records go into a buffer first, because the chunk's length stands before its data
        // and is not known until `fill` is done.
        ChunkBuffer buffer(64);
        TagRecordWriter records(buffer);
        fill(records);
        return raw(id, buffer.bytes());
    }
    // `id` must have at least four characters, as exactly four are copied. The length is passed
    // separately from the data, so the field in the file does not depend on `data.size()`.
    FileBuilder& raw(const char* id, std::span<const std::uint8_t> data, std::uint32_t length) {
        bytes_.append(id, 4);
        // Writes the length high byte first: 300, which is 0x12C, becomes 00 00 01 2C.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes_ += static_cast<char>(length >> shift);
        bytes_.append(reinterpret_cast<const char*>(data.data()), data.size());
        return *this;
    }
    FileBuilder& raw(const char* id, std::span<const std::uint8_t> data) {
        return raw(id, data, static_cast<std::uint32_t>(data.size()));
    }
    // The reference lasts only as long as the builder. With a temporary builder it has to be
    // copied or used up within the same expression.
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

class ProjectFileTest : public ::testing::Test {
protected:
    // The name is the same for each call, so a new file replaces the one before.
    std::filesystem::path write(const std::string& bytes) {
        return folder.write("song.trelvo", bytes);
    }
    bool load(const std::string& bytes) { return loadProject(project, write(bytes)); }

    test::TemporaryFolder folder;
    test::TestProject song;
    // Bound to `song.project`, so it has to be declared after `song`.
    Project& project = song.project;
};

TEST_F(ProjectFileTest, AFileOfOnlyTheHeaderGivesTheDefaultProject) {
    // The project is filled with other values first, so the defaults below can come only from the
    // load. It has to clear the old song even when no chunk follows the header.
    project.trackCount = 5;
    addSequence(project, 2, 0, 1024);
    project.name.assign("Old");
    ASSERT_TRUE(load(FileBuilder().bytes()));
    EXPECT_EQ(project.trackCount, 1);
    EXPECT_EQ(project.name, "Unnamed");
    EXPECT_EQ(project.songLength, 100);
    EXPECT_EQ(project.loop.start, 0);
    EXPECT_EQ(project.loop.end, 4096);
    EXPECT_TRUE(sequencesOf(project, 2).empty());
    EXPECT_TRUE(song.requester.messages().empty());
}

TEST_F(ProjectFileTest, HeaderChecksLeaveTheProjectUntouched) {
    struct Case {
        std::string bytes;
        bool loads;
        Messages shown;
    };
    // 0x0FFF and 0x1000 are the two sides of the oldest version accepted, and there is no upper
    // limit up to 0xFFFF. A file too short for the header gets the same message as one with a
    // wrong start.
    const Case cases[] = {
        {FileBuilder(0x0FFF).bytes(),
         false,
         {"Obsolete Trelvo file format\nis not supported anymore"}},
        {FileBuilder(0x1000).bytes(), true, {}},
        {FileBuilder(0xFFFF).bytes(), true, {}},
        {"RIFF\x10\x10", false, {"Not a Trelvo file"}},
        {"TR", false, {"Not a Trelvo file"}},
        {"", false, {"Not a Trelvo file"}},
    };
    for (const Case& c : cases) {
        test::TestProject fresh;
        // The name shows whether the project was touched: a refused file leaves "Kept", while an
        // accepted one without chunks resets it to "Unnamed".
        fresh.project.name.assign("Kept");
        EXPECT_EQ(loadProject(fresh.project, write(c.bytes)), c.loads);
        EXPECT_EQ(fresh.requester.messages(), c.shown);
        EXPECT_EQ(fresh.project.name, c.loads ? "Unnamed" : "Kept");
    }
    EXPECT_FALSE(loadProject(project, folder / "missing.trelvo"));
    EXPECT_EQ(song.requester.messages(),
              Messages{"Could not load project: No such file or directory"});
}

TEST_F(ProjectFileTest, UnknownThingsAreSkippedAndAnUndefinedRecordEndsItsChunk) {
    // This record must end its chunk quietly: the load still succeeds and shows no message.
    const std::uint8_t undefinedRecord[] = {0x00, 0x24, 0x00, 0x00};
    std::string bytes = FileBuilder()
                            .chunk("ZZZZ", [](TagRecordWriter& r) { r.write16(0x0010, 9); })
                            .raw("INFO", {})
                            .chunk("INFO",
                                   [](TagRecordWriter& r) {
                                       r.write16(0x7770, 1);  // unknown tag
                                       r.writeString(0x0002, "Song");
                                       // 200 is brought down to 128, the most tracks a project
                                       // has.
                                       r.write16(0x0010, 200);  // more tracks than there are
                                   })
                            .bytes();
    // `substr(6)` takes off the second builder's header, so that just its chunk is added to the
    // file.
    bytes += FileBuilder().raw("INFO", undefinedRecord).bytes().substr(6);
    ASSERT_TRUE(load(bytes));
    EXPECT_EQ(project.name, "Song");
    EXPECT_EQ(project.trackCount, 128);
    EXPECT_TRUE(song.requester.messages().empty());
}

TEST_F(ProjectFileTest, TrackChunksFollowTheirRecords) {
    const std::string bytes =
        FileBuilder()
            .chunk("INFO", [](TagRecordWriter& r) { r.write16(0x0010, 3); })
            .chunk("MITR",
                   [](TagRecordWriter& r) {
                       r.write32(0x1011, 5000);  // before any sequence: ignored
                       // Selects the track that the records after it belong to, until the next
                       // 0x0000 record.
                       r.write16(0x0000, 1);
                       r.writeString(0x0012, "Bass");
                       r.write16(0x0030, 9);
                       // The 16 bits are read as a signed number, so 0xFFFF turns into -1.
                       r.write16(0x0050, 0xFFFF);  // program -1
                       // A start record opens a new sequence, and the end record after it applies
                       // to that sequence.
                       r.write32(0x1001, 1000);
                       r.write32(0x1011, 1500);
                       // Tracks run from 0 to 127, so 128 is the first number out of range. The
                       // start record behind it must not add a second sequence to track 1, which
                       // the single span below confirms.
                       r.write16(0x0000, 128);  // ends the chunk
                       r.write32(0x1001, 4096);
                   })
            .bytes();
    ASSERT_TRUE(load(bytes));
    EXPECT_EQ(project.track(1).name, "Bass");
    EXPECT_EQ(project.track(1).channel.load(), 9);
    EXPECT_EQ(project.track(1).program.load(), -1);
    EXPECT_EQ(spansOf(project, 1), (Spans{{1000, 1500}}));  // start and end as stored
    // The file gives the sequence no name of its own, so it has that of its track.
    EXPECT_EQ(sequencesOf(project, 1)[0]->name, "Bass");
}

TEST_F(ProjectFileTest, SavingAndLoadingKeepsTheSong) {
    project.trackCount = 3;
    project.name.assign("My Song");
    newProject(project);
    // `newProject` goes back to the default single track, so the count is set again for tracks 0
    // to 2 used below.
    project.trackCount = 3;
    project.track(0).name.assign("Drums");
    // The special channel value and the negative shift must survive being stored in the file's
    // fixed-width fields.
    project.track(2).channel = kNoFixedChannel;
    project.track(2).bankLsb = 3;
    project.track(2).shift = -12;
    Sequence* original =
        addSequence(project, 2, 1024, 3072, {noteOn(0, 60), controller(5, 7, 100)});
    original->transpose = -5;
    original->marked = 1;
    original->mute = 1;
    test::eventsOf(*original);
    // Marks one event so that the comparison after loading can show that the mark is gone.
    original->events->slots[0].marked = 1;
    // Track 0 comes before track 2 in the file, so the loader meets this alias before the sequence
    // it points to. The link cannot be completed on first sight.
    addAlias(project, 0, *original, 0);  // an alias in an earlier track than its original
    // The alias has a transposition of its own, 7 against the original's -5. Loading must not
    // spread one value over both.
    addAlias(project, 2, *original, 8192)->transpose = 7;
    addSequence(project, 0, 4160, 5120);  // off the beat, as quantizing to sixteenths leaves it
    addMarker(project, MarkerType::Text, 2048, 0, 0)->text.assign("Chorus");

    const auto file = folder / "song.trelvo";
    ASSERT_TRUE(saveProject(project, file));
    test::TestProject loaded;
    ASSERT_TRUE(loadProject(loaded.project, file));
    EXPECT_TRUE(loaded.requester.messages().empty());

    Project& p = loaded.project;
    EXPECT_EQ(p.trackCount, 3);
    EXPECT_EQ(p.track(0).name, "Drums");
    EXPECT_EQ(p.track(2).channel.load(), kNoFixedChannel);
    EXPECT_EQ(p.track(2).bankLsb.load(), 3);
    EXPECT_EQ(p.track(2).shift.load(), -12);
    // An alias is as long as its original, here 3072 - 1024 = 2048 ticks. The one at 0 ends at
    // 2048, and the one at 8192 ends at 10240.
    EXPECT_EQ(spansOf(p, 0), (Spans{{0, 2048}, {4160, 5120}}));
    EXPECT_EQ(spansOf(p, 2), (Spans{{1024, 3072}, {8192, 10240}}));
    Sequence* loadedOriginal = sequencesOf(p, 2)[0];
    Sequence* firstAlias = sequencesOf(p, 0)[0];
    Sequence* secondAlias = sequencesOf(p, 2)[1];
    EXPECT_EQ(firstAlias->original, loadedOriginal);
    EXPECT_EQ(secondAlias->original, loadedOriginal);
    // Compares the pointers: an alias uses the same event list as its original, not a copy with
    // equal contents.
    EXPECT_EQ(firstAlias->events, loadedOriginal->events);
    EXPECT_EQ(loadedOriginal->aliasCount, 2);
    EXPECT_EQ(loadedOriginal->transpose.load(), -5);
    EXPECT_EQ(secondAlias->transpose.load(), 7);
    EXPECT_TRUE(loadedOriginal->marked);
    EXPECT_EQ(loadedOriginal->mute.load(), 0);  // sequence mutes are not saved
    const std::vector<Event> events = eventsOf(*loadedOriginal);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], noteOn(0, 60));  // event marks are not saved
    EXPECT_EQ(events[1], controller(5, 7, 100));
    // Counts the matching markers instead of the whole list, so that other markers do not matter
    // but a doubled "Chorus" would show.
    int textMarkers = 0;
    for (const Marker* m = p.markers.head(); m != nullptr; m = m->next) {
        if (m->type == MarkerType::Text && m->text == "Chorus") ++textMarkers;
    }
    EXPECT_EQ(textMarkers, 1);
}

TEST_F(ProjectFileTest, SequencesWithEqualStartsKeepTheirOrder) {
    Sequence* first = addSequence(project, 0, 1024, 2048);
    first->name.assign("first");
    Sequence* second = addSequence(project, 0, 1024, 4096);  // goes in front of `first`
    second->name.assign("second");
    addSequence(project, 0, 0, 512)->name.assign("zero");
    const auto file = folder / "equal.trelvo";
    ASSERT_TRUE(saveProject(project, file));
    test::TestProject loaded;
    ASSERT_TRUE(loadProject(loaded.project, file));
    std::vector<std::string> names;
    for (const Sequence* s : sequencesOf(loaded.project, 0))
        names.emplace_back(s->name.view());
    // A loader that put each equal start in front, as `addSequence` does, would turn the two
    // around and give "first" before "second".
    EXPECT_EQ(names, (std::vector<std::string>{"zero", "second", "first"}));
}

TEST_F(ProjectFileTest, EventListsLoadIntoBlocksOfSixtyFour) {
    // The counts lie at the edges of a block: empty, exactly full, and one over.
    for (int count : {0, 64, 65}) {
        test::TestProject fresh;
        Sequence* s = addSequence(fresh.project, 0, 0, 100000);
        EventListAppender appender(fresh.project, s->events);
        for (int i = 0; i < count; ++i)
            appender.append(controller(i, 1, 1));
        const auto file = folder / ("n" + std::to_string(count) + ".trelvo");
        ASSERT_TRUE(saveProject(fresh.project, file));
        test::TestProject loaded;
        ASSERT_TRUE(loadProject(loaded.project, file));
        const Sequence* l = sequencesOf(loaded.project, 0)[0];
        int blocks = 0;
        for (const EventBlock* b = l->events; b != nullptr; b = b->next)
            ++blocks;
        // The expected numbers are 0 / 64 + 1 = 1, 64 / 64 + 1 = 2 and 65 / 64 + 1 = 2. An empty
        // list still has one block, and a full block is followed by an empty one.
        EXPECT_EQ(blocks, count / 64 + 1) << count;
        EXPECT_EQ(countEvents(l->events), static_cast<std::size_t>(count));
    }
}

TEST_F(ProjectFileTest, ALargeProjectSavesAndLoadsWhole) {
    // 1 << 24 ticks reach far beyond the last event, which is at tick 99999.
    Sequence* s = addSequence(project, 0, 0, 1 << 24);
    EventListAppender appender(project, s->events);
    for (int i = 0; i < 100000; ++i)
        appender.append(controller(i, i % 128, i % 100));  // 800 kB of events
    const auto file = folder / "large.trelvo";
    ASSERT_TRUE(saveProject(project, file));
    test::TestProject loaded;
    ASSERT_TRUE(loadProject(loaded.project, file));
    EXPECT_TRUE(loaded.requester.messages().empty());
    // Compares the events one by one. Tick, controller and value all follow from the index, so a
    // lost or displaced event would be noticed.
    EXPECT_EQ(eventsOf(*sequencesOf(loaded.project, 0)[0]), eventsOf(*s));
}

TEST_F(ProjectFileTest, AnAliasWithoutItsOriginalBecomesAnEmptyOriginal) {
    const std::string bytes = FileBuilder()
                                  .chunk("MITR",
                                         [](TagRecordWriter& r) {
                                             r.write16(0x0000, 0);
                                             r.write32(0x1001, 0);
                                             r.write32(0x1011, 1024);
                                             // Names sequence 77 as the original, but no sequence
                                             // in this file has that number.
                                             r.write32(0x1061, 77);
                                         })
                                  .bytes();
    ASSERT_TRUE(load(bytes));
    ASSERT_EQ(sequencesOf(project, 0).size(), 1u);
    const Sequence* s = sequencesOf(project, 0)[0];
    // The load succeeds and keeps the sequence in its place. It must not stay an alias, since
    // there are no events it could share, so it gets an empty list of its own and the user is
    // told.
    EXPECT_FALSE(s->isAlias());
    EXPECT_EQ(countEvents(s->events), 0u);
    EXPECT_EQ(song.requester.messages(), Messages{"Incorrect file"});
}

TEST_F(ProjectFileTest, ASequenceNamingItsOriginalTwiceIsLinkedOnce) {
    const std::string bytes =
        FileBuilder()
            .chunk("MITR",
                   [](TagRecordWriter& r) {
                       r.write16(0x0000, 0);
                       r.write32(0x1001, 0);
                       // Gives this sequence the number 5, by which the 0x1061 records below refer
                       // to it.
                       r.write32(0x1071, 5);
                       r.write16(0x1050, 1);
                       // The byte record is left open while its data is written. `endBytes` needs
                       // the mark returned here to close it.
                       const std::size_t mark = r.beginBytes(0x1083);
                       // One event of eight bytes: four for tick 0, then the note-on status 0x90,
                       // key 60 and velocity 1. It has to load as `noteOn(0, 60, 1)`.
                       const std::uint8_t entry[] = {0, 0, 0, 0, 0x90, 60, 1, 0};
                       r.buffer().putBytes(entry);
                       r.endBytes(mark);
                       r.write32(0x1001, 4096);
                       r.write32(0x1061, 5);
                       // Linking again for this second record would count the same alias twice,
                       // giving an alias count of 2 where just one alias exists.
                       r.write32(0x1061, 5);
                   })
            .bytes();
    ASSERT_TRUE(load(bytes));
    const std::vector<Sequence*> sequences = sequencesOf(project, 0);
    ASSERT_EQ(sequences.size(), 2u);
    EXPECT_EQ(sequences[1]->original, sequences[0]);
    EXPECT_EQ(sequences[0]->aliasCount, 1);
    EXPECT_EQ(eventsOf(*sequences[0]), (std::vector<Event>{noteOn(0, 60, 1)}));
}

TEST_F(ProjectFileTest, ASequenceAtTheTopOfTheTickRangeKeepsALength) {
    const std::string bytes = FileBuilder()
                                  .chunk("MITR",
                                         [](TagRecordWriter& r) {
                                             r.write16(0x0000, 0);
                                             // This is the largest signed 32-bit number, and the
                                             // end record puts the end before it. Adding a minimum
                                             // length to this start would overflow, so the reader
                                             // has to make room in another way.
                                             r.write32(0x1001, 0x7FFFFFFF);
                                             r.write32(0x1011, 0);
                                         })
                                  .bytes();
    ASSERT_TRUE(load(bytes));
    ASSERT_EQ(sequencesOf(project, 0).size(), 1u);
    const Sequence* s = sequencesOf(project, 0)[0];
    EXPECT_LT(s->start, s->end);
}

TEST_F(ProjectFileTest, TracksPastTheCountThatHoldSequencesAreTakenIntoTheSong) {
    // Left hidden, they would be lost by the next save, aliases with them.
    const std::string bytes = FileBuilder()
                                  .chunk("INFO", [](TagRecordWriter& r) { r.write16(0x0010, 1); })
                                  .chunk("MITR",
                                         [](TagRecordWriter& r) {
                                             r.write16(0x0000, 5);
                                             r.write32(0x1001, 0);
                                             r.write32(0x1011, 1024);
                                             r.write16(0x0000, 9);
                                             r.writeString(0x0012, "Only a name");
                                         })
                                  .bytes();
    ASSERT_TRUE(load(bytes));
    // Track 5 holds a sequence, so the count grows from 1 to 5 + 1 = 6. Track 9 has just a name,
    // which is not enough to raise it to 10.
    EXPECT_EQ(project.trackCount, 6);
    EXPECT_EQ(sequencesOf(project, 5).size(), 1u);
}

TEST_F(ProjectFileTest, TheSongIsLongEnoughForEverySequenceItLoads) {
    // A damaged file sets a short length after the sequences: the song
    // grows over them at once, as the next load of the saved song would.
    const std::string bytes = FileBuilder()
                                  .chunk("MITR",
                                         [](TagRecordWriter& r) {
                                             r.write16(0x0000, 0);
                                             // The song length counts in units of 256 ticks, so
                                             // this sequence covers units 4000 to 4004. The
                                             // default length of 100 would end at tick 25600, far
                                             // before it.
                                             r.write32(0x1001, 256 * 4000);
                                             r.write32(0x1011, 256 * 4004);
                                         })
                                  .chunk("INFO", [](TagRecordWriter& r) { r.write16(0x0020, 10); })
                                  .bytes();
    ASSERT_TRUE(load(bytes));
    // The length of 10 is read after the sequence, so the length has to be checked once more when
    // all chunks are in.
    EXPECT_GE(project.songLength, 4004);
}

TEST_F(ProjectFileTest, ATruncatedFileKeepsTheChunksBeforeTheCut) {
    project.trackCount = 2;
    addSequence(project, 0, 0, 1024, {controller(1, 1, 1)});
    addSequence(project, 1, 0, 1024, {controller(2, 2, 2)});
    const auto file = folder / "whole.trelvo";
    ASSERT_TRUE(saveProject(project, file));
    const std::string whole = test::readTextFile(file);
    // Three bytes less cut into the last chunk, which holds track 1. That chunk is dropped whole,
    // while track 0 before it stays. The load goes into the same project, so an empty track 1 also
    // shows that the old song was cleared.
    ASSERT_TRUE(load(whole.substr(0, whole.size() - 3)));
    EXPECT_EQ(song.requester.messages(), Messages{"Incorrect file"});
    EXPECT_EQ(sequencesOf(project, 0).size(), 1u);
    EXPECT_TRUE(sequencesOf(project, 1).empty());
}

TEST_F(ProjectFileTest, DamagedFilesNeverCrashTheReader) {
    project.trackCount = 3;
    Sequence* original = addSequence(project, 0, 0, 2048, {noteOn(0, 60), controller(10, 7, 1)});
    addAlias(project, 2, *original, 4096);
    addMarker(project, MarkerType::Text, 512, 0, 0);
    const auto file = folder / "small.trelvo";
    ASSERT_TRUE(saveProject(project, file));
    const std::string whole = test::readTextFile(file);
    // Tries every length from an empty file to the complete one. The results are ignored, because
    // many of these files are rightly refused; what counts is that each load returns.
    for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
        test::TestProject fresh;
        loadProject(fresh.project, write(whole.substr(0, cut)));
    }
    // The fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = whole;
        // Changes one to eight bytes per round. The positions start at 6, behind the header, so
        // that the damage reaches the chunks instead of failing the header check.
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i)
            damaged[6 + random() % (damaged.size() - 6)] = static_cast<char>(random());
        test::TestProject fresh;
        if (loadProject(fresh.project, write(damaged))) {
            // Whatever was read is consistent enough to save again.
            EXPECT_TRUE(saveProject(fresh.project, folder / "again.trelvo"));
        }
    }
}

TEST_F(ProjectFileTest, MemoryShortageMessages) {
    addSequence(project, 0, 0, 1024, {controller(1, 1, 1)});
    const auto file = folder / "song.trelvo";
    ASSERT_TRUE(saveProject(project, file));
    {
        // The failures end with the inner braces, so the checks after them run with allocation
        // working again.
        const auto scope = AllocationFailureScope::failAll();
        EXPECT_FALSE(saveProject(project, folder / "never.trelvo"));
    }
    EXPECT_EQ(song.requester.messages(),
              Messages{"Not enough memory for area buffer\n<DiskTrelvoSpeichern>"});
    // A save that runs out of memory must not leave a file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(folder / "never.trelvo"));

    struct Case {
        std::uint64_t failing;  // which allocation of the load fails
        std::string message;
    };
    // Allocations in order: the INFO chunk's data, ..., the MITR chunk's data, its first block.
    std::uint64_t allocations = 0;
    {
        // Built before the scope starts, so that just the allocations of the load are counted. The
        // failing runs below are set up in the same way, which makes the numbers match.
        test::TestProject counting;
        const auto scope = AllocationFailureScope::countOnly();
        ASSERT_TRUE(loadProject(counting.project, file));
        // The total is also the number of the last allocation, the first event block of the only
        // sequence. A song with more sequences or events would move that last one elsewhere.
        allocations = scope.attempts();
    }
    const Case cases[] = {
        {1, "Not enough memory for area\n<DiskTrelvoLaden>"},
        {allocations, "Not enough memory for event block\n<DiskTrelvoLaden>"},
    };
    for (const Case& c : cases) {
        test::TestProject fresh;
        {
            const auto scope = AllocationFailureScope::failOnly(c.failing);
            // The load still returns true when an allocation fails; the message is the sign that
            // something is missing.
            EXPECT_TRUE(loadProject(fresh.project, file));
        }
        const Messages shown = fresh.requester.messages();
        ASSERT_FALSE(shown.empty()) << c.failing;
        // Just the first message is compared, as others may follow it.
        EXPECT_EQ(shown.front(), c.message);
    }
}

// A file size limit makes write() fail part-way, as a full disk does.
TEST_F(ProjectFileTest, AFailedWriteKeepsThePreviousFileAndSaysWhy) {
    const auto file = folder / "song.trelvo";
    test::writeTextFile(file, "previous");
    // 10000 events of eight bytes make 80000 bytes, far more than the 4096 allowed below, so the
    // write is sure to hit the limit.
    Sequence* s = addSequence(project, 0, 0, 1 << 20);
    EventListAppender appender(project, s->events);
    for (int i = 0; i < 10000; ++i)
        appender.append(controller(i, 1, 1));
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write fails with the error "File too large" instead.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    // Just the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without special rights.
    limit.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // The result is kept and checked after the limit and the signal handler are restored, so that
    // the test's own output is not held to 4096 bytes.
    const bool saved_ok = saveProject(project, file);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved_ok);
    // The old contents must be intact although part of the new file was written, so the new data
    // may not go over the old file before it is complete.
    EXPECT_EQ(test::readTextFile(file), "previous");
    EXPECT_EQ(song.requester.messages(), Messages{"Could not save project: File too large"});
}

}  // namespace
}  // namespace trelvo
