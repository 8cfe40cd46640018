/*
 * Changes the mixer's strips and keeps the MIDI output in step with them. Volume, panorama and
 * knob changes pass through storeAndSend(), which stores a value in the strip's channel and sends
 * that same value as a control change. Mutes are stored as flags without a control change, and
 * silence() ends the notes already sounding. sendMix() sends the stored values again without
 * changing them.
 */
#include "project/MixerCommands.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "mixer/Mixer.h"
#include "project/Project.h"

namespace trelvo {

namespace {

// Status bytes with the channel bits zero; the channel, 0 to 15, is OR-ed in, so a control change
// on channel 2 starts with 0xB2.
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kNoteOff = 0x80;

// MIDI data bytes have seven bits: 130 becomes 127 and -5 becomes 0.
int dataByte(int value) {
    return std::clamp(value, 0, 127);
}

// Clamps the value itself because sendMix() passes stored values straight in. The controller
// number is sent as given.
void sendControlChange(Project& project, MixerStrip strip, int controller, int value) {
    project.midiOutput().sendShort(
        strip.port, static_cast<std::uint8_t>(kControlChange | strip.channel),
        static_cast<std::uint8_t>(controller), static_cast<std::uint8_t>(dataByte(value)));
}

// The player's silencing, for one port and channel: a note-off for every key
// marked sounding, due now, so that it stays behind the note-ons the player
// sent before and the output still holds back. A note-on the player decided
// on just before the mute was stored can still slip past; it is silenced
// when the player stops or jumps.
void silence(Project& project, MixerStrip strip) {
    MidiOutput& output = project.midiOutput();
    // Without a link no note-off could go out, so the sounding marks are left as they are.
    if (!output.linked(strip.port)) return;
    const ClockTime now = output.timeNow();
    ChannelNoteState& state = project.ports.noteState(strip.port, strip.channel);
    for (int key = 0; key < 128; ++key) {
        // Reading and clearing in one step keeps a mark set by another thread from being lost
        // between a separate load and store.
        if (state.keys[static_cast<std::size_t>(key)].exchange(0, std::memory_order_relaxed) == 0)
            continue;
        output.sendShortAt(strip.port, now, static_cast<std::uint8_t>(kNoteOff | strip.channel),
                           static_cast<std::uint8_t>(key), 0);
    }
}

void storeAndSend(Project& project, int strip, std::atomic<std::int8_t>& field, int controller,
                  int value) {
    // Clamped before storing, so the field and the receiving device get the same number and it
    // fits the signed 8-bit field.
    const int v = dataByte(value);
    field.store(static_cast<std::int8_t>(v), std::memory_order_relaxed);
    sendControlChange(project, project.mixer.strip(strip), controller, v);
}

// The order of the tests matters: stripChannel() is reached only with an existing strip, and the
// controller lookup only with a knob in range.
bool validKnob(const Mixer& mixer, int strip, int knob) {
    return mixer.hasStrip(strip) && knob >= 0 && knob < kMixerKnobs &&
           mixer.stripChannel(strip).knobHasController(knob);
}

// Expects a strip and knob that validKnob() has accepted, since it indexes the arrays without
// checking.
void storeKnob(Project& project, int strip, int knob, int value) {
    MixerChannel& c = project.mixer.stripChannel(strip);
    const auto k = static_cast<std::size_t>(knob);
    storeAndSend(project, strip, c.knobValues[k], c.knobControllers[k].load(), value);
}

}  // namespace

void rebuildStrips(Project& project) {
    // Only the first trackCount entries of the track array are passed on; the rest take no part in
    // the strips.
    project.mixer.rebuildStrips(std::span<const Track>(project.tracks.data(), project.trackCount));
}

void setVolume(Project& project, int strip, int value) {
    if (!project.mixer.hasStrip(strip)) return;
    storeAndSend(project, strip, project.mixer.stripChannel(strip).volume, kVolumeController,
                 value);
}

void setAllVolumes(Project& project, int value) {
    for (int s = 0; s < project.mixer.stripCount(); ++s)
        setVolume(project, s, value);
}

void movePanorama(Project& project, int strip, int delta) {
    if (!project.mixer.hasStrip(strip)) return;
    std::atomic<std::int8_t>& panorama = project.mixer.stripChannel(strip).panorama;
    // The sum is an int, so it can't wrap before it is clamped: 120 moved by 20 gives 140, stored
    // and sent as 127.
    storeAndSend(project, strip, panorama, kPanoramaController, panorama.load() + delta);
}

void resetPanorama(Project& project, int strip) {
    if (!project.mixer.hasStrip(strip)) return;
    storeAndSend(project, strip, project.mixer.stripChannel(strip).panorama, kPanoramaController,
                 kCentrePanorama);
}

void moveKnob(Project& project, int strip, int knob, int delta) {
    if (!validKnob(project.mixer, strip, knob)) return;
    const int value = project.mixer.stripChannel(strip).knobValues[static_cast<std::size_t>(knob)];
    storeKnob(project, strip, knob, value + delta);
}

// Like moveKnob, a knob without a controller has nothing to send and stays.
void resetKnob(Project& project, int strip, int knob) {
    if (!validKnob(project.mixer, strip, knob)) return;
    storeKnob(project, strip, knob, 0);
}

void setMute(Project& project, int strip, bool mute) {
    if (!project.mixer.hasStrip(strip)) return;
    // The flag is stored before silencing, so a player that already sees it adds no new notes
    // behind the note-offs. Unmuting only clears the flag.
    project.mixer.stripChannel(strip).mute.store(mute ? 1 : 0, std::memory_order_relaxed);
    if (mute) silence(project, project.mixer.strip(strip));
}

// Solo consists of mutes alone: soloing strip 2 of strips 0 to 3 leaves 0, 1 and 3 muted, and
// which of them were muted before isn't remembered.
void soloStrip(Project& project, int strip) {
    Mixer& mixer = project.mixer;
    if (!mixer.hasStrip(strip)) return;
    for (int s = 0; s < mixer.stripCount(); ++s) {
        std::atomic<std::uint16_t>& mute = mixer.stripChannel(s).mute;
        if (s == strip) {
            mute.store(0, std::memory_order_relaxed);
            continue;
        }
        if (mute.load(std::memory_order_relaxed) == 0) silence(project, mixer.strip(s));
        mute.store(1, std::memory_order_relaxed);
    }
}

void sendMix(Project& project) {
    const Mixer& mixer = project.mixer;
    for (int s = 0; s < mixer.stripCount(); ++s) {
        const MixerStrip strip = mixer.strip(s);
        const MixerChannel& c = mixer.stripChannel(s);
        for (int k = 0; k < kMixerKnobs; ++k) {
            if (!c.knobHasController(k)) continue;
            const auto knob = static_cast<std::size_t>(k);
            sendControlChange(project, strip, c.knobControllers[knob].load(),
                              c.knobValues[knob].load());
        }
        // Volume and panorama follow the knobs, so if a knob uses one of their controllers, the
        // strip's own volume or panorama is the value that remains.
        sendControlChange(project, strip, kVolumeController, c.volume.load());
        sendControlChange(project, strip, kPanoramaController, c.panorama.load());
    }
}

}  // namespace trelvo
