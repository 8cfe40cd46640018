#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gui/app/MainKeys.h"
#include "gui/app/MenuActions.h"

namespace trelvo {
class Project;
}

namespace trelvo::gui {

class ArrangeView;
class ImageLibrary;
class InfoPanel;
class PopupAsker;
class PositionDisplays;
class TransportBar;
class TransportCommands;

// The main window: the main menu strip over the arrange view, on which the
// transport bar and the info panel take their places (the view keeps the
// position displays itself). Menu picks, plain keys and the close gadget go
// to the shell.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    struct Handlers {
        MenuActions::Pick menuPick;
        std::function<void(KeyCommand)> key;
        // The close gadget: true lets the window close (the program is
        // quitting), false keeps it.
        std::function<bool()> closeRequested;
        // A file dropped on the window (the first of several).
        std::function<void(const std::string& path)> fileDropped;
    };

    // What the transport bar and the info panel act through.
    struct Panels {
        TransportCommands& transport;
        const ImageLibrary& images;
        PopupAsker& ask;
    };

    MainWindow(Project& project, KeyboardLayout layout, Handlers handlers, Panels panels);
    ~MainWindow() override;

    void setKeyboardLayout(KeyboardLayout layout) { layout_ = layout; }
    MenuActions& menus() { return *menus_; }
    ArrangeView& arrange() { return *arrange_; }
    TransportBar& transportBar() { return *transportBar_; }
    InfoPanel& infoPanel() { return *infoPanel_; }
    PositionDisplays& positionDisplays();

    // The song position moved (the player's report or a locate): following,
    // the cursor lines and the position displays only.
    void refreshPosition();
    // The markers in force changed: the marker column too.
    void refreshMarkers();
    // The info panel's sections (a mask of sectionBit; 0 all).
    void refreshInfo(unsigned sections);
    // The six switches from their sources; Play and Rec as the player runs.
    void refreshTransport();
    void showTransportState(bool playing, bool recording);
    // Everything the window shows.
    void refreshAll();

    // Inner minimum: the arrange window's layout needs 615 by 240.
    static constexpr int kMinimumWidth = 615;
    static constexpr int kMinimumHeight = 240;

Q_SIGNALS:
    // The Edit menu is about to open: another window may have changed what
    // Undo would act on meanwhile.
    void historyEntriesWanted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placePanels();

    KeyboardLayout layout_;
    Handlers handlers_;
    ArrangeView* arrange_;
    InfoPanel* infoPanel_;
    TransportBar* transportBar_;
    std::unique_ptr<MenuActions> menus_;
};

// The plain key a Qt key stands for; none for others.
std::optional<PlainKey> plainKeyOf(int qtKey);

}  // namespace trelvo::gui
