/*
 * Tests the router that offers the built-in synth as one more cluster beside those of the router
 * it wraps. No sound device is involved: makeRouter() passes in a factory whose audio object
 * renders only when pull() asks for a period, and a fake clock moves on by each period's length.
 * Frames and clock times therefore stay in step, and a test can say exactly how late a message is
 * sent. The factory runs when a port is first linked to the synth, so pull() may be called only
 * after such a link has succeeded.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "platform/midi/SynthCluster.h"
#include "platform/synth/SynthRouter.h"
#include "platform/virtual/InProcessRouter.h"
#include "synth/WavSamples.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// Frames per period, about 5.33 ms at 48 kHz.
constexpr int kPeriod = 256;

// An audio output without a device: the test pulls the periods itself.
class PulledAudio final : public SynthAudio {
public:
    explicit PulledAudio(std::unique_ptr<SynthCore> core, Clock& clock)
        : stream_(std::move(core), clock) {}
    SynthStream& stream() override { return stream_; }

private:
    SynthStream stream_;
};

class SynthRouterTest : public ::testing::Test {
protected:
    std::unique_ptr<SynthRouter> makeRouter(bool deviceWorks) {
        auto inner = std::make_unique<InProcessRouter>(clock_);
        // Kept before ownership moves into the router, so the test can still look at the wrapped
        // router; valid only while that router lives.
        inner_ = inner.get();
        inner_->addCluster("out.fm:in");
        SynthSetup setup;
        setup.soundFont = kSoundFont;
        return std::make_unique<SynthRouter>(
            std::move(inner), setup, [this](const std::string& why) { reports_.push_back(why); },
            [this, deviceWorks](const SynthSetup& s, Clock& clock,
                                std::string& failure) -> std::unique_ptr<SynthAudio> {
                // Counts attempts, including those that fail below.
                ++opened_;
                if (!deviceWorks) {
                    failure = "no audio device";
                    return nullptr;
                }
                auto core = SynthCore::create(s, failure);
                if (!core) return nullptr;
                auto audio = std::make_unique<PulledAudio>(std::move(core), clock);
                // Set only once the audio object exists; the object belongs to the router, so this
                // pointer is good no longer than it.
                audio_ = audio.get();
                return audio;
            });
    }

    // Pulls periods as an audio device would, the clock moving with them.
    std::vector<float> pull(int periods) {
        std::vector<float> left;
        std::vector<float> l(kPeriod);
        std::vector<float> r(kPeriod);
        for (int i = 0; i < periods; ++i) {
            // Rendered before the clock moves, so the clock shows the period's start while its
            // samples are made.
            audio_->stream().process(l.data(), r.data(), kPeriod);
            left.insert(left.end(), l.begin(), l.end());
            // The product, 256 thousand million, needs 64 bits. Division leaves 5333333 ns, a
            // third of a nanosecond short per period, far below what the tests measure.
            clock_.advance(std::chrono::nanoseconds(std::int64_t{kPeriod} * 1'000'000'000 / 48000));
        }
        return left;
    }

    FakeClock clock_{std::chrono::seconds(5)};
    InProcessRouter* inner_ = nullptr;
    PulledAudio* audio_ = nullptr;
    int opened_ = 0;
    std::vector<std::string> reports_;
};

TEST_F(SynthRouterTest, TheSynthIsListedLastAndStartsOnlyWithItsFirstLink) {
    auto router = makeRouter(true);
    EXPECT_EQ(router->clusters(),
              (std::vector<std::string>{"out.fm:in", std::string(kSynthCluster)}));
    ASSERT_TRUE(router->openOutput(3, "out.fm:in"));
    // Linking a port to an ordinary cluster must not start the synth.
    EXPECT_EQ(opened_, 0);
    ASSERT_TRUE(router->openOutput(0, kSynthCluster));
    ASSERT_TRUE(router->openOutput(1, kSynthCluster));
    // The second port shares the synth that the first one started.
    EXPECT_EQ(opened_, 1);
    EXPECT_TRUE(router->outputOpen(0));
    EXPECT_TRUE(router->outputOpen(3));
    // A port moved from the synth to another cluster sends there.
    ASSERT_TRUE(router->openOutput(1, "out.fm:in"));
    // Asks the wrapped router itself, which shows that the link was passed on to it.
    EXPECT_TRUE(inner_->outputOpen(1));
    router->closeOutput(0);
    EXPECT_FALSE(router->outputOpen(0));
    EXPECT_TRUE(reports_.empty());
}

TEST_F(SynthRouterTest, WithoutADeviceTheLinkStaysClosedAndTheReasonIsToldOnce) {
    auto router = makeRouter(false);
    EXPECT_FALSE(router->openOutput(0, kSynthCluster));
    EXPECT_FALSE(router->openOutput(1, kSynthCluster));
    EXPECT_FALSE(router->outputOpen(0));
    const std::uint8_t note[] = {0x90, 60, 100};
    EXPECT_FALSE(router->send(0, kSendNow, note));
    // Two links and a send have failed by now, yet there is one report.
    ASSERT_EQ(reports_.size(), 1U);
    EXPECT_EQ(reports_[0], "the built-in synth can't play: no audio device");
    // The rest of the service goes on.
    EXPECT_TRUE(router->openOutput(2, "out.fm:in"));
}

// Messages sent late, at uneven moments, keep the spacing of their due times.
TEST_F(SynthRouterTest, MessagesPlayAtTheFramesOfTheirDueTimes) {
    auto router = makeRouter(true);
    ASSERT_TRUE(router->openOutput(0, kSynthCluster));
    pull(4);
    const ClockTime start = clock_.now();
    const std::uint8_t hit[] = {0x99, 37, 100};
    const std::uint8_t off[] = {0x89, 37, 0};
    std::vector<float> left;
    // The due times lie 0, 307 and 628 ms after start; the squared term makes the two gaps
    // unequal, 307 and 321 ms.
    for (int i = 0; i < 3; ++i) {
        // Each sent 3 ms after its due time, in the middle of a period.
        const ClockTime due = start + std::chrono::milliseconds(300 * i + 7 * i * i);
        // The clock moves in whole periods, so the sends come about 5.3, 7.7 and 6.7 ms late.
        // Notes played on arrival would lie 309.3 and 629.3 ms after the first, outside the 1 ms
        // allowed below.
        while (clock_.now() < due + 3ms) {
            const auto more = pull(1);
            left.insert(left.end(), more.begin(), more.end());
        }
        ASSERT_TRUE(router->send(0, due, hit));
        ASSERT_TRUE(router->send(0, due + 10ms, off));
    }
    // Another 533 ms, so that the last hit, sent but not yet rendered, gets into the samples.
    const auto tail = pull(100);
    left.insert(left.end(), tail.begin(), tail.end());
    // Only distances between onsets are checked, so a constant delay in the synth doesn't matter.
    // The hits are over 300 ms apart, well beyond the 100 ms of quiet asked for between onsets.
    const auto found = test::onsets(left, 0.002F, 4800);
    ASSERT_EQ(found.size(), 3U);
    EXPECT_NEAR(static_cast<double>(found[1] - found[0]) / 48000, 0.307, 0.001);
    EXPECT_NEAR(static_cast<double>(found[2] - found[0]) / 48000, 0.628, 0.001);
}

}  // namespace
}  // namespace trelvo
