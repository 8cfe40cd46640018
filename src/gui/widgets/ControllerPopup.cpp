/*
 * Fills the list so that a row's index is its controller number, which lets takeValue() use the
 * current row directly as the result. Sorting or filtering the list would break that.
 */
#include "gui/widgets/ControllerPopup.h"

#include <QHideEvent>
#include <QListWidget>

#include "editing/ControllerLanes.h"

namespace trelvo::gui {

ControllerPopup::ControllerPopup(const ControllerTable* names, QWidget* parent)
    : PopupWindow(QSize(200, 240), parent), list_(new QListWidget(this)) {
    setAccessibleName(QStringLiteral("Controller popup"));
    list_->setGeometry(2, 2, 196, 236);
    for (int number = 0; number < 128; ++number) {
        const std::string label = laneLabel(static_cast<LaneKind>(number), names);
        list_->addItem(QStringLiteral("%1 %2").arg(number).arg(QString::fromStdString(label)));
    }
    list_->setCurrentRow(0);
    connect(list_, &QListWidget::itemActivated, this, [this] { commit(); });
    watchKeys(list_);
    setEditor(list_);
}

void ControllerPopup::takeValue() {
    result_ = list_->currentRow();
}

// Cancels first, since the base class would commit an open popup and so choose the highlighted
// row.
void ControllerPopup::hideEvent(QHideEvent* event) {
    if (outcome() == Outcome::Open) cancel();
    PopupWindow::hideEvent(event);
}

}  // namespace trelvo::gui
