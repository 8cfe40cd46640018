/*
 * A top-level window that holds one face and takes its place and size from a slot in the shared
 * window positions. Setting the face also places the window, and closing it writes the current box
 * back into the slot. The positions are held by reference and have to outlive the window, which
 * deletes itself once closed.
 */
#include "gui/app/StudioWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QVBoxLayout>

#include "gui/app/WindowPlacement.h"

namespace trelvo::gui {

namespace {

constexpr QPoint kMixerOffset{80, 40};

}  // namespace

StudioWindow::StudioWindow(WindowSlot slot, WindowPositions& positions, QWidget* above)
    : QWidget(above, Qt::Window), slot_(slot), positions_(positions), above_(above) {
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void StudioWindow::setFace(QWidget* face) {
    face_ = face;
    layout()->addWidget(face);
    // Placed only now, because without a saved box the size comes from the face in the layout.
    place();
}

void StudioWindow::place() {
    const WindowBox box = positions_[slot_];
    if (positions_.hasSavedBox(slot_)) {
        move(box.left, box.top);
        if (windowSizeKind(slot_) == WindowSizeKind::Inner) {
            resize(box.width, box.height);
        } else {
            // The outer size less the frame. Qt knows a window's frame only
            // once it is shown; the main window's has the same decorations.
            QSize frame(0, 0);
            if (above_ != nullptr && above_->isVisible())
                frame = above_->frameGeometry().size() - above_->size();
            // With a saved outer box of 800 x 600 and a frame of 8 x 30, the inside becomes 792 x
            // 570. While the main window is hidden the frame counts as 0 x 0. The floor of 1 keeps
            // a tiny box from giving an empty size.
            resize(std::max(box.width - frame.width(), 1), std::max(box.height - frame.height(), 1));
        }
        return;
    }
    adjustSize();
    if (slot_ == WindowSlot::Mixer && above_ != nullptr) {
        move(above_->frameGeometry().topLeft() + kMixerOffset);
    } else {
        // A negative top would put the title bar above the screen's edge.
        move(box.left, std::max<int>(box.top, 0));
    }
}

WindowBox StudioWindow::box() const {
    const QRect frame = frameGeometry();
    if (windowSizeKind(slot_) == WindowSizeKind::Outer) return windowBoxOf(frame);
    return windowBoxOf(QRect(frame.topLeft(), size()));
}

void StudioWindow::closeEvent(QCloseEvent* event) {
    // The signal comes first, so its receivers still find the face in place.
    Q_EMIT closing();
    positions_[slot_] = box();
    event->accept();
}

}  // namespace trelvo::gui
