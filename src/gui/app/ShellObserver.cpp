#include "gui/app/ShellObserver.h"

#include "gui/app/MainWindow.h"
#include "midi/PortSends.h"
#include "model/Project.h"

namespace trelvo::gui {

void ShellObserver::sendTrackProgram(int track) {
    trelvo::sendTrackProgram(project_, track);
}

void ShellObserver::redraw() {
    if (window_ != nullptr) window_->refreshAll();
}

// Until the arrange view and the panels are in, every request repaints the
// frame; they take over their own parts.
void ShellObserver::redrawTrackHeader(int) { redraw(); }
void ShellObserver::redrawArrange() { redraw(); }
void ShellObserver::redrawFlaggedRows() { redraw(); }
void ShellObserver::redrawInfoTrackSection() { redraw(); }
void ShellObserver::redrawInfoSequenceSection() { redraw(); }
void ShellObserver::redrawScrollers() { redraw(); }
void ShellObserver::redrawMarkerLanes() { redraw(); }
void ShellObserver::redrawBarRuler() { redraw(); }
void ShellObserver::updateTransportSwitches() { redraw(); }
void ShellObserver::redrawCursorLines() { redraw(); }

void ShellObserver::redrawPositionDisplays() {
    if (window_ != nullptr) window_->refreshPosition();
}

void ShellObserver::updateTitle() {
    if (hooks_.updateTitle) hooks_.updateTitle();
}

void ShellObserver::refreshAll() {
    if (hooks_.relinkPorts) hooks_.relinkPorts();
    redraw();
}

void ShellObserver::stopPlayback() {
    if (hooks_.stopPlayback) hooks_.stopPlayback();
}

void ShellObserver::enableStructureCommands(bool enabled) {
    if (window_ != nullptr) window_->menus().setStructureEnabled(enabled);
}

void ShellObserver::showTransportState(bool, bool) {
    redraw();
}

}  // namespace trelvo::gui
