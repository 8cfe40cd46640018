/*
 * Sends songs through files several times over and compares what comes back, as JSON dumps and as
 * raw bytes. The songs are either MIDI bytes put together in smfCases or a project filled in by
 * buildArrangedSong. convert makes one trip and songOf loads a file for comparing; both start from
 * a fresh project, so only the file on disk carries the song on. Project files must keep every
 * byte from the first trip, while the bytes of MIDI files are compared from the second output on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/ProjectJson.h"
#include "files/SmfBytes.h"
#include "files/SongFiles.h"
#include "model/Markers.h"
#include "model/TimeConversion.h"
#include "project/Project.h"
#include "support/SongBuilder.h"
#include "support/TemporaryFolder.h"
#include "support/TestProject.h"

// Songs that go out to a file and come back in again, as `trelvo-cli
// convert` moves them, must stop changing after the first trip: whatever a
// trip adds (the set-up messages an export writes, note-offs of velocity 0)
// is added once, and the next trips give the same song and the same bytes.

namespace trelvo {
namespace {

using test::bytes;
using test::endOfTrack;
using test::event;
using test::meta;
using test::smf;
using test::tempo;

// EXPECT and not ASSERT, since a fatal assertion needs a function that returns void. If the file
// doesn't open, the failure is recorded and the dump of whatever the project then holds is still
// returned.
nlohmann::ordered_json songOf(const std::filesystem::path& file) {
    test::TestProject song;
    EXPECT_TRUE(openSong(song.project, file)) << file;
    return cli::projectJson(song.project);
}

// Opens `from` and writes it to `to`, as convert does.
void convert(const std::filesystem::path& from, const std::filesystem::path& to) {
    // A failed ASSERT leaves only this function; the calling test goes on and may fail again
    // further down. The caller picks the format through the path alone.
    test::TestProject song;
    ASSERT_TRUE(openSong(song.project, from)) << from;
    ASSERT_TRUE(writeSong(song.project, to)) << to;
}

// --- Standard MIDI Files ------------------------------------------------------

struct SmfCase {
    const char* name;
    std::string file;
};

std::vector<SmfCase> smfCases() {
    // Delta times add up: two tempos, the 3/4 signature and two markers fall at 0, Verse at 700,
    // the last tempo and 5/4 at 700 + 100 = 800. Tempos are microseconds per quarter note: 600000
    // is 100 beats a minute, 400000 is 150, and 550000 is about 109.09, no whole number.
    const std::string conductor = meta(0, 0x03, "Song") + tempo(0, 600000) +
                                  meta(0, 0x58, bytes({3, 2, 24, 8})) + meta(0, 0x06, "Intro") +
                                  meta(0, 0x06, "Count-in") + tempo(0, 400000) +
                                  meta(700, 0x06, "Verse") + tempo(100, 550000) +
                                  meta(0, 0x58, bytes({5, 2, 24, 8})) + endOfTrack();
    // {43, 0} has no status byte and runs on under the 0x82 before it: a note-off for key 43 at 10
    // + 256 = 266, the same tick as that of key 40.
    const std::string bass = meta(0, 0x03, "Bass") + event(0, {0xB2, 7, 90}) +
                             event(0, {0xC2, 33}) + event(10, {0x92, 40, 100}) +
                             event(0, {0x92, 43, 100}) + event(256, {0x82, 40, 64}) +
                             event(0, {43, 0}) + event(5, {0xE2, 0, 70}) + endOfTrack();
    // Notes on two channels in one chunk, with velocities 1 and 2: the lowest there are, as a
    // note-on of velocity 0 means note-off.
    const std::string mixed = meta(0, 0x03, "Mixed") + event(300, {0x93, 60, 1}) +
                              event(10, {0x94, 61, 2}) + event(10, {0x83, 60, 0}) +
                              event(0, {0x84, 61, 0}) + endOfTrack();
    // Meta event 0x20 gives channel 6 to the meta and SysEx events after it, while the notes are
    // on channel 0. The 3 after 0xF0 is the length of the bytes that follow, and {50, 0} is a
    // running-status note-on of velocity 0, which ends the note.
    const std::string withSysEx = meta(0, 0x20, bytes({6})) +
                                  event(0, {0xF0, 3, 0x43, 0x10, 0xF7}) +
                                  event(2000, {0x90, 50, 80}) + event(96, {50, 0}) + endOfTrack();
    const std::string empty = meta(0, 0x03, "Nothing") + endOfTrack();
    const std::string format0 = tempo(0, 500000) + event(0, {0x99, 36, 100}) +
                                event(0, {0x90, 60, 80}) + event(48, {0x89, 36, 0}) +
                                event(0, {0xB5, 10, 20}) + event(48, {0x80, 60, 0}) +
                                meta(0, 0x06, "End") + endOfTrack();
    const std::string solo =
        meta(0, 0x03, "Solo") + event(0, {0x91, 70, 90}) + event(128, {0x81, 70, 0}) + endOfTrack();
    return {
        {"format 1 with markers at one position",
         smf(1, 96, {conductor, bass, mixed, withSysEx, empty})},
        {"format 0", smf(0, 96, {format0})},
        {"format 1 of one chunk", smf(1, 256, {solo})},
    };
}

TEST(SmfRoundTripTest, AfterTheFirstTripNothingChanges) {
    for (const SmfCase& c : smfCases()) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        const auto original = folder.write("original.mid", c.file);
        convert(original, folder / "a.mid");
        convert(folder / "a.mid", folder / "b.mid");
        convert(folder / "b.mid", folder / "c.mid");
        // The dump shows what differs in the song; the bytes also catch the same song written in
        // another way.
        EXPECT_EQ(songOf(folder / "c.mid"), songOf(folder / "b.mid"));
        EXPECT_EQ(folder.read("c.mid"), folder.read("b.mid"));

        // The first trip already keeps the file's markers, names and channels.
        const nlohmann::ordered_json first = songOf(original);
        const nlohmann::ordered_json again = songOf(folder / "a.mid");
        EXPECT_EQ(again["markers"], first["markers"]);
        EXPECT_EQ(again["name"], first["name"]);
        // Fatal, because the loop indexes both lists and operator[] on a const json array checks
        // no range: a missing track would be undefined behaviour, not a failed check.
        ASSERT_EQ(again["tracks"].size(), first["tracks"].size());
        for (std::size_t t = 0; t < first["tracks"].size(); ++t) {
            EXPECT_EQ(again["tracks"][t]["name"], first["tracks"][t]["name"]) << t;
            EXPECT_EQ(again["tracks"][t]["channel"], first["tracks"][t]["channel"]) << t;
        }
        EXPECT_EQ(again["sysex"], first["sysex"]);
    }
}

// --- Project files ----------------------------------------------------------

void buildArrangedSong(Project& project) {
    project.name.assign("Arranged");
    project.trackCount = 4;
    Track& drums = project.track(0);
    drums.name.assign("Drums");
    drums.channel = 9;
    drums.program = 1;
    drums.bankMsb = 3;
    project.mixer.channel(0, 9).volume = 77;
    project.mixer.channel(0, 9).panorama = 20;
    Sequence& beat = *test::addSequence(
        project, 0, 512, 1024,
        {test::noteOn(0, 36), test::noteOff(64, 36), test::controller(100, 7, 40)});
    // The alias shares the beat's events, whose positions count from the sequence start: the note
    // at 0 falls at 512 and again at 2048.
    test::addAlias(project, 0, beat, 2048);
    Track& keys = project.track(1);
    keys.name.assign("Keys");
    keys.channel = kNoFixedChannel;
    keys.program = 4;
    keys.shift = -40;
    // The track has no fixed channel, so the notes bring channels 2 and 3 themselves. Their
    // note-offs at 300 lie behind the note of the next sequence, at 128 + 10 = 138.
    Sequence* chords = test::addSequence(project, 1, 0, 2048,
                                         {test::noteOn(0, 60, 90, 2), test::noteOn(0, 64, 90, 3),
                                          test::noteOff(300, 60, 2), test::noteOff(300, 64, 3)});
    chords->transpose = 5;
    // Overlaps the first sequence: its events are written no earlier than
    // the last one before them.
    test::addSequence(project, 1, 128, 1024, {test::noteOn(10, 62, 70, 2)});
    Track& lead = project.track(2);
    lead.name.assign("Lead");
    lead.channel = 4;
    // The mixer says 33 while the track's first event sets controller 7, the channel volume, to
    // 100, so the song starts with two different volumes for one channel.
    project.mixer.channel(0, 4).volume = 33;
    test::addSequence(project, 2, 0, 1024,
                      {test::controller(0, 7, 100), test::noteOn(1, 72), test::noteOff(200, 72)});
    project.track(3).name.assign("Empty");
    project.track(3).channel = 5;

    addMarker(project, MarkerType::Tempo, 0, 140, 0);
    addMarker(project, MarkerType::Tempo, 700, 90, 0);  // off the beat
    addMarker(project, MarkerType::Tempo, 600, 95, 0);  // on the same beat
    addMarker(project, MarkerType::Signature, 4096, 1, 7);
    Marker* text = addMarker(project, MarkerType::Text, 4096, 0, 0);
    text->text.assign("Bridge");
    // Both calls come after the last addMarker, as what they work out depends on the markers
    // present.
    computeBarNumbers(project);
    computeTempoTimes(project);

    SysExGroup* open = project.sysex.addSysExGroup("Open");
    // This array ends with the function while the project lives on, so the messages need bytes of
    // their own.
    const std::uint8_t dump[] = {0xF0, 0x41, 0x10, 0x42, 0xF7};
    project.sysex.addSysExMessageCopy(*open, "Dump", dump);
    SysExGroup* locked = project.sysex.addSysExGroup("Locked");
    locked->locked = 1;
    project.sysex.addSysExMessageCopy(*locked, "Kept", dump);
}

// The inner block ends the built project before its file is read. Unlike with MIDI files, the very
// first load and save must already give back the same bytes.
TEST(ProjectRoundTripTest, SavingALoadedProjectGivesTheSameBytes) {
    test::TemporaryFolder folder;
    {
        test::TestProject song;
        buildArrangedSong(song.project);
        ASSERT_TRUE(writeSong(song.project, folder / "built.trelvo"));
    }
    convert(folder / "built.trelvo", folder / "a.trelvo");
    convert(folder / "a.trelvo", folder / "b.trelvo");
    EXPECT_EQ(folder.read("a.trelvo"), folder.read("built.trelvo"));
    EXPECT_EQ(folder.read("b.trelvo"), folder.read("a.trelvo"));
}

TEST(ProjectRoundTripTest, AProjectThroughStandardMidiFilesSettlesAfterOneTrip) {
    test::TemporaryFolder folder;
    {
        test::TestProject song;
        buildArrangedSong(song.project);
        ASSERT_TRUE(writeSong(song.project, folder / "built.trelvo"));
    }
    convert(folder / "built.trelvo", folder / "a.mid");
    convert(folder / "a.mid", folder / "b.mid");
    convert(folder / "b.mid", folder / "c.mid");
    EXPECT_EQ(folder.read("c.mid"), folder.read("b.mid"));
    EXPECT_EQ(songOf(folder / "c.mid"), songOf(folder / "b.mid"));
    // Saved as a project and back, the imported song stays the same too.
    convert(folder / "b.mid", folder / "b.trelvo");
    EXPECT_EQ(songOf(folder / "b.trelvo")["tracks"], songOf(folder / "b.mid")["tracks"]);
    EXPECT_EQ(songOf(folder / "b.trelvo")["markers"], songOf(folder / "b.mid")["markers"]);

    const nlohmann::ordered_json song = songOf(folder / "a.mid");
    // buildArrangedSong calls addMarker five times, yet the song read back from the first export
    // is expected to hold six markers.
    EXPECT_EQ(song["markers"].size(), 6u) << song["markers"].dump();
}

}  // namespace
}  // namespace trelvo
