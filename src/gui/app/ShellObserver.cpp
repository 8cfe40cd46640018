/*
 * Passes the song model's notices on to the receivers that exist at the moment: the main window
 * with its arrange view, the studio windows and the hooks given at construction. Either window
 * pointer may be null and a hook may be empty, so each is tested before use and a notice without a
 * receiver is dropped. Neither window is owned here, so the pointers have to be set back to null
 * before the windows they name are destroyed. Track redraws go through shared state: the request
 * is written into the project's row, then the view is told to serve the rows.
 */
#include "gui/app/ShellObserver.h"

#include "gui/app/MainWindow.h"
#include "gui/app/StudioWindows.h"
#include "gui/arrange/ArrangeView.h"
#include "gui/transport/InfoPanelContent.h"
#include "midi/PortSends.h"
#include "project/Project.h"

namespace trelvo::gui {

void ShellObserver::sendTrackProgram(int track) {
    // The qualifier picks the free function; the bare name would find this member and not compile
    // with two arguments.
    trelvo::sendTrackProgram(project_, track);
}

// Null until a main window is set, which is why callers test the result before each use.
ArrangeView* ShellObserver::arrange() const {
    return window_ != nullptr ? &window_->arrange() : nullptr;
}

// Request 3 of the per-track redraws: the header alone, unless the row asks
// for more already.
void ShellObserver::redrawTrackHeader(int track) {
    // A number outside 0..kMaxTracks - 1 has no row, so it is dropped before the project is
    // indexed.
    if (track < 0 || track >= kMaxTracks) return;
    TrackRowState& row = project_.row(track);
    // The requests are ordered by how much they redraw: a row at Content or above keeps its
    // request, one below is set to Header. The flag is set even without a window and then stays in
    // the row.
    if (row.redraw < RedrawRequest::Content) row.redraw = RedrawRequest::Header;
    if (ArrangeView* view = arrange()) view->serveTrackRedraws(true);
    if (studio_ != nullptr) studio_->tracksChanged();
}

// Tracks may have come, gone or changed their port, channel or name: the
// mixer's strips follow them.
void ShellObserver::redrawArrange() {
    if (ArrangeView* view = arrange()) view->redrawArrange(true, false);
    if (studio_ != nullptr) studio_->tracksChanged();
}

// Marks nothing itself: the rows must carry their redraw requests before this is called.
void ShellObserver::redrawFlaggedRows() {
    if (ArrangeView* view = arrange()) view->serveTrackRedraws(true);
    if (studio_ != nullptr) studio_->tracksChanged();
}

void ShellObserver::redrawScrollers() {
    if (ArrangeView* view = arrange()) view->updateArrangeScrollers();
}

void ShellObserver::redrawBarRuler() {
    if (ArrangeView* view = arrange()) view->redrawRulers();
}

void ShellObserver::redrawCursorLines() {
    if (ArrangeView* view = arrange()) {
        view->editPositionChanged();
        view->songPositionChanged();
    }
    // Outside the window test, so the editor's cursor lines are told even when there is no arrange
    // view.
    if (hooks_.editorCursorsMoved) hooks_.editorCursorsMoved();
}

void ShellObserver::closeEditorFor(const Sequence& sequence) {
    if (hooks_.closeEditorFor) hooks_.closeEditorFor(sequence);
}

void ShellObserver::redrawInfoSongSection() {
    if (window_ != nullptr) window_->refreshInfo(sectionBit(kSongSection));
}

void ShellObserver::redrawInfoTrackSection() {
    if (window_ != nullptr) window_->refreshInfo(sectionBit(kTrackSection));
}

void ShellObserver::redrawInfoSequenceSection() {
    if (window_ != nullptr) window_->refreshInfo(sectionBit(kSequenceSection));
}

// The markers in force show in the info panel's edit section too.
void ShellObserver::redrawMarkerLanes() {
    if (ArrangeView* view = arrange()) view->redrawMarkerLanes();
    if (window_ != nullptr) {
        window_->refreshMarkers();
        window_->refreshInfo(sectionBit(kEditSection));
    }
}

void ShellObserver::updateTransportSwitches() {
    if (window_ != nullptr) window_->refreshTransport();
}

void ShellObserver::redrawPositionDisplays() {
    if (window_ != nullptr) window_->refreshMarkers();
}

void ShellObserver::historyChanged() {
    if (hooks_.historyChanged) hooks_.historyChanged();
}

void ShellObserver::songMatchesItsFile() {
    if (hooks_.songMatchesItsFile) hooks_.songMatchesItsFile();
}

void ShellObserver::updateTitle() {
    if (hooks_.updateTitle) hooks_.updateTitle();
}

void ShellObserver::refreshAll() {
    // The ports are linked anew before the windows redraw, so what they show is drawn after the
    // relinking.
    if (hooks_.relinkPorts) hooks_.relinkPorts();
    if (window_ != nullptr) window_->refreshAll();
    if (studio_ != nullptr) studio_->refreshAll();
}

void ShellObserver::refreshTransformers() {
    if (studio_ != nullptr) studio_->refreshTransformers();
}

void ShellObserver::songValuesRestored() {
    if (hooks_.projectSettingsChanged) hooks_.projectSettingsChanged();
    // The knobs are named after the instruments of the ports' slots.
    if (studio_ != nullptr) studio_->portInstrumentsChanged();
}

void ShellObserver::mixerValuesRestored() {
    if (studio_ != nullptr) studio_->mixerValuesChanged();
}

void ShellObserver::refreshSysEx() {
    if (studio_ != nullptr) studio_->refreshSysEx();
}

void ShellObserver::stopPlayback() {
    if (hooks_.stopPlayback) hooks_.stopPlayback();
}

void ShellObserver::enableStructureCommands(bool enabled) {
    if (window_ != nullptr) window_->menus().setStructureEnabled(enabled);
    // Steps that restructure what the player walks can't be undone while it
    // plays either.
    if (hooks_.historyChanged) hooks_.historyChanged();
}

void ShellObserver::showTransportState(bool playing, bool recording) {
    if (window_ != nullptr) window_->showTransportState(playing, recording);
    if (hooks_.playStateChanged) hooks_.playStateChanged();
}

}  // namespace trelvo::gui
