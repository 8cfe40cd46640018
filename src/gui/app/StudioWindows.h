#pragma once

#include <functional>
#include <string>

#include <QPointer>

#include "gui/app/StudioWindow.h"

class QWidget;

namespace trelvo {
class FileRequester;
class Project;
}  // namespace trelvo

namespace trelvo::gui {

class MixerView;
class SysExManager;
class TransformerWindow;

// The mixer, the SysEx manager and the controller transformer window: made
// when their menu entries open them, and told what the main loop hears
// while they are open (the position signal, received SysEx, a project
// loaded or started anew, tracks changed).
class StudioWindows {
public:
    // The controller choice over a window for a port and channel, opened
    // with the current controller: 0..127, anything else for none.
    using ControllerChooser = std::function<int(QWidget* over, int port, int channel, int current)>;

    struct Links {
        Project& project;
        WindowPositions& positions;
        FileRequester& files;
        std::string sysexFolder;  // where the SysEx file requesters start
        ControllerChooser chooseController;
    };

    explicit StudioWindows(Links links) : links_(std::move(links)) {}

    // The window of a Project menu command (SysEx Manager..., Mixer...,
    // Controller Transformer...); none for other commands.
    QWidget* make(int commandCode, QWidget* above);

    // The meters fall and the values playback changed are redrawn.
    void positionSignal();
    // Received SysEx was taken into the library: the lists again.
    void sysexReceived();
    // After a load, an import or New: every open window shows the project.
    void refreshAll();
    void refreshTransformers();
    // An undo or redo built the SysEx library anew.
    void refreshSysEx();
    // Tracks were added, deleted or changed their port, channel or name.
    void tracksChanged();
    // Mixer values changed outside the mixer window (an undo or a redo).
    void mixerValuesChanged();
    // The ports' instrument slots may have changed, and with them the names
    // of the mixer's knobs.
    void portInstrumentsChanged();

    MixerView* mixer() const;
    SysExManager* sysexManager() const;
    TransformerWindow* transformer() const;

private:
    StudioWindow* frame(WindowSlot slot, int title, QWidget* above);

    Links links_;
    QPointer<MixerView> mixer_;
    QPointer<SysExManager> sysex_;
    QPointer<TransformerWindow> transformer_;
};

}  // namespace trelvo::gui
