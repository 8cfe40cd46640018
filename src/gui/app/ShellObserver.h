#pragma once

#include <functional>

#include "model/ModelObserver.h"

namespace trelvo {
class MidiNode;
class Project;
}  // namespace trelvo

namespace trelvo::gui {

class ArrangeView;
class MainWindow;
class StudioWindows;

// How the song model reaches the windows and the MIDI engine in the program:
// redraw requests go to the main window's arrange view, info panel and
// transport bar once it is open; sends go to the ports. Application thread.
class ShellObserver final : public ModelObserver {
public:
    struct Hooks {
        std::function<void()> updateTitle;
        std::function<void()> stopPlayback;
        // After a load, an import or New: the port links open again.
        std::function<void()> relinkPorts;
        // The editor window closes when it shows this sequence.
        std::function<void(const Sequence&)> closeEditorFor;
        // The editor's cursor lines; the player started or stopped (its
        // preview stops sounding).
        std::function<void()> editorCursorsMoved;
        std::function<void()> playStateChanged;
        // Saved, loaded or new: the recovery copy is of no more use.
        std::function<void()> songMatchesItsFile{};
        // The project history changed: the Edit menu and the title's mark.
        std::function<void()> historyChanged;
        // An undo or redo changed what the project settings window shows.
        std::function<void()> projectSettingsChanged{};
    };

    ShellObserver(Project& project, Hooks hooks) : project_(project), hooks_(std::move(hooks)) {}

    void setMainWindow(MainWindow* window) { window_ = window; }
    // The mixer, SysEx and transformer windows, while the main window is open.
    void setStudioWindows(StudioWindows* windows) { studio_ = windows; }

    void sendTrackProgram(int track) override;
    void redrawTrackHeader(int track) override;
    void redrawArrange() override;
    void redrawFlaggedRows() override;
    void redrawInfoSongSection() override;
    void redrawInfoTrackSection() override;
    void redrawInfoSequenceSection() override;
    void redrawScrollers() override;
    void redrawMarkerLanes() override;
    void redrawBarRuler() override;
    void updateTransportSwitches() override;
    void updateTitle() override;
    void historyChanged() override;
    void refreshAll() override;
    void refreshTransformers() override;
    void songValuesRestored() override;
    void mixerValuesRestored() override;
    void refreshSysEx() override;
    void stopPlayback() override;
    void enableStructureCommands(bool enabled) override;
    void showTransportState(bool playing, bool recording) override;
    void redrawPositionDisplays() override;
    void redrawCursorLines() override;
    void closeEditorFor(const Sequence& sequence) override;
    void songMatchesItsFile() override;

private:
    ArrangeView* arrange() const;

    Project& project_;
    Hooks hooks_;
    MainWindow* window_ = nullptr;
    StudioWindows* studio_ = nullptr;
};

}  // namespace trelvo::gui
