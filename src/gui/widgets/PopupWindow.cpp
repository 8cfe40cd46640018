/*
 * Takes a popup from popUp() to the closed signal through one gate, finish(), where keys, the
 * commit gestures of derived classes and hiding from outside all end. The outcome leaves Open once
 * and is never set back, so a popup object serves a single question.
 */
#include "gui/widgets/PopupWindow.h"

#include <algorithm>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/GuiFont.h"
#include "gui/draw/PenTable.h"

namespace trelvo::gui {

PopupWindow::PopupWindow(QSize size, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setFixedSize(size);
    setFont(guiFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, PenTable::standard().color(PenTable::kBackground));
    setPalette(colours);
    setAutoFillBackground(true);
}

void PopupWindow::popUp(QPoint globalPosition) {
    QRect box(globalPosition, size());
    const QScreen* screen = QGuiApplication::screenAt(globalPosition);
    // A point that lies on no screen falls back to the primary one.
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect room = screen->availableGeometry();
        // With a room from 0 to 1919 and a popup 200 wide, a left edge of 1800 moves to 1720. The
        // inner max keeps the upper bound from dropping below the lower one, which std::clamp
        // requires; a popup wider than the room is aligned to its left edge.
        box.moveLeft(std::clamp(box.left(), room.left(), std::max(room.left(), room.right() - width() + 1)));
        box.moveTop(std::clamp(box.top(), room.top(), std::max(room.top(), room.bottom() - height() + 1)));
    }
    move(box.topLeft());
    show();
    activateWindow();
    if (editor_ != nullptr) editor_->setFocus(Qt::PopupFocusReason);
}

void PopupWindow::open(PopupWindow* popup, QPoint globalPosition, std::function<void()> committed) {
    // The callback runs before the popup is released, so it can still read the result. Deletion is
    // deferred because closed is emitted from inside the popup's own finish().
    connect(popup, &PopupWindow::closed, popup, [popup, committed = std::move(committed)] {
        if (popup->outcome() == Outcome::Committed && committed) committed();
        popup->deleteLater();
    });
    popup->popUp(globalPosition);
}

void PopupWindow::commit() {
    finish(Outcome::Committed);
}

void PopupWindow::cancel() {
    finish(Outcome::Cancelled);
}

void PopupWindow::finish(Outcome outcome) {
    if (outcome_ != Outcome::Open) return;
    // Set before hide(), which triggers hideEvent() at once: with the outcome still Open, that
    // would commit a popup being cancelled.
    outcome_ = outcome;
    if (outcome == Outcome::Committed) takeValue();
    hide();
    Q_EMIT closed();
}

void PopupWindow::watchKeys(QWidget* editor) {
    editor->installEventFilter(this);
}

// The filter sees a key before the watched editor does, and returning true keeps the editor from
// handling it as well.
bool PopupWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            cancel();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PopupWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        cancel();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        commit();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void PopupWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    prepareGuiPainter(painter);
    frameOut(painter, 0, 0, width() - 1, height() - 1);
}

// Closed from outside (a click elsewhere, the application deactivated):
// the edit is kept.
void PopupWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (outcome_ == Outcome::Open) finish(Outcome::Committed);
}

}  // namespace trelvo::gui
