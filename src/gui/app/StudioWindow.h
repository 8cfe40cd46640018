#pragma once

#include <functional>

#include <QWidget>

#include "settings/WindowPositions.h"

class QKeyEvent;

namespace trelvo::gui {

// The window around one of the studio faces (mixer, SysEx manager,
// controller transformer): it opens at its slot's box, keeps its box in the
// slot when it closes, and hands the transport keys its face leaves over to
// the program. The tool strip goes into its layout's menu bar slot.
class StudioWindow final : public QWidget {
    Q_OBJECT
public:
    // True when the key was a transport key and was served.
    using KeyHandler = std::function<bool(QKeyEvent* event)>;

    StudioWindow(WindowSlot slot, WindowPositions& positions, KeyHandler keys, QWidget* above);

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
    void keyPressEvent(QKeyEvent* event) override;

private:
    void place();

    WindowSlot slot_;
    WindowPositions& positions_;
    KeyHandler keys_;
    QWidget* above_;
    QWidget* face_ = nullptr;
};

}  // namespace trelvo::gui
