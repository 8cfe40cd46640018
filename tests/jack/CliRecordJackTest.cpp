#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "jack/JackServerSuite.h"
#include "model/SongUnits.h"
#include "support/FrameTimeline.h"
#include "support/JackCaptureClient.h"
#include "support/JackCliProcess.h"
#include "support/SmallSmf.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using test::JackCliProcess;

constexpr char kSenderOut[] = "in.sender:out";
constexpr char kCaptureIn[] = "out.capture:in";
// The program's first input link, once it has opened its links.
constexpr char kProgramInput[] = "trelvo:trelvo0.in";
// 60 s / (120 bpm × 256) at 48 kHz, in whole frames per 4 ticks.
constexpr jack_nframes_t kFramesPer4Ticks = 375;

// trelvo-cli between a keyboard ("sender") and an instrument ("capture").
class CliRecordJackTest : public JackServerSuite {
protected:
    void SetUp() override {
        JackServerSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string failure;
        sender_ = JackCaptureClient::open("sender", failure);
        ASSERT_TRUE(sender_) << failure;
        capture_ = JackCaptureClient::open("capture", failure);
        ASSERT_TRUE(capture_) << failure;
    }


    std::unique_ptr<JackCliProcess> cli(std::vector<std::string> args,
                                        const std::string& tag = "cli") {
        return std::make_unique<JackCliProcess>(TRELVO_CLI_PATH, server()->name(), folder_,
                                                std::move(args), tag);
    }

    // Once the program has linked its input and (shortly after) started:
    // the linking comes just before the start, so a margin covers that.
    bool waitUntilListening(const JackCliProcess& process) const {
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        while (!sender_->portExists(kProgramInput)) {
            if (!process.running() || std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        std::this_thread::sleep_for(400ms);
        return true;
    }

    // Sends each message at its frame after the first, that one two periods
    // from now; returns the first one's frame.
    jack_nframes_t sendAt(const std::vector<std::pair<jack_nframes_t, Bytes>>& messages) {
        const jack_nframes_t base = sender_->frameNow() + 2 * sender_->periodFrames();
        for (const auto& [frame, bytes] : messages)
            EXPECT_TRUE(sender_->sendAt(base + frame, bytes));
        return base;
    }

    // Whether the keyboard sent `frame` while the server missed cycles: it
    // then went out late.
    bool touched(jack_nframes_t frame) const {
        return test::FrameTimeline(sender_->cycles(), JackTestServer::kSampleRate)
            .touched(frame, 0);
    }

    std::vector<Bytes> captured() const {
        std::vector<Bytes> list;
        for (const auto& message : capture_->received())
            list.push_back(message.kept());
        return list;
    }

    test::TemporaryFolder folder_;
    std::unique_ptr<JackCaptureClient> sender_;
    std::unique_ptr<JackCaptureClient> capture_;
};

TEST_F(CliRecordJackTest, RecordWritesTheTakeOnTrack0WithTheNotesWhereTheyWerePlayed) {
    const std::string out = (folder_ / "take.trelvo").string();
    auto record = cli({"record", out, "--input", std::string("0=") + kSenderOut, "--port",
                       std::string("0=") + kCaptureIn, "--seconds", "2"},
                      "record");
    ASSERT_TRUE(waitUntilListening(*record)) << record->describe();
    // Ticks 0, 100, 104 and 300 after the first note, at 120 bpm.
    const std::vector<std::pair<Tick, Bytes>> played = {
        {0, {0x90, 60, 100}}, {100, {0x90, 64, 90}}, {104, {0x80, 60, 0}}, {300, {0x80, 64, 0}}};
    std::vector<std::pair<jack_nframes_t, Bytes>> frames;
    for (const auto& [tick, bytes] : played)
        frames.push_back({static_cast<jack_nframes_t>(tick / 4) * kFramesPer4Ticks, bytes});
    const jack_nframes_t base = sendAt(frames);
    ASSERT_EQ(record->wait(20s), 0) << record->describe();
    EXPECT_NE(record->err().find("recorded 4 events into track 0"), std::string::npos)
        << record->describe();
    // Echoed to the record track's port while recording, among the clicks.
    std::vector<Bytes> echoed;
    for (const Bytes& message : captured())
        if ((message[0] & 0x0F) != 9) echoed.push_back(message);
    EXPECT_EQ(echoed, (std::vector<Bytes>{played[0].second, played[1].second, played[2].second,
                                          played[3].second}));

    auto dump = cli({"dump", out}, "dump");
    ASSERT_EQ(dump->wait(20s), 0) << dump->describe();
    const auto project = nlohmann::json::parse(dump->out(), nullptr, false);
    ASSERT_FALSE(project.is_discarded()) << dump->describe();
    const auto& sequences = project["tracks"][0]["sequences"];
    ASSERT_EQ(sequences.size(), 1u) << dump->out();
    const Tick start = sequences[0]["start"].get<Tick>();
    const auto& events = sequences[0]["events"];
    ASSERT_EQ(events.size(), played.size()) << dump->out();
    const Tick first = start + events[0][0].get<Tick>();
    // Played within the 2 s (1024 ticks) the take lasted, after its start.
    EXPECT_GE(first, 0);
    EXPECT_LT(first, 1024 - 300);
    for (std::size_t i = 0; i < played.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& event = events[i];
        EXPECT_EQ((Bytes{event[1].get<std::uint8_t>(), event[2].get<std::uint8_t>(),
                         event[3].get<std::uint8_t>()}),
                  played[i].second);
        // The take's start on the sender's frames is unknown here, so the
        // truncation to ticks may land either side of a boundary once.
        if (!touched(base + frames[i].first) && !touched(base)) {
            EXPECT_NEAR(start + event[0].get<Tick>() - first, played[i].first, 1);
        }
    }
}

TEST_F(CliRecordJackTest, PlayForwardsTheInputToTheActiveTracksPortOnItsChannel) {
    // A format 0 file spreads its channels over tracks 0..15, each fixed to
    // its own channel: the note held throughout goes to track 2, and the
    // active track is track 0, on channel 0.
    const std::string song =
        folder_
            .write("song.mid",
                   test::smallSmf({test::smfOn(0, 48, 100, 2), test::smfOff(4096, 48, 2)}))
            .string();
    auto play = cli({"play", song, "--input", std::string("0=") + kSenderOut, "--port",
                     std::string("0=") + kCaptureIn, "--seconds", "2"},
                    "play");
    ASSERT_TRUE(waitUntilListening(*play)) << play->describe();
    sendAt({{0, {0x93, 70, 90}}, {1000, {0xF8}}, {2000, {0x83, 70, 0}}});
    ASSERT_EQ(play->wait(20s), 0) << play->describe();
    std::vector<Bytes> thru;
    for (const Bytes& message : captured())
        if (message.size() == 3 && message[1] == 70) thru.push_back(message);
    EXPECT_EQ(thru, (std::vector<Bytes>{{0x90, 70, 90}, {0x80, 70, 0}})) << play->describe();
    for (const Bytes& message : captured())
        EXPECT_NE(message, Bytes{0xF8});
}

TEST_F(CliRecordJackTest, BadArgumentsExitWith2AndWriteNothing) {
    const std::string out = (folder_ / "take.trelvo").string();
    const std::vector<std::vector<std::string>> cases = {
        {"record"},
        {"record", (folder_ / "take.txt").string()},
        {"record", out, out},
        {"record", out, "--track", "128"},
        {"record", out, "--track", "one"},
        {"record", out, "--input", "16=in.sender:out"},
        {"record", out, "--input"},
        {"record", out, "--port", "0"},
        {"record", out, "--seconds", "0"},
        {"record", out, "--project"},
        {"record", out, "--loud"},
        {"play", out, "--input", "x=in.sender:out"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const std::string& arg : args)
            line += arg + " ";
        SCOPED_TRACE(line);
        auto process = cli(args);
        EXPECT_EQ(process->wait(20s), 2) << process->describe();
        EXPECT_NE(process->err(), "");
    }
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(sender_->portExists(kProgramInput));
}

}  // namespace
}  // namespace trelvo
