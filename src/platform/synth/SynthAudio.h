#pragma once

#include <memory>
#include <string>

#include "platform/clock/Clock.h"
#include "platform/synth/SynthCore.h"
#include "platform/synth/SynthStream.h"

namespace trelvo {

// The synth with an audio output that pulls its frames: started when made,
// stopped when destroyed.
class SynthAudio {
public:
    virtual ~SynthAudio() = default;
    virtual SynthStream& stream() = 0;

protected:
    SynthAudio() = default;
    SynthAudio(const SynthAudio&) = default;
    SynthAudio& operator=(const SynthAudio&) = default;
};

// As a JACK client "trelvo-synth" with the audio ports "left" and "right",
// joined to the first two system playback ports when there are any, at the
// server's sample rate. None, with the reason in `failure`, when the server
// or the SoundFont can't be had.
std::unique_ptr<SynthAudio> openJackSynthAudio(const SynthSetup& setup, Clock& clock,
                                               std::string& failure);

// To the desktop's sound service through FluidSynth's own drivers, the first
// that opens of PipeWire, PulseAudio and ALSA. None, with the reason in
// `failure`, when the SoundFont can't be loaded or no audio device opens.
std::unique_ptr<SynthAudio> openDesktopSynthAudio(const SynthSetup& setup, Clock& clock,
                                                  std::string& failure);

}  // namespace trelvo
