#pragma once

#include "common/FixedString.h"

namespace trelvo {

class Project;

void resetTrack(Project& project, int track);
void addTrack(Project& project);
void duplicateTrack(Project& project, int track);
void deleteTrack(Project& project, int track);
void moveTrack(Project& project, int from, int to);
void setActiveTrack(Project& project, int track);
// The name for a new track that follows one named `name`: its number + 1
// ("Bass 9" gives "Bass 10"), or "Track %d" of track + 1 without a number.
void nextTrackName(Name& name, int track);
void toggleMute(Project& project, int track);
void soloTrack(Project& project, int track);
void unmuteAll(Project& project);

}  // namespace trelvo
