/*
 * Plays the synth through a FluidSynth audio driver, used here only as an output. The driver calls
 * process() for each buffer and the SynthStream fills it. open() makes the stream before the
 * driver, because the driver may call back as soon as it exists.
 */
#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <array>
#include <string_view>

#include "platform/synth/SynthAudio.h"

namespace trelvo {

namespace {

// In the order tried: PipeWire (where FluidSynth has it), PulseAudio (which
// PipeWire also serves), then ALSA's default device.
constexpr std::array<const char*, 3> kDrivers{"pipewire", "pulseaudio", "alsa"};

// ALSA prints why a device won't open to standard error; the program says so
// itself, once.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// Silences ALSA while the object lives. The handler is process-wide, and a null one brings back
// ALSA's default.
class QuietAlsa {
public:
    QuietAlsa() { snd_lib_error_set_handler(quietAlsa); }
    ~QuietAlsa() { snd_lib_error_set_handler(nullptr); }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;
};

class DesktopSynthAudio final : public SynthAudio {
public:
    ~DesktopSynthAudio() override {
        // The driver goes first: its callback uses stream_ and it was made from settings_, so both
        // must outlive it. stream_ is freed after this body, with the members.
        if (driver_ != nullptr) delete_fluid_audio_driver(driver_);
        if (settings_ != nullptr) delete_fluid_settings(settings_);
    }

    bool open(const SynthSetup& setup, Clock& clock, std::string& failure) {
        std::unique_ptr<SynthCore> core = SynthCore::create(setup, failure);
        if (!core) return false;
        stream_ = std::make_unique<SynthStream>(std::move(core), clock);
        settings_ = new_fluid_settings();
        if (settings_ == nullptr) {
            failure = "the synth's audio output could not be made";
            return false;
        }
        // The core was created from the same setup, so both run at one rate; a different one here
        // would shift the pitch.
        fluid_settings_setnum(settings_, "synth.sample-rate", setup.sampleRate);
        fluid_settings_setstr(settings_, "audio.pulseaudio.media-role", "music");
        const QuietAlsa quiet;
        for (const char* driver : kDrivers) {
            // A refused name or a driver that won't open just leads to the next one; the first
            // that opens is kept.
            if (fluid_settings_setstr(settings_, "audio.driver", driver) != FLUID_OK) continue;
            driver_ = new_fluid_audio_driver2(settings_, &DesktopSynthAudio::process, this);
            if (driver_ != nullptr) return true;
        }
        failure = "no audio device could be opened (tried PipeWire, PulseAudio and ALSA)";
        return false;
    }

    SynthStream& stream() override { return *stream_; }

private:
    // The unnamed parameters are the effects buffers, which are not used. Stereo needs two output
    // buffers, so with fewer nothing is rendered.
    static int process(void* self, int frames, int, float**, int outputs, float** out) {
        if (outputs < 2) return 0;
        static_cast<DesktopSynthAudio*>(self)->stream_->process(out[0], out[1], frames);
        return 0;
    }

    std::unique_ptr<SynthStream> stream_;
    fluid_settings_t* settings_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
};

}  // namespace

std::unique_ptr<SynthAudio> openDesktopSynthAudio(const SynthSetup& setup, Clock& clock,
                                                  std::string& failure) {
    auto audio = std::make_unique<DesktopSynthAudio>();
    // After a failed open the destructor frees what was made so far, as it checks each pointer for
    // null.
    if (!audio->open(setup, clock, failure)) return nullptr;
    return audio;
}

}  // namespace trelvo
