/*
 * These tests check how a project's settings chunks are written to a project file and read back.
 * They work on two levels: whole files go through saveProject and loadProject, while single chunks
 * built from tag records are handed straight to their reader. Small builders produce the bytes, a
 * set of recording hooks stands in for the MIDI, sync and sampler services, and the fixture
 * supplies a temporary folder and a project. The later tests feed random and damaged bytes to the
 * same readers and then write out whatever project results. Loading starts from the state the
 * project already has, so several tests set values beforehand to tell a kept value from a reset
 * one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "files/ChunkBuffer.h"
#include "files/ProjectChunks.h"
#include "files/ProjectFile.h"
#include "files/TagRecords.h"
#include "platform/memory/Allocation.h"
#include "project/ProjectReset.h"
#include "support/TemporaryFolder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using Messages = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// A project file of the header and the chunks given record by record.
class FileBytes {
public:
    // Appends one chunk: four characters of id, a 32-bit length, then the records that fill
    // writes. Exactly four characters are read from id, so a shorter string must not be passed.
    // Returning the object lets calls be chained up to bytes().
    template <class Fill>
    FileBytes& chunk(const char* id, Fill fill) {
        ChunkBuffer buffer(64);
        TagRecordWriter records(buffer);
        fill(records);
        bytes_.append(id, 4);
        // The length is known only once fill has run, so the records are collected in their own
        // buffer before anything about their size is appended.
        const auto length = static_cast<std::uint32_t>(buffer.size());
        // Highest byte first: a length of 300, which is 0x0000012C, is appended as 00 00 01 2C
        // whatever the byte order of the machine.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes_ += static_cast<char>(length >> shift);
        bytes_.append(reinterpret_cast<const char*>(buffer.bytes().data()), buffer.size());
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

private:
    // Six bytes of header come before the first chunk. Without a call to chunk() this is a file
    // with no chunks, which still loads.
    std::string bytes_ = "TRLV\x10\x10";
};

// Gives the bare records without id and length, which is the form readChunk passes to a reader.
// The bytes are copied out because the buffer ends with this call.
template <class Fill>
Bytes records(Fill fill) {
    ChunkBuffer buffer(64);
    TagRecordWriter writer(buffer);
    fill(writer);
    return {buffer.bytes().begin(), buffer.bytes().end()};
}

// Finds a codec by its four-character id in the table that saving and loading use. An unknown id
// marks the test as failed but still returns the first entry, so the caller gets a valid
// reference; the table must therefore not be empty.
const ChunkCodec& codec(std::string_view id) {
    for (const ChunkCodec& c : projectChunks())
        if (std::string_view(c.id.data(), 4) == id) return c;
    ADD_FAILURE() << "no chunk " << id;
    return projectChunks().front();
}

// Hands one chunk's data to its reader, as the chunk loop does.
void readChunk(Project& project, std::string_view id, const Bytes& data,
               const ProjectLoadOptions& options = {}) {
    // The load state is new for each call, so nothing it remembers passes from one chunk to the
    // next. Behaviour that spans chunks, such as the single check of port names, has to be tested
    // through a whole file.
    ProjectLoad load{project, options, {}};
    codec(id).read(load, data);
}

Bytes messageBytes(const SysExMessage& m) {
    return {m.bytes().begin(), m.bytes().end()};
}

// Walks the curve's list from its head, so the result shows the stored order as well as the
// values, including the order of points that share a position. The curve is dereferenced
// unchecked: port, channel and type must name one that exists.
std::vector<std::pair<Tick, int>> pointsOf(const Project& p, int port, int channel, int type) {
    std::vector<std::pair<Tick, int>> points;
    for (const AutomationPoint* a = p.automation.curve(port, channel, type)->first(); a != nullptr;
         a = a->next())
        points.emplace_back(a->position(), a->value());
    return points;
}

// Lists the names from the head of the list on. The order matters to the tests, because the head
// is the entry that wins for its controller.
std::vector<std::string> transformerNames(const Project& p) {
    std::vector<std::string> names;
    for (const TransformerEntry* e = p.transformers.first(); e != nullptr; e = e->next())
        names.emplace_back(e->name().view());
    return names;
}

// What the load hooks were asked.
struct Services {
    // The names reported as available. A port name in a file that is not among them leads to the
    // message about another MIDI configuration, except for korvane.thru, which is accepted
    // unlisted.
    std::vector<std::string> clusters;
    int listings = 0;
    std::vector<bool> syncRequests;
    // Makes the sync hook leave the project disconnected even when asked to connect, like a
    // service that turns the request down.
    bool refuseSync = false;
    std::vector<std::string> samplerProjects;

    // The hooks capture this object by pointer, so it must stay alive and in place for as long as
    // the returned options are used.
    ProjectLoadOptions options() {
        ProjectLoadOptions o;
        o.listClusters = [this] {
            ++listings;
            return clusters;
        };
        o.setSyncConnection = [this](Project& project, bool connect) {
            syncRequests.push_back(connect);
            // The hook itself sets the switch: it becomes 1 only for a connect request that is not
            // refused, and 0 in both other cases.
            project.sync.connected = connect && !refuseSync ? 1 : 0;
        };
        o.openSamplerProject = [this](std::string_view path) {
            samplerProjects.emplace_back(path);
        };
        return o;
    }
};

// Each test gets its own folder and project. A second load in the same test runs on the project
// the first one left, which some tests rely on.
class SettingsChunksTest : public ::testing::Test {
protected:
    // Overwrites the same file name on each call and loads it into the fixture's project, without
    // putting that project back to defaults first.
    bool load(const std::string& bytes, const ProjectLoadOptions& options = {}) {
        return loadProject(project, folder.write("song.trelvo", bytes), options);
    }

    test::TemporaryFolder folder;
    test::TestProject song;
    // Refers into song, so it must be declared after it: members are initialised in the order of
    // their declaration.
    Project& project = song.project;
};

// Every field of every settings chunk away from its default.
void fillSettings(Project& p) {
    // The tracks decide which mixer strips are saved. With these three, the strips at port 1,
    // channel 3 and at port 15, channel 15 are written, and the others come back with defaults.
    p.trackCount = 3;
    p.track(0).port = 1;
    p.track(0).channel = 3;
    p.track(1).port = 0;
    p.track(1).channel = kNoFixedChannel;  // no strip
    p.track(2).port = 15;
    p.track(2).channel = 15;

    // These lists fill the structs by member order. Moving a member in one of the structs would
    // shift the values without a compile error as long as the types still fit.
    p.view = {5, 10, 2048, 64, 48, 12, 200, 1};
    p.editorView = {1, -2, 20, 3, 100, 640, 16, 4, -1};
    p.loop = {1024, 8192, 1};
    Metronome& m = p.metronome;
    m.clickPort = 3;
    m.clickChannel = 15;
    m.mainKey = 60;
    m.mainVelocity = 110;
    // A negative value comes back intact only if the reader restores the sign of what was stored.
    // The latency of -20 and the lowest white key of -2 cover the same point.
    m.sideKey = -5;
    m.sideVelocity = 80;
    m.clickGrid = 10;
    m.clickWhileRecording = 0;
    m.clickWhilePlaying = 1;
    p.smpteStart = 36000;
    p.frameRateIndex = 2;
    p.sync.connected = 1;
    p.samplerProjectPath.assign("/home/me/Songs/demo.kproj");

    OutputPort& out0 = p.ports.output(0);
    out0.clusterName.assign("out.0");
    out0.thru = 0;
    out0.latency = -20;
    // Slots 1 and 3 are set while 0 and 2 are left alone, so a reader that filled slots in order
    // of appearance instead of by number would be noticed.
    out0.instrumentSlots[1] = {Name("Drums"), 9};
    out0.instrumentSlots[3] = {Name("Pads"), 12};
    p.ports.output(1).clusterName.assign("korvane.thru");
    p.ports.output(1).latency = 35;
    p.ports.output(3).clusterName.assign("after a gap");  // not written
    p.ports.input(0).clusterName.assign("in.0");
    p.ports.input(1).clusterName.assign("in.1");

    SysExGroup* synth = p.sysex.addSysExGroup("Synth");
    synth->outputPort = 2;
    synth->locked = 1;
    const std::uint8_t init[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    p.sysex.addSysExMessageCopy(*synth, "Init", init);
    // A message without data has to survive as a message of length 0 and must not be dropped. The
    // group added next covers the same case one level up, with no messages at all.
    p.sysex.addSysExMessage(*synth, "Empty", 0, {});
    p.sysex.addSysExGroup("Other");

    MixerChannel& strip = p.mixer.channel(1, 3);
    strip.panorama = 20;
    strip.volume = 90;
    strip.mute = 1;
    strip.knobControllers[0] = kNoController;  // written as -1: none, not the default 91
    strip.knobControllers[2] = 74;
    strip.knobValues[2] = 55;
    // Controller 0 is a valid number, different from kNoController, so neither writing nor reading
    // may take zero to mean that the knob is unassigned.
    strip.knobControllers[5] = 0;
    strip.knobValues[5] = 127;
    p.mixer.channel(15, 15).volume = 1;
    p.mixer.channel(5, 5).volume = 3;  // no track plays here: not written

    TransformerEntry* a = p.transformers.addTransformer("A");
    p.transformers.setOriginal(*a, 1);
    p.transformers.setDestination(*a, 2);
    p.transformers.setActive(*a, false);
    // B is added after A and therefore stands before it in the list. Saving and loading must keep
    // that order, not turn it round.
    TransformerEntry* b = p.transformers.addTransformer("B");
    p.transformers.setOriginal(*b, 7);
    p.transformers.setDestination(*b, 11);

    p.automation.addAutomationPoint(0, 0, kAutomationVolume, 0, 100);
    p.automation.addAutomationPoint(0, 0, kAutomationVolume, 512, 20);
    // The second point at 512 must stay behind the first. A loader that put equal positions in
    // front would give 30 before 20.
    p.automation.addAutomationPoint(0, 0, kAutomationVolume, 512, 30);
    p.automation.addAutomationPoint(15, 15, 7, 4096, 127);
}

TEST_F(SettingsChunksTest, SavingAndLoadingKeepsEverySetting) {
    fillSettings(project);
    const auto file = folder / "settings.trelvo";
    ASSERT_TRUE(saveProject(project, file));

    Services services;
    // korvane.thru is left out on purpose of the comparison below: the load must end without a
    // message although the name is not listed.
    services.clusters = {"out.0", "in.0", "in.1"};
    test::TestProject loaded;
    ASSERT_TRUE(loadProject(loaded.project, file, services.options()));
    EXPECT_TRUE(loaded.requester.messages().empty());
    const Project& p = loaded.project;

    EXPECT_EQ(p.view.firstVisibleTrack, 5);
    EXPECT_EQ(p.view.trackHeight, 48);
    EXPECT_EQ(p.view.arrangeLeftTick, 2048);
    EXPECT_EQ(p.view.arrangeZoom, 12);
    EXPECT_EQ(p.view.nameColumnWidth, 200);
    EXPECT_EQ(p.view.followSwitch, 1);

    const EditorViewState& e = p.editorView;
    EXPECT_EQ(e.editorMode, 1);
    EXPECT_EQ(e.lowestWhiteKey, -2);
    EXPECT_EQ(e.rowHeight, 20);
    EXPECT_EQ(e.firstLane, 3);
    EXPECT_EQ(e.laneHeight, 100);
    EXPECT_EQ(e.leftTick, 640);
    EXPECT_EQ(e.zoom, 16);
    EXPECT_EQ(e.gridExponent, 4);
    EXPECT_EQ(e.lengthIndex, -1);

    EXPECT_EQ(p.loop.start, 1024);
    EXPECT_EQ(p.loop.end, 8192);
    EXPECT_EQ(p.loop.enabled, 1);

    const Metronome& m = p.metronome;
    EXPECT_EQ(m.clickPort.load(), 3);
    EXPECT_EQ(m.clickChannel.load(), 15);
    EXPECT_EQ(m.mainKey.load(), 60);
    EXPECT_EQ(m.mainVelocity.load(), 110);
    EXPECT_EQ(m.sideKey.load(), -5);
    EXPECT_EQ(m.sideVelocity.load(), 80);
    EXPECT_EQ(m.clickGrid.load(), 10);
    EXPECT_EQ(m.clickWhileRecording.load(), 0);
    EXPECT_EQ(m.clickWhilePlaying.load(), 1);

    EXPECT_EQ(p.smpteStart, 36000u);
    EXPECT_EQ(p.frameRateIndex, 2);
    EXPECT_EQ(p.sync.connected, 1);
    // Loading first asks to disconnect and only then, because the file has the switch on, to
    // connect. The two requests must come in this order.
    EXPECT_EQ(services.syncRequests, (std::vector<bool>{false, true}));
    EXPECT_EQ(p.samplerProjectPath, "/home/me/Songs/demo.kproj");
    EXPECT_EQ(services.samplerProjects, Messages{"/home/me/Songs/demo.kproj"});

    const OutputPort& out0 = p.ports.output(0);
    EXPECT_EQ(out0.clusterName, "out.0");
    EXPECT_EQ(out0.thru.load(), 0);
    EXPECT_EQ(out0.latency.load(), -20);
    // The unset slots do not come back alike: slot 0 starts at channel 0, while slot 2 gets 16,
    // one past the last channel.
    const std::pair<std::string, int> slots[] = {
        {"???", 0}, {"Drums", 9}, {"???", 16}, {"Pads", 12}};
    for (std::size_t k = 0; k < kInstrumentSlots; ++k) {
        EXPECT_EQ(out0.instrumentSlots[k].instrument, slots[k].first) << k;
        EXPECT_EQ(out0.instrumentSlots[k].firstChannel, slots[k].second) << k;
    }
    EXPECT_EQ(p.ports.output(1).clusterName, "korvane.thru");
    EXPECT_EQ(p.ports.output(1).latency.load(), 35);
    // Only the name and latency of this port were changed, so its thru switch must still have the
    // default of 1 and must not pick up the 0 of port 0.
    EXPECT_EQ(p.ports.output(1).thru.load(), 1);
    EXPECT_TRUE(p.ports.output(3).clusterName.empty());  // the list ends at the first gap
    EXPECT_EQ(p.ports.input(0).clusterName, "in.0");
    EXPECT_EQ(p.ports.input(1).clusterName, "in.1");
    EXPECT_TRUE(p.ports.input(2).clusterName.empty());

    ASSERT_EQ(p.sysex.groupCount(), 2u);
    const SysExGroup& synth = *p.sysex.firstGroup();
    EXPECT_EQ(synth.name, "Synth");
    EXPECT_EQ(synth.outputPort, 2);
    EXPECT_EQ(synth.locked, 1);
    ASSERT_EQ(synth.messageCount, 2u);
    EXPECT_EQ(synth.firstMessage->name, "Init");
    EXPECT_EQ(messageBytes(*synth.firstMessage), (Bytes{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(synth.lastMessage->name, "Empty");
    EXPECT_EQ(synth.lastMessage->length, 0u);
    EXPECT_EQ(synth.next->name, "Other");
    EXPECT_EQ(synth.next->messageCount, 0u);

    const MixerChannel& strip = p.mixer.channel(1, 3);
    EXPECT_EQ(strip.panorama.load(), 20);
    EXPECT_EQ(strip.volume.load(), 90);
    EXPECT_EQ(strip.mute.load(), 1);
    // One entry per knob, so both arrays must grow with kMixerKnobs. Knob 1 was never touched and
    // shows its default of 93; knob 0 shows that an explicit "none" wins over a default.
    const int controllers[] = {kNoController, 93, 74, kNoController, kNoController, 0};
    const int values[] = {0, 0, 55, 0, 0, 127};
    for (std::size_t k = 0; k < kMixerKnobs; ++k) {
        EXPECT_EQ(strip.knobControllers[k].load(), controllers[k]) << k;
        EXPECT_EQ(strip.knobValues[k].load(), values[k]) << k;
    }
    EXPECT_EQ(p.mixer.channel(15, 15).volume.load(), 1);
    // The volume was 3 when the project was saved. Getting the default back proves that the strip
    // was left out of the file.
    EXPECT_EQ(p.mixer.channel(5, 5).volume.load(), kDefaultVolume);

    // The transformers come back in the order they were saved, newest first.
    EXPECT_EQ(transformerNames(p), (Messages{"B", "A"}));
    const TransformerEntry& b = *p.transformers.first();
    EXPECT_EQ(b.original(), 7);
    EXPECT_EQ(b.destination(), 11);
    EXPECT_TRUE(b.active());
    EXPECT_EQ(b.next()->original(), 1);
    EXPECT_EQ(b.next()->destination(), 2);
    EXPECT_FALSE(b.next()->active());

    using Points = std::vector<std::pair<Tick, int>>;
    EXPECT_EQ(pointsOf(p, 0, 0, kAutomationVolume), (Points{{0, 100}, {512, 20}, {512, 30}}));
    EXPECT_EQ(pointsOf(p, 15, 15, 7), (Points{{4096, 127}}));
    EXPECT_TRUE(p.automation.curve(0, 0, kAutomationPanorama)->empty());
}

// Values in the file replace the user's, but values missing from it fall into two kinds: some
// belong to the session and stay, others belong to the project and are reset.
TEST_F(SettingsChunksTest, LoadingKeepsViewsMetronomeAndLoopSwitchUnlessTheFileBringsThem) {
    project.view.trackHeight = 40;
    project.view.nameColumnWidth = 300;
    project.editorView.zoom = 30;
    project.metronome.clickGrid = 7;
    project.loop = {512, 768, 1};
    project.sync.connected = 1;
    project.samplerProjectPath.assign("old.kproj");
    // No chunk is read here, so each difference found below was made by the loading itself.
    ASSERT_TRUE(load(FileBytes().bytes()));
    EXPECT_EQ(project.view.trackHeight, 40);
    EXPECT_EQ(project.editorView.zoom, 30);
    EXPECT_EQ(project.metronome.clickGrid.load(), 7);
    EXPECT_EQ(project.loop.enabled, 1);
    EXPECT_EQ(project.loop.start, 0);  // the range is the project's and is reset
    EXPECT_EQ(project.loop.end, 4096);
    EXPECT_EQ(project.sync.connected, 0);
    EXPECT_TRUE(project.samplerProjectPath.empty());

    // A chunk sets what it names; byte fields keep their low 8 bits, unchecked.
    ASSERT_TRUE(load(FileBytes()
                         .chunk("MGUI", [](TagRecordWriter& r) { r.write16(0x0010, 0xFFFF); })
                         .chunk("EGUI",
                                [](TagRecordWriter& r) {
                                    r.write16(0x0080, 0x1234);
                                    // The low byte of 0x0180 is 0x80, which as a signed byte is
                                    // -128. In the same way 0x1234 above becomes 0x34, and 0x01FF
                                    // for the metronome key becomes -1.
                                    r.write16(0x0010, 0x0180);
                                })
                         .chunk("METR", [](TagRecordWriter& r) { r.write16(0x0020, 0x01FF); })
                         .chunk("LOOP", [](TagRecordWriter& r) { r.write32(0x0011, 0xFFFFFF00); })
                         .bytes()));
    // This field takes all 16 bits unsigned, so it holds 65535 and not -1.
    EXPECT_EQ(project.view.trackHeight, 0xFFFF);
    EXPECT_EQ(project.view.nameColumnWidth, 300);
    EXPECT_EQ(project.editorView.gridExponent, 0x34);
    EXPECT_EQ(project.editorView.editorMode, -128);
    EXPECT_EQ(project.editorView.zoom, 30);
    EXPECT_EQ(project.metronome.mainKey.load(), -1);
    // All 32 bits are taken as a signed number, so 0xFFFFFF00 is -256. It is stored although it
    // lies before the start of the loop.
    EXPECT_EQ(project.loop.end, -256);
    EXPECT_EQ(project.loop.enabled, 1);
}

TEST_F(SettingsChunksTest, MetronomePortAndChannelNeverLeaveTheirTables) {
    // A value other than 0, so that passing over a bad port can be told from resetting it. The two
    // fields react differently: port 16 leaves the 4 in place, while channel 255 falls back to 0.
    project.metronome.clickPort = 4;
    readChunk(project, "METR", records([](TagRecordWriter& r) {
                  r.write16(0x0000, 16);    // passed over
                  r.write16(0x0010, 0xFF);  // clicks on the first channel
              }));
    EXPECT_EQ(project.metronome.clickPort.load(), 4);
    EXPECT_EQ(project.metronome.clickChannel.load(), 0);
}

TEST_F(SettingsChunksTest, SyncFollowsTheSmpteSwitch) {
    struct Case {
        std::uint16_t fileSwitch;
        bool refuse;
        // The connect flags the hook must receive, in order. The leading false is expected in each
        // case, since loading drops an existing connection before the file's switch is looked at.
        std::vector<bool> requests;
        std::uint16_t connected;
    };
    const Case cases[] = {
        {0, false, {false}, 0},
        {0x0100, false, {false, true}, 1},  // only the 16 bits count, any of them
        {1, true, {false, true}, 0},        // the service refused: stays off
    };
    for (const Case& c : cases) {
        test::TestProject fresh;
        // Starts connected, so the case with the switch off also shows that the old connection is
        // really given up.
        fresh.project.sync.connected = 1;
        Services services;
        services.refuseSync = c.refuse;
        const std::string bytes =
            FileBytes()
                .chunk("SMPT", [&](TagRecordWriter& r) { r.write16(0x0020, c.fileSwitch); })
                .bytes();
        ASSERT_TRUE(
            loadProject(fresh.project, folder.write("s.trelvo", bytes), services.options()));
        EXPECT_EQ(services.syncRequests, c.requests) << c.fileSwitch;
        EXPECT_EQ(fresh.project.sync.connected, c.connected) << c.fileSwitch;
    }
    // Without a sync service the switch is kept as the file has it.
    ASSERT_TRUE(
        load(FileBytes().chunk("SMPT", [](TagRecordWriter& r) { r.write16(0x0020, 1); }).bytes()));
    EXPECT_EQ(project.sync.connected, 1);
}

// The path is acted on after the whole chunk has been read: each record replaces the one before,
// and only the final path counts. Two names lead to one request for the last, and a name followed
// by an empty record leads to none.
TEST_F(SettingsChunksTest, TheSamplerIsAskedOnlyForAPath) {
    struct Case {
        std::vector<std::string> paths;  // the chunk's 0x0012 records
        Messages asked;
    };
    const Case cases[] = {
        {{""}, {}},
        {{}, {}},
        {{"first.kproj", "last.kproj"}, {"last.kproj"}},
        {{"first.kproj", ""}, {}},
    };
    for (const Case& c : cases) {
        test::TestProject fresh;
        Services services;
        readChunk(fresh.project, "KORV", records([&](TagRecordWriter& r) {
                      for (const std::string& path : c.paths)
                          r.writeString(0x0012, path);
                  }),
                  services.options());
        EXPECT_EQ(services.samplerProjects, c.asked);
        // At most one request is expected, so its path, or an empty one, is also what the project
        // must hold afterwards.
        EXPECT_EQ(fresh.project.samplerProjectPath, c.asked.empty() ? "" : c.asked[0]);
    }
}

TEST_F(SettingsChunksTest, OutputPortNamesAreCheckedOnceAndTakenAllTheSame) {
    EXPECT_EQ(catalogText(226),
              "This project was created in another midi configuration.\nPlease adjust port "
              "settings.");
    // Each 0x0002 record moves on to the next port, and the records after it belong to that port.
    // There is one name more than there are ports, so the last group of records has nowhere to go.
    const Bytes seventeen = records([](TagRecordWriter& r) {
        r.write16(0x0010, 0);  // before the first port: ignored
        for (int i = 0; i < 17; ++i) {
            r.writeString(0x0002, i == 0 ? "korvane.thru" : "x" + std::to_string(i));
            r.write16(0x0020, static_cast<std::uint16_t>(i));
            r.write16(0x1030, 40);  // slot 1's first channel out of range: not in use
        }
    });
    Services services;
    // Only x1 is listed, so the names from x2 on are missing. They must still be taken over, with
    // a single message for the lot.
    services.clusters = {"x1"};
    readChunk(project, "OPRT", seventeen, services.options());
    EXPECT_EQ(song.requester.messages(),
              Messages{std::string(catalogText(226))});  // x2 and on: once
    EXPECT_EQ(project.ports.output(0).clusterName, "korvane.thru");
    // The record ahead of the first name carried 0 for this switch. The value is still 1, so the
    // record did not reach port 0.
    EXPECT_EQ(project.ports.output(0).thru.load(), 1);
    EXPECT_EQ(project.ports.output(0).instrumentSlots[1].firstChannel, kUnusedInstrumentSlot);
    EXPECT_EQ(project.ports.output(15).clusterName, "x15");
    // The seventeenth name came with a latency of 16. Finding 15 here shows that its records were
    // dropped and did not fall on the last port.
    EXPECT_EQ(project.ports.output(15).latency.load(), 15);

    // Without a MIDI service nothing is checked.
    test::TestProject unchecked;
    readChunk(unchecked.project, "OPRT", seventeen);
    EXPECT_TRUE(unchecked.requester.messages().empty());
    EXPECT_EQ(unchecked.project.ports.output(2).clusterName, "x2");

    // The check runs once per file, across chunks too.
    const std::string twoChunks =
        FileBytes()
            .chunk("OPRT", [](TagRecordWriter& r) { r.writeString(0x0002, "gone.1"); })
            .chunk("OPRT", [](TagRecordWriter& r) { r.writeString(0x0002, "gone.2"); })
            .bytes();
    // Forgets the message from the first part, so that the comparison below counts only what this
    // load shows.
    song.requester.clearCalls();
    ASSERT_TRUE(load(twoChunks, services.options()));
    EXPECT_EQ(song.requester.messages(), Messages{std::string(catalogText(226))});
}

TEST_F(SettingsChunksTest, EveryLoadChecksOutputAndInputNamesOnceAndThenLinksThem) {
    struct Case {
        const char* what;
        std::vector<std::string> outputs, inputs;
        // Whether the message is expected. It must appear once at most, even when names are
        // missing on both sides.
        bool shown;
        // How often the available names may be asked for: one listing serves outputs and inputs
        // together, and a file without port names needs none.
        int listings;
    };
    const Case cases[] = {
        {"all present", {"out.a", "korvane.thru"}, {"in.a"}, false, 1},
        {"an input missing", {"out.a"}, {"in.a", "in.gone"}, true, 1},
        {"an output and an input missing", {"out.gone"}, {"in.gone"}, true, 1},
        {"only an input, missing", {}, {"in.gone"}, true, 1},
        {"no ports: nothing to list", {}, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = FileBytes()
                                     .chunk("OPRT",
                                            [&](TagRecordWriter& r) {
                                                for (const std::string& name : c.outputs)
                                                    r.writeString(0x0002, name);
                                            })
                                     .chunk("IPRT",
                                            [&](TagRecordWriter& r) {
                                                for (const std::string& name : c.inputs)
                                                    r.writeString(0x0002, name);
                                            })
                                     .bytes();
        Services services;
        services.clusters = {"in.a", "out.a"};
        std::vector<std::string> linked;
        ProjectLoadOptions options = services.options();
        // Records the names as they stand at the moment of the call. Opening the links before the
        // input chunk was read would record an empty input name, and opening them twice would
        // record four entries instead of two.
        options.openPortLinks = [&](Project& p) {
            linked.emplace_back(p.ports.output(0).clusterName.view());
            linked.emplace_back(p.ports.input(0).clusterName.view());
        };
        test::TestProject fresh;
        ASSERT_TRUE(loadProject(fresh.project, folder.write("ports.trelvo", file), options));
        EXPECT_EQ(fresh.requester.messages(),
                  c.shown ? Messages{std::string(catalogText(226))} : Messages{});
        EXPECT_EQ(services.listings, c.listings);
        // The links open once, after the names are all in place.
        EXPECT_EQ(linked, (Messages{c.outputs.empty() ? "" : c.outputs[0],
                                    c.inputs.empty() ? "" : c.inputs[0]}));
    }
}

TEST_F(SettingsChunksTest, InputPortsTakeSixteenNames) {
    readChunk(project, "IPRT", records([](TagRecordWriter& r) {
                  // The seventeenth name has no port. It is dropped without a message, and port 15
                  // must keep in.15 instead of being overwritten.
                  for (int i = 0; i < 17; ++i) {
                      r.writeString(0x0002, "in." + std::to_string(i));
                      r.write16(0x0010, 1);  // unknown: skipped
                  }
              }));
    EXPECT_EQ(project.ports.input(0).clusterName, "in.0");
    EXPECT_EQ(project.ports.input(15).clusterName, "in.15");
    EXPECT_TRUE(song.requester.messages().empty());
}

// The records carry no reference to their owner: a group record or message record makes a new one,
// and what follows fills the newest. Records that come too early have nothing to fill and must be
// skipped without disturbing later ones.
TEST_F(SettingsChunksTest, SysExRecordsFillTheGroupAndMessageCreatedLast) {
    const std::uint8_t first[] = {0xF0, 0x01, 0xF7};
    const std::uint8_t second[] = {0xF0, 0x02, 0x02, 0xF7};
    readChunk(project, "SYSX", records([&](TagRecordWriter& r) {
                  r.writeString(0x0102, "orphan");  // before any group
                  r.write16(0x0010, 3);
                  r.writeString(0x0002, "G");
                  r.write16(0x0010, 16);  // no such port: passed over
                  r.write16(0x0020, 0xFFFF);
                  // beginBytes hands back a mark that the matching endBytes needs to close the
                  // record, so the data has to be put into the buffer between the two calls.
                  std::size_t mark = r.beginBytes(0x0113);  // before any message
                  r.buffer().putBytes(second);
                  r.endBytes(mark);
                  r.writeString(0x0102, "M");
                  mark = r.beginBytes(0x0113);
                  r.buffer().putBytes(first);
                  r.endBytes(mark);
                  mark = r.beginBytes(0x0113);  // the message has data: ignored
                  r.buffer().putBytes(second);
                  r.endBytes(mark);
              }));
    ASSERT_EQ(project.sysex.groupCount(), 1u);
    const SysExGroup& group = *project.sysex.firstGroup();
    // Two port records were passed over: the 3 came before the group existed, and 16 is outside
    // the table. The group keeps its default of 0.
    EXPECT_EQ(group.outputPort, 0);
    EXPECT_EQ(group.locked, 0xFFFF);
    ASSERT_EQ(group.messageCount, 1u);
    // Only the three bytes sent right after the message was made may be here. The four-byte data
    // was offered before the message and again after it was filled, and is ignored both times.
    EXPECT_EQ(messageBytes(*group.firstMessage), Bytes(std::begin(first), std::end(first)));
}

TEST_F(SettingsChunksTest, SysExMemoryShortage) {
    EXPECT_EQ(catalogText(227), "Not enough memory for SysEx data\n<DiskTrelvoLaden>");
    // Two equal groups, so that a failure in the first can be checked for its effect on the
    // second.
    const Bytes chunk = records([](TagRecordWriter& r) {
        for (const char* name : {"A", "B"}) {
            r.writeString(0x0002, name);
            r.write16(0x0010, 5);
            r.writeString(0x0102, "M");
            const std::size_t mark = r.beginBytes(0x0113);
            r.buffer().putText("\xF0\x10\xF7");
            r.endBytes(mark);
        }
    });
    // Per group: the group, the message, its bytes and their owner count.
    std::uint64_t attempts = 0;
    {
        test::TestProject counting;
        // Counts the allocations without refusing any. The count is read while the scope is still
        // open.
        const auto scope = AllocationFailureScope::countOnly();
        readChunk(counting.project, "SYSX", chunk);
        attempts = scope.attempts();
    }
    // Two groups of four allocations each. If this number changes, the positions refused below no
    // longer hit the intended allocations and have to be worked out again.
    ASSERT_EQ(attempts, 8u);
    // The third allocation is for the first message's bytes and the fourth for their owner count.
    // Failing either must give the same result: one message to the user, an empty SysEx message
    // kept in its place, and the second group loaded in full.
    for (const std::uint64_t refused : {3u, 4u}) {
        SCOPED_TRACE(refused);
        // Made before the scope opens, so that the allocations of the project itself are not
        // counted. The scope also closes before the results are checked.
        test::TestProject loaded;
        {
            const auto scope = AllocationFailureScope::failOnly(refused);
            readChunk(loaded.project, "SYSX", chunk);
        }
        EXPECT_EQ(loaded.requester.messages(), Messages{std::string(catalogText(227))});
        ASSERT_EQ(loaded.project.sysex.groupCount(), 2u);
        EXPECT_EQ(loaded.project.sysex.firstGroup()->firstMessage->length, 0u);
        EXPECT_TRUE(loaded.project.sysex.firstGroup()->firstMessage->bytes().empty());
        EXPECT_EQ(loaded.project.sysex.lastGroup()->firstMessage->length, 3u);
    }

    // A group without memory is left out with the records that would fill it.
    test::TestProject fresh;
    {
        // The first allocation is group A itself. Here no message is shown, unlike when the data
        // cannot be stored.
        const auto scope = AllocationFailureScope::failOnly(1);
        readChunk(fresh.project, "SYSX", chunk);
    }
    EXPECT_TRUE(fresh.requester.messages().empty());
    ASSERT_EQ(fresh.project.sysex.groupCount(), 1u);
    EXPECT_EQ(fresh.project.sysex.firstGroup()->name, "B");
    // One message, not two: the records meant for A were skipped and did not end up in B.
    EXPECT_EQ(fresh.project.sysex.firstGroup()->messageCount, 1u);
}

TEST_F(SettingsChunksTest, ALargeSysExLibrarySavesWhole) {
    SysExGroup* group = project.sysex.addSysExGroup("Dumps");
    // The size also exceeds 65535, the most a 16-bit length can state, so the record has to carry
    // a 32-bit length from end to end.
    std::vector<std::uint8_t> dump(400000, 0x11);  // beyond the first chunk buffer
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    // A failure to add the dump stops the test here, so it cannot be mistaken for a fault in
    // saving.
    ASSERT_NE(project.sysex.addSysExMessageCopy(*group, "Bank", dump), nullptr);
    const auto file = folder / "large.trelvo";
    ASSERT_TRUE(saveProject(project, file));
    test::TestProject loaded;
    ASSERT_TRUE(loadProject(loaded.project, file));
    ASSERT_NE(loaded.project.sysex.firstGroup(), nullptr);
    EXPECT_EQ(messageBytes(*loaded.project.sysex.firstGroup()->firstMessage), dump);
}

// Port, channel and knob records select where later values go. A selection that does not exist
// makes those values disappear until a valid one follows; it does not leave the previous strip
// selected.
TEST_F(SettingsChunksTest, MixerRecordsApplyOnlyToChannelsThatExist) {
    readChunk(project, "MIXR", records([](TagRecordWriter& r) {
                  r.write16(0x0110, 11);  // port 0, channel 0 to start with
                  r.write16(0x0000, 16);
                  r.write16(0x0110, 12);  // no such port: ignored
                  r.write16(0x0000, 2);
                  r.write16(0x0010, 0xFFFF);
                  r.write16(0x0110, 13);  // channel -1: ignored
                  r.write16(0x0010, 4);
                  r.write16(0x0200, 6);
                  r.write16(0x0210, 20);  // no such knob: ignored
                  r.write16(0x0200, 1);
                  r.write16(0x0210, 0xFFFF);  // no controller
                  r.write16(0x0220, 0xFF80);
                  r.write16(0x0200, 0);
                  r.write16(0x0210, 200);  // no controller number either
              }));
    EXPECT_EQ(project.mixer.channel(0, 0).volume.load(), 11);
    const MixerChannel& c = project.mixer.channel(2, 4);
    // Neither 12 nor 13 may arrive here: the first was sent while port 16 was selected, the second
    // while the channel was -1.
    EXPECT_EQ(c.volume.load(), kDefaultVolume);
    EXPECT_EQ(c.knobControllers[0].load(), kNoController);
    EXPECT_EQ(c.knobControllers[1].load(), kNoController);
    // The low byte of 0xFF80 is 0x80, read as a signed number: -128.
    EXPECT_EQ(c.knobValues[1].load(), -128);
    // Looks at the remaining strips as well, since an ignored value could otherwise land unnoticed
    // on a neighbour, for example through an index computed from port 16.
    for (int port = 0; port < kOutputPorts; ++port)
        for (int channel = 0; channel < kMixerChannels; ++channel)
            if (port != 0 || channel != 0) {
                EXPECT_EQ(project.mixer.channel(port, channel).volume.load(), kDefaultVolume);
            }
}

TEST_F(SettingsChunksTest, TransformersComeBackInTheOrderOfTheFile) {
    // Adding each transformer at the head, as the calls in fillSettings do, would turn the file's
    // order round to C, B, A, and once more with each further save and load.
    readChunk(project, "CTRL", records([](TagRecordWriter& r) {
                  r.write16(0x0010, 5);  // before any transformer: ignored
                  for (const char* name : {"A", "B", "C"})
                      r.writeString(0x0002, name);
                  r.write16(0x0010, 0xFFFF);  // C's original
                  r.write16(0x0030, 0);
              }));
    // The first one written is the newest, so it stays at the head (the one
    // that wins for its controller), however often the song is saved.
    EXPECT_EQ(transformerNames(project), (Messages{"A", "B", "C"}));
    const TransformerEntry& c = *project.transformers.first()->next()->next();
    // 0xFFFF is taken as the signed number -1.
    EXPECT_EQ(c.original(), -1);
    EXPECT_EQ(c.destination(), 0);
    EXPECT_FALSE(c.active());
    // Still the default of 0: the 5 sent before the first name was not saved up for A.
    EXPECT_EQ(project.transformers.first()->original(), 0);
    EXPECT_TRUE(project.transformers.first()->active());
}

TEST_F(SettingsChunksTest, AutomationPointsGoOnlyToCurvesThatExist) {
    // A 0x0101 record places a point, and 0x0110 sets the value of the point placed last. The
    // point at 256 gets no value record and so keeps 0.
    readChunk(project, "AUTO", records([](TagRecordWriter& r) {
                  r.write32(0x0101, 100);  // no type yet: ignored with its value
                  r.write16(0x0110, 50);
                  r.write16(0x0000, 1);
                  r.write16(0x0010, 2);
                  r.write16(0x0020, 3);
                  r.write32(0x0101, 512);
                  r.write16(0x0110, 60);
                  r.write32(0x0101, 256);
                  r.write32(0x0101, 512);  // after the point already at 512
                  r.write16(0x0110, 70);
                  r.write16(0x0000, 8);  // no such type
                  r.write32(0x0101, 0);
                  r.write16(0x0110, 1);  // its point was left out: touches nothing
                  r.write16(0x0000, 0);
                  r.write16(0x0010, 16);  // no such port
                  r.write32(0x0101, 0);
                  r.write16(0x0010, 0);
                  r.write16(0x0020, 16);  // no such channel
                  r.write32(0x0101, 0);
              }));
    using Points = std::vector<std::pair<Tick, int>>;
    // Sorted by position although 512 came first in the file, with the later of the two points at
    // 512 behind the earlier. The last value is still 70, so the 1 sent after the refused point
    // did not reach it.
    EXPECT_EQ(pointsOf(project, 2, 3, 1), (Points{{256, 0}, {512, 60}, {512, 70}}));
    for (int port = 0; port < kOutputPorts; ++port)
        for (int channel = 0; channel < kAutomationChannels; ++channel)
            for (int type = 0; type < kAutomationTypes; ++type)
                if (port != 2 || channel != 3 || type != 1) {
                    EXPECT_TRUE(project.automation.curve(port, channel, type)->empty());
                }
}

// Random record streams for every settings chunk: tags the chunk knows, with
// values and lengths of every kind, and plain random bytes.
class RecordFuzzer {
public:
    // A fixed seed gives the same chunks in each run, so a failure can be repeated.
    explicit RecordFuzzer(std::uint32_t seed) : random_(seed) {}

    Bytes chunk(std::span<const std::uint16_t> knownTags) {
        // About one chunk in eight has no record structure at all. The others are built from
        // records, because pure noise would seldom contain a tag the reader knows.
        if (pick(8) == 0) return rawBytes();
        ChunkBuffer buffer(256);
        const int count = static_cast<int>(pick(60));
        for (int i = 0; i < count; ++i) {
            // About one tag in six is random, the others come from the list, which must not be
            // empty because pick() divides by its size.
            const std::uint16_t tag = pick(6) == 0 ? static_cast<std::uint16_t>(random_())
                                                   : knownTags[pick(knownTags.size())];
            buffer.put16(tag);
            // The last hex digit of a tag tells the form of its data: 0 for 16 bits, 1 for 32
            // bits, 2 and 3 for bytes behind a 16-bit or 32-bit length. Tag 0x0113, for example,
            // has a 32-bit length.
            switch (tag & 0x0F) {
                case 0:
                    // The cut to 16 bits changes the larger edge values: 0xFFFFFFFF becomes 0xFFFF
                    // and 0x80000000 becomes 0.
                    buffer.put16(static_cast<std::uint16_t>(value()));
                    break;
                case 1:
                    buffer.put32(value());
                    break;
                case 2:
                case 3: {
                    const std::uint32_t length = static_cast<std::uint32_t>(pick(40));
                    // Now and then a length that runs past the chunk.
                    const std::uint32_t declared = pick(20) == 0 ? length + 1000 : length;
                    if ((tag & 0x0F) == 2) {
                        buffer.put16(static_cast<std::uint16_t>(declared));
                    } else {
                        buffer.put32(declared);
                    }
                    // Only the real length is written, even when a larger one was declared. Zero
                    // bytes are made frequent so that texts with a zero in the middle or at the
                    // start turn up often.
                    for (std::uint32_t b = 0; b < length; ++b)
                        buffer.put8(pick(3) == 0 ? std::uint8_t{0}
                                                 : static_cast<std::uint8_t>(random_()));
                    break;
                }
                // Other digits get no data, so the next tag follows directly.
                default:
                    break;
            }
        }
        Bytes bytes(buffer.bytes().begin(), buffer.bytes().end());
        // About one chunk in five is cut to a shorter length, possibly zero and often in the
        // middle of a record. The test for empty comes first because pick(0) would divide by zero.
        if (!bytes.empty() && pick(5) == 0) bytes.resize(pick(bytes.size()));
        return bytes;
    }

private:
    // Gives 0 to n - 1, and n must not be 0. A plain remainder is slightly uneven but, unlike the
    // standard distributions, gives the same numbers with each standard library.
    std::size_t pick(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

    // Mostly small numbers, so that ports, channels and indexes hit both
    // sides of their limits.
    std::uint32_t value() {
        switch (pick(4)) {
            case 0:
            case 1:
                // 0 to 19: for a table of 16 entries, 0 to 15 are inside and 16 to 19 just
                // outside.
                return static_cast<std::uint32_t>(pick(20));
            case 2: {
                // Limits of signed and unsigned bytes, words and 32-bit numbers, where a cut or a
                // change of sign shows: 0x7F is the largest signed byte, and 0x80 read as one is
                // -128.
                const std::uint32_t edges[] = {0xFFFF, 0xFF, 0x80,       0x7F,
                                               255,    256,  0xFFFFFFFF, 0x80000000};
                return edges[pick(std::size(edges))];
            }
            default:
                return static_cast<std::uint32_t>(random_());
        }
    }

    Bytes rawBytes() {
        Bytes bytes(pick(2048));
        for (std::uint8_t& b : bytes)
            b = static_cast<std::uint8_t>(random_());
        return bytes;
    }

    std::mt19937 random_;
};

// The readers must get through any bytes, and what they leave behind must still keep the project's
// limits and be writable. With 12 chunk kinds and 250 rounds each, 3000 chunks are tried.
TEST_F(SettingsChunksTest, DamagedChunksNeverCrashTheReaders) {
    struct Known {
        const char* id;
        std::vector<std::uint16_t> tags;
    };
    const Known chunks[] = {
        {"MGUI", {0x0000, 0x0010, 0x0021, 0x0030, 0x0040, 0x0050}},
        {"EGUI", {0x0010, 0x0020, 0x0030, 0x0040, 0x0050, 0x0061, 0x0070, 0x0080, 0x0090}},
        {"LOOP", {0x0001, 0x0011, 0x0020}},
        {"METR", {0x0000, 0x0010, 0x0020, 0x0030, 0x0040, 0x0050, 0x0060, 0x0070, 0x0080}},
        {"SMPT", {0x0001, 0x0010, 0x0020}},
        {"KORV", {0x0012}},
        {"OPRT",
         {0x0002, 0x0010, 0x0020, 0x1002, 0x1010, 0x1022, 0x1030, 0x1042, 0x1050, 0x1062, 0x1070,
          0x1082, 0x1090, 0x0FF2}},
        {"IPRT", {0x0002}},
        {"SYSX", {0x0002, 0x0010, 0x0020, 0x0102, 0x0113}},
        {"MIXR", {0x0000, 0x0010, 0x0100, 0x0110, 0x0120, 0x0200, 0x0210, 0x0220}},
        {"CTRL", {0x0002, 0x0010, 0x0020, 0x0030}},
        {"AUTO", {0x0000, 0x0010, 0x0020, 0x0101, 0x0110}},
    };
    Services services;
    services.clusters = {"in.0"};
    const ProjectLoadOptions options = services.options();
    // One buffer serves all rounds, and the writer refers to it, so it has to be emptied before
    // each chunk is written.
    ChunkBuffer written(1024);
    TagRecordWriter out(written);
    std::uint32_t seed = 1;
    for (const Known& known : chunks) {
        // Each chunk kind has its own seed, so its stream does not depend on how many numbers the
        // kinds before it used.
        RecordFuzzer fuzzer(seed++);
        for (int round = 0; round < 250; ++round) {
            // The project is shared by all rounds. Putting it back first keeps values of one round
            // from causing or hiding a failure in the next.
            clearProject(project);
            resetProjectToDefaults(project);
            project.ports.resetPorts();
            readChunk(project, known.id, fuzzer.chunk(known.tags), options);
            // Port and channel numbers select entries in tables, so no chunk, however damaged, may
            // leave one past the end. The ports of the SysEx groups are checked for the same
            // reason.
            EXPECT_LT(project.metronome.clickPort.load(), kOutputPorts);
            EXPECT_LT(project.metronome.clickChannel.load(), 16);
            for (const SysExGroup* g = project.sysex.firstGroup(); g != nullptr; g = g->next)
                EXPECT_LT(g->outputPort, kOutputPorts);
            // Whatever was read is written back from the same tables.
            for (const ChunkCodec& c : projectChunks()) {
                // A codec may have no writer; such a chunk can be read but is not part of what
                // gets saved.
                if (c.write == nullptr) continue;
                written.clear();
                c.write(project, out);
            }
            EXPECT_FALSE(written.failed());
        }
    }
}

TEST_F(SettingsChunksTest, DamagedFilesWithEverySettingLoadAndSaveAgain) {
    fillSettings(project);
    const auto file = folder / "settings.trelvo";
    ASSERT_TRUE(saveProject(project, file));
    // The undamaged bytes are kept, and each round works on a copy, so damage does not add up from
    // round to round.
    const std::string whole = test::readTextFile(file);
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        std::string damaged = whole;
        // One to six bytes are replaced per round. A replacement can happen to equal the old byte,
        // so some rounds may change fewer.
        const int flips = 1 + static_cast<int>(random() % 6);
        // The positions start at 6, behind the header, and end at the last byte. With the header
        // intact, the damage reaches the chunks instead of being turned away at the start.
        for (int i = 0; i < flips; ++i)
            damaged[6 + random() % (damaged.size() - 6)] = static_cast<char>(random());
        test::TestProject fresh;
        // Refusing a damaged file is a valid outcome. Only when the load reports success must the
        // resulting project also save.
        if (loadProject(fresh.project, folder.write("damaged.trelvo", damaged))) {
            EXPECT_TRUE(saveProject(fresh.project, folder / "again.trelvo"));
        }
    }
}

}  // namespace
}  // namespace trelvo
