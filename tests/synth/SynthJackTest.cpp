#include <gtest/gtest.h>
#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "jack/JackServerSuite.h"
#include "midi/MidiNode.h"
#include "midi/PlayerThread.h"
#include "midi/TransportCommands.h"
#include "model/Markers.h"
#include "model/ModelObserver.h"
#include "project/Project.h"
#include "model/TimeConversion.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/jack/JackRouter.h"
#include "platform/midi/SynthCluster.h"
#include "platform/synth/SynthRouter.h"
#include "platform/ui/ScriptedRequester.h"
#include "support/JackCliProcess.h"
#include "support/SmallSmf.h"
#include "support/SongBuilder.h"
#include "support/TemporaryFolder.h"
#include "synth/WavSamples.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;
using test::noteOff;
using test::noteOn;

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kRate = JackTestServer::kSampleRate;

// A JACK client that records what reaches its audio input into a buffer
// allocated up front.
class AudioRecorder {
public:
    explicit AudioRecorder(std::size_t frames) : samples_(frames) {
        client_ = jack_client_open("recorder", JackNoStartServer, nullptr);
        if (client_ == nullptr) return;
        in_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &AudioRecorder::process, this);
        jack_set_xrun_callback(client_, &AudioRecorder::xrun, this);
        jack_activate(client_);
    }
    ~AudioRecorder() {
        if (client_ != nullptr) jack_client_close(client_);
    }
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    bool open() const { return client_ != nullptr && in_ != nullptr; }
    jack_client_t* client() const { return client_; }
    bool listenTo(const char* port) {
        return jack_connect(client_, port, jack_port_name(in_)) == 0;
    }

    // Missed server cycles: after one, frames and times part.
    int xruns() const { return xruns_.load(std::memory_order_acquire); }
    // Starts recording from the next period on.
    void start() { recording_.store(true, std::memory_order_release); }
    std::size_t recorded() const { return count_.load(std::memory_order_acquire); }
    // The samples so far.
    std::vector<float> samples() const {
        return {samples_.begin(), samples_.begin() + static_cast<std::ptrdiff_t>(recorded())};
    }

private:
    static int xrun(void* self) {
        static_cast<AudioRecorder*>(self)->xruns_.fetch_add(1, std::memory_order_acq_rel);
        return 0;
    }
    static int process(jack_nframes_t frames, void* self) {
        auto* recorder = static_cast<AudioRecorder*>(self);
        if (!recorder->recording_.load(std::memory_order_acquire)) return 0;
        const auto* in = static_cast<const float*>(jack_port_get_buffer(recorder->in_, frames));
        std::size_t at = recorder->count_.load(std::memory_order_relaxed);
        for (jack_nframes_t i = 0; i < frames && at < recorder->samples_.size(); ++i)
            recorder->samples_[at++] = in[i];
        recorder->count_.store(at, std::memory_order_release);
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    std::vector<float> samples_;
    std::atomic<bool> recording_{false};
    std::atomic<std::size_t> count_{0};
    std::atomic<int> xruns_{0};
};

float peak(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    float highest = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        highest = std::max(highest, std::fabs(samples[i]));
    return highest;
}

// The synth on the JACK backend, played by the player thread.
class SynthJackTest : public JackServerSuite {
protected:
    void SetUp() override {
        JackServerSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string failure;
        std::unique_ptr<JackRouter> jack = JackRouter::open(clock_, failure);
        ASSERT_TRUE(jack) << failure;
        SynthSetup setup;
        setup.soundFont = kSoundFont;
        router_ = std::make_unique<SynthRouter>(
            std::move(jack), setup, [this](const std::string& why) { reports_ += why; });
        recorder_ = std::make_unique<AudioRecorder>(static_cast<std::size_t>(kRate) * 12);
        ASSERT_TRUE(recorder_->open());
        project_ = std::make_unique<Project>(requester_, observer_);
        node_ = std::make_unique<MidiNode>(router_.get(), project_->songPosition, 64 * 1024);
        project_->setMidiOutput(*node_);
        addDefaultMarkers(*project_);
        computeTempoTimes(*project_);
    }

    void TearDown() override {
        if (player_) player_->quit();
        node_.reset();
    }

    bool synthPortExists() const {
        return jack_port_by_name(recorder_->client(), "trelvo-synth:left") != nullptr;
    }

    // Links port 0 to the synth and records its left output.
    void linkAndRecord() {
        ASSERT_TRUE(node_->openOutputLink(0, kSynthCluster)) << reports_;
        ASSERT_TRUE(recorder_->listenTo("trelvo-synth:left"));
        player_ = std::make_unique<PlayerThread>(*project_, clock_, kDefaultPlayerPriority);
        ASSERT_TRUE(player_->running());
        recorder_->start();
        ASSERT_TRUE(eventually([&] { return recorder_->recorded() > 0; }));
    }

    template <class Condition>
    static bool eventually(Condition condition, std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    TransportLinks links() { return {*player_, sync_}; }

    MonotonicClock clock_;
    ScriptedRequester requester_;
    SilentObserver observer_;
    NoSync sync_;
    std::string reports_;
    std::unique_ptr<SynthRouter> router_;
    std::unique_ptr<AudioRecorder> recorder_;
    std::unique_ptr<Project> project_;
    std::unique_ptr<MidiNode> node_;
    std::unique_ptr<PlayerThread> player_;
};

TEST_F(SynthJackTest, TheSynthStartsOnItsFirstLinkWithAudioPortsJoinedToPlayback) {
    const auto clusters = router_->clusters();
    EXPECT_NE(std::find(clusters.begin(), clusters.end(), kSynthCluster), clusters.end());
    EXPECT_FALSE(synthPortExists());
    EXPECT_EQ(router_->synth(), nullptr);

    ASSERT_TRUE(node_->openOutputLink(0, kSynthCluster)) << reports_;
    EXPECT_TRUE(router_->outputOpen(0));
    for (const char* name : {"trelvo-synth:left", "trelvo-synth:right"}) {
        jack_port_t* port = jack_port_by_name(recorder_->client(), name);
        ASSERT_NE(port, nullptr) << name;
        const char** links = jack_port_get_all_connections(recorder_->client(), port);
        ASSERT_NE(links, nullptr) << name;
        EXPECT_TRUE(std::string(links[0]).starts_with("system:playback_")) << links[0];
        jack_free(static_cast<void*>(links));
    }
    EXPECT_EQ(reports_, "");
}

// Drum hits across a tempo change (120 bpm, 60 from tick 512), the last
// with an organ chord held far beyond the stop.
TEST_F(SynthJackTest, NotesSoundOnTheTempoMapAndStopWithThePlayer) {
    addMarker(*project_, MarkerType::Tempo, 512, 60, 0);
    computeTempoTimes(*project_);
    test::addSequence(
        *project_, 0, 0, 20000,
        {noteOn(128, 37, 100, 9), noteOff(136, 37, 9), noteOn(448, 37, 100, 9), noteOff(456, 37, 9),
         noteOn(640, 37, 100, 9), noteOff(648, 37, 9), noteOn(1024, 37, 100, 9),
         noteOff(1032, 37, 9), Event{1000, 0xC1, 19, 0, 0}, noteOn(1024, 60, 100, 1),
         noteOn(1024, 64, 100, 1), noteOff(18000, 60, 1), noteOff(18000, 64, 1)});
    linkAndRecord();
    if (HasFatalFailure()) return;
    setPositionMarkers(*project_);
    startPlayback(*project_, links(), false);
    // The chord starts at 3 s; stop a second into it.
    std::this_thread::sleep_for(4000ms);
    stopPlayback(*project_, links());
    std::this_thread::sleep_for(1500ms);
    const std::vector<float> samples = recorder_->samples();

    // Hits at 0.25, 0.875, 1.5 and 3 s after the start: their spacing is the
    // tempo map's within a millisecond and a half (the start itself is the
    // player's; the synth starts notes on its 64-frame blocks, so two hits
    // may lie up to a block further apart), unless the server missed a
    // cycle, after which frames say nothing.
    const auto found = test::onsets(samples, 0.002F, kRate / 10);
    ASSERT_GE(found.size(), 4U);
    const double first = static_cast<double>(found[0]) / kRate;
    const double spacing[] = {0.625, 1.25, 2.75};
    for (std::size_t i = 1; i < 4; ++i) {
        if (recorder_->xruns() > 0) break;
        EXPECT_NEAR(static_cast<double>(found[i]) / kRate - first, spacing[i - 1], 0.0015)
            << "hit " << i;
    }
    // The chord sounds until the stop, and nothing is left half a second later.
    const std::size_t chord = found[3];
    EXPECT_GT(peak(samples, chord + kRate / 4, chord + kRate * 3 / 4), 0.01F);
    EXPECT_LT(peak(samples, samples.size() - kRate / 2, samples.size()), 0.0005F);
    EXPECT_EQ(reports_, "");
}

// trelvo-cli on a server with no MIDI outputs, as on a fresh install: the
// scan gives port 0 to the synth, and the song is heard.
TEST_F(SynthJackTest, PlayWithoutOutputsSoundsThroughTheSynth) {
    test::TemporaryFolder folder;
    std::vector<test::SmfNote> notes;
    for (std::uint32_t tick = 0; tick < 1536; tick += 128) {
        notes.push_back(test::smfOn(tick, 60 + static_cast<int>(tick / 128)));
        notes.push_back(test::smfOff(tick + 120, 60 + static_cast<int>(tick / 128)));
    }
    const auto song = folder.write("song.mid", test::smallSmf(notes));
    test::JackCliProcess play(TRELVO_CLI_PATH, server()->name(), folder, {"play", song.string()});
    // Its ports can be joined once its client is active.
    ASSERT_TRUE(eventually([&] {
        return recorder_->listenTo("trelvo-synth:left") || play.wait(0ms) >= 0;
    })) << play.describe();
    recorder_->start();
    EXPECT_EQ(play.wait(20s), 0) << play.describe();
    EXPECT_GT(peak(recorder_->samples(), 0, recorder_->recorded()), 0.01F);
    EXPECT_EQ(play.err(), "");
}

}  // namespace
}  // namespace trelvo
