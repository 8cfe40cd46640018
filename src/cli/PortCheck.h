#pragma once

#include "cli/CliCommands.h"
#include "files/ProjectFile.h"

namespace trelvo::cli {

// Load options for the commands that read a song without playing it (dump,
// convert, edit): a project's port names are checked against the clusters of
// the routing service the user's choice opens (--midi, TRELVO_MIDI, else JACK
// when a server runs, else the in-process router). The service is opened only
// when a file names a port, just to list its clusters, and quietly: one that
// can't be opened lists nothing. The context must outlive the options.
ProjectLoadOptions portCheckingLoadOptions(const CliContext& context);

}  // namespace trelvo::cli
