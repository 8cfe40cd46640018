/*
 * Builds Standard MIDI Files byte by byte, writes them to a temporary folder, imports them into a
 * test project and compares what the project then holds with what the bytes said. The results are
 * read back as marker strings, per-track event lists and the messages the requester collected, so
 * a failing comparison shows both sides in plain form. Project and requester live as long as one
 * test: a further import works on the project the last one left, and tests that count messages
 * over several imports clear the requester in between. The later tests make single allocations
 * fail and feed in cut or randomly damaged files, checking which parts survive and that the stored
 * events stay well formed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "catalog/MessageFormat.h"
#include "files/SmfBytes.h"
#include "files/SmfImport.h"
#include "model/EventList.h"
#include "model/Markers.h"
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
using test::smf;
using test::tempo;

// "tempo 120 @0", "signature 4 @0 bar 1", "text Beginning @0"
std::vector<std::string> markersOf(const Project& project) {
    std::vector<std::string> out;
    // The strings come out in list order, so a comparison against them checks the order of the
    // markers as well as their contents.
    for (const Marker* m = project.markers.head(); m != nullptr; m = m->next) {
        const std::string at = " @" + std::to_string(m->position);
        switch (m->type) {
            case MarkerType::Tempo:
                out.push_back("tempo " + std::to_string(m->value) + at);
                break;
            // A signature keeps its beat count in beats and its bar number in value, while a tempo
            // marker keeps its beats per minute in value.
            case MarkerType::Signature:
                out.push_back("signature " + std::to_string(m->beats) + at + " bar " +
                              std::to_string(m->value));
                break;
            case MarkerType::Text:
                out.push_back("text " + std::string(m->text.view()) + at);
                break;
        }
    }
    return out;
}

// These are the markers of a song whose file brings none, in list order. Tests that walk the list
// by hand rely on it: the tempo is head()->next, and the first marker added behind the defaults is
// the fourth.
const std::vector<std::string> kDefaultMarkers = {"signature 4 @0 bar 1", "tempo 120 @0",
                                                  "text Beginning @0"};

// Holds one project and one folder for a whole test. gtest makes a new fixture object for each
// test, so nothing carries over from one test to another, but within a test the imports follow
// each other on the same project.
class SmfImportTest : public ::testing::Test {
protected:
    // The file name is the same for each call, so a loop over many cases reuses one path. The
    // result is that of importSmf: true when the song was replaced, which may still come with
    // messages about parts that were left out.
    bool import(const std::string& file) {
        return importSmf(song.project, folder.write("song.mid", file));
    }
    Project& project() { return song.project; }
    std::vector<std::string> messages() const { return song.requester.messages(); }
    // The one sequence a track got, or a failure.
    const Sequence& onlySequence(int track) {
        const std::vector<Sequence*> list = test::sequencesOf(song.project, track);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and so compiles only in
        // functions returning void. The test therefore goes on after a failure here and needs
        // something to refer to.
        EXPECT_EQ(list.size(), 1u) << "track " << track;
        // Static, so that the reference handed out for a track without sequences stays valid after
        // the return.
        static const Sequence kNone;
        return list.empty() ? kNone : *list.front();
    }
    std::vector<Event> eventsOf(int track) { return test::eventsOf(onlySequence(track)); }

    test::TemporaryFolder folder;
    test::TestProject song;
};

TEST_F(SmfImportTest, FormatOneMapsTheFirstChunkToTheSongAndTheOthersToTracks) {
    // The tempo is given in microseconds per beat: 60,000,000 / 600,000 = 100 beats per minute.
    // The first signature byte, 3, is the beat count. With a division of 256 the file's ticks
    // equal the song's, so the text at 512 stays at 512.
    const std::string conductor = meta(0, 0x03, "My Song") + tempo(0, 600000) +
                                  meta(0, 0x58, bytes({3, 2, 24, 8})) + meta(512, 0x06, "Verse") +
                                  endOfTrack();
    const std::string bass = meta(0, 0x03, "Bass") + event(0, {0x92, 40, 100}) +
                             event(256, {0x82, 40, 64}) + endOfTrack();
    const std::string drums = event(0, {0x99, 36, 90}) + event(10, {0x89, 36, 0}) + endOfTrack();
    ASSERT_TRUE(import(smf(1, 256, {conductor, bass, drums})));

    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(project().name.view(), "My Song");
    EXPECT_EQ(project().trackCount, 2);
    EXPECT_EQ(project().track(0).name.view(), "Bass");
    // Channels count from 0 and come from the low four bits of the status byte: 0x92 gives 2, and
    // 0x99 below gives 9.
    EXPECT_EQ(project().track(0).channel.load(), 2);
    // The drum chunk has no name, so the track keeps its default one, which counts from 1 while
    // the index counts from 0.
    EXPECT_EQ(project().track(1).name.view(), "Track 2");
    EXPECT_EQ(project().track(1).channel.load(), 9);
    EXPECT_EQ(eventsOf(0), (std::vector<Event>{{0, 0x92, 40, 100}, {256, 0x82, 40, 64}}));
    EXPECT_EQ(eventsOf(1), (std::vector<Event>{{0, 0x99, 36, 90}, {10, 0x89, 36, 0}}));
    // The file's tempo and signature at 0 take the places of the defaults.
    EXPECT_EQ(markersOf(project()),
              (std::vector<std::string>{"signature 3 @0 bar 1", "tempo 100 @0", "text Beginning @0",
                                        "text Verse @512"}));
    // The SysEx library is new: its one group takes what the file brings.
    ASSERT_NE(project().sysex.firstGroup(), nullptr);
    EXPECT_EQ(project().sysex.firstGroup()->name.view(), "Standard");
    EXPECT_EQ(project().sysex.groupCount(), 1u);
    EXPECT_EQ(project().sysex.currentGroup(), project().sysex.firstGroup());
}

// With several chunks the first feeds the song only, and its notes belong to no track. When it is
// the sole chunk its notes go to track 0, and its name is used for that track.
TEST_F(SmfImportTest, AFormatOneFileOfOneChunkKeepsItsNotesOnTrackZero) {
    const std::string only = meta(0, 0x03, "Solo") + tempo(0, 600000) + event(0, {0x93, 60, 100}) +
                             event(256, {0x83, 60, 0}) + endOfTrack();
    ASSERT_TRUE(import(smf(1, 256, {only})));

    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(project().trackCount, 1);
    EXPECT_EQ(project().track(0).name.view(), "Solo");
    EXPECT_EQ(project().track(0).channel.load(), 3);
    EXPECT_EQ(eventsOf(0), (std::vector<Event>{{0, 0x93, 60, 100}, {256, 0x83, 60, 0}}));
    EXPECT_EQ(
        markersOf(project()),
        (std::vector<std::string>{"signature 4 @0 bar 1", "tempo 100 @0", "text Beginning @0"}));
}

TEST_F(SmfImportTest, FormatZeroSpreadsTheChannelsOverSixteenTracks) {
    const std::string track = event(0, {0x90, 60, 100}) + event(0, {0x99, 36, 90}) +
                              event(128, {0x80, 60, 0}) + event(0, {0x89, 36, 0}) + endOfTrack();
    // The second chunk is not read in format 0.
    const std::string ignored = event(0, {0x93, 1, 1}) + endOfTrack();
    ASSERT_TRUE(import(smf(0, 256, {track, ignored})));

    EXPECT_EQ(project().trackCount, 16);
    for (int t = 0; t < 16; ++t)
        EXPECT_EQ(project().track(t).channel.load(), t);
    // Delta times run on across the channels before the events are spread: the note-off on channel
    // 9 has delta 0 but follows the one at 128, so it stands at 128 on its own track too.
    EXPECT_EQ(eventsOf(0), (std::vector<Event>{{0, 0x90, 60, 100}, {128, 0x80, 60, 0}}));
    EXPECT_EQ(eventsOf(9), (std::vector<Event>{{0, 0x99, 36, 90}, {128, 0x89, 36, 0}}));
    EXPECT_TRUE(test::sequencesOf(project(), 3).empty());
}

TEST_F(SmfImportTest, AFormatOneTrackTakesTheChannelItUsesAlone) {
    // Four ways to a track's channel: one channel used throughout fixes it at 3, two channels
    // leave it open, a channel prefix wins over the events after it, and a prefix that is out of
    // range (16, where 15 is the highest) or empty is passed over.
    const std::string one = event(0, {0x93, 60, 1}) + event(0, {0xB3, 7, 100}) + endOfTrack();
    const std::string two = event(0, {0x93, 60, 1}) + event(0, {0x94, 60, 1}) + endOfTrack();
    const std::string prefixed = meta(0, 0x20, bytes({5})) + event(0, {0x93, 60, 1}) + endOfTrack();
    const std::string badPrefix =
        meta(0, 0x20, bytes({16})) + meta(0, 0x20, "") + event(0, {0x95, 1, 1}) + endOfTrack();
    // The bare end of track in front takes the place of the first chunk, which goes to the song,
    // so the chunk under test becomes track 0. Many tests below do the same.
    ASSERT_TRUE(import(smf(1, 96, {endOfTrack(), one, two, prefixed, badPrefix})));

    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(project().track(0).channel.load(), 3);
    EXPECT_EQ(project().track(1).channel.load(), kNoFixedChannel);
    EXPECT_EQ(project().track(2).channel.load(), 5);  // the prefix came first
    EXPECT_EQ(project().track(3).channel.load(), 5);  // the prefixes named no channel
}

TEST_F(SmfImportTest, ANoteOnWithVelocityZeroBecomesANoteOff) {
    // Status 0x90 turns into 0x80 with channel and note kept: both forms mean the same in MIDI,
    // and the song stores the explicit one.
    ASSERT_TRUE(import(smf(1, 256, {endOfTrack(), event(0, {0x90, 60, 0}) + endOfTrack()})));
    EXPECT_EQ(eventsOf(0), (std::vector<Event>{{0, 0x80, 60, 0}}));
}

TEST_F(SmfImportTest, DeltaTimesAreConvertedWithTheDivision) {
    // Markers stand on whole beats, rounded down: 150 file ticks are 150 * 256 / 96 = 400 song
    // ticks, and 400 lies in the beat that starts at 256. Rounding to the nearest beat would give
    // 512.
    const std::string conductor = tempo(150, 500000) + meta(0, 0x06, "Here") + endOfTrack();
    // 48 of 96 is half a beat; the sequence starts on the beat before the
    // first event and grows to the beat after the last.
    const std::string notes =
        event(48, {0x90, 60, 100}) + event(96 * 12, {0x80, 60, 0}) + endOfTrack();
    ASSERT_TRUE(import(smf(1, 96, {conductor, notes})));

    std::vector<std::string> expected = kDefaultMarkers;
    // The added tempo marker is the fourth in the list, and its time is checked at the end. One
    // beat at 120 beats per minute lasts half a second, so a time of 300 means 600 units a second.
    expected.insert(expected.end(), {"tempo 120 @256", "text Here @256"});
    EXPECT_EQ(markersOf(project()), expected);
    const Sequence& sequence = onlySequence(0);
    EXPECT_EQ(sequence.start, 0);
    EXPECT_EQ(sequence.end, 3328);  // 3200 rounded up to a beat
    // The second event lies at 48 + 96 * 12 = 1200 file ticks, and 1200 * 256 / 96 = 3200. That is
    // 12.5 beats, so the sequence has to end at 13 * 256 = 3328.
    EXPECT_EQ(test::positionsOf(sequence), (std::vector<Tick>{128, 3200}));
    // The tempo marker's time follows from the markers before it.
    EXPECT_EQ(project().markers.head()->next->next->next->time, 300u);
}

TEST_F(SmfImportTest, ASequenceStartsOnTheBeatOfItsFirstEvent) {
    ASSERT_TRUE(import(smf(1, 256, {endOfTrack(), event(1000, {0x90, 60, 1}) + endOfTrack()})));
    const Sequence& sequence = onlySequence(0);
    // 1000 / 256 is 3.9, so the sequence starts on beat 3, at 3 * 256 = 768.
    EXPECT_EQ(sequence.start, 768);
    // The beat after the event would be 1024 already, yet the sequence keeps a length of 1024
    // ticks, four beats. It grows only when events need more, as in the test before.
    EXPECT_EQ(sequence.end, 768 + 1024);
    // Positions inside a sequence count from its start: 1000 - 768 = 232.
    EXPECT_EQ(test::positionsOf(sequence), (std::vector<Tick>{232}));
    EXPECT_GE(project().songLength, 100);
}

TEST_F(SmfImportTest, TempoEventsBecomeTempoMarkers) {
    struct Case {
        std::uint32_t microseconds;
        std::vector<std::string> added;
    };
    // At 0 the file's tempo takes the default's place; later it is added.
    const Case cases[] = {
        {500000, {"tempo 120 @256"}},
        {600000, {"tempo 100 @256"}},
        {0xFFFFFF, {"tempo 3 @256"}},
        {1, {"tempo 65535 @256"}},  // held at the top of the field
        {0, {}},                    // no tempo at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.microseconds);
        ASSERT_TRUE(import(smf(1, 96, {tempo(96, c.microseconds) + endOfTrack()})));
        // Starting from the defaults each time also shows that the tempo marker of the previous
        // case is gone, since the import puts a new song in place of the old one.
        std::vector<std::string> expected = kDefaultMarkers;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(markersOf(project()), expected);
    }
    ASSERT_TRUE(import(smf(1, 96, {tempo(0, 600000) + endOfTrack()})));
    EXPECT_EQ(
        markersOf(project()),
        (std::vector<std::string>{"signature 4 @0 bar 1", "tempo 100 @0", "text Beginning @0"}));
    EXPECT_TRUE(messages().empty());
}

TEST_F(SmfImportTest, MetaEventsTooShortForTheirTypeAreSkipped) {
    project().frameRateIndex = 0;
    // A tempo needs three data bytes and gets two, an SMPTE offset needs five and gets three, a
    // signature needs at least one and gets none. The lengths themselves are right, so the reader
    // can step over these events and no error is shown.
    const std::string conductor = meta(0, 0x51, bytes({7, 0xA1})) +
                                  meta(0, 0x54, bytes({1, 2, 3})) + meta(0, 0x58, "") +
                                  meta(0, 0x7F, "") + endOfTrack();
    // The empty prefix must not fix a channel. Two different channels follow, so a track left
    // without a fixed one shows that the prefix had no effect.
    const std::string track =
        meta(0, 0x20, "") + event(0, {0x93, 60, 1}) + event(0, {0x94, 60, 1}) + endOfTrack();
    ASSERT_TRUE(import(smf(1, 96, {conductor, track})));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(markersOf(project()), kDefaultMarkers);
    EXPECT_EQ(project().smpteStart, 0u);
    EXPECT_EQ(project().track(0).channel.load(), kNoFixedChannel);
    EXPECT_EQ(test::eventsOf(onlySequence(0)).size(), 2u);
}

TEST_F(SmfImportTest, AnSmpteOffsetSetsTheStartTimeAtTheFrameRate) {
    // The frame rate is set before the import because the offset is converted with the project's
    // rate, not with the one encoded in the file.
    project().frameRateIndex = 1;  // 25 fps: 24 units a frame
    // The top 3 bits of the hours byte carry the frame rate and are dropped.
    const std::string conductor = meta(0, 0x54, bytes({0x61, 2, 3, 4, 0})) + endOfTrack();
    ASSERT_TRUE(import(smf(1, 96, {conductor})));
    // Times have 600 units a second, so an hour is 2,160,000, a minute 36,000 and a frame 600 / 25
    // = 24. The hours byte 0x61 leaves 1 when its top three bits are dropped. The sum is
    // 2,233,896.
    EXPECT_EQ(project().smpteStart, 1u * 2160000 + 2 * 36000 + 3 * 600 + 4 * 24);
    // Marker times include the start time, so even the tempo marker at position 0 carries the full
    // offset.
    EXPECT_EQ(project().markers.head()->next->time, project().smpteStart);
}

TEST_F(SmfImportTest, NamesComeFromTrackNamesAndFromTextAtTheStart) {
    const std::string conductor = meta(0, 0x01, "From Text") + endOfTrack();
    // A plain text names the track only at position 0. This one stands at 10 and is passed over,
    // while a real track name counts wherever it stands, here at 15.
    const std::string late = event(10, {0x90, 1, 1}) + meta(0, 0x01, "Ignored") +
                             meta(5, 0x03, "Late Name") + endOfTrack();
    const std::string longName = meta(0, 0x03, std::string(200, 'x')) + endOfTrack();
    ASSERT_TRUE(import(smf(1, 96, {conductor, late, longName})));
    EXPECT_EQ(project().name.view(), "From Text");
    EXPECT_EQ(project().track(0).name.view(), "Late Name");
    // A name holds at most 127 characters; the remaining 73 of the 200 are cut off.
    EXPECT_EQ(project().track(1).name.view(), std::string(127, 'x'));

    // Format 0 takes no names.
    ASSERT_TRUE(import(smf(0, 96, {meta(0, 0x03, "Zero") + endOfTrack()})));
    // This also shows that the name from the import before does not linger.
    EXPECT_EQ(project().name.view(), "Unnamed");
    EXPECT_EQ(project().track(0).name.view(), "Track 1");
}

TEST_F(SmfImportTest, RunningStatusCarriesUntilAMetaOrSysExEvent) {
    // Each stray data byte below stands alone after its delta time.
    const std::string track = event(0, {0x90, 60, 100}) + event(10, {62, 100}) +
                              event(10, {0xC0, 5}) + event(0, {6}) + meta(0, 0x7F, "x") +
                              event(0, {64}) + event(0, {0xB0, 7, 1}) + event(0, {0xF0, 1, 0xF7}) +
                              event(0, {65}) + event(0, {0xF7, 1, 0x43}) + event(0, {66}) +
                              event(0, {0xE0, 0, 64}) + event(0, {1, 65}) + endOfTrack();
    ASSERT_TRUE(import(smf(1, 256, {endOfTrack(), track})));
    // The second event borrows 0x90 from the first. 0xC0 takes one data byte, so the 6 after it is
    // a whole event of its own and the second value is stored as 0. The 64, 65 and 66 come after a
    // meta, a SysEx and an escape event and vanish, since no status is in force there; a status
    // carried over the meta event would turn 64 into another 0xC0 event.
    EXPECT_EQ(eventsOf(0), (std::vector<Event>{{0, 0x90, 60, 100},
                                               {10, 0x90, 62, 100},
                                               {20, 0xC0, 5, 0},
                                               {20, 0xC0, 6, 0},
                                               {20, 0xB0, 7, 1},
                                               {20, 0xE0, 0, 64},
                                               {20, 0xE0, 1, 65}}));
}

TEST_F(SmfImportTest, SysExGoesToTheStandardGroupAndIsReported) {
    const std::string conductor = event(0, {0xF0, 3, 0x43, 0x10, 0xF7}) + endOfTrack();
    const std::string track = event(0, {0xF0, 0}) + event(0, {0xF7, 2, 0x7E, 0xF7}) + endOfTrack();
    ASSERT_TRUE(import(smf(1, 96, {conductor, track})));

    // Two SysEx messages from two chunks lead to one report, shown once for the whole import.
    EXPECT_EQ(messages(), std::vector<std::string>{std::string(catalogText(280))});
    const SysExGroup& group = *project().sysex.firstGroup();
    // Asserted, since the lines below follow the pointers to the first and last message. The count
    // is 2 because the 0xF7 escape event is not stored, although its data ends in 0xF7 as a SysEx
    // message does.
    ASSERT_EQ(group.messageCount, 2u);
    EXPECT_EQ(group.firstMessage->name.view(), "SysEx");
    const auto first = group.firstMessage->bytes();
    EXPECT_EQ(std::vector<std::uint8_t>(first.begin(), first.end()),
              (std::vector<std::uint8_t>{0xF0, 0x43, 0x10, 0xF7}));
    EXPECT_EQ(group.lastMessage->length, 1u);  // the empty one: its 0xF0 alone
}

TEST_F(SmfImportTest, AChunkWithoutEndOfTrackEndsWithAnErrorAndTheNextIsRead) {
    const std::string unfinished = event(0, {0x90, 60, 1}) + event(10, {0x80, 60, 0});
    // The second event has only one of its two data bytes when the chunk ends.
    const std::string cutEvent = event(0, {0x91, 60, 1}) + event(0, {0x91, 61});
    const std::string fine = event(0, {0x92, 62, 1}) + endOfTrack();
    ASSERT_TRUE(import(smf(1, 256, {endOfTrack(), unfinished, cutEvent, fine})));

    const std::string error(catalogText(179));
    // One error for each of the two chunks, none for the first or the last. Events read before the
    // error stay in the song.
    EXPECT_EQ(messages(), (std::vector<std::string>{error, error}));
    EXPECT_EQ(eventsOf(0).size(), 2u);
    EXPECT_EQ(eventsOf(1), (std::vector<Event>{{0, 0x91, 60, 1}}));  // the cut one is not stored
    EXPECT_EQ(eventsOf(2).size(), 1u);
}

TEST_F(SmfImportTest, DataRunningPastTheChunkIsAnError) {
    // Each case breaks off in another place of the event grammar. Lengths and delta times have
    // seven bits in a byte and may take four bytes at most, so a fourth byte with its top bit
    // still set is an error even when more bytes follow.
    const std::string cases[] = {
        meta(0, 0x03, "Name").substr(0, 5),                    // meta data cut
        bytes({0, 0xFF, 0x51, 3, 7}),                          // tempo data cut
        bytes({0, 0xF0, 5, 1, 2}),                             // SysEx data cut
        bytes({0, 0xF7, 9}),                                   // escape cut
        bytes({0, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}),  // a fifth length byte
        bytes({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 1, 1}),     // a fifth delta byte
        bytes({0x80}),                                         // delta cut
        "",                                                    // an empty chunk
    };
    for (const std::string& track : cases) {
        song.requester.clearCalls();
        // The broken chunk comes first and would feed the song, so the checks look for traces of
        // it in the name, the markers and the SysEx group. The chunk after it must still arrive on
        // track 0.
        ASSERT_TRUE(import(smf(1, 256, {track, event(0, {0x90, 1, 1}) + endOfTrack()})));
        EXPECT_EQ(messages(), std::vector<std::string>{std::string(catalogText(179))});
        EXPECT_EQ(project().name.view(), "Unnamed");
        EXPECT_EQ(markersOf(project()), kDefaultMarkers);
        EXPECT_EQ(project().sysex.firstGroup()->messageCount, 0u);
        EXPECT_EQ(eventsOf(0).size(), 1u);
    }
}

TEST_F(SmfImportTest, AChunkLongerThanTheFileEndsWithAnError) {
    std::string file = smf(1, 256, {endOfTrack(), event(0, {0x90, 1, 1}) + endOfTrack()});
    file += "MTrk" + test::big32(0xFFFFFFF0) + event(0, {0x90, 1, 1});
    // Offset 10 holds the number of track chunks, after 4 bytes of id, 4 of length and 2 of
    // format. It goes from 2 to 3 so that the appended chunk counts as announced.
    file.replace(10, 2, test::big16(3));
    ASSERT_TRUE(import(file));
    EXPECT_EQ(messages(), std::vector<std::string>{std::string(catalogText(179))});
    EXPECT_EQ(project().trackCount, 2);
    // The bytes that are present get read despite the impossible length: the one event is stored,
    // and the error comes when the data stops without an end of track.
    EXPECT_EQ(eventsOf(1).size(), 1u);
}

TEST_F(SmfImportTest, TheHeaderMayBeLongerAndUnknownChunksAreSkipped) {
    std::string file = test::chunk(
        "MThd", test::big16(1) + test::big16(2) + test::big16(96) + bytes({0xAA, 0xBB}));
    file += test::mtrk(meta(0, 0x03, "Song") + endOfTrack());
    file += test::chunk("JUNK", "MTrk\x00\x00\x00\x04\x00\x90\x01\x01");
    file += test::mtrk(event(0, {0x90, 60, 1}) + endOfTrack());
    // The importer prints the id of an unknown chunk to standard output instead of showing a
    // message, so the output is captured to compare it.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(import(file));
    // The number is the chunk id in hexadecimal: J, U, N and K are 4A, 55, 4E and 4B. The header
    // announces two track chunks and both are read, so the unknown one between them uses up no
    // place in that count.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unbekannter Chunk 4A554E4B\n");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(project().name.view(), "Song");
    EXPECT_EQ(eventsOf(0), (std::vector<Event>{{0, 0x90, 60, 1}}));
}

TEST_F(SmfImportTest, AnUnknownChunkRunningPastTheFileEndsTheImport) {
    std::string file = smf(1, 96, {endOfTrack()});
    // Two track chunks are announced where one is present, which makes the missing second one an
    // error.
    file.replace(10, 2, test::big16(2));
    file += "XXXX" + test::big32(1000) + "short";
    testing::internal::CaptureStdout();
    ASSERT_TRUE(import(file));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unbekannter Chunk 58585858\n");
    // The track chunk announced never came.
    EXPECT_EQ(messages(), std::vector<std::string>{std::string(catalogText(179))});
}

TEST_F(SmfImportTest, FilesThatAreNoSmfOrCannotBeConvertedLeaveTheProjectAlone) {
    // Gives the project something to lose: a name and a sequence that each refused file has to
    // leave as they are.
    newProject(project());
    project().name.assign("Keep");
    test::addSequence(project(), 0, 0, 1024, {test::noteOn(0, 60)});
    const std::string notSmf(catalogText(181));
    const std::string error(catalogText(179));
    struct Case {
        std::string file;
        std::vector<std::string> messages;
    };
    // The first five have no complete header: a wrong or cut id, an empty file, a header length
    // below 6, and a length of 6 with only 4 bytes there. The last two are proper files whose
    // division cannot be converted: 0, and one with the top bit set, which counts ticks per frame
    // and not per beat. That is why they get the other message.
    const Case cases[] = {
        {"RIFF" + test::big32(6) + "123456", {notSmf}},
        {"MTh", {notSmf}},
        {"", {notSmf}},
        {"MThd" + test::big32(4) + test::big16(1) + test::big16(1), {notSmf}},
        {"MThd" + test::big32(6) + test::big16(1) + test::big16(1), {notSmf}},
        {smf(1, 0, {endOfTrack()}), {error}},
        {smf(1, 0xE728, {endOfTrack()}), {error}},  // 25 frames of 40 ticks
    };
    for (const Case& c : cases) {
        song.requester.clearCalls();
        EXPECT_FALSE(import(c.file));
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(project().name.view(), "Keep");
        EXPECT_EQ(test::sequencesOf(project(), 0).size(), 1u);
    }
    song.requester.clearCalls();
    // A missing file and a folder in place of a file both fail before any content is seen, and the
    // import itself shows no message for them.
    EXPECT_FALSE(importSmf(project(), folder / "missing.mid"));
    EXPECT_FALSE(importSmf(project(), folder.path()));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(project().name.view(), "Keep");
}

TEST_F(SmfImportTest, ImportReplacesThePreviousSong) {
    // Each line from here changes another part of the project, so that a part the import forgot to
    // reset would show up below.
    newProject(project());
    test::addSequence(project(), 3, 0, 1024, {test::noteOn(0, 60)});
    project().trackCount = 8;
    project().sysex.addSysExGroup("Old");
    project().transformers.addTransformer("Old");
    project().mixer.channel(0, 0).volume = 5;
    ASSERT_TRUE(import(smf(1, 96, {endOfTrack(), endOfTrack()})));
    EXPECT_EQ(project().trackCount, 1);
    // Goes over all possible tracks and not just the one in use, because the old sequence sat on
    // track 3, beyond the new track count.
    for (int t = 0; t < kMaxTracks; ++t)
        EXPECT_EQ(project().track(t).sequences, nullptr);
    EXPECT_EQ(markersOf(project()), kDefaultMarkers);
    EXPECT_EQ(project().sysex.groupCount(), 1u);
    EXPECT_EQ(project().transformers.first(), nullptr);
    EXPECT_EQ(project().mixer.channel(0, 0).volume.load(), 100);
}

TEST_F(SmfImportTest, MarkersFromSeveralChunksKeepPositionAndArrivalOrder) {
    const std::string conductor = meta(512, 0x06, "a") + meta(512, 0x07, "b") + endOfTrack();
    const std::string track =
        meta(0, 0x06, "d") + meta(512, 0x06, "c") + meta(1, 0x58, bytes({3})) + endOfTrack();
    // Each chunk counts its time from 0 again, so its markers have to be merged into those already
    // there; at 512 the order is that of arrival, a before c. The signature needs only its first
    // byte. A bar of 4/4 has 1024 ticks and the signature cuts it off at 512; the part counts as a
    // bar, which makes the new one bar 2.
    ASSERT_TRUE(import(smf(1, 256, {conductor, track})));
    // The signature at 513 lands on the beat, in the second bar of 4/4;
    // the first text at 0 takes the place of "Beginning".
    EXPECT_EQ(markersOf(project()),
              (std::vector<std::string>{"signature 4 @0 bar 1", "tempo 120 @0", "text d @0",
                                        "text a @512", "text c @512", "signature 3 @512 bar 2",
                                        "text b @1024"}));
}

// The file's own markers govern where the new song's defaults stand, and a
// tempo or signature at a position of one of its type replaces it there,
// keeping the first one's place: the song does not grow by a set of markers
// with every import of a file the program exported.
TEST_F(SmfImportTest, OneTempoAndSignaturePerPositionAndTheFirstTextReplacesTheDefault) {
    const std::string conductor = tempo(0, 600000) + meta(0, 0x06, "Intro") +
                                  meta(0, 0x06, "Count-in") + meta(0, 0x58, bytes({3})) +
                                  tempo(0, 400000) + tempo(512, 500000) +
                                  meta(0, 0x58, bytes({6})) + endOfTrack();
    // Another chunk's tempo at 512 replaces the first chunk's as well.
    const std::string track = tempo(512, 1000000) + meta(0, 0x06, "Verse") + endOfTrack();
    // At 0 the second tempo wins: 60,000,000 / 400,000 = 150. At 512 the first chunk's 120 gives
    // way to the second chunk's 60 but keeps its place before the signature. Only the first text
    // at 0 replaces a default, so "Count-in" is added behind "Intro".
    ASSERT_TRUE(import(smf(1, 256, {conductor, track})));
    EXPECT_EQ(markersOf(project()),
              (std::vector<std::string>{"signature 3 @0 bar 1", "tempo 150 @0", "text Intro @0",
                                        "text Count-in @0", "tempo 60 @512",
                                        "signature 6 @512 bar 2", "text Verse @512"}));
    // The current tempo has to point at a marker that is still in the list once the ones at 0 have
    // been replaced.
    EXPECT_EQ(project().currentMarkers.tempo, project().markers.head()->next);
}

TEST_F(SmfImportTest, BarNumbersAreComputed) {
    const std::string conductor =
        meta(0, 0x58, bytes({3})) + meta(3 * 256 * 2, 0x58, bytes({4})) + endOfTrack();
    ASSERT_TRUE(import(smf(1, 256, {conductor})));
    const std::vector<std::string> markers = markersOf(project());
    ASSERT_EQ(markers.size(), 4u);
    // Two bars of three beats take 2 * 768 = 1536 ticks, so bars 1 and 2 are full and the new
    // signature opens bar 3.
    EXPECT_EQ(markers[3], "signature 4 @1536 bar 3");
}

TEST_F(SmfImportTest, SystemStatusesInATrackStoreNothing) {
    const std::string track =
        event(0, {0xF8, 1}) + event(0, {2}) + event(0, {0x90, 60, 1}) + endOfTrack();
    ASSERT_TRUE(import(smf(1, 256, {endOfTrack(), track})));
    EXPECT_TRUE(messages().empty());
    // The note stands at 0 only if the 1 and the 2 before it are taken as data: a byte of them
    // read as a delta time would move it back. Unlike damaged events, these statuses are dropped
    // without a message.
    EXPECT_EQ(eventsOf(0), (std::vector<Event>{{0, 0x90, 60, 1}}));
}

TEST_F(SmfImportTest, EventsWithAStatusByteForDataAreLeftOutAndReported) {
    // Such an event would go out to the instrument as a status byte, and an
    // export of it would read back as other events.
    const std::string track = event(0, {0x90, 60, 100}) + event(0, {0x8B, 0xF1, 0xF1}) +
                              event(0, {0xB0, 7, 0x80}) + event(0, {0xE0, 0, 64}) +
                              event(0, {0x80, 64, 0x90}) + event(10, {60, 0}) + endOfTrack();
    ASSERT_TRUE(import(smf(1, 256, {endOfTrack(), track})));
    // The last event has no status byte of its own and takes 0x80 from the damaged event before
    // it. A damaged event is therefore left out of the song but still sets the running status, and
    // its data bytes are still consumed.
    EXPECT_EQ(eventsOf(0), (std::vector<Event>{{0, 0x90, 60, 100}, {0, 0xE0, 0, 64},
                                               {10, 0x80, 60, 0}}));
    EXPECT_EQ(project().track(0).channel, 0);  // the damaged event's channel 11 does not count
    EXPECT_EQ(messages(), std::vector<std::string>{formatMessage(catalogText(306), {3})});
    // Written out in full, as the line above would hold even if the text or its placeholder were
    // wrong in the same way on both sides.
    EXPECT_EQ(messages().front(),
              "3 damaged events of the file were left out:\na status byte stood where their data "
              "belonged");
}

TEST_F(SmfImportTest, HugeDeltaTimesStayAtTheTopOfTheTickRange) {
    std::string track;
    // 0x0FFFFFFF is the largest delta time that four bytes can hold. With a division of 1 each
    // file tick is a whole beat of 256 ticks, so the first event alone passes the 32-bit range,
    // and twenty of them test that the sum is held and does not wrap to negative positions.
    for (int i = 0; i < 20; ++i)
        track += event(0x0FFFFFFF, {0x90, 60, 1});
    track += meta(0, 0x06, "end") + endOfTrack();
    ASSERT_TRUE(import(smf(1, 1, {endOfTrack(), track})));
    const Sequence& sequence = onlySequence(0);
    for (Tick position : test::positionsOf(sequence))
        EXPECT_GE(position, 0);
    EXPECT_GE(sequence.end, sequence.start);
    // The highest tick, 0x7FFFFFFF, rounded down to a beat of 256 ticks.
    EXPECT_EQ(project().markers.head()->next->next->next->position, 0x7FFFFF00u);
}

TEST_F(SmfImportTest, FormatOneTakesUpTo128TracksAndReportsTheRest) {
    // 129 track chunks after the conductor: the last one is left out, its
    // two events with it, and the user is told so.
    std::string file = test::header(1, 130, 96) + test::mtrk(endOfTrack());
    for (int t = 0; t < 129; ++t) {
        // The remainder keeps the note number within its seven bits: chunk 128 gets note 0, while
        // the notes of the others tell which chunk a track came from.
        std::string events = event(0, {0x90, t % 128, 1});
        if (t == 128) events += event(1, {0x80, 0, 0}) + meta(0, 0x06, "Late");
        file += test::mtrk(events + endOfTrack());
    }
    ASSERT_TRUE(import(file));
    EXPECT_EQ(project().trackCount, 128);
    EXPECT_EQ(eventsOf(127), (std::vector<Event>{{0, 0x90, 127, 1}}));
    // The numbers are the chunks left out and the events in them: the note-on and the note-off
    // count, the marker does not.
    EXPECT_EQ(messages(), std::vector<std::string>{formatMessage(catalogText(300), {1, 2})});
    EXPECT_EQ(messages().front(),
              "A song holds at most 128 tracks:\n1 track chunks of the file were left out, with 2 "
              "events");
    // The chunk's markers still count: they belong to the song, not a track.
    EXPECT_EQ(markersOf(project()).back(), "text Late @0");

    ASSERT_TRUE(import(smf(1, 96, {endOfTrack()})));
    EXPECT_EQ(project().trackCount, 1);  // a song has at least one track
    // A header that announces no chunks is a valid file too and is no error.
    ASSERT_TRUE(import(test::header(1, 0, 96)));
    EXPECT_EQ(project().trackCount, 1);
}

TEST_F(SmfImportTest, EventsWithNoPlaceInTheSongAreReported) {
    // Notes in a format-1 file's first chunk feed no track.
    const std::string conductor =
        tempo(0, 500000) + event(0, {0x90, 60, 1}) + event(10, {60, 0}) + endOfTrack();
    ASSERT_TRUE(import(smf(1, 96, {conductor, event(0, {0x91, 62, 1}) + endOfTrack()})));
    // The second note has no status byte and counts through running status, which makes two
    // events.
    EXPECT_EQ(messages(), std::vector<std::string>{formatMessage(catalogText(301), {2})});
    EXPECT_EQ(eventsOf(0), (std::vector<Event>{{0, 0x91, 62, 1}}));

    // A file of format 0 (or 2) is read from its first chunk only.
    song.requester.clearCalls();
    const std::string notes = event(0, {0x93, 60, 1}) + endOfTrack();
    ASSERT_TRUE(import(smf(0, 96, {notes, notes, notes})));
    // Two chunks stay unread with one event in each, which gives the 2. Chunk one has its note on
    // channel 3, and format 0 puts it on track 3.
    EXPECT_EQ(messages(), std::vector<std::string>{formatMessage(catalogText(302), {2})});
    EXPECT_EQ(eventsOf(3), (std::vector<Event>{{0, 0x93, 60, 1}}));
}

// --- Memory ---------------------------------------------------------------

// Every single allocation of an import fails in turn; the runs where a
// given failure happened show what it does.
TEST_F(SmfImportTest, NoMemoryForAChunkStopsReadingButKeepsWhatWasRead) {
    const auto chunkWith = [](const char* text) {
        return meta(0, 0x06, text) + event(0, {0x90, 60, 1}) + endOfTrack();
    };
    // Each chunk carries a marker with its own number, so the markers in the song tell later which
    // chunks were read.
    const std::string file =
        smf(1, 96, {meta(0, 0x06, "K0") + endOfTrack(), chunkWith("K1"), chunkWith("K2")});
    const std::string noChunk(catalogText(180));
    std::set<int> failedChunks;
    for (std::uint64_t n = 1; n < 60; ++n) {
        SCOPED_TRACE(n);
        song.requester.clearCalls();
        {
            // The block ends the failure scope before the results are inspected, so only the
            // import runs under it.
            const auto scope = AllocationFailureScope::failOnly(n);
            ASSERT_TRUE(import(file));
        }
        const std::vector<std::string> shown = messages();
        // The n-th allocation may belong to something other than a chunk. Those runs show another
        // message or none and are no concern of this test.
        if (std::count(shown.begin(), shown.end(), noChunk) == 0) continue;
        EXPECT_EQ(messages(), std::vector<std::string>{noChunk});
        // The chunks before the failed one were read whole, none after it.
        std::string read;
        for (const Marker* m = project().markers.head(); m != nullptr; m = m->next)
            if (m->text.view().starts_with("K")) read += m->text.view();
        // Each marker text is two characters long, so half the length is the number of chunks
        // read, which is also the index of the chunk that failed.
        const int failed = static_cast<int>(read.size() / 2);
        EXPECT_EQ(read, std::string("K0K1K2").substr(0, read.size()));
        failedChunks.insert(failed);
        // The track count comes from the announced chunks, so it is 2 even when no track chunk was
        // read.
        EXPECT_EQ(project().trackCount, 2);
        // Track t is fed by chunk t + 1. With chunk 2 failing, track 0 has its sequence and track
        // 1 has none.
        for (int t = 0; t < 2; ++t)
            EXPECT_EQ(test::sequencesOf(project(), t).size(), t + 1 < failed ? 1u : 0u);
    }
    // Proves that the loop reached far enough: a failure was seen at each of the three chunks.
    // Without this the test would pass even if no run ever met one.
    EXPECT_EQ(failedChunks, (std::set<int>{0, 1, 2}));
}

TEST_F(SmfImportTest, NoMemoryForEventsEndsTheChunk) {
    std::string track;
    for (int i = 0; i < 100; ++i)
        track += event(1, {0x90, 60, 1});
    track += endOfTrack();
    const std::string file =
        smf(1, 96, {endOfTrack(), track, event(0, {0x90, 1, 1}) + endOfTrack()});
    const std::string noSequence(catalogText(59));
    const std::string noBlock(catalogText(173));
    // Having no sequence is an expected outcome here, so this counts it as 0 events where
    // onlySequence would report a failure.
    const auto eventsIn = [this](int index) -> std::size_t {
        const std::vector<Sequence*> list = test::sequencesOf(project(), index);
        return list.empty() ? 0 : test::eventsOf(*list.front()).size();
    };
    std::set<std::size_t> storedBeforeFailure;
    for (std::uint64_t n = 1; n < 60; ++n) {
        SCOPED_TRACE(n);
        song.requester.clearCalls();
        {
            const auto scope = AllocationFailureScope::failOnly(n);
            ASSERT_TRUE(import(file));
        }
        if (messages() != std::vector<std::string>{noSequence} &&
            messages() != std::vector<std::string>{noBlock})
            continue;
        // The chunk that met the failure stopped there; the other was read.
        if (eventsIn(0) == 100) {
            EXPECT_EQ(eventsIn(1), 0u);
        } else {
            EXPECT_EQ(eventsIn(1), 1u);
            storedBeforeFailure.insert(eventsIn(0));
        }
    }
    // No sequence at all, and one full block before the next was missing.
    EXPECT_EQ(storedBeforeFailure, (std::set<std::size_t>{0, 64}));
}

// --- Damaged files ----------------------------------------------------------

std::string richFile() {
    // Brings together the kinds of events the importer treats differently: names, tempo,
    // signature, SMPTE offset, text, SysEx, escape, channel prefix, running status and one- and
    // two-byte channel events. The delta of 0x81, 129 ticks, takes two bytes, so a cut can fall
    // inside a delta time as well. Undamaged, it leads to the SysEx report alone.
    const std::string conductor = meta(0, 0x03, "Song") + tempo(0, 500000) +
                                  meta(0, 0x58, bytes({3, 2, 24, 8})) +
                                  meta(0, 0x54, bytes({1, 2, 3, 4, 0})) + meta(96, 0x06, "A") +
                                  event(0, {0xF0, 3, 0x43, 0x10, 0xF7}) + endOfTrack();
    const std::string track1 =
        meta(0, 0x03, "One") + meta(0, 0x20, bytes({2})) + event(0, {0x92, 60, 100}) +
        event(48, {62, 90}) + event(48, {0x82, 60, 0}) + event(0, {0xB2, 7, 100}) +
        event(0, {0xE2, 0, 64}) + event(0, {0xC2, 5}) + event(0x81, {0xA2, 60, 1}) + endOfTrack();
    const std::string track2 = event(0, {0xF7, 2, 1, 2}) + event(0, {0x99, 36, 90}) +
                               meta(0, 0x7F, "xyz") + event(10, {0x89, 36, 0}) + endOfTrack();
    return smf(1, 96, {conductor, track1, track2});
}

// A text with every number and placeholder in it made "#".
std::string withoutNumbers(std::string_view text) {
    // Makes a shown message comparable with its catalog text: "3 damaged events" and "%ld damaged
    // events" both begin with "# damaged events". A run of digits gives a single mark, so 7 and
    // 128 look alike.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 3) == "%ld") {
            out += '#';
            // Together with the loop's own step this passes all three characters of the
            // placeholder.
            i += 2;
        } else if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            if (out.empty() || out.back() != '#') out += '#';
        } else {
            out += text[i];
        }
    }
    return out;
}

// Checks what has to hold after any import, however damaged the file: only known messages, at
// least one track, and sequences that are not empty in length, know their own track and hold
// channel events alone. The numbers in messages vary with the damage, so they are compared with
// the numbers masked.
void expectSound(const Project& project, const std::vector<std::string>& messages) {
    std::set<std::string> allowed;
    for (int number : {179, 181, 280, 300, 301, 302, 306})
        allowed.insert(withoutNumbers(catalogText(number)));
    for (const std::string& m : messages)
        EXPECT_TRUE(allowed.count(withoutNumbers(m)) == 1) << m;
    EXPECT_GE(project.trackCount, 1);
    for (int t = 0; t < kMaxTracks; ++t) {
        for (const Sequence* s = project.track(t).sequences; s != nullptr; s = s->next) {
            EXPECT_LT(s->start, s->end);
            EXPECT_EQ(s->track, t);
            for (EventWalker walk(s->events); !walk.done(); walk.advance()) {
                EXPECT_GE(walk.event().status, 0x80);
                EXPECT_LT(walk.event().status, 0xF0);
                // The combined value stays below 0x80 only if neither data byte has its top bit
                // set.
                EXPECT_LT(walk.event().data1 | walk.event().data2, 0x80);
            }
        }
    }
}

TEST_F(SmfImportTest, AFileCutAtAnyByteImportsWhatItHolds) {
    const std::string file = richFile();
    // The whole file goes in first, so the cuts below 14 bytes, which replace nothing, leave a
    // known song for the checks.
    ASSERT_TRUE(import(file));
    EXPECT_EQ(messages(), std::vector<std::string>{std::string(catalogText(280))});
    for (std::size_t size = 0; size < file.size(); ++size) {
        SCOPED_TRACE(size);
        song.requester.clearCalls();
        const bool replaced = import(file.substr(0, size));
        // A chunk's id and length take 8 bytes and the header's data 6. From 14 bytes on the
        // header is complete and the import goes ahead, even if no track chunk follows.
        EXPECT_EQ(replaced, size >= 14);
        expectSound(project(), messages());
        if (replaced && size < file.size()) {
            // Stops here if there is no message, since front() on an empty vector is undefined.
            // Each cut loses at least the last end of track, so an error is due, and it comes
            // before the SysEx report.
            ASSERT_FALSE(messages().empty());
            EXPECT_EQ(messages().front(), catalogText(179));
        }
    }
}

TEST_F(SmfImportTest, RandomlyDamagedFilesImportWithoutHarm) {
    const std::string file = richFile();
    // Damaged chunk ids make the importer print a line for each unknown chunk, which would flood
    // the test output.
    testing::internal::CaptureStdout();
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        // A generator seeded with the loop number repeats the same damage in each run, so the seed
        // in the trace is enough to reproduce a failure.
        std::mt19937 random(seed);
        std::string damaged = file;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes; ++i) {
            // Leave the header alone half the time, so the chunks get read.
            const std::size_t from = random() % 2 == 0 ? 14 : 0;
            const std::size_t at = from + random() % (damaged.size() - from);
            damaged[at] = static_cast<char>(random() % 256);
        }
        song.requester.clearCalls();
        import(damaged);
        expectSound(project(), messages());
    }
    // Ends the capture and drops the text. gtest allows one capture at a time, so leaving it open
    // would break the next test that starts one.
    testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace trelvo
