#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "gui/app/EditorWindow.h"
#include "gui/app/MenuActions.h"
#include "settings/WindowPositions.h"

namespace trelvo {
class Project;
struct Sequence;
}  // namespace trelvo

class QKeyEvent;

namespace trelvo::gui {

// The tool windows of the Program and Project menus (environment, project
// settings, SysEx manager, mixer, controller transformer), each with the
// tool strip. Until their own windows exist each is an empty window of its
// title; opening one that is open brings it to the front. The editor is the
// one EditorWindow, reused for every sequence.
class ToolWindows {
public:
    // Builds the window of a command, placed at its box, with a layout whose
    // menu bar slot is free for the tool strip; none leaves the empty window.
    using WindowMaker = std::function<QWidget*(int commandCode, QWidget* above)>;

    ToolWindows(MenuActions::Pick pick, WindowPositions& positions)
        : pick_(std::move(pick)), positions_(positions) {}
    ~ToolWindows();

    void setWindowMaker(WindowMaker maker) { maker_ = std::move(maker); }
    // A key no control of a tool window took; true when it was used.
    using KeyRelay = std::function<bool(const QKeyEvent&)>;
    void setKeyRelay(KeyRelay relay) { keyRelay_ = std::move(relay); }
    void watchKeys(QWidget& window);

    void open(int commandCode, QWidget* above);
    QWidget* window(int commandCode) const;
    // What the editor window is linked to; set before it first opens.
    void setEditorLinks(EditorWindow::Links links) { editorLinks_ = std::move(links); }
    // openEditor: the editor on a sequence (a double-click in the arrange
    // view), after the alias question; an open editor turns to it.
    void openEditor(Project& project, Sequence& sequence, QWidget* above);
    EditorWindow* editor() const { return editor_.data(); }
    const Sequence* editedSequence() const { return editor() != nullptr ? editor_->sequence() : nullptr; }
    // The sequence goes away: its editor closes.
    void closeEditorFor(const Sequence& sequence);
    // Stores the boxes of the open ones.
    void storeBoxes();
    void closeAll();

    // The slot and title (catalog number) of a tool window's command.
    static WindowSlot slotOf(int commandCode);

private:
    struct Open {
        QPointer<QWidget> window;
        std::unique_ptr<MenuActions> menus;
    };
    MenuActions::Pick pick_;
    WindowPositions& positions_;
    WindowMaker maker_;
    KeyRelay keyRelay_;
    std::unique_ptr<QObject> keyWatcher_;  // removed from the windows when it goes
    std::map<int, Open> open_;
    QPointer<EditorWindow> editor_;
    EditorWindow::Links editorLinks_;
};

}  // namespace trelvo::gui
