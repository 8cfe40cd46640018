#pragma once

#include <QMenuBar>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "gui/app/MenuTable.h"

class QAction;

namespace trelvo::gui {

// A strip's entries as a Qt menu bar: catalog labels, Ctrl + key shortcuts
// ("Del" shown where the entry says so) and the command code on each action.
// A pick calls `pick` with the code and whether Shift was held.
class MenuActions {
public:
    using Pick = std::function<void(int code, bool shift)>;

    MenuActions(MenuStrip strip, QMenuBar& bar, Pick pick);

    // Enables or disables the entries that restructure sequence lists.
    void setStructureEnabled(bool enabled);
    // The Edit menu's Undo and Redo of the project history: "Undo <label>",
    // disabled with an empty label (nothing to undo, or not while playing).
    void setHistoryEntries(std::string_view undoLabel, bool canUndo, std::string_view redoLabel,
                           bool canRedo);
    // The first action carrying a code (codes may repeat: Delete in the
    // editor's Note(s) and Controller menus); none when absent.
    QAction* action(int code) const;
    const std::vector<QAction*>& actions() const { return actions_; }

private:
    std::vector<QAction*> actions_;
    std::vector<QAction*> structure_;
    std::multimap<int, QAction*> byCode_;
};

// The shortcut text of a key: "Ctrl+S", "Ctrl+,".
QString shortcutText(char key, bool withShift = false);

}  // namespace trelvo::gui
