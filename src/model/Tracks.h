#pragma once

#include <string_view>

#include "common/FixedString.h"

namespace trelvo {

class Song;

void resetTrack(Song& project, int track);
// Every track back to its defaults: New, Load and Import reset all of them,
// so the name text is looked up once.
void resetAllTracks(Song& project);
void addTrack(Song& project);
void duplicateTrack(Song& project, int track);
void deleteTrack(Song& project, int track);
void moveTrack(Song& project, int from, int to);
void setActiveTrack(Song& project, int track);
// The name for a new track that follows one named `name`: its number + 1
// ("Bass 9" gives "Bass 10"), or "Track %d" of track + 1 without a number.
void nextTrackName(Name& name, int track);
void toggleMute(Song& project, int track);
void soloTrack(Song& project, int track);
void unmuteAll(Song& project);

}  // namespace trelvo
