#pragma once

#include <cstdint>

#include "project/ProjectHistory.h"
#include "project/SongStructureChange.h"
#include "project/SysExChanges.h"
#include "project/TransformerChanges.h"
#include "project/ValueChanges.h"

namespace trelvo {

class Project;
struct Sequence;

// The parts of the project a command may change; a recording captures only
// these before the command runs.
namespace facet {
inline constexpr unsigned kSequences = 1u << 0;  // tracks, sequence lists, sequences, song length
inline constexpr unsigned kSongValues = 1u << 1;  // song values, markers, port settings
inline constexpr unsigned kMixer = 1u << 2;
inline constexpr unsigned kAutomation = 1u << 3;
inline constexpr unsigned kTransformers = 1u << 4;  // the controller transformer list
inline constexpr unsigned kSysEx = 1u << 5;         // the SysEx library's groups and messages
inline constexpr unsigned kAll =
    kSequences | kSongValues | kMixer | kAutomation | kTransformers | kSysEx;
}  // namespace facet

// Records one command as one step of the project history:
//
//     {
//         StepRecording step(project, kLabelDeleteSequences, facet::kSequences);
//         deleteMarkedSequences(project);
//     }  // the step, when anything changed
//
// The parts named are captured when it is made; when it ends (or commit()
// is called) they are compared with the project and what changed becomes
// the step. A recording made while another runs (a command that calls
// another) records nothing of its own: the outer one sees all of it.
class StepRecording {
public:
    StepRecording(Project& project, int label, unsigned facets,
                  EventScope scope = EventScope::Marked, const Sequence* oneSequence = nullptr);
    ~StepRecording();
    StepRecording(const StepRecording&) = delete;
    StepRecording& operator=(const StepRecording&) = delete;

    // Ends the recording now; true when a step was recorded.
    bool commit();
    // For a gesture that learns what it does only once it has begun.
    void setLabel(int label) { label_ = label; }
    // For a command that goes on over several calls: see ProjectHistory::push.
    void setContinuation(std::uint64_t key) { continuation_ = key; }

private:
    Project& project_;
    int label_;
    unsigned facets_;
    std::uint64_t continuation_ = 0;
    bool active_ = false;
    bool captured_ = false;
    SongStructureCapture structure_;
    SongValuesCapture values_;
    MixerCapture mixer_;
    AutomationCapture automation_;
    TransformerCapture transformers_;
    SysExCapture sysex_;
};

// A window whose every change acts on the project at once (the project
// settings) makes its whole session, from opening to closing, one step. It
// watches the song's values only (not the markers) and locks no other
// recording out; a session across New, Load or Import records nothing.
// An undo, a redo, another recorded command or a save while it runs ends
// the step so far and goes on from there (see OpenSession).
class ValuesSession final : public OpenSession {
public:
    ValuesSession(Project& project, int label);
    ~ValuesSession();
    ValuesSession(const ValuesSession&) = delete;
    ValuesSession& operator=(const ValuesSession&) = delete;

    // True when the session's changes became a step; the session has ended.
    bool finish();
    // Goes on from the project as it is now (after an undo, a redo, or New,
    // Load or Import), recording nothing of what came before.
    void restart() override;
    void flush() override;
    int pendingLabel() const override;

private:
    bool record();

    Project& project_;
    int label_;
    std::uint64_t generation_ = 0;
    SongValuesCapture values_;
};

}  // namespace trelvo
