/*
 * Holds the main window together: it creates the arrange view with the two panels on it, and turns
 * Qt's events into calls of the handlers it was given. A key press goes through plainKeyOf and
 * mainWindowKey and leaves as a KeyCommand; closing and dropped files are handed on in the same
 * way, so the window itself decides none of them. In the other direction the refresh methods pass
 * changes down to the view and the panels. The panels are placed by hand from the arrange layout,
 * which is why resizes of the view are watched.
 */
#include "gui/app/MainWindow.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QMenuBar>

#include "gui/arrange/ArrangeView.h"
#include "gui/draw/ImageLibrary.h"
#include "gui/transport/InfoPanel.h"
#include "gui/transport/InfoPanelEdits.h"
#include "gui/widgets/PositionDisplays.h"
#include "gui/transport/TransportBar.h"
#include "project/Project.h"

namespace trelvo::gui {

std::optional<PlainKey> plainKeyOf(int qtKey) {
    // Qt's codes for 1 to 9 are consecutive, as are the digits in PlainKey, so the offset carries
    // over: Qt::Key_3 is 2 past Key_1 and gives Digit3.
    if (qtKey >= Qt::Key_1 && qtKey <= Qt::Key_9)
        return static_cast<PlainKey>(static_cast<int>(PlainKey::Digit1) + (qtKey - Qt::Key_1));
    switch (qtKey) {
        case Qt::Key_0: return PlainKey::Digit0;
        case Qt::Key_Asterisk: return PlainKey::Star;
        case Qt::Key_Plus: return PlainKey::Plus;
        case Qt::Key_Minus: return PlainKey::Minus;
        case Qt::Key_BracketLeft: return PlainKey::BracketLeft;
        case Qt::Key_BracketRight: return PlainKey::BracketRight;
        case Qt::Key_Slash: return PlainKey::Slash;
        case Qt::Key_PageUp: return PlainKey::PageUp;
        case Qt::Key_PageDown: return PlainKey::PageDown;
        case Qt::Key_Space: return PlainKey::Space;
        case Qt::Key_Return:
        case Qt::Key_Enter: return PlainKey::Return;
        case Qt::Key_Delete: return PlainKey::Delete;
        case Qt::Key_Up: return PlainKey::CursorUp;
        case Qt::Key_Down: return PlainKey::CursorDown;
        case Qt::Key_Left: return PlainKey::CursorLeft;
        case Qt::Key_Right: return PlainKey::CursorRight;
        default: return std::nullopt;
    }
}

// The panels take arrange_ as their parent, so arrange_ has to be declared before them in the
// class: members are initialised in declaration order, whatever the order written here.
MainWindow::MainWindow(Project& project, KeyboardLayout layout, Handlers handlers, Panels panels)
    : layout_(layout),
      handlers_(std::move(handlers)),
      arrange_(new ArrangeView(project, this)),
      infoPanel_(new InfoPanel(project, panels.ask, arrange_)),
      transportBar_(new TransportBar(project, panels.transport, panels.images, arrange_)) {
    arrange_->setHeaderImages(headerImages(panels.images));
    arrange_->setPopups(panels.ask);
    // The loop shows in the transport bar.
    connect(arrange_, &ArrangeView::loopEdited, this, [this] { refreshTransport(); });
    // From here on a resize of the view calls placePanels, which uses both panels; they already
    // exist at this point.
    arrange_->installEventFilter(this);
    // Plain keys belong to the window, not to a button, scroller or slider
    // that took the focus.
    for (QWidget* child : arrange_->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
    // Set after the loop, which covers only the view's descendants at this moment, the panels'
    // included. A child widget added later keeps its own focus policy and could take the plain
    // keys.
    arrange_->setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("mainWindow"));
    setAccessibleName(QStringLiteral("Trelvo"));
    setCentralWidget(arrange_);
    // The pick comes from handlers_, since the constructor's parameter has been moved from by now.
    menus_ = std::make_unique<MenuActions>(MenuStrip::Main, *menuBar(), handlers_.menuPick);
    menuBar()->setNativeMenuBar(false);
    // The Undo action knows the menus it was put in, so the Edit menu is found through it rather
    // than by title or position. The signal goes out before the menu shows, which leaves the
    // receiver time to update the entries.
    if (QAction* undo = menus_->action(code::kUndo)) {
        for (QObject* holder : undo->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(holder))
                connect(menu, &QMenu::aboutToShow, this, &MainWindow::historyEntriesWanted);
    }
    // The minimum height covers the menu bar too: with a bar of 22 pixels the view needs at least
    // 218 of the 240.
    arrange_->setMinimumSize(kMinimumWidth, kMinimumHeight - menuBar()->sizeHint().height());
    setFocusProxy(arrange_);
    setAcceptDrops(true);
    placePanels();
}

// The info panel and the transport bar keep their rows above the bottom
// edge as the window's height changes.
void MainWindow::placePanels() {
    const ArrangeLayout l = arrange_->layout();
    infoPanel_->move(l.infoPanelRect().topLeft());
    transportBar_->move(l.transportBarRect().topLeft());
}

// The arrange rows are refitted to the window when it shows and whenever
// it is resized while shown; a view resized on its own keeps its rows.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == arrange_ && event->type() == QEvent::Resize) {
        placePanels();
        // Before the window is shown only the panels move; showEvent fits the rows afterwards. The
        // event is passed on below, so the view still handles its own resize.
        if (isVisible()) arrange_->fitRows();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    arrange_->fitRows();
}

PositionDisplays& MainWindow::positionDisplays() {
    return arrange_->positionDisplays();
}

MainWindow::~MainWindow() = default;

void MainWindow::refreshPosition() {
    arrange_->songPositionChanged();
}

void MainWindow::refreshMarkers() {
    arrange_->positionDisplays().refreshMarkers();
    arrange_->songPositionChanged();
}

void MainWindow::refreshInfo(unsigned sections) {
    infoPanel_->redrawSections(sections);
}

void MainWindow::refreshTransport() {
    transportBar_->updateTransportToggles();
}

void MainWindow::showTransportState(bool playing, bool recording) {
    transportBar_->showTransportState(playing, recording);
}

// Play and Rec are not set from a player state here; that arrives separately through
// showTransportState.
void MainWindow::refreshAll() {
    arrange_->positionDisplays().followColumnWidth();
    arrange_->redrawArrange(true, true);
    refreshMarkers();
    refreshInfo(0);
    refreshTransport();
}

// Without a closeRequested handler the event is ignored and the window stays open.
void MainWindow::closeEvent(QCloseEvent* event) {
    // Quitting is the shell's decision (it asks first).
    if (handlers_.closeRequested && handlers_.closeRequested()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const std::optional<PlainKey> key = plainKeyOf(event->key());
    // Shift is left out of this mask because it selects the second meaning of the cursor keys, and
    // many keyboards need it to type a star or a plus. Combinations with Ctrl, Alt or Meta go to
    // Qt.
    if (!key || (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    const KeyCommand command = mainWindowKey(*key, layout_, (mods & Qt::ShiftModifier) != 0);
    // A known key can still lack a command in the current layout, such as Slash in Classic; it is
    // then treated like an unknown key.
    if (command.action == KeyAction::None) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    if (handlers_.key) handlers_.key(command);
    event->accept();
}

}  // namespace trelvo::gui

namespace trelvo::gui {

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Qt delivers a drop only after the drag was accepted here, so this test decides which drags
    // can be dropped at all. Only the first URL counts.
    if (!urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile()) return;
    event->acceptProposedAction();
    // The handler receives a plain path in UTF-8, not a file URL.
    if (handlers_.fileDropped) handlers_.fileDropped(urls.front().toLocalFile().toStdString());
}

}  // namespace trelvo::gui
