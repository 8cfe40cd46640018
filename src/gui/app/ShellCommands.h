#pragma once

#include <functional>

#include "gui/app/MainKeys.h"

namespace trelvo {
class Project;
struct FileCommandContext;
struct TransportLinks;
}  // namespace trelvo

namespace trelvo::gui {

// What the menu and key commands need of the windows around the song.
class ShellWindows {
public:
    virtual ~ShellWindows() = default;
    virtual void showAbout() = 0;
    // The environment, project settings, SysEx manager, mixer and controller
    // transformer windows: to the front when open, else opened.
    virtual void openToolWindow(int commandCode) = 0;
    virtual void snapshotAllWindows() = 0;
    // Asks the quit question with these catalog texts; Yes ends the loop.
    virtual void askQuit(int question, int buttons) = 0;
    // The quantize popup at the pointer; the answer (a grid exponent) comes
    // after the command has returned, and never for Cancel.
    virtual void askQuantizeGrid(std::function<void(int grid)> answer) = 0;
    // The arrange rows refitted to the window after the row height changed.
    virtual void fitArrangeRows() = 0;
    // Long file work shows the busy pointer meanwhile.
    virtual void setBusy(bool busy) = 0;

protected:
    ShellWindows() = default;
    ShellWindows(const ShellWindows&) = default;
    ShellWindows& operator=(const ShellWindows&) = default;
};

struct ShellCommandContext {
    Project& project;
    FileCommandContext& files;
    const TransportLinks& transport;
    ShellWindows& windows;
};

// A menu pick by its command code; Shift with a lane entry shows that lane
// in every track in use. Codes without a command do nothing.
void runMenuCommand(ShellCommandContext& context, int code, bool shift);

// A plain key of the main window.
void runKeyCommand(ShellCommandContext& context, KeyCommand command);

}  // namespace trelvo::gui
