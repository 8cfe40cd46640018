/*
 * Lays out one button per entry of the shared layout and turns a click into a result, which choose
 * stores before it closes the popup through cancel or commit.
 */
#include "gui/widgets/QuantizePopup.h"

#include <QPushButton>

namespace trelvo::gui {

GridPopup::GridPopup(QuantizeGrids grids, QWidget* parent)
    : PopupWindow(QSize(kQuantizePopupWidth, kQuantizePopupHeight), parent), grids_(grids) {
    setAccessibleName(QStringLiteral("Quantize popup"));
    const auto layout = quantizePopupButtons(grids);
    for (int i = 0; i < kQuantizePopupButtons; ++i) {
        const PopupButton& b = layout[static_cast<std::size_t>(i)];
        // The label is passed with its length, so it needs no terminating NUL.
        auto* button = new QPushButton(
            QString::fromUtf8(b.label.data(), static_cast<qsizetype>(b.label.size())), this);
        button->setGeometry(b.left, b.top, b.width, b.height);
        button->setFocusPolicy(Qt::NoFocus);
        // The index is captured by value because the loop variable is gone when a click arrives.
        connect(button, &QPushButton::clicked, this, [this, i] { choose(i); });
        buttons_[static_cast<std::size_t>(i)] = button;
    }
}

void GridPopup::choose(int index) {
    result_ = quantizePopupResult(grids_, index);
    if (result_ == kQuantizePopupCancelled) {
        cancel();
    } else {
        commit();
    }
}

}  // namespace trelvo::gui
