#pragma once

#include <QWidget>

#include "settings/WindowPositions.h"

namespace trelvo::gui {

// The window around one of the studio faces (mixer, SysEx manager,
// controller transformer): it opens at its slot's box and keeps its box in
// the slot when it closes. The tool strip goes into its layout's menu bar
// slot; the tool windows hand the keys it leaves over to the transport.
class StudioWindow final : public QWidget {
    Q_OBJECT
public:
    StudioWindow(WindowSlot slot, WindowPositions& positions, QWidget* above);

    // Puts the face in and opens at the slot's box: a dialog's box holds its
    // inner size, the mixer's its outer one; the mixer's first opening lies
    // 80 pixels right of and 40 below the main window's corner.
    void setFace(QWidget* face);
    QWidget* face() const { return face_; }

    // The box the slot keeps for this window now.
    WindowBox box() const;

Q_SIGNALS:
    // The close gadget, before the box is kept and the window goes.
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void place();

    WindowSlot slot_;
    WindowPositions& positions_;
    QWidget* above_;
    QWidget* face_ = nullptr;
};

}  // namespace trelvo::gui
