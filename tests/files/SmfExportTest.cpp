/*
 * Checks the Standard MIDI File writer by comparing its output byte for byte with chunks spelled
 * out through the SmfBytes helpers. The fixture holds a temporary folder and a fresh project; a
 * test edits the project, then chunks() exports it, reads the file back and cuts it up, with the
 * conductor chunk at index 0 and track t at index t + 1. Each export writes the project as it
 * stands, so edits must come before the call they are meant for. Later tests force failures, send
 * a whole song through export and import, and let outside programs read the result.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "files/SmfBytes.h"
#include "files/SmfExport.h"
#include "files/SmfImport.h"
#include "model/AppendEvent.h"
#include "model/EventList.h"
#include "model/Markers.h"
#include "model/SequenceLifecycle.h"
#include "platform/memory/Allocation.h"
#include "project/Project.h"
#include "project/ProjectReset.h"
#include "support/SongBuilder.h"
#include "support/TemporaryFolder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::bytes;
using test::endOfTrack;
using test::event;
using test::meta;

// The bodies of the chunks after the header, which the writer made, so
// their lengths can be trusted.
std::vector<std::string> trackChunksOf(const std::string& file) {
    std::vector<std::string> chunks;
    // The header chunk takes 14 bytes: a 4-byte id, a 4-byte length and 6 bytes for format, chunk
    // count and division.
    std::size_t at = 14;
    while (at + 8 <= file.size()) {
        EXPECT_EQ(file.substr(at, 4), "MTrk");
        // Lengths are read as unsigned bytes, since a plain char may be signed and 0xD0 would turn
        // negative. Such bytes do occur: the largest track below has 600016 bytes, stored as 00 09
        // 27 D0.
        const auto* length = reinterpret_cast<const unsigned char*>(file.data() + at + 4);
        const std::size_t size = (std::size_t{length[0]} << 24) | (std::size_t{length[1]} << 16) |
                                 (std::size_t{length[2]} << 8) | length[3];
        // substr stops at the end of the file, so a chunk that announces too many bytes does not
        // throw here. The position then passes the file size and the comparison after the loop
        // fails.
        chunks.push_back(file.substr(at + 8, size));
        at += 8 + size;
    }
    // Also catches one to seven stray bytes at the end, which stop the loop while the position is
    // still below the file size.
    EXPECT_EQ(at, file.size());
    return chunks;
}

// Gives each test its own folder and a new project, whose defaults the expected bytes rely on: the
// name "Unnamed", and at position 0 a 4/4 signature, tempo 120 and the text "Beginning".
class SmfExportTest : public ::testing::Test {
protected:
    SmfExportTest() { newProject(song.project); }

    Project& project() { return song.project; }
    std::vector<std::string> messages() const { return song.requester.messages(); }

    // Writes the same out.mid on every call, so a test may edit and export again. The checks are
    // EXPECTs because ASSERT needs a void function; a failed export therefore still reaches the
    // read. The message list must be empty, whichever step filled it.
    std::string exported() {
        const std::filesystem::path file = folder / "out.mid";
        EXPECT_TRUE(exportSmf(song.project, file));
        EXPECT_TRUE(messages().empty());
        return test::readTextFile(file);
    }
    std::vector<std::string> chunks() { return trackChunksOf(exported()); }

    // What every track chunk of a default track begins with: its name, its
    // channel and the volume of its mixer channel.
    static std::string defaultStart(int track, int channel = 0) {
        // Tracks count from 0 but their names from 1. The channel sits in the low four bits of the
        // status, so channel 3 gives 0xB3. A control change that follows on the same channel
        // leaves its status out.
        return meta(0, 0x03, "Track " + std::to_string(track + 1)) +
               meta(0, 0x20, bytes({channel})) + event(0, {0xB0 | channel, 7, 100});
    }

    // A track without a fixed channel writes only its name before its events.
    void makeThru(int track) { project().track(track).channel = kNoFixedChannel; }

    test::TemporaryFolder folder;
    test::TestProject song;
};

// Three tracks and the conductor chunk make 4. The other header fields are the body length 6,
// format 1 and 256 ticks a quarter note. The announced count is compared with the chunks really
// present too.
TEST_F(SmfExportTest, TheHeaderCountsTheTracksAndTheConductorChunk) {
    project().trackCount = 3;
    const std::string file = exported();
    EXPECT_EQ(file.substr(0, 14),
              "MThd" + test::big32(6) + test::big16(1) + test::big16(4) + test::big16(256));
    EXPECT_EQ(trackChunksOf(file).size(), 4u);
}

TEST_F(SmfExportTest, TheConductorChunkHoldsTheNameAndTheMarkers) {
    // A tempo event holds microseconds per quarter note: 60,000,000 / 120 = 500000. The second
    // byte of a signature is a power of two, so {4, 2, ...} means 4/4.
    EXPECT_EQ(chunks()[0], meta(0, 0x03, "Unnamed") + meta(0, 0x58, bytes({4, 2, 32, 8})) +
                               test::tempo(0, 500000) + meta(0, 0x06, "Beginning") + endOfTrack());

    project().name.assign("Song");
    // Tempo 100 becomes 60,000,000 / 100 = 600000. Markers have absolute positions while the file
    // has distances, so 1024, 1024, 2048 and 4096 are written as 1024, 0, 1024 and 2048.
    addMarker(project(), MarkerType::Tempo, 1024, 100, 0);
    addMarker(project(), MarkerType::Signature, 1024, 1, 3);
    Marker* text = addMarker(project(), MarkerType::Text, 2048, 0, 0);
    text->text.assign("Verse");
    // Tempo 1 would need 60,000,000 microseconds, but the event has three data bytes, so the value
    // is held at their maximum, 0xFFFFFF.
    addMarker(project(), MarkerType::Tempo, 4096, 0, 0);  // damaged: counts as 1
    EXPECT_EQ(chunks()[0], meta(0, 0x03, "Song") + meta(0, 0x58, bytes({4, 2, 32, 8})) +
                               test::tempo(0, 500000) + meta(0, 0x06, "Beginning") +
                               test::tempo(1024, 600000) + meta(0, 0x58, bytes({3, 2, 32, 8})) +
                               meta(1024, 0x06, "Verse") + test::tempo(2048, 0xFFFFFF) +
                               endOfTrack());

    // Without markers the writer puts in no tempo or signature of its own; the name and the end of
    // track remain.
    freeMarkers(project());
    EXPECT_EQ(chunks()[0], meta(0, 0x03, "Song") + endOfTrack());
}

TEST_F(SmfExportTest, OneTempoAndSignaturePerPositionTheOneInForce) {
    // This shares position 0 with the default tempo 120 and wins, which gives 600000 instead of
    // 500000. At 1024 five beats win over three in the same way. Text markers are not merged with
    // either kind.
    addMarker(project(), MarkerType::Tempo, 0, 100, 0);
    addMarker(project(), MarkerType::Signature, 1024, 1, 3);
    addMarker(project(), MarkerType::Signature, 1024, 1, 5);
    Marker* text = addMarker(project(), MarkerType::Text, 1024, 0, 0);
    text->text.assign("Verse");
    // The last at a position is in force; it is written where the first stands.
    EXPECT_EQ(chunks()[0], meta(0, 0x03, "Unnamed") + meta(0, 0x58, bytes({4, 2, 32, 8})) +
                               test::tempo(0, 600000) + meta(0, 0x06, "Beginning") +
                               meta(1024, 0x58, bytes({5, 2, 32, 8})) + meta(0, 0x06, "Verse") +
                               endOfTrack());
}

// A set-up message that the track's own events send at tick 0 (as a file
// this program wrote holds them once imported) is not written before them.
TEST_F(SmfExportTest, TrackSettingsTheEventsCarryAtTickZeroAreNotDoubled) {
    // The shift of -10 moves the events at 10 to 0 and the one at 12 to 2, while the program
    // change at 0 is held at 0. Program 5, bank LSB 2 and the mixer volume thus give way to
    // events; bank MSB 1 and panorama 30 have no rival at 0 and stay.
    Track& track = project().track(0);
    track.channel = 3;
    track.program = 5;
    track.bankMsb = 1;
    track.bankLsb = 2;
    track.shift = -10;
    project().mixer.channel(0, 3).panorama = 30;
    // Recorded on channel 0, sent on 3; the values differ from the set-up's,
    // and the events win either way. The pan at 12 lands at 2, after 0.
    test::addSequence(project(), 0, 0, 1024,
                      {Event{0, 0xC0, 9, 0}, test::controller(10, 7, 50),
                       test::controller(10, 32, 8), test::controller(12, 10, 99)});
    // The remaining set-up comes first. {10, 30} continues the status 0xB3 of the bank select, but
    // the program change interrupts it, so 0xB3 is written again before the volume.
    EXPECT_EQ(chunks()[1], meta(0, 0x03, "Track 1") + meta(0, 0x20, bytes({3})) +
                               event(0, {0xB3, 0, 1}) + event(0, {10, 30}) + event(0, {0xC3, 9}) +
                               event(0, {0xB3, 7, 50}) + event(0, {32, 8}) + event(2, {10, 99}) +
                               endOfTrack());
}

TEST_F(SmfExportTest, TrackSettingsComeFirstAtDeltaZero) {
    project().trackCount = 3;
    Track& first = project().track(0);
    first.channel = 3;
    first.program = 5;
    first.bankMsb = 1;
    first.bankLsb = 2;
    project().mixer.channel(0, 3).volume = 90;
    project().mixer.channel(0, 3).panorama = 30;
    Track& second = project().track(1);
    // Without a fixed channel the bank and program go out on channel 0, and neither the channel
    // prefix nor the mixer volume is written.
    makeThru(1);
    second.program = 7;
    second.bankLsb = 4;
    // Panorama 64 writes no controller 10.
    project().track(2).channel = 4;
    // The mixer channel is found by port and channel together. The expected volume 70 belongs to
    // port 2, channel 4, so a lookup that ignored the port would show up here.
    project().track(2).port = 2;
    project().mixer.channel(2, 4).volume = 70;

    const std::vector<std::string> written = chunks();
    // The bank select has to precede the program change, because a receiver applies the bank when
    // the program arrives. Volume and panorama follow, the first with a fresh status after 0xC3.
    EXPECT_EQ(written[1], meta(0, 0x03, "Track 1") + meta(0, 0x20, bytes({3})) +
                              event(0, {0xB3, 0, 1}) + event(0, {32, 2}) + event(0, {0xC3, 5}) +
                              event(0, {0xB3, 7, 90}) + event(0, {10, 30}) + endOfTrack());
    EXPECT_EQ(written[2], meta(0, 0x03, "Track 2") + event(0, {0xB0, 32, 4}) + event(0, {0xC0, 7}) +
                              endOfTrack());
    EXPECT_EQ(written[3], meta(0, 0x03, "Track 3") + meta(0, 0x20, bytes({4})) +
                              event(0, {0xB4, 7, 70}) + endOfTrack());
}

TEST_F(SmfExportTest, EventsGoOutOnTheTracksChannelWithRunningStatus) {
    project().trackCount = 2;
    project().track(0).channel = 3;
    test::addSequence(project(), 0, 0, 1024,
                      {test::noteOn(0, 60, 100), test::noteOff(256, 60), test::noteOn(256, 62, 90),
                       test::controller(300, 1, 5)});
    // Puts a value in the note-off that must not reach the file: written as a note-on, any
    // velocity but 0 would start the note again.
    project().track(0).sequences->events->slots[1].data2 = 64;  // a release velocity
    // Events of a track without a fixed channel keep their own. The step from channel 5 to 6
    // changes the status from 0x95 to 0x96, so it has to be written out.
    makeThru(1);
    test::addSequence(
        project(), 1, 0, 1024,
        {test::noteOn(0, 60, 100, 5), test::noteOff(0, 60, 5), test::noteOn(0, 61, 1, 6)});

    const std::vector<std::string> written = chunks();
    // The note-off is a note-on with velocity 0, so the status is left out.
    EXPECT_EQ(written[1], defaultStart(0, 3) + event(0, {0x93, 60, 100}) + event(256, {60, 0}) +
                              event(0, {62, 90}) + event(44, {0xB3, 1, 5}) + endOfTrack());
    EXPECT_EQ(written[2], meta(0, 0x03, "Track 2") + event(0, {0x95, 60, 100}) + event(0, {60, 0}) +
                              event(0, {0x96, 61, 1}) + endOfTrack());
}

TEST_F(SmfExportTest, SequencesArePlacedAsThePlayerPlaysThem) {
    makeThru(0);
    // Transposed notes; controllers stay; keys that leave 0..127 are left out.
    Sequence* transposed =
        test::addSequence(project(), 0, 0, 1024,
                          {test::noteOn(0, 60), test::controller(0, 60, 1), test::noteOn(10, 126),
                           test::noteOff(20, 126), test::noteOff(700, 60)});
    // Key 60 becomes 62, and 126 would become 128, so both its note-on and its note-off drop out
    // without using up time. The controller number 60 is no key and stays.
    transposed->transpose = 2;
    // Overlapping: what lies before the last event written goes at its time.
    test::addSequence(project(), 0, 512, 2048, {test::noteOn(0, 40), test::noteOn(600, 41)});
    // An alias plays its original's events at its own start.
    Sequence* original = test::addSequence(project(), 0, 4096, 5120, {test::noteOn(5, 50)});
    test::addAlias(project(), 0, *original, 8192);
    // An empty sequence writes nothing.
    test::addSequence(project(), 0, 9000, 10000);

    // Sequences follow one another and are not merged by time. Note 40 is due at 512, but 700 has
    // been reached, so its delta is 0. Note 41 at 512 + 600 = 1112 gives 412, note 50 at 4101
    // gives 2989, and the alias at 8197 gives 4096.
    EXPECT_EQ(chunks()[1],
              meta(0, 0x03, "Track 1") + event(0, {0x90, 62, 100}) + event(0, {0xB0, 60, 1}) +
                  event(700, {0x90, 62, 0}) + event(0, {40, 100}) + event(412, {41, 100}) +
                  event(4096 + 5 - 1112, {50, 100}) + event(4096, {50, 100}) + endOfTrack());
}

TEST_F(SmfExportTest, ATrackShiftNeverPutsAnEventBeforeTheStart) {
    makeThru(0);
    // The first note would land at 100 - 300 = -200 and is held at 0. The second lands at 400 -
    // 300 = 100, so the two end up 100 ticks apart instead of 300.
    project().track(0).shift = -300;
    test::addSequence(project(), 0, 0, 1024, {test::noteOn(100, 60), test::noteOn(400, 61)});
    EXPECT_EQ(chunks()[1], meta(0, 0x03, "Track 1") + event(0, {0x90, 60, 100}) +
                               event(100, {61, 100}) + endOfTrack());
}

TEST_F(SmfExportTest, SysExOfUnlockedGroupsGoesIntoTheFirstTrackAndBreaksRunningStatus) {
    project().trackCount = 2;
    SysExGroup* open = project().sysex.addSysExGroup("Open");
    // In the file 0xF0 is the event's status and is not counted in the length that follows, so
    // these four bytes are written as 0xF0, 3 and the last three.
    const std::uint8_t dump[] = {0xF0, 0x43, 0x10, 0xF7};
    project().sysex.addSysExMessageCopy(*open, "Dump", dump);
    // A message without data writes no event at all, not one of length 0.
    project().sysex.addSysExMessage(*open, "Empty", 0, nullptr);
    // Lacks the leading 0xF0; the writer supplies it as the status, and both bytes here count
    // towards the length 2.
    const std::uint8_t raw[] = {0x7E, 0xF7};
    project().sysex.addSysExMessageCopy(*open, "Raw", raw);
    SysExGroup* locked = project().sysex.addSysExGroup("Locked");
    locked->locked = 1;
    project().sysex.addSysExMessageCopy(*locked, "Hidden", dump);
    test::addSequence(project(), 0, 0, 1024, {test::controller(0, 7, 1)});

    const std::vector<std::string> written = chunks();
    // The volume the track's own event sets at 0 is not written twice.
    EXPECT_EQ(written[1], meta(0, 0x03, "Track 1") + meta(0, 0x20, bytes({0})) +
                              event(0, {0xF0, 3, 0x43, 0x10, 0xF7}) +
                              event(0, {0xF0, 2, 0x7E, 0xF7}) + event(0, {0xB0, 7, 1}) +
                              endOfTrack());
    EXPECT_EQ(written[2], defaultStart(1) + endOfTrack());
}

// A gap longer than a variable-length number holds (0x0FFFFFFF) is bridged
// by empty sequencer-specific events, so that what follows keeps its place.
TEST_F(SmfExportTest, LongGapsKeepTheEventsAfterThemInPlace) {
    makeThru(0);
    test::addSequence(project(), 0, 0, 1024,
                      {test::noteOn(0, 60), test::noteOn(0x10000005, 61), test::noteOn(0x10000006, 62)});
    // 0x10000005 is 0x0FFFFFFF + 6, so one bridge and a delta of 6 reach the second note. The
    // bridge is a meta event and ends running status, hence the repeated 0x90; the third note does
    // without it again.
    const std::string bridge = test::vlq(0x0FFFFFFF) + bytes({0xFF, 0x7F, 0});
    EXPECT_EQ(chunks()[1], meta(0, 0x03, "Track 1") + event(0, {0x90, 60, 100}) + bridge +
                               event(6, {0x90, 61, 100}) + event(1, {62, 100}) + endOfTrack());

    // Markers too: read back, each is where it was.
    freeMarkers(project());
    // Three times the largest delta is 0x2FFFFFFD, which leaves 3 ticks, so this gap takes several
    // bridges in a row.
    addMarker(project(), MarkerType::Text, 0x30000000, 0, 0)->text.assign("Far");
    const std::filesystem::path file = folder / "far.mid";
    ASSERT_TRUE(exportSmf(project(), file));
    test::TestProject again;
    ASSERT_TRUE(importSmf(again.project, file));
    // The file holds no marker at 0, so the project's three defaults stay in front and the far one
    // is the fourth in the list.
    EXPECT_EQ(again.project.markers.head()->next->next->next->position, 0x30000000u);
}

TEST_F(SmfExportTest, DataBytesKeepSevenBits) {
    makeThru(0);
    // 0x85 loses its top bit and becomes 5, and 0xFF becomes 0x7F; a set top bit would be read as
    // a status. The second event has status 0xF8, which is no channel message, and is left out
    // whole.
    test::addSequence(project(), 0, 0, 1024, {Event{0, 0xB0, 0x85, 0xFF}, Event{0, 0xF8, 1, 1}});
    EXPECT_EQ(chunks()[1], meta(0, 0x03, "Track 1") + event(0, {0xB0, 5, 0x7F}) + endOfTrack());
}

TEST_F(SmfExportTest, ATrackLargerThanTheWriteBufferIsWrittenWhole) {
    makeThru(0);
    // A step of 8 ticks fits in a one-byte delta, and the notes alternate between velocity 100 and
    // 0 under the same status 0x90, so running status lasts to the end.
    for (int i = 0; i < 200000; ++i)
        ASSERT_TRUE(appendEvent(project(), 0, i * 8, 0x90, 60, i % 2 == 0 ? 100 : 0));
    // The appended events become a sequence of the track here, and sequences are what the export
    // writes.
    insertPendingSequence(project(), 0);
    const std::vector<std::string> written = chunks();
    // The name, the first note with its status, then 3 bytes a note.
    EXPECT_EQ(written[1].size(), 11 + 4 + 199999u * 3 + 4);
    // The last index, 199999, is odd, so the final note has velocity 0. Its 3 bytes and the 4 of
    // the end of track are the 7 compared.
    EXPECT_EQ(written[1].substr(written[1].size() - 7), event(8, {60, 0}) + endOfTrack());
}

// --- Failures --------------------------------------------------------------

TEST_F(SmfExportTest, AFailedExportLeavesThePreviousFile) {
    const std::filesystem::path file = folder.write("song.mid", "previous");
    makeThru(0);
    // Enough notes to outgrow the first write buffer; with a short track the second failure below
    // would not come about.
    for (int i = 0; i < 200000; ++i)
        appendEvent(project(), 0, i, 0x90, 60, 100);
    insertPendingSequence(project(), 0);

    {
        // The write buffer itself.
        const auto scope = AllocationFailureScope::failAll();
        EXPECT_FALSE(exportSmf(project(), file));
    }
    {
        // The buffer could not grow for the track's events: the chunk is not cut.
        const auto scope = AllocationFailureScope::failAfter(1);
        EXPECT_FALSE(exportSmf(project(), file));
    }
    // Both attempts must report the same text, once each.
    const std::string noBuffer(catalogText(183));
    EXPECT_EQ(messages(), (std::vector<std::string>{noBuffer, noBuffer}));
    EXPECT_EQ(test::readTextFile(file), "previous");
    // The folder must hold song.mid and nothing else, so a failed export may not leave a partial
    // or temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);

    // The two earlier messages would otherwise still be in the list compared below.
    song.requester.clearCalls();
    // A regular file stands where the path needs a folder, so the export cannot create song.mid
    // there, whatever rights the tests run with.
    const std::filesystem::path blocked = folder.write("file", "") / "song.mid";
    EXPECT_FALSE(exportSmf(project(), blocked));
    EXPECT_EQ(messages(), std::vector<std::string>{std::string(catalogText(182))});
}

// --- Round trip -------------------------------------------------------------

// A song that uses every kind of data an export carries.
void buildSong(Project& project) {
    project.name.assign("Round Trip");
    project.trackCount = 3;
    // 60,000,000 / 90 is not a whole number. The file gets 666666, and the import has to arrive at
    // 90 again.
    addMarker(project, MarkerType::Tempo, 2048, 90, 0);
    addMarker(project, MarkerType::Signature, 4096, 1, 3);
    addMarker(project, MarkerType::Text, 4096, 0, 0)->text.assign("Chorus");
    computeBarNumbers(project);
    Track& drums = project.track(0);
    drums.name.assign("Drums");
    drums.channel = 9;
    test::addSequence(project, 0, 0, 2048,
                      {test::noteOn(0, 36, 100), test::noteOff(128, 36), test::noteOn(256, 38, 90),
                       test::noteOff(384, 38)});
    Track& bass = project.track(1);
    bass.name.assign("Bass");
    // Without a fixed channel the events below keep channels 2 and 3, and they cover notes, pitch
    // bend, both kinds of pressure and a program change.
    bass.channel = kNoFixedChannel;
    test::addSequence(project, 1, 1024, 3072,
                      {Event{0, 0x92, 40, 80}, Event{10, 0xE2, 0, 64}, Event{20, 0xD2, 30, 0},
                       Event{30, 0xA2, 40, 5}, Event{40, 0x82, 40, 0}, Event{50, 0xC3, 12, 0}});
    Track& keys = project.track(2);
    keys.name.assign("Keys");
    keys.channel = 1;
    keys.program = 4;
    test::addSequence(project, 2, 512, 1536, {test::noteOn(0, 60), test::noteOff(100, 60)});
    const std::uint8_t dump[] = {0xF0, 0x41, 0x10, 0x42, 0xF7};
    project.sysex.addSysExMessageCopy(*project.sysex.addSysExGroup("Standard"), "Dump", dump);
}

TEST_F(SmfExportTest, ImportGivesBackWhatWasExported) {
    buildSong(project());
    const std::filesystem::path file = folder / "round.mid";
    ASSERT_TRUE(exportSmf(project(), file));

    test::TestProject again;
    ASSERT_TRUE(importSmf(again.project, file));
    // Compares the whole list, so any message besides this one fails the test.
    EXPECT_EQ(again.requester.messages(), std::vector<std::string>{std::string(catalogText(280))});
    const Project& back = again.project;
    EXPECT_EQ(back.name.view(), "Round Trip");
    EXPECT_EQ(back.trackCount, 3);
    // Each track comes back as one sequence on the beat of its first event;
    // note-offs come back with velocity 0.
    const std::vector<Event> drums = {
        {0, 0x99, 36, 100}, {128, 0x89, 36, 0}, {256, 0x99, 38, 90}, {384, 0x89, 38, 0}};
    const std::vector<Event> bass = {{0, 0x92, 40, 80}, {10, 0xE2, 0, 64}, {20, 0xD2, 30, 0},
                                     {30, 0xA2, 40, 5}, {40, 0x82, 40, 0}, {50, 0xC3, 12, 0}};
    // The track's program is written at tick 0 and comes back as an event there. It pulls the
    // start of the sequence from 512 to 0, so the notes at 0 and 100 now stand at 512 and 612.
    const std::vector<Event> keys = {{0, 0xC1, 4, 0}, {512, 0x91, 60, 100}, {612, 0x81, 60, 0}};
    const std::vector<std::vector<Event>> expected = {drums, bass, keys};
    // Bass has no set-up events, so its sequence still starts at 1024.
    const Tick starts[] = {0, 1024, 0};
    const char* names[] = {"Drums", "Bass", "Keys"};
    const std::uint8_t channels[] = {9, kNoFixedChannel, 1};
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(back.track(t).name.view(), names[t]);
        EXPECT_EQ(back.track(t).channel.load(), channels[t]);
        ASSERT_NE(back.track(t).sequences, nullptr);
        EXPECT_EQ(back.track(t).sequences->start, starts[t]);
        // The volume that the settings wrote comes back as an event; the
        // program change as well, which is expected.
        std::vector<Event> events;
        // Drops the volume at position 0, which the source sequences never held; other events
        // pass.
        for (const Event& e : test::eventsOf(*back.track(t).sequences))
            if (!(e.position == 0 && e.isControlChange() && e.data1 == 7)) events.push_back(e);
        EXPECT_EQ(events, expected[static_cast<std::size_t>(t)]);
    }
    // Each line lists type, position, value, beats and text. For a signature the value is its bar
    // number: four 4/4 bars of 1024 ticks fit before 4096, so the next signature opens bar 5.
    std::vector<std::string> markers;
    for (const Marker* m = back.markers.head(); m != nullptr; m = m->next)
        markers.push_back(std::to_string(static_cast<int>(m->type)) + " " +
                          std::to_string(m->position) + " " + std::to_string(m->value) + " " +
                          std::to_string(m->beats) + " " + std::string(m->text.view()));
    // The file's markers at 0 take the places of the new project's defaults.
    EXPECT_EQ(markers,
              (std::vector<std::string>{"1 0 1 4 ", "0 0 120 0 ", "2 0 0 0 Beginning",
                                        "0 2048 90 0 ", "1 4096 5 3 ", "2 4096 0 0 Chorus"}));
    // All five bytes must return, including the 0xF0 that the file keeps as status outside the
    // counted length.
    const SysExMessage* dump = back.sysex.firstGroup()->firstMessage;
    ASSERT_NE(dump, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(dump->bytes().begin(), dump->bytes().end()),
              (std::vector<std::uint8_t>{0xF0, 0x41, 0x10, 0x42, 0xF7}));
}

// --- An independent reader ---------------------------------------------------

// Prints what python3-mido reads, one line a message with its absolute tick.
constexpr const char* kMidoDump = R"(import sys
import mido
f = mido.MidiFile(sys.argv[1])
print('type', f.type, 'ticks', f.ticks_per_beat, 'tracks', len(f.tracks))
for i, track in enumerate(f.tracks):
    tick = 0
    for m in track:
        tick += m.time
        d = m.dict()
        d.pop('time')
        kind = d.pop('type')
        if kind == 'sysex':
            d['data'] = ' '.join('%02X' % b for b in d['data'])
        fields = ' '.join('%s=%s' % (k, d[k]) for k in sorted(d))
        print(i, tick, kind, fields)
)";

// Returns what the command prints and, if it fails, its status after that. A silent success gives
// an empty string, which the check for mido relies on. Error output is included if the command
// redirects it with 2>&1.
std::string run(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "popen failed";
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    // pclose returns the wait status, not the bare exit code, so an exit code of 1 shows up as 256
    // on Linux.
    const int status = ::pclose(pipe);
    if (status != 0) output += "exit status " + std::to_string(status);
    return output;
}

TEST_F(SmfExportTest, PythonMidoReadsTheExportedFile) {
    // An import that fails prints a traceback or at least adds an exit status, so any output means
    // that mido cannot be used.
    if (!std::filesystem::exists("/usr/bin/python3") ||
        run("/usr/bin/python3 -c 'import mido' 2>&1") != "")
        GTEST_SKIP() << "python3-mido is not installed (scripts/install-deps)";
    buildSong(project());
    // Adds two settings the round trip leaves out: the bass moves from 1024 to 1034, and key 60 of
    // the third track becomes 48.
    project().track(1).shift = 10;
    project().track(2).sequences->transpose = -12;
    const std::filesystem::path file = folder / "mido.mid";
    ASSERT_TRUE(exportSmf(project(), file));
    const std::filesystem::path script = folder.write("dump.py", kMidoDump);

    // Note-offs appear as note_on with velocity 0. Mido shows SysEx data without 0xF0 and 0xF7,
    // and pitch bend relative to the centre, so the data bytes 0 and 64 read as 64 * 128 - 8192 =
    // 0. A message without fields leaves a space at the end of its line.
    EXPECT_EQ(run("/usr/bin/python3 " + script.string() + " " + file.string() + " 2>&1"),
              "type 1 ticks 256 tracks 4\n"
              "0 0 track_name name=Round Trip\n"
              "0 0 time_signature clocks_per_click=32 denominator=4 notated_32nd_notes_per_beat=8 "
              "numerator=4\n"
              "0 0 set_tempo tempo=500000\n"
              "0 0 marker text=Beginning\n"
              "0 2048 set_tempo tempo=666666\n"
              "0 4096 time_signature clocks_per_click=32 denominator=4 "
              "notated_32nd_notes_per_beat=8 numerator=3\n"
              "0 4096 marker text=Chorus\n"
              "0 4096 end_of_track \n"
              "1 0 track_name name=Drums\n"
              "1 0 channel_prefix channel=9\n"
              "1 0 control_change channel=9 control=7 value=100\n"
              "1 0 sysex data=41 10 42\n"
              "1 0 note_on channel=9 note=36 velocity=100\n"
              "1 128 note_on channel=9 note=36 velocity=0\n"
              "1 256 note_on channel=9 note=38 velocity=90\n"
              "1 384 note_on channel=9 note=38 velocity=0\n"
              "1 384 end_of_track \n"
              "2 0 track_name name=Bass\n"
              "2 1034 note_on channel=2 note=40 velocity=80\n"
              "2 1044 pitchwheel channel=2 pitch=0\n"
              "2 1054 aftertouch channel=2 value=30\n"
              "2 1064 polytouch channel=2 note=40 value=5\n"
              "2 1074 note_on channel=2 note=40 velocity=0\n"
              "2 1084 program_change channel=3 program=12\n"
              "2 1084 end_of_track \n"
              "3 0 track_name name=Keys\n"
              "3 0 channel_prefix channel=1\n"
              "3 0 program_change channel=1 program=4\n"
              "3 0 control_change channel=1 control=7 value=100\n"
              "3 512 note_on channel=1 note=48 velocity=100\n"
              "3 612 note_on channel=1 note=48 velocity=0\n"
              "3 612 end_of_track \n");

    // midicsv, a second reader, finds nothing to complain about either.
    if (std::filesystem::exists("/usr/bin/midicsv")) {
        const std::string csv = run("/usr/bin/midicsv " + file.string() + " 2>&1");
        EXPECT_NE(csv.find("End_of_file"), std::string::npos) << csv;
        // Leaving out the first letter matches both "Error" and "error".
        EXPECT_EQ(csv.find("rror"), std::string::npos) << csv;
    }
}

}  // namespace
}  // namespace trelvo
