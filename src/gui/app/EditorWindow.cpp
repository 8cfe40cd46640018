/*
 * Gives the editor view a window with its own menu bar and edit session. A menu pick goes to
 * runEditorCommand, whose commands return what has to be redrawn; apply() passes that to the view
 * and, when events or the title changed, on to the rest of the program. showSequence opens the
 * session and has to come before editing, and closing the window ends it. Effects beyond the
 * editor go through the callbacks in links_, which may be unset, and the project's observer.
 */
#include "gui/app/EditorWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenuBar>
#include <QVBoxLayout>

#include "editing/EditorCommands.h"
#include "editing/EditorTitle.h"
#include "gui/app/MenuActions.h"
#include "gui/app/WindowPlacement.h"
#include "gui/editor/EditorTexts.h"
#include "gui/editor/EditorView.h"
#include "gui/widgets/PopupAsker.h"
#include "model/Sequence.h"
#include "model/SequenceCommands.h"
#include "project/Project.h"
#include "settings/WindowPositions.h"

namespace trelvo::gui {

namespace {

// The editor's menu codes.
namespace editorCode {
inline constexpr int kUndo = 300;
inline constexpr int kRedo = 301;
inline constexpr int kDelete = 600;
inline constexpr int kQuantizeStarts = 601;
inline constexpr int kQuantizeEnds = 602;
inline constexpr int kQuantizeNearer = 603;
inline constexpr int kCompressor = 604;
// The five mark codes must stay consecutive and in this order, because runEditorCommand uses their
// distance from kMarkAll as an index.
inline constexpr int kMarkAll = 605;
inline constexpr int kMarkHigher = 606;
inline constexpr int kMarkLower = 607;
inline constexpr int kMarkQuieter = 608;
inline constexpr int kMarkChannel = 609;
inline constexpr int kRepair = 610;
inline constexpr int kAddLane = 700;
inline constexpr int kNothingMarked = 701;
inline constexpr int kReduce = 702;
inline constexpr int kSmooth = 703;
}  // namespace editorCode

// The default box: inside the main window, 80 pixels in from its sides and
// 40 from its top and bottom, at least 400 x 300.
QRect defaultBox(const QWidget* above) {
    // Without a window above, 1280 x 800 at 0, 0 stands in, which gives a box of 1120 x 720 at 80,
    // 40. A main window 500 wide would leave 340, so the width becomes 400.
    const QRect main = above != nullptr ? above->geometry() : QRect(0, 0, 1280, 800);
    return {main.left() + 80, main.top() + 40, std::max(400, main.width() - 160), std::max(300, main.height() - 80)};
}

}  // namespace

// Chooses the sequence the editor works on. One that is no alias is returned as it is; for an
// alias the user picks the original or a real copy, and any other answer gives null, meaning that
// no editor should open.
Sequence* sequenceToEdit(Project& project, Sequence& clicked, Tick& editPosition) {
    if (!clicked.isAlias()) return &clicked;
    const int answer = project.requester().askQuestion(catalogText(text::kAliasQuestion),
                                                        catalogText(text::kAliasButtons));
    if (answer == 1) {
        Sequence& original = *clicked.original;
        // Moves the position by the distance between the two starts, so it stays at the same place
        // in the music. With the original at 960, the alias at 3840 and a position of 4000, it
        // becomes 1120: 160 ticks after the start in both.
        editPosition = editPosition + original.start - clicked.start;
        return &original;
    }
    if (answer == 2) return aliasToRealSequence(project, clicked);
    return nullptr;
}

EditorWindow::EditorWindow(Project& project, WindowPositions& positions, Links links, QWidget* above)
    : QWidget(above, Qt::Window), project_(project), positions_(positions), links_(std::move(links)) {
    setObjectName(QStringLiteral("editorWindow"));
    setAccessibleName(QStringLiteral("Editor window"));
    // Closing deletes the window, so a pointer to it must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bar_ = new QMenuBar(this);
    bar_->setNativeMenuBar(false);
    layout->setMenuBar(bar_);
    view_ = new EditorView(project_, session_, this);
    view_->setKeyImages(links_.whiteKey, links_.blackKey);
    view_->setMouseWheelSwap(links_.wheelSwap);
    layout->addWidget(view_);
    menus_ = std::make_unique<MenuActions>(MenuStrip::Editor, *bar_, [this](int code, bool shift) {
        // Codes the editor does not handle go on to the program's own menu handling, along with
        // the state of shift.
        if (!runEditorCommand(code) && links_.menuPick) links_.menuPick(code, shift);
    });
    // The bar lies inside the window, so its height comes on top of the minimum for the contents.
    setMinimumSize(kMinimumSize.width(), kMinimumSize.height() + bar_->sizeHint().height());
    setFocusProxy(view_);

    connect(view_, &EditorView::songPositionSet, this, [this](Tick position) {
        if (links_.locate) links_.locate(position);
    });
    connect(view_, &EditorView::editPositionFollowed, this, [this] {
        project_.observer().redrawCursorLines();
        project_.observer().redrawMarkerLanes();
    });
    connect(view_, &EditorView::eventsChanged, this, [this] { eventsChanged(); });
    connect(view_, &EditorView::laneAddRequested, this, [this] { runEditorCommand(editorCode::kAddLane); });

    const WindowBox box = positions_[WindowSlot::Editor];
    if (positions_.hasSavedBox(WindowSlot::Editor)) {
        move(box.left, box.top);
        // A saved size below the minimum is raised to it. This reads the minimum set above, so it
        // has to stay after setMinimumSize.
        resize(std::max<int>(box.width, minimumWidth()), std::max<int>(box.height, minimumHeight()));
    } else {
        const QRect fresh = defaultBox(above);
        move(fresh.topLeft());
        resize(fresh.size());
    }
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::showSequence(Sequence& original, Tick editPosition) {
    // The session comes first, since the title below is built from it and the view was constructed
    // on it.
    session_.open(project_, original);
    // The view is placed for the size it shows at.
    if (QLayout* strip = layout()) strip->activate();
    view_->showSequence(editPosition);
    setEditorTitle();
    show();
    raise();
    activateWindow();
    view_->setFocus();
}

void EditorWindow::storeBox() {
    positions_[WindowSlot::Editor] = windowBoxOf(frameGeometry());
}

void EditorWindow::closeEditor() {
    close();
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    // Sounding notes end while the session is still open, and the box is stored while the window
    // still has its place.
    view_->stopSounding();
    session_.close();
    storeBox();
    event->accept();
}

void EditorWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        // A popup of the editor's own keeps the press; anything else ends it.
        if (QApplication::activePopupWidget() == nullptr) view_->stopSounding();
    }
}

void EditorWindow::keyPressEvent(QKeyEvent* event) {
    if (links_.passKey) links_.passKey(event);
}

void EditorWindow::setEditorTitle() {
    setWindowTitle(QString::fromStdString(editorTitle(project_, session_)));
}

void EditorWindow::cursorsMoved() {
    view_->cursorsMoved();
}

void EditorWindow::playerStateChanged() {
    // A note held in the editor does not sound on across a change of the player's state.
    view_->stopSounding();
}

void EditorWindow::projectChanged() {
    // With no open session there is no sequence to name in the title or to redraw.
    if (!session_.isOpen()) return;
    setEditorTitle();
    view_->redraw(EditorRedraw::Events);
}

QPoint EditorWindow::popupPoint() const {
    return QCursor::pos();
}

// Reached from the view's own signal and from apply(), so edits by mouse and by menu update the
// flagged rows, the title and the session's listeners alike.
void EditorWindow::eventsChanged() {
    project_.observer().redrawFlaggedRows();
    setEditorTitle();
    if (links_.sessionChanged) links_.sessionChanged();
}

void EditorWindow::apply(unsigned redraw) {
    const auto what = static_cast<EditorRedraw>(redraw);
    view_->redraw(what);
    // A change of the title alone also counts as a change here; other redraws stay within the
    // view.
    if (includes(what, EditorRedraw::Events) || includes(what, EditorRedraw::Title)) eventsChanged();
}

// Returns whether the code is one of the editor's, not whether anything changed. False sends the
// pick on to links_.menuPick, so a new editor command has to return true even when it does
// nothing.
bool EditorWindow::runEditorCommand(int code) {
    using namespace editorCode;
    const auto done = [this](EditorRedraw what) { apply(static_cast<unsigned>(what)); };
    switch (code) {
        case kUndo:
            done(undoCommand(project_, session_));
            return true;
        case kRedo:
            done(redoCommand(project_, session_));
            return true;
        case kDelete:
            done(deleteCommand(project_, session_, DeleteTrigger::Menu));
            return true;
        case kQuantizeStarts:
        case kQuantizeEnds:
        case kQuantizeNearer: {
            const QuantizeMode mode = code == kQuantizeStarts ? QuantizeMode::Starts
                                      : code == kQuantizeEnds ? QuantizeMode::Ends
                                                              : QuantizeMode::StartsNearer;
            // The grid is the one kept in the project's editor view, so it is saved and loaded
            // with the project.
            done(quantizeCommand(project_, session_, mode, project_.editorView.gridExponent));
            return true;
        }
        case kMarkAll:
        case kMarkHigher:
        case kMarkLower:
        case kMarkQuieter:
        case kMarkChannel: {
            const MarkRule rules[] = {MarkRule::All, MarkRule::HigherAndSame, MarkRule::LowerAndSame,
                                      MarkRule::Quieter, MarkRule::SameChannel};
            // For kMarkQuieter, 608 - 605 is 3, which picks MarkRule::Quieter. The table has to
            // follow the order of the codes.
            done(markNotesCommand(project_, session_, rules[code - kMarkAll]));
            return true;
        }
        case kRepair:
            done(repairNotesCommand(project_, session_));
            return true;
        case kNothingMarked:
            done(nothingMarkedCommand(session_));
            return true;
        case kSmooth:
            done(smoothCommand(project_, session_));
            return true;
        case kCompressor:
            // Still true: the code belongs to the editor and must not reach the main menu handling
            // just because no popup can be shown.
            if (links_.popups == nullptr || !session_.isOpen()) return true;
            links_.popups->askCompressor(popupPoint(), compressor_,
                                         [this](const CompressorSettings& settings, bool okay) {
                                             // The settings are kept even without okay, so the
                                             // next popup starts from them; the compressor itself
                                             // runs on okay alone.
                                             compressor_ = settings;
                                             if (okay) apply(static_cast<unsigned>(
                                                 compressorCommand(project_, session_, settings)));
                                         });
            return true;
        case kReduce:
            if (links_.popups == nullptr || !session_.isOpen()) return true;
            links_.popups->askGrid(popupPoint(), QuantizeGrids::SixteenthToTwoFiftySixth, [this](int grid) {
                apply(static_cast<unsigned>(reduceCommand(project_, session_, grid)));
            });
            return true;
        case kAddLane:
            if (links_.popups == nullptr || !session_.isOpen()) return true;
            // Comes from the menu and from the view's laneAddRequested signal. The popup gets the
            // session's controller table, and the lane is added once a controller is chosen.
            links_.popups->askController(popupPoint(), session_.controllerTable(), [this](int controller) {
                apply(static_cast<unsigned>(addLaneCommand(session_, controller)));
            });
            return true;
        default:
            return false;
    }
}

}  // namespace trelvo::gui
