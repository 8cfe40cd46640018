#pragma once

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "files/AutosaveSession.h"
#include "files/ProjectCommands.h"
#include "gui/app/NoticeBoard.h"
#include "gui/app/QtFileRequester.h"
#include "gui/app/QtRequester.h"
#include "gui/app/ShellCommands.h"
#include "gui/app/ShellObserver.h"
#include "gui/draw/ImageLibrary.h"
#include "gui/widgets/ScreenPopups.h"
#include "midi/MidiServices.h"
#include "project/Project.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/files/ProgramPaths.h"
#include "settings/EnvironmentSettings.h"
#include "settings/WindowPositions.h"

class QKeyEvent;
class QSocketNotifier;
class QTimer;
class QWidget;

namespace trelvo {
class MidiRouter;
}

namespace trelvo::gui {

class CoreTransportCommands;
class DBusSamplerBus;
class DesktopRegistration;
class MainWindow;
class SamplerLink;
class StudioWindows;
class TitleWindow;
class ToolWindows;

struct ShellOptions {
    ProgramPaths paths;
    EnvironmentLookup environment;
    std::optional<std::filesystem::path> file;
    std::string midiBackend;  // "jack", "internal" or "" (automatic)
    // How long the title shows at least, from the opening of the MIDI
    // services.
    std::chrono::milliseconds titleTime{2000};
    // The program on the session bus, owned by the caller; none runs the
    // program unregistered, without the sampler link.
    DesktopRegistration* registration = nullptr;
};

// The program: brings the services up in their order around one project,
// opens the main window, serves the player's, the thru task's and the sync
// service's signals in Qt's event loop, and takes everything down again in
// reverse once the loop ends.
class ProgramShell final : public QObject, private ShellWindows {
    Q_OBJECT
public:
    explicit ProgramShell(ShellOptions options);
    ~ProgramShell() override;

    // Start-up up to the title wait; the main window opens when the title
    // time has passed (from the event loop).
    void start();
    // Shows the main window now, without waiting for the title time; for
    // tests and the benchmark.
    void openMainWindowNow();

    Project& project() { return project_; }
    MainWindow* mainWindow() const { return mainWindow_.get(); }
    QWidget* titleWindow() const;
    MidiServices& services() { return services_; }
    QtRequester& requester() { return requester_; }
    // Messages that need no answer; held until the main window opens.
    NoticeBoard& notices() { return notices_; }
    WindowPositions& windowPositions() { return positions_; }
    const EnvironmentSettings& settings() const { return settings_; }
    ShellCommandContext& commands() { return commands_; }

    // The sampler link; none without a session bus.
    SamplerLink* samplerLink() const { return samplerLink_.get(); }
    // What the desktop's bring-to-front asks: the main window raised and
    // active, and the editor and mixer above it when open.
    void bringToFront();

    // The quit question; the loop ends on Yes.
    void askQuit(int question, int buttons) override;
    // Ends the loop without asking (a forced quit).
    void quit();
    bool quitting() const { return quitFlag_; }

    // What the position signal brings; public for the benchmark.
    void servePositionSignal();
    // What the thru task's report of received SysEx brings: the messages go
    // into the library and the SysEx manager's lists are rebuilt.
    void serveReceivedSysEx();
    // The mixer, SysEx manager and transformer windows; none before the
    // main window opens.
    StudioWindows* studioWindows() const { return studio_.get(); }

Q_SIGNALS:
    void mainWindowOpened();
    void quitRequested();

private:
    void showAbout() override;
    void openToolWindow(int commandCode) override;
    QWidget* makeToolWindow(int commandCode, QWidget* above);
    bool relayTransportKey(const QKeyEvent& event);
    QWidget* makeEnvironmentWindow(QWidget* above);
    void applyEnvironment(bool screenChanged);
    void reopenMainWindow();
    void snapshotAllWindows() override;
    void askQuantizeGrid(std::function<void(int grid)> answer) override;
    void fitArrangeRows() override;
    void setBusy(bool busy) override;

    void watchPositionSignal();
    void watchSysExSignal();
    void openMidi();
    void openStartFile();
    void openDroppedFile(const std::string& path);
    // A file from the desktop or a second start: no "really open" question.
    void openDocument(const std::string& path);
    // Loads a project, or imports a Standard MIDI File by its content.
    void loadDocument(const std::string& path);
    void linkSampler();
    void serveDesktop();
    void importSong(const std::filesystem::path& file);
    void connectArrange();
    void placeMainWindow();
    void updateTitle();
    void historyChanged();
    void updateHistoryEntries();
    void relinkPorts();
    void projectSettingsChanged();
    void startAutosave();
    void shutDown();

    ShellOptions options_;
    EnvironmentSettings settings_;
    WindowPositions positions_;
    std::unique_ptr<ScopedCatalog> catalog_;
    MonotonicClock clock_;
    QtRequester requester_;
    NoticeBoard notices_{requester_};
    QtFileRequester fileRequester_;
    ShellObserver observer_;
    Project project_;
    std::unique_ptr<MidiRouter> router_;
    MidiServices services_;
    FileCommandContext files_;
    ShellCommandContext commands_;
    ClockTime titleEnd_{};
    std::unique_ptr<TitleWindow> title_;
    ImageLibrary images_;
    ScreenPopups popups_;
    std::unique_ptr<CoreTransportCommands> transport_;
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<ToolWindows> tools_;
    std::unique_ptr<DBusSamplerBus> samplerBus_;
    std::unique_ptr<SamplerLink> samplerLink_;
    std::unique_ptr<StudioWindows> studio_;
    QSocketNotifier* positionNotifier_ = nullptr;
    QSocketNotifier* sysexNotifier_ = nullptr;
    QSocketNotifier* syncNotifier_ = nullptr;
    // Recovery copies of the unsaved song; none when turned off or without a
    // state folder.
    std::unique_ptr<AutosaveSession> autosave_;
    QTimer* autosaveTimer_ = nullptr;
    bool quitFlag_ = false;
    bool shutDown_ = false;
};

}  // namespace trelvo::gui
