#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QWidget>

#include "editing/EditorSession.h"
#include "editing/VelocityCompressor.h"
#include "model/SongUnits.h"

class QKeyEvent;
class QMenuBar;

namespace trelvo {
class Project;
struct Sequence;
class WindowPositions;
}  // namespace trelvo

namespace trelvo::gui {

class EditorView;
class MenuActions;
class PopupAsker;

// The one editor window: its own menu strip over the editor's face. It
// shows one sequence at a time (an original: the alias question has been
// answered before), keeps its box in the "window_ed" slot and runs the
// codes of its Edit, Note(s) and Controller menus; Program and Project picks
// and the keys it leaves go to the main window's handling.
class EditorWindow final : public QWidget {
    Q_OBJECT

public:
    struct Links {
        std::function<void(int code, bool shift)> menuPick;  // Program and Project
        std::function<void(Tick)> locate;                    // a press on the ruler
        std::function<void(QKeyEvent*)> passKey;             // keys for the main window
        PopupAsker* popups = nullptr;
        QImage whiteKey;
        QImage blackKey;
        bool wheelSwap = false;
        // The sequence's events changed: what the main window's Undo would
        // act on (the session's changes so far) and its title's mark follow.
        std::function<void()> sessionChanged{};
    };

    // Placed at its remembered box, else at the default box over `above`.
    EditorWindow(Project& project, WindowPositions& positions, Links links, QWidget* above);
    ~EditorWindow() override;

    // Edits the original (openEditor's steps 2 to 5): the history starts
    // afresh, the view goes to the edit position (given for the original)
    // and the sequence's keys, the window comes to the front.
    void showSequence(Sequence& original, Tick editPosition);
    // closeEditor: the history cleared, the box stored, the window closed.
    void closeEditor();

    const Sequence* sequence() const { return session_.sequence(); }
    EditorSession& session() { return session_; }
    EditorView& view() { return *view_; }
    MenuActions& menus() { return *menus_; }

    // An editor menu code (300..703); false for codes it does not own.
    bool runEditorCommand(int code);
    void setEditorTitle();
    // The song or edit position moved: the cursor lines.
    void cursorsMoved();
    // The player started or stopped: no preview goes on sounding.
    void playerStateChanged();
    // The project history moved (a step recorded, undone or redone): the
    // names in the title and where the sequence lies may have changed.
    void projectChanged();

    static constexpr QSize kMinimumSize{420, 300};

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void apply(unsigned redraw);
    void eventsChanged();
    void storeBox();
    QPoint popupPoint() const;

    Project& project_;
    WindowPositions& positions_;
    Links links_;
    EditorSession session_;
    EditorView* view_ = nullptr;
    QMenuBar* bar_ = nullptr;
    std::unique_ptr<MenuActions> menus_;
    CompressorSettings compressor_;
};

// The sequence the editor is to show for a double-clicked one: itself, or
// for an alias what the user chose ("Original|Alias to real|Cancel"): its
// original (the edit position moved to the same musical place), a real
// sequence put in its place, or none for Cancel.
Sequence* sequenceToEdit(Project& project, Sequence& clicked, Tick& editPosition);

}  // namespace trelvo::gui
