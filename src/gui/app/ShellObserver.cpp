#include "gui/app/ShellObserver.h"

#include "gui/app/MainWindow.h"
#include "midi/PortSends.h"
#include "project/Project.h"

namespace trelvo::gui {

void ShellObserver::sendTrackProgram(int track) {
    trelvo::sendTrackProgram(project_, track);
}

void ShellObserver::redraw() {
    if (window_ != nullptr) window_->refreshAll();
}

// Until the arrange view is in, its requests repaint the frame.
void ShellObserver::redrawTrackHeader(int) { redraw(); }
void ShellObserver::redrawArrange() { redraw(); }
void ShellObserver::redrawFlaggedRows() { redraw(); }
void ShellObserver::redrawScrollers() { redraw(); }
void ShellObserver::redrawBarRuler() { redraw(); }
void ShellObserver::redrawCursorLines() {}

namespace {
constexpr unsigned kTrackSection = 4;
constexpr unsigned kSequenceSection = 8;
}  // namespace

void ShellObserver::redrawInfoTrackSection() {
    if (window_ != nullptr) window_->refreshInfo(kTrackSection);
}

void ShellObserver::redrawInfoSequenceSection() {
    if (window_ != nullptr) window_->refreshInfo(kSequenceSection);
}

void ShellObserver::redrawMarkerLanes() {
    if (window_ != nullptr) window_->refreshMarkers();
    redraw();
}

void ShellObserver::updateTransportSwitches() {
    if (window_ != nullptr) window_->refreshTransport();
}

void ShellObserver::redrawPositionDisplays() {
    if (window_ != nullptr) window_->refreshMarkers();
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

void ShellObserver::showTransportState(bool playing, bool recording) {
    if (window_ != nullptr) window_->showTransportState(playing, recording);
}

}  // namespace trelvo::gui
