/*
 * Shows the title picture in one of two modes, fixed at construction, which decide the window
 * flags, the text and what closes it. open() makes the start-up window and passes ownership to its
 * caller, who has to close it. showAboutBox() makes the About window, which works without a
 * picture and deletes itself on closing.
 */
#include "gui/draw/TitleWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include "gui/draw/AboutBox.h"
#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/ImageLibrary.h"
#include "gui/draw/PenTable.h"

#ifndef TRELVO_VERSION_SHORT
#error "TRELVO_VERSION_SHORT (major.minor) comes from the build"
#endif

namespace trelvo::gui {

namespace {

constexpr int kTextLeft = 13;
constexpr int kTextRight = 300;

Qt::WindowFlags flagsFor(TitleWindow::Mode mode) {
    // The About box behaves as a popup: a click anywhere closes it, as does
    // another window becoming active.
    if (mode == TitleWindow::Mode::About) return Qt::Popup | Qt::FramelessWindowHint;
    return Qt::SplashScreen | Qt::FramelessWindowHint;
}

}  // namespace

QString aboutVersionLine() {
    // The version macro has to expand to a string literal, because QStringLiteral accepts nothing
    // else.
    return QStringLiteral("Version %1 (for Linux)").arg(QStringLiteral(TRELVO_VERSION_SHORT));
}

TitleWindow::TitleWindow(QImage picture, Mode mode, QWidget* parent)
    : QWidget(parent, flagsFor(mode)), picture_(std::move(picture)), mode_(mode) {
    setWindowTitle(QStringLiteral("Morvessa Trelvo"));
    setAccessibleName(mode == Mode::About ? QStringLiteral("About Trelvo")
                                          : QStringLiteral("Trelvo title"));
    // Qt no longer clears the background, so paintEvent must cover the whole window, with the
    // picture or with the raised box.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tests the member: the parameter has already been moved from.
    if (picture_.isNull()) {
        setFixedSize(kBareAboutWidth, kBareAboutHeight);
    } else {
        setFixedSize(picture_.size());
    }
}

std::unique_ptr<TitleWindow> TitleWindow::open(const ProgramPaths& paths) {
    QImage picture = ImageLibrary::loadTitlePicture(paths);
    if (picture.isNull()) return nullptr;
    auto window = std::make_unique<TitleWindow>(std::move(picture), Mode::StartUp);
    // The constructor has fixed the size, so the window can be centred before it first appears.
    window->centreOn(nullptr);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void TitleWindow::centreOn(const QWidget* widget) {
    const QScreen* screen = widget != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    QRect box(QPoint(0, 0), size());
    // Uses the full screen, panels included: a 320 x 56 window on a 1920 x 1080 screen at the
    // origin lands at (800, 512).
    box.moveCenter(screen->geometry().center());
    move(box.topLeft());
}

void TitleWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    prepareGuiPainter(painter);
    if (picture_.isNull()) {
        // The primitives include their end points, hence the width and height less one.
        raisedBox(painter, PenTable::kBackground, 0, 0, 0, width() - 1, height() - 1);
    } else {
        painter.drawImage(0, 0, picture_);
    }
    if (mode_ != Mode::About) return;
    setBold(painter, true);
    drawText(painter, PenTable::kDark, kTextLeft, 20, u"Trelvo", kTextRight);
    // Bold is meant for the name alone; the two lines below need the plain font back.
    setBold(painter, false);
    drawText(painter, PenTable::kDark, kTextLeft, 32, u"Midi Sequencer", kTextRight);
    drawText(painter, PenTable::kDark, kTextLeft, 44, aboutVersionLine(), kTextRight);
}

void TitleWindow::mousePressEvent(QMouseEvent* event) {
    // Accepted in both modes, but a click leaves the start-up window open.
    event->accept();
    if (mode_ == Mode::About) close();
}

void TitleWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The visibility test keeps a window that is not yet shown, or already hidden, from being
    // closed by an activation change.
    if (event->type() == QEvent::ActivationChange && mode_ == Mode::About && isVisible() &&
        !isActiveWindow())
        close();
}

TitleWindow* showAboutBox(QWidget* parent, const ProgramPaths& paths) {
    auto* window =
        new TitleWindow(ImageLibrary::loadTitlePicture(paths), TitleWindow::Mode::About, parent);
    // The returned pointer dangles once the box closes, so callers must neither delete it
    // afterwards nor keep it unguarded.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->centreOn(parent);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace trelvo::gui
