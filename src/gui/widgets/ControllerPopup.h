#pragma once

#include "gui/widgets/PopupWindow.h"

class QListWidget;

namespace trelvo {
struct ControllerTable;
}

namespace trelvo::gui {

// The controller choice of Controller > "Add...": the 128 controllers with
// the names of the track's instrument ("(Contr. %d)" without one). Return or
// a double-click chooses; Escape and leaving choose nothing.
class ControllerPopup final : public PopupWindow {
    Q_OBJECT

public:
    explicit ControllerPopup(const ControllerTable* names, QWidget* parent = nullptr);

    QListWidget* list() const { return list_; }
    // The chosen controller once committed.
    int result() const { return result_; }

protected:
    void takeValue() override;
    void hideEvent(QHideEvent* event) override;

private:
    QListWidget* list_;
    int result_ = -1;
};

}  // namespace trelvo::gui
