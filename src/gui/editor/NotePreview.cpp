/*
 * Turns a preview into one note-on and its matching note-off, with a key_ of -1 meaning that
 * nothing sounds and stop has nothing to send.
 */
#include "gui/editor/NotePreview.h"

#include <algorithm>

#include "midi/PortSends.h"
#include "project/Project.h"

namespace trelvo::gui {

void NotePreview::sound(int key, int velocity, int channel) {
    stop();
    if (track_ < 0 || track_ >= kMaxTracks) return;
    const Track& track = project_.track(track_);
    // The note-off goes where the note-on went, whatever changes meanwhile.
    port_ = track.port;
    channel_ = track.hasFixedChannel() ? track.channel.load() : std::clamp(channel, 0, 15);
    key_ = std::clamp(key, 0, 127);
    // The velocity stays at 1 or more because MIDI reads a note-on with velocity 0 as a note-off.
    sendToPort(project_, port_, channel_, 0x90, static_cast<std::uint8_t>(key_),
               static_cast<std::uint8_t>(std::clamp(velocity, 1, 127)));
}

void NotePreview::stop() {
    if (key_ < 0) return;
    sendToPort(project_, port_, channel_, 0x80, static_cast<std::uint8_t>(key_), 0);
    key_ = -1;
}

}  // namespace trelvo::gui
