#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/SongUnits.h"
#include "platform/clock/FakeClock.h"
#include "platform/synth/OfflineSynthRouter.h"
#include "platform/synth/SynthCore.h"

namespace trelvo {
class MidiNode;
class Project;
class WavWriter;
}  // namespace trelvo

namespace trelvo::cli {

struct RenderRange {
    Tick from = 0;
    std::optional<Tick> to;  // none: to the end of the song
    bool metronome = false;  // click as the metronome settings say
};

// Plays a project through the built-in synth without real time: the
// player's own pass loop runs on a clock that the renderer moves from one
// pass to the next, and the synth renders the frames in between, so every
// message sounds at the frame of its due time (to the synth's block) and the
// same chase, mute, transposition, shift, automation and tempo rules apply as
// when playing. Every output port plays to the synth, port n on its channel
// block n. The loop is not followed.
class SongRenderer {
public:
    // None, with the reason in `failure`, when the SoundFont can't be loaded.
    // The project's output becomes the renderer's node, every port closed:
    // load the song after this, then linkEveryPort().
    static std::unique_ptr<SongRenderer> create(Project& project, const SynthSetup& setup,
                                                std::size_t sysexBufferBytes, std::string& failure);
    ~SongRenderer();
    SongRenderer(const SongRenderer&) = delete;
    SongRenderer& operator=(const SongRenderer&) = delete;

    // Every output port to the synth; the programs and the mix sent at frame 0.
    void linkEveryPort();

    // Plays the range and then the release of what still sounds (up to a few
    // seconds), writing every frame. `progress` is called now and then with
    // the song position. False when the file could not be written.
    bool render(const RenderRange& range, WavWriter& out,
                const std::function<void(Tick)>& progress = {});

private:
    SongRenderer(Project& project, std::unique_ptr<SynthCore> core, std::size_t sysexBufferBytes);
    bool renderUpTo(std::int64_t frame, WavWriter& out);

    Project& project_;
    std::unique_ptr<SynthCore> core_;
    FakeClock clock_;
    OfflineSynthRouter router_;
    std::unique_ptr<MidiNode> node_;
    std::unique_ptr<float[]> left_;
    std::unique_ptr<float[]> right_;
};

}  // namespace trelvo::cli
