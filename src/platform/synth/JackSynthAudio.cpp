/*
 * Runs the synth as a JACK client of its own, rendering inside the process callback. open() keeps
 * a strict order: client, ports, core, stream, callback, activation, connections. The callback
 * needs the ports and the stream from its first cycle, and JACK connects only the ports of an
 * active client.
 */
#include <jack/jack.h>

#include "platform/synth/SynthAudio.h"

namespace trelvo {

namespace {

class JackSynthAudio final : public SynthAudio {
public:
    ~JackSynthAudio() override {
        if (client_ != nullptr) {
            // Deactivating ends the callbacks before stream_ is destroyed with the members.
            // active_ is still false when open() failed before activation.
            if (active_) jack_deactivate(client_);
            jack_client_close(client_);
        }
    }

    bool open(const SynthSetup& setup, Clock& clock, std::string& failure) {
        jack_status_t status{};
        // JackNoStartServer makes this fail when no server runs, instead of launching one.
        client_ = jack_client_open("trelvo-synth", JackNoStartServer, &status);
        if (client_ == nullptr) {
            failure = "no JACK server to play the synth's audio to";
            return false;
        }
        left_ = jack_port_register(client_, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        right_ = jack_port_register(client_, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (left_ == nullptr || right_ == nullptr) {
            failure = "the synth's JACK audio ports could not be made";
            return false;
        }
        SynthSetup atServerRate = setup;
        // The server dictates the rate, so the one in the setup is replaced: if 44100 is asked for
        // and the server runs at 48000, the core renders at 48000 and the pitch stays right.
        atServerRate.sampleRate = jack_get_sample_rate(client_);
        std::unique_ptr<SynthCore> core = SynthCore::create(atServerRate, failure);
        if (!core) return false;
        stream_ = std::make_unique<SynthStream>(std::move(core), clock);
        jack_set_process_callback(client_, &JackSynthAudio::process, this);
        if (jack_activate(client_) != 0) {
            failure = "the synth's JACK client could not be started";
            return false;
        }
        active_ = true;
        connectToPlayback();
        return true;
    }

    SynthStream& stream() override { return *stream_; }

private:
    // Called on JACK's realtime thread. The port buffers are fetched anew in each cycle, since
    // JACK may move them between cycles.
    static int process(jack_nframes_t frames, void* self) {
        auto* audio = static_cast<JackSynthAudio*>(self);
        auto* left = static_cast<float*>(jack_port_get_buffer(audio->left_, frames));
        auto* right = static_cast<float*>(jack_port_get_buffer(audio->right_, frames));
        audio->stream_->process(left, right, static_cast<int>(frames));
        return 0;
    }

    // The system's playback ports take audio in, hence JackPortIsInput. With a single port both
    // sides go to it and JACK mixes them; with none the synth runs unconnected, which does not
    // count as a failure.
    void connectToPlayback() {
        const char** playback = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE,
                                               JackPortIsPhysical | JackPortIsInput);
        if (playback == nullptr) return;
        if (playback[0] != nullptr) {
            jack_connect(client_, jack_port_name(left_), playback[0]);
            jack_connect(client_, jack_port_name(right_),
                         playback[1] != nullptr ? playback[1] : playback[0]);
        }
        // The list belongs to the caller and must be released with JACK's own function.
        jack_free(static_cast<void*>(playback));
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* left_ = nullptr;
    jack_port_t* right_ = nullptr;
    std::unique_ptr<SynthStream> stream_;
    bool active_ = false;
};

}  // namespace

std::unique_ptr<SynthAudio> openJackSynthAudio(const SynthSetup& setup, Clock& clock,
                                               std::string& failure) {
    auto audio = std::make_unique<JackSynthAudio>();
    if (!audio->open(setup, clock, failure)) return nullptr;
    return audio;
}

}  // namespace trelvo
