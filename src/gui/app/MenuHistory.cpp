/*
 * Looks up what a project history step for a menu command consists of: its label, a mask of the
 * project facets concerned and an event scope. The lookup keeps no state and changes nothing in
 * the project. Codes without an entry give no step.
 */
#include "gui/app/MenuHistory.h"

#include "gui/app/MenuTable.h"
#include "project/HistoryLabels.h"
#include "project/StepRecording.h"

namespace trelvo::gui {

std::optional<MenuStep> menuStepFor(int commandCode) {
    using S = EventScope;
    constexpr unsigned kTracks = facet::kSequences | facet::kMixer;
    constexpr unsigned kCurves = facet::kAutomation;
    // Lane codes are recognised by a lane number of 0 or more and share one step, whichever lane
    // was picked; they need no cases below.
    if (automationLaneFor(commandCode) >= 0)
        return MenuStep{kLabelChangeTrack, facet::kSequences, S::None};
    switch (commandCode) {
        case code::kTrackAdd:
            return MenuStep{kLabelAddTrack, kTracks, S::None};
        case code::kTrackDuplicate:
            return MenuStep{kLabelDuplicateTrack, kTracks, S::None};
        case code::kTrackDelete:
            return MenuStep{kLabelDeleteTrack, kTracks, S::None};
        // Mute, solo and clearing all mutes share one label, so the history does not tell them
        // apart by name.
        case code::kTrackMute:
        case code::kTrackSolo:
        case code::kAllMutesOff:
            return MenuStep{kLabelMuteTracks, kTracks, S::None};
        case code::kCurvePaste:
        case code::kCurveDelete:
            return MenuStep{kLabelEditAutomation, kCurves, S::None};
        case code::kCurveToSequence:
            return MenuStep{kLabelEditAutomation, kCurves | facet::kSequences, S::None};
        // The facets match those of kCurveToSequence; only the scope differs, Marked here and None
        // there.
        case code::kCurveFromSequences:
            return MenuStep{kLabelEditAutomation, kCurves | facet::kSequences, S::Marked};
        case code::kSetLoopAroundMarked:
            return MenuStep{kLabelSetLoopAroundSequences, facet::kSongValues, S::None};
        case code::kSeqPaste:
            return MenuStep{kLabelPasteSequences, facet::kSequences, S::None};
        case code::kSeqDelete:
            return MenuStep{kLabelDeleteSequences, facet::kSequences, S::None};
        case code::kSeqQuantize:
            return MenuStep{kLabelQuantizeSequences, facet::kSequences, S::Marked};
        case code::kSeqSplit:
            return MenuStep{kLabelSplitSequences, facet::kSequences, S::Marked};
        case code::kSeqSubdivide:
            return MenuStep{kLabelSubdivideSequence, facet::kSequences, S::ActiveTrack};
        case code::kSeqMerge:
            return MenuStep{kLabelMergeSequences, facet::kSequences, S::MergeTargets};
        case code::kSeqAliasToReal:
            return MenuStep{kLabelAliasToReal, facet::kSequences, S::None};
        // A new menu command that is to have a step needs a case above, or it ends up here with
        // none.
        default:
            return std::nullopt;
    }
}

}  // namespace trelvo::gui
