/*
 * Renders a project offline by running the player's pass loop on a clock that moves only when told
 * to. Each pass sends its messages through the node and router to the synth, then the synth
 * renders up to the current time, and only then does the clock advance to the next pass. The
 * router ties clock time to frame numbers, so the same clock must serve both the passes and the
 * router. After the last pass the release is rendered until silence or a time limit.
 */
#include "cli/SongRender.h"

#include <algorithm>
#include <cmath>

#include "midi/MidiNode.h"
#include "midi/PlaySession.h"
#include "midi/PortLinks.h"
#include "midi/PortSends.h"
#include "midi/AutomationPlayback.h"
#include "project/MixerCommands.h"
#include "model/Markers.h"
#include "project/Project.h"
#include "platform/midi/SynthCluster.h"
#include "platform/synth/WavWriter.h"

namespace trelvo::cli {

namespace {

// Size of the left and right buffers, and so the most frames one synth call may render.
constexpr int kChunkFrames = 4096;
// After the last note-off: long enough for any release and reverb tail to
// die away, short enough that a sound that never ends doesn't write minutes.
constexpr double kLongestTailSeconds = 4.0;
constexpr std::int64_t kPassesPerProgress = 256;

}  // namespace

std::unique_ptr<SongRenderer> SongRenderer::create(Project& project, const SynthSetup& setup,
                                                   std::size_t sysexBufferBytes,
                                                   std::string& failure) {
    SynthSetup offline = setup;
    // One channel block for each output port, since port n plays on block n.
    offline.channelBlocks = kOutputPorts;
    // The player chases and sends a pass's messages at once: room for a
    // dense chase of every port.
    offline.queueSize = std::max<std::size_t>(setup.queueSize, 65536);
    std::unique_ptr<SynthCore> core = SynthCore::create(offline, failure);
    if (!core) return nullptr;
    return std::unique_ptr<SongRenderer>(
        new SongRenderer(project, std::move(core), sysexBufferBytes));
}

// The router is built on the core and the clock, and the node on the router, so the members'
// declaration order matters both here and on destruction.
SongRenderer::SongRenderer(Project& project, std::unique_ptr<SynthCore> core,
                           std::size_t sysexBufferBytes)
    : project_(project),
      core_(std::move(core)),
      router_(*core_, clock_),
      node_(std::make_unique<MidiNode>(&router_, project.songPosition, sysexBufferBytes)),
      left_(std::make_unique<float[]>(kChunkFrames)),
      right_(std::make_unique<float[]>(kChunkFrames)) {
    project_.setMidiOutput(*node_);
    openMidiServices(project_, *node_);
}

// Runs while the node still exists; the members are destroyed only after this body.
SongRenderer::~SongRenderer() {
    closeMidiServices(project_, *node_);
}

// The cluster names must be set before the links are opened from them, and programs and mix go out
// last, when the ports are open to receive them.
void SongRenderer::linkEveryPort() {
    for (int port = 0; port < kOutputPorts; ++port)
        project_.ports.output(port).clusterName = Name(kSynthCluster);
    openPortLinks(project_, *node_);
    for (int track = 0; track < project_.trackCount; ++track)
        sendTrackProgram(project_, track);
    sendMix(project_);
}

// `frame` is an absolute position, not a count. From 0 to 10000 it renders 4096, 4096 and 1808
// frames; a position already reached renders nothing.
bool SongRenderer::renderUpTo(std::int64_t frame, WavWriter& out) {
    while (core_->framesRendered() < frame) {
        const auto count =
            static_cast<int>(std::min<std::int64_t>(kChunkFrames, frame - core_->framesRendered()));
        core_->render(left_.get(), right_.get(), count);
        if (!out.write(left_.get(), right_.get(), count)) return false;
    }
    return true;
}

bool SongRenderer::render(const RenderRange& range, WavWriter& out,
                          const std::function<void(Tick)>& progress) {
    Project& project = project_;
    // These changes are made in the project itself and remain after the render.
    project.loop.enabled = 0;
    if (!range.metronome) project.metronome.clickWhilePlaying = 0;
    project.songPosition.store(range.from);
    setPositionMarkers(project);

    PlayerMemory memory;
    AutomationPlayback automation;
    project.playState.store(PlayState::Playing, std::memory_order_release);
    bool written = true;
    {
        // The inner scope destroys the session before the state goes to Stopped.
        PlaySession session(project, memory, automation);
        session.begin(clock_.now());
        for (std::int64_t passes = 0;; ++passes) {
            const ClockTime now = clock_.now();
            const PassReport report = session.pass(now);
            const Tick position = project.songPosition.load();
            if (progress && passes % kPassesPerProgress == 0) progress(position);
            // Leaves before rendering; the frames up to this point are rendered after the loop.
            if (report.finished || (range.to && position >= *range.to)) break;
            // At least one clock unit, so that a pass reporting no wait still moves time forward.
            const ClockTime next = now + std::max<ClockDuration>(report.wait, ClockDuration(1));
            // Whatever the next pass sends is due after `now`: the frames up to
            // the block nearest `now` can no longer change.
            const std::int64_t frame = router_.frameAt(now);
            const std::int64_t block = SynthCore::kBlockFrames;
            // Rounds to the nearest block boundary. If a block were 64 frames, frame 90 would
            // render up to 64 and frame 100 up to 128.
            written = renderUpTo((frame + block / 2) / block * block, out);
            if (!written) break;
            clock_.advance(next - now);
        }
        // Also reached after a failed write, so a session that has begun is ended either way.
        session.end(clock_.now());
    }
    project.playState.store(PlayState::Stopped, std::memory_order_release);
    if (!written) return false;

    // Everything sent so far, then the release until the synth falls silent.
    const std::int64_t stop = router_.frameAt(clock_.now()) + SynthCore::kBlockFrames;
    if (!renderUpTo(stop, out)) return false;
    // A limit on the tail in frames: at 48000 Hz, 4 seconds are 192000 frames.
    const auto longest = static_cast<std::int64_t>(kLongestTailSeconds * core_->sampleRate());
    const std::int64_t tailEnd = stop + longest;
    // Voices are checked only between steps of 16 blocks, so a little silence may follow the last
    // one.
    while (core_->framesRendered() < tailEnd && core_->activeVoices() > 0) {
        if (!renderUpTo(std::min(tailEnd, core_->framesRendered() + SynthCore::kBlockFrames * 16),
                        out))
            return false;
    }
    // The periodic calls can miss the last pass, so the final position is reported here.
    if (progress) progress(project.songPosition.load());
    return true;
}

}  // namespace trelvo::cli
