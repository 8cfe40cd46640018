#pragma once

class QWidget;

namespace trelvo {
class ProgramPaths;
}

namespace trelvo::gui {

class TitleWindow;

// "About...": the title window with the program's name and version over the
// parent's screen, until a click or its deactivation closes it (it deletes
// itself then). Returns the window, already shown.
TitleWindow* showAboutBox(QWidget* parent, const ProgramPaths& paths);

}  // namespace trelvo::gui
