#pragma once

#include <array>

#include "editing/QuantizePopup.h"
#include "gui/widgets/PopupWindow.h"

class QPushButton;

namespace trelvo::gui {

// The quantize popup: Cancel over five grid buttons at the positions of
// quantizePopupButtons, in a bevelled frame. A grid button chooses and
// closes; Cancel, Escape and leaving the popup choose nothing (0).
class GridPopup final : public PopupWindow {
    Q_OBJECT

public:
    explicit GridPopup(QuantizeGrids grids, QWidget* parent = nullptr);

    // Index 0 is Cancel, 1..5 the grids from the coarsest.
    QPushButton* button(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }
    // The chosen grid exponent, 0 for none.
    int result() const { return result_; }

private:
    void choose(int index);

    QuantizeGrids grids_;
    std::array<QPushButton*, kQuantizePopupButtons> buttons_{};
    int result_ = kQuantizePopupCancelled;
};

}  // namespace trelvo::gui
