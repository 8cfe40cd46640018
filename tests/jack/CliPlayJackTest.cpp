/*
 * Starts the command-line program as a separate process against a test JACK server and judges it
 * by its exit code, its output and the MIDI that reaches a capture client. Most tests write a
 * small song, start the program through play() with port 0 linked to the capture client, wait for
 * it to exit and then compare the notes received. Timing is checked as distances in frames from
 * the first note, because the moment at which the program starts playing is not known. Notes near
 * a missed server cycle are left out of the timing checks but must still arrive.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/ProjectFile.h"
#include "files/SmfImport.h"
#include "jack/JackServerSuite.h"
#include "project/Project.h"
#include "support/FrameTimeline.h"
#include "support/JackCaptureClient.h"
#include "support/JackCliProcess.h"
#include "support/SmallSmf.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;
using test::smfOff;
using test::smfOn;
using Bytes = std::vector<std::uint8_t>;

// Names carry the direction as seen by the program: "out." is a port it can send to, which is the
// capture client's input, and "in." is one it can receive from.
constexpr char kCaptureIn[] = "out.capture:in";
constexpr char kCaptureOut[] = "in.capture:out";
// 60 s / (120 bpm × 256) at 48 kHz.
constexpr double kFramesPerTickAt120 = 93.75;

using CliProcess = test::JackCliProcess;

class CliPlayJackTest : public JackServerSuite {
protected:
    void SetUp() override {
        JackServerSuite::SetUp();
        // A skip or fatal failure in the base SetUp() only returns from that function, so it has
        // to be checked here before a client is opened on a server that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        std::string failure;
        // Opened before any program starts, since its ports must exist when the program lists them
        // or links to them.
        capture_ = JackCaptureClient::open("capture", failure);
        ASSERT_TRUE(capture_) << failure;
    }


    // Returns while the program is still running; the caller waits for it or signals it. Each call
    // writes the same song.mid, so a second call in one test replaces the first song. The options
    // follow the --port argument.
    std::unique_ptr<CliProcess> play(const std::vector<test::SmfNote>& song,
                                     std::vector<std::string> options = {}) {
        const std::string file = folder_.write("song.mid", test::smallSmf(song)).string();
        std::vector<std::string> args = {"play", file, "--port", std::string("0=") + kCaptureIn};
        args.insert(args.end(), options.begin(), options.end());
        return std::make_unique<CliProcess>(TRELVO_CLI_PATH, server()->name(), folder_, args);
    }

    std::vector<JackCaptureClient::Received> notes() const {
        std::vector<JackCaptureClient::Received> list;
        for (const auto& message : capture_->received()) {
            // The low four bits are the channel; masking them off matches note-offs and note-ons
            // on all 16 channels, and other messages are dropped.
            const int kind = message.bytes[0] & 0xF0;
            if (kind == 0x80 || kind == 0x90) list.push_back(message);
        }
        return list;
    }

    std::vector<Bytes> noteBytes() const {
        std::vector<Bytes> list;
        for (const auto& note : notes())
            list.push_back(note.kept());
        return list;
    }

    // Counts every note message since the capture client was opened, note-offs included, and not
    // just those that arrive during the call. Returns false once the timeout has passed.
    bool waitForNotes(std::size_t count, std::chrono::milliseconds timeout = 10s) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (notes().size() < count) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    // Keys (channel × 128 + key) that the arrivals leave sounding.
    std::vector<int> sounding() const {
        std::array<bool, 16 * 128> on{};
        for (const auto& note : notes()) {
            // Channel 1, key 60 gives slot 1 × 128 + 60 = 188.
            const std::size_t slot = (note.bytes[0] & 0x0Fu) * 128u + note.bytes[1];
            // The latest message for a key wins, so one note-off ends a key however often it was
            // struck. A note-on with velocity 0 counts as a note-off, as MIDI defines it.
            on[slot] = (note.bytes[0] & 0xF0) == 0x90 && note.bytes[2] != 0;
        }
        std::vector<int> keys;
        for (std::size_t slot = 0; slot < on.size(); ++slot)
            if (on[slot]) keys.push_back(static_cast<int>(slot));
        return keys;
    }

    // Whether a missed cycle may have moved what landed on `frame`: its
    // timing is then not judged (what arrives still is).
    bool touched(jack_nframes_t frame) const {
        // Uses the cycles recorded up to this call, so ask only after the notes in question have
        // arrived.
        return test::FrameTimeline(capture_->cycles(), JackTestServer::kSampleRate)
            .touched(frame, 4);
    }

    static std::string describe(const CliProcess& process) {
        return "stdout: " + process.out() + "\nstderr: " + process.err();
    }

    test::TemporaryFolder folder_;
    std::unique_ptr<JackCaptureClient> capture_;
};

TEST_F(CliPlayJackTest, PortsListsTheOtherClientsPortsByDirection) {
    // The capture client is the only other client with MIDI ports, so the whole list can be
    // compared, order included.
    CliProcess ports(TRELVO_CLI_PATH, server()->name(), folder_, {"ports"});
    ASSERT_EQ(ports.wait(20s), 0) << describe(ports);
    std::istringstream lines(ports.out());
    std::vector<std::string> listed;
    for (std::string line; std::getline(lines, line);)
        listed.push_back(line);
    // The built-in synth comes last, after what the server offers.
    EXPECT_EQ(listed, (std::vector<std::string>{kCaptureIn, kCaptureOut, "out.trelvo-synth"}))
        << describe(ports);
}

TEST_F(CliPlayJackTest, PlaysASongToItsEndOnItsFramesAndExits) {
    auto process = play({smfOn(0, 60), smfOff(128, 60), smfOn(256, 62, 90), smfOff(384, 62),
                         smfOn(512, 64, 80), smfOn(515, 67), smfOff(640, 64), smfOff(700, 67)});
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(process->wait(20s), 0) << describe(*process);
    // 1.37 s of song: it ends when the song does, not at some timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 6s);
    // The program drains its output before it ends: everything is there.
    EXPECT_EQ(noteBytes(), (std::vector<Bytes>{{0x90, 60, 100},
                                               {0x80, 60, 0},
                                               {0x90, 62, 90},
                                               {0x80, 62, 0},
                                               {0x90, 64, 80},
                                               {0x90, 67, 100},
                                               {0x80, 64, 0},
                                               {0x80, 67, 0}}))
        << describe(*process);
    // Timed, not sent as they come: the player's own timing is judged
    // closely elsewhere; a millisecond tells timed output from untimed here.
    const auto received = notes();
    // The ticks of the song's events in the order of the bytes above; both lists must change
    // together with the song. Ticks 512 and 515 lie only 281.25 frames apart.
    const std::uint32_t ticks[] = {0, 128, 256, 384, 512, 515, 640, 700};
    // The comparison above doesn't stop the test when it fails, so both lengths bound the loop.
    for (std::size_t i = 0; i < received.size() && i < std::size(ticks); ++i) {
        // Each distance is measured from the first note, so a disturbance at either end spoils it.
        if (touched(received[i].frame) || touched(received[0].frame)) continue;
        // The unsigned difference turned into a signed one stays right when the frame counter
        // wraps between the two notes.
        const auto landed = static_cast<std::int32_t>(received[i].frame - received[0].frame);
        EXPECT_NEAR(landed, ticks[i] * kFramesPerTickAt120, 48.0) << "note " << i;
    }
}

// A note held far longer than the options let the song run, and one that
// comes after their end.
const std::vector<test::SmfNote> kHeldNotes = {smfOn(0, 60),     smfOn(128, 64),
                                               smfOn(2048, 67),  smfOff(4096, 60),
                                               smfOff(4096, 64), smfOff(4100, 67)};

TEST_F(CliPlayJackTest, SecondsEndsPlayingEarlyWithEveryNoteOff) {
    const auto started = std::chrono::steady_clock::now();
    // 0.7 s is about 358 ticks: the notes at ticks 0 and 128 are struck, the one at 2048 is not
    // reached. The file's own note-offs come at 4096, so those received must come from the stop.
    auto process = play(kHeldNotes, {"--seconds", "0.7"});
    ASSERT_EQ(process->wait(20s), 0) << describe(*process);
    // 8 seconds of song; the start-up of the program adds a little.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_EQ(noteBytes(),
              (std::vector<Bytes>{{0x90, 60, 100}, {0x90, 64, 100}, {0x80, 60, 0}, {0x80, 64, 0}}))
        << describe(*process);
    EXPECT_EQ(sounding(), std::vector<int>{});
}

TEST_F(CliPlayJackTest, FromStartsInTheMiddleStrikingTheHeldNoteAgain) {
    // Starting at tick 1024, key 60 is already over, while key 48 sounds from 512 to 1300. It is
    // expected first, struck with its own velocity 70, before key 62 at tick 1050.
    auto process = play({smfOn(0, 60), smfOff(128, 60), smfOn(512, 48, 70), smfOn(1050, 62),
                         smfOff(1100, 62), smfOff(1300, 48)},
                        {"--from", "1024"});
    ASSERT_EQ(process->wait(20s), 0) << describe(*process);
    EXPECT_EQ(noteBytes(),
              (std::vector<Bytes>{{0x90, 48, 70}, {0x90, 62, 100}, {0x80, 62, 0}, {0x80, 48, 0}}))
        << describe(*process);
    const auto received = notes();
    ASSERT_EQ(received.size(), 4u);
    const auto offEnd = static_cast<std::int32_t>(received[3].frame - received[0].frame);
    if (!touched(received[0].frame) && !touched(received[3].frame)) {
        // 276 ticks are 25875 frames: the struck note ends where the song ends it, measured from
        // the start position and not from its original strike.
        EXPECT_NEAR(offEnd, (1300 - 1024) * kFramesPerTickAt120, 48.0);
    }
}

TEST_F(CliPlayJackTest, AnInterruptStopsCleanlyWithEveryNoteOff) {
    auto process = play(kHeldNotes);
    // Both notes must be sounding before the signal, or the test would not show that the stop
    // releases them.
    ASSERT_TRUE(waitForNotes(2)) << describe(*process);
    process->signal(SIGINT);
    ASSERT_EQ(process->wait(10s), 0) << describe(*process);
    const auto bytes = noteBytes();
    ASSERT_GE(bytes.size(), 4u) << describe(*process);
    EXPECT_EQ(Bytes(bytes[0]), (Bytes{0x90, 60, 100}));
    EXPECT_EQ(Bytes(bytes[1]), (Bytes{0x90, 64, 100}));
    // Key 67 is due at tick 2048, 4 s into the song, so its note-on would show that playing
    // continued.
    for (const Bytes& note : bytes)
        EXPECT_NE(note, (Bytes{0x90, 67, 100})) << "played on after the interrupt";
    EXPECT_EQ(sounding(), std::vector<int>{});
}

// A project whose output port 0 and input port 0 name the capture client's
// ports, or names nobody has.
std::string projectNaming(const test::TemporaryFolder& folder, const std::string& file,
                          const char* output, const char* input) {
    const auto midi = folder.write("named.mid", test::smallSmf({smfOn(0, 60), smfOff(128, 60)}));
    Project song;
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE(importSmf(song, midi));
    song.ports.output(0).clusterName.assign(output);
    song.ports.input(0).clusterName.assign(input);
    const auto path = folder / file;
    EXPECT_TRUE(saveProject(song, path));
    return path.string();
}

TEST_F(CliPlayJackTest, PortNamesThatJackListsAreNoForeignConfigurationAndPlayLinksThem) {
    const std::string foreign =
        "This project was created in another midi configuration.\nPlease adjust port settings.";
    const std::string present = projectNaming(folder_, "present.trelvo", kCaptureIn, kCaptureOut);
    // Only the output name is unknown here; the input still exists. One missing port is enough for
    // the message.
    const std::string absent = projectNaming(folder_, "absent.trelvo", "out.gone:in", kCaptureOut);

    CliProcess presentDump(TRELVO_CLI_PATH, server()->name(), folder_, {"dump", present}, "d1");
    ASSERT_EQ(presentDump.wait(20s), 0) << presentDump.describe();
    EXPECT_EQ(nlohmann::json::parse(presentDump.out())["messages"], nlohmann::json::array());
    CliProcess absentDump(TRELVO_CLI_PATH, server()->name(), folder_, {"dump", absent}, "d2");
    ASSERT_EQ(absentDump.wait(20s), 0) << absentDump.describe();
    EXPECT_EQ(nlohmann::json::parse(absentDump.out())["messages"],
              nlohmann::json::array({foreign}));

    // No --port: the file's own port is linked.
    CliProcess play(TRELVO_CLI_PATH, server()->name(), folder_, {"play", present}, "play");
    ASSERT_EQ(play.wait(20s), 0) << play.describe();
    EXPECT_EQ(play.err().find(foreign), std::string::npos) << play.describe();
    // Both notes reach the capture client although no option names it, so the link can only come
    // from the project's output port 0.
    EXPECT_EQ(noteBytes(), (std::vector<Bytes>{{0x90, 60, 100}, {0x80, 60, 0}})) << play.describe();
}

}  // namespace
}  // namespace trelvo
