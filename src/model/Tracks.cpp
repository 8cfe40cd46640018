#include "model/Tracks.h"

#include "catalog/Catalog.h"
#include "catalog/MessageFormat.h"
#include "model/Project.h"

namespace trelvo {

void resetTrack(Project& project, int index) {
    Track& track = project.track(index);
    track.name.assign(formatMessage(catalogText(12), {index + 1}));
    track.port = 0;
    track.channel = 0;
    track.bankMsb = -1;
    track.bankLsb = -1;
    track.program = -1;
    track.shift = 0;
    track.mute = 0;
    track.sequences = nullptr;
    track.playSequence = nullptr;
    track.playCursor = {};
    track.automationLane = 0;
}

}  // namespace trelvo
