/*
 * Builds a Project wired to test doubles, so that a test can drive model code without windows and
 * then check what the model asked of its surroundings. The project calls the observer, which turns
 * each notification into a line of text; tests compare those lines or search them with called().
 * The log grows for the observer's whole life unless a test clears it, so a match may stem from an
 * earlier step.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/ModelObserver.h"
#include "model/Sequence.h"
#include "platform/ui/ScriptedRequester.h"
#include "project/Project.h"
#include "support/RecordingMidiOutput.h"

namespace trelvo::test {

// Records every call that leaves the model, one line each, in order:
// "sendTrackProgram 3", "redrawArrange", "closeEditorFor <name>".
class RecordingObserver final : public ModelObserver {
public:
    // Has no lock, so notifications and reads must not overlap across threads.
    std::vector<std::string> calls;
    // Called after the SysEx library was built anew, for a window under test.
    std::function<void()> sysexRebuilt;

    void sendTrackProgram(int track) override { add("sendTrackProgram", track); }
    void silenceTrack(int track) override { add("silenceTrack", track); }
    void redrawTrackHeader(int track) override { add("redrawTrackHeader", track); }
    void redrawArrange() override { calls.emplace_back("redrawArrange"); }
    void redrawFlaggedRows() override { calls.emplace_back("redrawFlaggedRows"); }
    void redrawInfoSongSection() override { calls.emplace_back("redrawInfoSongSection"); }
    void redrawInfoTrackSection() override { calls.emplace_back("redrawInfoTrackSection"); }
    void redrawInfoSequenceSection() override { calls.emplace_back("redrawInfoSequenceSection"); }
    void redrawScrollers() override { calls.emplace_back("redrawScrollers"); }
    void redrawMarkerLanes() override { calls.emplace_back("redrawMarkerLanes"); }
    void redrawBarRuler() override { calls.emplace_back("redrawBarRuler"); }
    void updateTransportSwitches() override { calls.emplace_back("updateTransportSwitches"); }
    void updateTitle() override { calls.emplace_back("updateTitle"); }
    void refreshAll() override { calls.emplace_back("refreshAll"); }
    void songValuesRestored() override { calls.emplace_back("songValuesRestored"); }
    void mixerValuesRestored() override { calls.emplace_back("mixerValuesRestored"); }
    void refreshSysEx() override {
        calls.emplace_back("refreshSysEx");
        // Runs after the line is logged, so the callback already finds "refreshSysEx" in calls;
        // calling an empty std::function would throw.
        if (sysexRebuilt) sysexRebuilt();
    }
    void stopPlayback() override { calls.emplace_back("stopPlayback"); }
    void closeEditorFor(const Sequence& sequence) override {
        // Copies the name into the line, which stays valid once the sequence is gone.
        calls.push_back("closeEditorFor " + std::string(sequence.source().name.view()));
    }

    // Compares whole lines: after silenceTrack(3), "silenceTrack 3" matches but "silenceTrack"
    // does not.
    bool called(const std::string& call) const {
        for (const std::string& c : calls)
            if (c == call) return true;
        return false;
    }

private:
    void add(const char* what, int track) {
        calls.push_back(std::string(what) + " " + std::to_string(track));
    }
};

// A project with a scripted requester, a recording observer and a recording
// MIDI output:
//     test::TestProject song;  song.project.trackCount = 4;  song.requester.messages()
struct TestProject {
    ScriptedRequester requester;
    RecordingObserver observer;
    RecordingMidiOutput midi;
    // Stays last: members are built in declaration order and destroyed in reverse, so the three
    // objects passed here exist before the project and outlive it.
    Project project{requester, observer, midi};
};

}  // namespace trelvo::test
