/*
 * Renders a FluidSynth synth in step with a queue of frame-stamped messages. render() moves them
 * from the queue into waiting_, a list ordered by frame, applies those whose block start has been
 * reached, and writes audio up to the next one. create() allocates the queue and the list up
 * front, so rendering does not have to grow them.
 */
#include "platform/synth/SynthCore.h"

#include <fluidsynth.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace trelvo {

namespace {

// FluidSynth reports through a process-wide log; the program reports its
// own failures instead, with the reason, so the log stays quiet.
void quietLog(int, const char*, void*) {}

// The log functions are shared by the whole process, so they are set once, however many cores are
// created.
void silenceFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level <= FLUID_DBG; ++level)
            fluid_set_log_function(level, quietLog, nullptr);
    });
}

// Rounds to the closest multiple of the block, ties going up. With a block of 64, frame 31 gives
// 0, 32 gives 64, 95 gives 64 and 96 gives 128. Rounding never swaps two frames, so a list sorted
// by frame is sorted by block start too.
std::int64_t nearestBlockStart(std::int64_t frame) {
    constexpr std::int64_t block = SynthCore::kBlockFrames;
    if (frame <= 0) return 0;
    return (frame + block / 2) / block * block;
}

// A SoundFont 2 file is a RIFF form of type "sfbk". Checked before FluidSynth
// sees the file: its other loaders complain on standard error.
bool isSoundFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<char, 12> head{};
    in.read(head.data(), head.size());
    // Bytes 4 to 7 hold the RIFF size and are not checked. A file that can't be opened or is
    // shorter than 12 bytes fails on the count.
    return in.gcount() == 12 && std::string_view(head.data(), 4) == "RIFF" &&
           std::string_view(head.data() + 8, 4) == "sfbk";
}

}  // namespace

struct SynthCore::Parts {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;

    ~Parts() {
        // The synth uses its settings as long as it lives, so it must be deleted before them.
        if (synth != nullptr) delete_fluid_synth(synth);
        if (settings != nullptr) delete_fluid_settings(settings);
    }
};

std::unique_ptr<SynthCore> SynthCore::create(const SynthSetup& setup, std::string& failure) {
    silenceFluidLog();
    std::error_code error;
    // With the error code, a path that can't be examined counts as missing instead of throwing.
    if (setup.soundFont.empty() || !std::filesystem::is_regular_file(setup.soundFont, error)) {
        failure = "the SoundFont \"" + setup.soundFont + "\" does not exist";
        return nullptr;
    }
    if (!isSoundFont(setup.soundFont)) {
        failure = "\"" + setup.soundFont + "\" is no SoundFont (.sf2)";
        return nullptr;
    }
    std::unique_ptr<SynthCore> core(new SynthCore());
    core->sampleRate_ = setup.sampleRate;
    core->channelBlocks_ = std::clamp(setup.channelBlocks, 1, 16);
    core->parts_ = std::make_unique<Parts>();
    Parts& parts = *core->parts_;
    parts.settings = new_fluid_settings();
    if (parts.settings == nullptr) {
        failure = "the synth could not be made";
        return nullptr;
    }
    fluid_settings_setnum(parts.settings, "synth.sample-rate", setup.sampleRate);
    // Each block has the 16 MIDI channels, so the clamp above gives 16 to 256 channels in all.
    fluid_settings_setint(parts.settings, "synth.midi-channels", 16 * core->channelBlocks_);
    // Only the render thread touches the synth: no lock inside it.
    fluid_settings_setint(parts.settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(parts.settings, "synth.cpu-cores", 1);
    // Loads all samples with the SoundFont, so that a program change during rendering does not
    // have to read the file.
    fluid_settings_setint(parts.settings, "synth.dynamic-sample-loading", 0);
    parts.synth = new_fluid_synth(parts.settings);
    if (parts.synth == nullptr) {
        failure = "the synth could not be made";
        return nullptr;
    }
    // FluidSynth loads the samples with an OpenMP team whose threads then
    // spin beside the realtime ones for a while: they load on this thread.
    omp_set_num_threads(1);
    if (fluid_synth_sfload(parts.synth, setup.soundFont.c_str(), 1) == FLUID_FAILED) {
        failure = "the SoundFont \"" + setup.soundFont + "\" could not be loaded";
        return nullptr;
    }
    core->queue_ = std::make_unique<BoundedMpscQueue<SynthMessage>>(setup.queueSize);
    // Uses the queue's real capacity, which may differ from the size asked for.
    core->waiting_.resize(core->queue_->capacity());
    return core;
}

// Defined here because deleting parts_ needs the complete Parts type.
SynthCore::~SynthCore() = default;

void SynthCore::takeQueued() noexcept {
    SynthMessage message;
    // When waiting_ is full, the remaining messages stay in the queue for a later render().
    while (waitingCount_ < waiting_.size() && queue_->pop(message)) {
        // Insert after every message due at the same frame or before.
        std::size_t at = waitingCount_;
        // The strict comparison keeps arrival order within a frame, so a note-off sent before a
        // note-on for the same frame stays ahead of it. With 100, 200, 200 waiting, a new 200 goes
        // last and a 150 moves both 200s up.
        while (at > 0 && waiting_[at - 1].frame > message.frame) {
            waiting_[at] = waiting_[at - 1];
            --at;
        }
        waiting_[at] = message;
        ++waitingCount_;
    }
}

// Call only with at least one message waiting; slot 0 holds the earliest.
std::int64_t SynthCore::nextApplyFrame() const noexcept {
    return nearestBlockStart(waiting_[0].frame);
}

// The queue is read once per call, so a message arriving later waits for the next call. For
// example, with a block of 64, frame_ at 0 and 256 frames wanted, a message for frame 100 splits
// the work: 128 frames are written, the message is applied, then the other 128 follow.
void SynthCore::render(float* left, float* right, int frames) noexcept {
    takeQueued();
    int done = 0;
    while (done < frames) {
        std::size_t applied = 0;
        // Late messages also pass this test and are applied at once, in order.
        while (applied < waitingCount_ && nearestBlockStart(waiting_[applied].frame) <= frame_)
            apply(waiting_[applied++]);
        if (applied > 0) {
            std::move(waiting_.begin() + static_cast<std::ptrdiff_t>(applied),
                      waiting_.begin() + static_cast<std::ptrdiff_t>(waitingCount_),
                      waiting_.begin());
            waitingCount_ -= applied;
        }
        // Whatever was due by frame_ has just been applied, so `stop` lies beyond frame_ and each
        // pass writes at least one frame. Without that the loop would not end.
        std::int64_t stop = frame_ + (frames - done);
        if (waitingCount_ > 0) stop = std::min(stop, nextApplyFrame());
        const int count = static_cast<int>(stop - frame_);
        fluid_synth_write_float(parts_->synth, count, left + done, 0, 1, right + done, 0, 1);
        done += count;
        frame_ += count;
    }
}

void SynthCore::apply(const SynthMessage& message) noexcept {
    fluid_synth_t* synth = parts_->synth;
    const std::uint8_t* bytes = message.bytes.data();
    const std::uint8_t status = bytes[0];
    if (status == 0xF0) {
        // A SysEx message: FluidSynth takes it without F0 and F7.
        if (message.size >= 3 && bytes[message.size - 1] == 0xF7)
            fluid_synth_sysex(synth, reinterpret_cast<const char*>(bytes + 1), message.size - 2,
                              nullptr, nullptr, nullptr, 0);
        return;
    }
    // Drops stray data bytes and the system messages from F1 up, which have no channel.
    if (status < 0x80 || status >= 0xF0) return;
    // Block 2 with status 0x93 gives channel 2 * 16 + 3 = 35.
    const int channel = message.channelBlock * 16 + (status & 0x0F);
    // A missing data byte reads as 0, and the mask keeps values within 0 to 127.
    const int data1 = message.size > 1 ? bytes[1] & 0x7F : 0;
    const int data2 = message.size > 2 ? bytes[2] & 0x7F : 0;
    switch (status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth, channel, data1);
            break;
        case 0x90:
            // FluidSynth treats velocity 0 as a note-off.
            fluid_synth_noteon(synth, channel, data1, data2);
            break;
        case 0xA0:
            fluid_synth_key_pressure(synth, channel, data1, data2);
            break;
        case 0xB0:
            fluid_synth_cc(synth, channel, data1, data2);
            break;
        case 0xC0:
            fluid_synth_program_change(synth, channel, data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth, channel, data1);
            break;
        case 0xE0:
            // The low seven bits come first: 0x00 and 0x40 give 8192, the centre.
            fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
            break;
        default:
            break;
    }
}

int SynthCore::activeVoices() const noexcept {
    return fluid_synth_get_active_voice_count(parts_->synth);
}

}  // namespace trelvo
