/*
 * Keeps one tool window per command code and one editor window for the program. Opening raises a
 * visible window, else asks the maker for one, and falls back to an empty window with a menu strip
 * when the maker gives none. The map entry pairs the window with the menu actions on its bar; the
 * window is held by a guarded pointer because it deletes itself on close. Keys that a window's
 * controls leave over reach the relay through one shared event filter.
 */
#include "gui/app/ToolWindows.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

#include "catalog/Catalog.h"
#include "catalog/MessageFormat.h"
#include "gui/app/WindowPlacement.h"
#include "project/Project.h"

namespace trelvo::gui {

namespace {

int titleOf(int commandCode) {
    switch (commandCode) {
        case 101: return 100;  // Environment...
        case 207: return 110;  // Settings...
        case 208: return 111;  // SysEx Manager...
        case 209: return 112;  // Mixer...
        default: return 113;   // Controller Transformer...
    }
}

QString windowTitle(int commandCode) {
    QString title = QString::fromUtf8(catalogText(titleOf(commandCode)).data());
    // The menu entry's text serves as the title, without the dots that announce a window:
    // "Mixer..." becomes "Mixer".
    if (title.endsWith(QStringLiteral("..."))) title.chop(3);
    return title;
}

// A window of the main window's with a menu strip over an empty face.
QWidget* stripWindow(QWidget* above, const QString& name, QMenuBar*& bar) {
    auto* window = new QWidget(above, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setObjectName(name);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    bar = new QMenuBar(window);
    // Keeps the bar inside the window on platforms that would move it to a global menu bar.
    bar->setNativeMenuBar(false);
    layout->setMenuBar(bar);
    layout->addWidget(new QLabel(window));
    return window;
}

// Hands the keys that reach a tool window itself, none of its controls
// having taken them, to the relay.
class KeyWatcher final : public QObject {
public:
    // Keeps a reference to the owner's relay, not a copy, so a relay set after the watcher was
    // made is used too.
    explicit KeyWatcher(const ToolWindows::KeyRelay& relay) : relay_(relay) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !relay_) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Qt passes an unaccepted key press up from parent to parent, so what arrives at the
        // window itself is what the controls left over. Presses on their way to a child widget
        // pass through untouched.
        if (!widget->isWindow()) return false;
        // True ends the event here; false lets the window handle it as usual.
        return relay_(*static_cast<QKeyEvent*>(event));
    }

private:
    const ToolWindows::KeyRelay& relay_;
};

}  // namespace

ToolWindows::~ToolWindows() {
    closeAll();
}

WindowSlot ToolWindows::slotOf(int commandCode) {
    switch (commandCode) {
        case 101: return WindowSlot::Environment;
        case 207: return WindowSlot::ProjectSettings;
        case 208: return WindowSlot::SysExManager;
        case 209: return WindowSlot::Mixer;
        default: return WindowSlot::ControllerTransformer;
    }
}

void ToolWindows::watchKeys(QWidget& window) {
    // Made on first use and shared by the watched windows. Qt drops a deleted filter object from
    // the objects it watched, so the windows may outlive it.
    if (!keyWatcher_) keyWatcher_ = std::make_unique<KeyWatcher>(keyRelay_);
    window.installEventFilter(keyWatcher_.get());
}

QWidget* ToolWindows::window(int commandCode) const {
    const auto found = open_.find(commandCode);
    // Null both for a command never opened and for a window since deleted, whose entry may still
    // be in the map.
    return found == open_.end() ? nullptr : found->second.window.data();
}

void ToolWindows::open(int commandCode, QWidget* above) {
    // A window closed a moment ago waits to be deleted: a new one opens.
    if (QWidget* shown = window(commandCode); shown != nullptr && shown->isVisible()) {
        shown->raise();
        shown->activateWindow();
        return;
    }
    if (QWidget* made = maker_ ? maker_(commandCode, above) : nullptr) {
        auto* bar = new QMenuBar(made);
        bar->setNativeMenuBar(false);
        if (made->layout() != nullptr) made->layout()->setMenuBar(bar);
        // Assigning replaces the entry of an earlier window of this command, along with its menu
        // actions.
        open_[commandCode] = Open{made, std::make_unique<MenuActions>(MenuStrip::Tool, *bar, pick_)};
        watchKeys(*made);
        made->show();
        made->raise();
        made->activateWindow();
        return;
    }
    // A tool window of the main window's: it stays above it, also on the
    // program's own screen.
    QMenuBar* bar = nullptr;
    QWidget* tool = stripWindow(above, QStringLiteral("toolWindow%1").arg(commandCode), bar);
    tool->setWindowTitle(windowTitle(commandCode));
    Open entry{tool, std::make_unique<MenuActions>(MenuStrip::Tool, *bar, pick_)};
    const WindowSlot slot = slotOf(commandCode);
    const WindowBox box = positions_[slot];
    // The size for a first opening; a saved box overrides it below.
    tool->resize(320, 200);
    if (positions_.hasSavedBox(slot)) {
        tool->move(box.left, box.top);
        tool->resize(box.width, box.height);
    } else {
        // Without a main window the empty rectangle stands in, so the default places count from
        // the point 0, 0.
        const QRect main = above != nullptr ? above->frameGeometry() : QRect();
        tool->move(slot == WindowSlot::Mixer ? mixerDefaultPlace(main) : dialogDefaultPlace(box, main));
    }
    open_[commandCode] = std::move(entry);
    watchKeys(*tool);
    tool->show();
}

void ToolWindows::openEditor(Project& project, Sequence& sequence, QWidget* above) {
    Tick position = project.editPosition;
    // Null means that there is nothing to edit, and an open editor then stays as it is. The
    // sequence that comes back may be another than the one asked for, so it is the one shown.
    Sequence* edited = sequenceToEdit(project, sequence, position);
    if (edited == nullptr) return;
    // The guarded pointer is null again once an editor was deleted, so a new one is made then;
    // otherwise the open one changes its sequence.
    if (editor() == nullptr) editor_ = new EditorWindow(project, positions_, editorLinks_, above);
    editor_->showSequence(*edited, position);
}

void ToolWindows::closeEditorFor(const Sequence& sequence) {
    // Without an editor the edited sequence is null, which equals no sequence's address, so
    // editor_ is not used below while empty.
    if (editedSequence() != &sequence) return;
    editor_->closeEditor();
}

void ToolWindows::storeBoxes() {
    for (auto& [commandCode, entry] : open_) {
        // The entry of a deleted window stays in the map; its slot keeps the box it had.
        if (!entry.window) continue;
        // Dialog windows keep their inner size, the mixer its outer one.
        const WindowSlot slot = slotOf(commandCode);
        const QRect frame = entry.window->frameGeometry();
        const QSize inner = entry.window->size();
        positions_[slot] = windowSizeKind(slot) == WindowSizeKind::Outer
                               ? windowBoxOf(frame)
                               : windowBoxOf(QRect(frame.topLeft(), inner));
    }
    if (editor() != nullptr) positions_[WindowSlot::Editor] = windowBoxOf(editor_->frameGeometry());
}

// The empty strip windows don't write their boxes when they close, so storeBoxes has to run before
// this if those are to be kept. Calling it again is harmless: the map and the editor pointer are
// empty by then.
void ToolWindows::closeAll() {
    for (auto& [commandCode, entry] : open_) {
        if (entry.window) entry.window->close();
    }
    open_.clear();
    if (editor() != nullptr) editor_->closeEditor();
    editor_.clear();
}

}  // namespace trelvo::gui
