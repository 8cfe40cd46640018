#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "gui/app/MenuActions.h"
#include "settings/WindowPositions.h"

namespace trelvo::gui {

// The tool windows of the Program and Project menus (environment, project
// settings, SysEx manager, mixer, controller transformer), each with the
// tool strip. Until their own windows exist each is an empty window of its
// title; opening one that is open brings it to the front.
class ToolWindows {
public:
    ToolWindows(MenuActions::Pick pick, WindowPositions& positions)
        : pick_(std::move(pick)), positions_(positions) {}
    ~ToolWindows();

    void open(int commandCode, QWidget* above);
    QWidget* window(int commandCode) const;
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
    std::map<int, Open> open_;
};

}  // namespace trelvo::gui
