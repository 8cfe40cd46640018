#pragma once

namespace trelvo {

class Project;

// What the mixer window does to a strip: store the value in the mixer and
// send it to the strip's port and channel, or mute and silence the strip.
// All run on the application thread while the player may be playing. A strip
// out of range does nothing; values are kept to 0..127.

// After a load, a change of a track's port or channel, added or deleted
// tracks, and when the window opens.
void rebuildStrips(Project& project);

void setVolume(Project& project, int strip, int value);  // and control change 7
void setAllVolumes(Project& project, int value);
void movePanorama(Project& project, int strip, int delta);  // and control change 10
void resetPanorama(Project& project, int strip);
// Only for a knob with a controller; the knob's control change is sent.
void moveKnob(Project& project, int strip, int knob, int delta);
void resetKnob(Project& project, int strip, int knob);

// Muting silences the notes sounding on the strip's port and channel.
void setMute(Project& project, int strip, bool mute);
void soloStrip(Project& project, int strip);

// "Send Mix": per strip in list order, the knobs with a controller, then
// volume and panorama.
void sendMix(Project& project);

}  // namespace trelvo
