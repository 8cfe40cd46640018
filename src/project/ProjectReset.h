#pragma once

namespace trelvo {

class Project;

// Frees the song: makes the clipboard real (so it no longer refers to the
// song's sequences), frees the markers, the SysEx library, every track's and
// pending sequence, the automation curves and the controller transformers,
// empties the sampler project path and forgets what the ports last sounded.
void clearProject(Project& project);

// The defaults of a new project on a cleared one, without markers: every
// track and row state reset, name "Unnamed", one track, 100 beats, the loop
// 0 to 4096 (its switch kept), every mixer channel at its defaults. What
// loading a file starts from.
void resetProjectToDefaults(Project& project);

// A new project on a cleared one: the defaults, the three default markers
// taken as current and position markers, an empty selection summary, the
// SysEx group "Standard" as the current group and track 0 active.
void newProject(Project& project);

}  // namespace trelvo
