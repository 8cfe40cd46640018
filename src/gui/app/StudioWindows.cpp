/*
 * Builds the mixer, SysEx manager and controller transformer windows on request and forwards the
 * program's notices to those that are open. Each window is deleted by its own close, so only
 * guarded pointers to the faces are kept; they turn null with the face, and a notice for a closed
 * window does nothing. The links are handed on to the faces, so the project, positions and file
 * requester must outlive them.
 */
#include "gui/app/StudioWindows.h"

#include "gui/draw/CatalogText.h"
#include "gui/app/MenuTable.h"
#include "gui/mixer/MixerView.h"
#include "gui/sysex/SysExManager.h"
#include "gui/transformer/TransformerWindow.h"

namespace trelvo::gui {

namespace {

constexpr int kMixerTitle = 11;
constexpr int kSysExTitle = 212;
constexpr int kTransformerTitle = 5;

}  // namespace

// The result has no face, place or size yet; the caller's setFace gives it all three. It is not
// shown here either.
StudioWindow* StudioWindows::frame(WindowSlot slot, int title, QWidget* above) {
    auto* window = new StudioWindow(slot, links_.positions, above);
    window->setWindowTitle(catalogQString(title));
    return window;
}

QWidget* StudioWindows::make(int commandCode, QWidget* above) {
    switch (commandCode) {
        case code::kMixer: {
            StudioWindow* window = frame(WindowSlot::Mixer, kMixerTitle, above);
            window->setObjectName(QStringLiteral("mixerWindow"));
            auto* view = new MixerView(links_.project, window);
            view->setControllerChooser(links_.chooseController);
            // Opening the mixer again replaces this pointer, so notices go to the newest view even
            // while an older window still waits to be deleted.
            mixer_ = view;
            window->setFace(view);
            return window;
        }
        case code::kSysExManager: {
            StudioWindow* window = frame(WindowSlot::SysExManager, kSysExTitle, above);
            window->setObjectName(QStringLiteral("sysexManagerWindow"));
            auto* manager = new SysExManager(links_.project, links_.files, links_.sysexFolder, window);
            sysex_ = manager;
            window->setFace(manager);
            // Nothing is recorded into a window that is not there.
            QObject::connect(window, &StudioWindow::closing, manager,
                             [manager] { manager->stopSysExRecording(); });
            return window;
        }
        case code::kTransformer: {
            StudioWindow* window = frame(WindowSlot::ControllerTransformer, kTransformerTitle, above);
            window->setObjectName(QStringLiteral("controllerTransformerWindow"));
            auto* list = new TransformerWindow(links_.project, window);
            list->setControllerChooser(links_.chooseController);
            transformer_ = list;
            window->setFace(list);
            return window;
        }
        default:
            // Null tells the caller that this command has no window here.
            return nullptr;
    }
}

MixerView* StudioWindows::mixer() const {
    return mixer_.data();
}

SysExManager* StudioWindows::sysexManager() const {
    return sysex_.data();
}

TransformerWindow* StudioWindows::transformer() const {
    return transformer_.data();
}

void StudioWindows::positionSignal() {
    // The guarded pointer tests false both before the first opening and after the view was
    // deleted.
    if (mixer_) mixer_->updateOnPositionSignal();
}

void StudioWindows::sysexReceived() {
    if (sysex_) sysex_->refreshLists();
}

void StudioWindows::refreshAll() {
    if (mixer_) mixer_->redrawMixerStrips();
    if (sysex_) sysex_->refreshLists();
    if (transformer_) transformer_->refreshList();
}

void StudioWindows::refreshTransformers() {
    if (transformer_) transformer_->refreshList();
}

void StudioWindows::refreshSysEx() {
    // Stronger than the list refresh after received SysEx: the library itself was built anew, so
    // the manager is told that instead.
    if (sysex_) sysex_->libraryRebuilt();
}

void StudioWindows::tracksChanged() {
    if (mixer_) mixer_->followTracks();
}

void StudioWindows::mixerValuesChanged() {
    if (mixer_) mixer_->redrawChangedStrips();
}

void StudioWindows::portInstrumentsChanged() {
    // Redraws the strips in full, as the knob names may differ although no mixer value changed.
    if (mixer_) mixer_->redrawMixerStrips();
}

}  // namespace trelvo::gui
