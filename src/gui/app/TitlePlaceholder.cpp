/*
 * Draws a fixed-size grey title box with the program's name and version, centred on a screen. The
 * closeOnClick flag given to the constructor decides the box's whole lifetime: with it, a click or
 * lost activation closes and deletes the box; without it, the owner must close it.
 */
#include "gui/app/TitlePlaceholder.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace trelvo::gui {

TitlePlaceholder::TitlePlaceholder(bool closeOnClick, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), closeOnClick_(closeOnClick) {
    setObjectName(QStringLiteral("titleWindow"));
    setWindowTitle(QStringLiteral("Trelvo"));
    setAccessibleName(QStringLiteral("Trelvo title"));
    // With closeOnClick set, closing also deletes the object, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose, closeOnClick);
    setFixedSize(kWidth, kHeight);
    const QScreen* screen = parent != nullptr && parent->screen() != nullptr
                                ? parent->screen()
                                : QGuiApplication::primaryScreen();
    // On a 1920 by 1080 screen at the origin the centres are (959, 539) and (199, 119), which puts
    // the corner at (760, 420).
    if (screen != nullptr) move(screen->geometry().center() - rect().center());
}

void TitlePlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xaa, 0xaa, 0xaa));
    painter.setPen(Qt::white);
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(Qt::black);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    QFont font(QStringLiteral("Nimbus Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 90, width(), 16), Qt::AlignHCenter, QStringLiteral("Trelvo"));
    font.setBold(false);
    painter.setFont(font);
    painter.drawText(QRect(0, 108, width(), 16), Qt::AlignHCenter,
                     QStringLiteral("Midi Sequencer"));
    painter.drawText(QRect(0, 126, width(), 16), Qt::AlignHCenter,
                     QStringLiteral("Version " TRELVO_VERSION " (for Linux)"));
}

void TitlePlaceholder::mousePressEvent(QMouseEvent*) {
    if (closeOnClick_) close();
}

void TitlePlaceholder::changeEvent(QEvent* event) {
    // ActivationChange arrives on gaining activation too, hence the isActiveWindow test. Deletion
    // on close is deferred, so the base class call below still has a live object.
    if (closeOnClick_ && event->type() == QEvent::ActivationChange && !isActiveWindow()) close();
    QWidget::changeEvent(event);
}

}  // namespace trelvo::gui
