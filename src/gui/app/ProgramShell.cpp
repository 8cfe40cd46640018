#include "gui/app/ProgramShell.h"
#include "gui/app/ShellTexts.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include "catalog/MessageFormat.h"
#include "editing/QuantizePopup.h"
#include "files/SongFiles.h"
#include "files/SmfImport.h"
#include "files/UnsavedChanges.h"
#include "gui/app/DBusSamplerBus.h"
#include "gui/app/DesktopRegistration.h"
#include "gui/app/MainTitle.h"
#include "gui/app/MainWindow.h"
#include "gui/app/StudioWindows.h"
#include "gui/app/MenuTable.h"
#include "gui/app/SamplerLink.h"
#include "gui/app/ToolWindows.h"
#include "gui/app/WindowPlacement.h"
#include "gui/arrange/ArrangeView.h"
#include "gui/draw/AboutBox.h"
#include "gui/draw/GestureKeys.h"
#include "gui/draw/TitleWindow.h"
#include "gui/instruments/ControllerChoice.h"
#include "gui/instruments/ProgramChoice.h"
#include "gui/settings/EnvironmentWindow.h"
#include "gui/settings/ProjectSettingsWindow.h"
#include "gui/transport/CoreTransportCommands.h"
#include "gui/transport/InfoPanel.h"
#include "gui/transport/TransportBar.h"
#include "midi/MidiNode.h"
#include "midi/PlayerThread.h"
#include "midi/PortLinks.h"
#include "midi/SyncConnection.h"
#include "midi/ThruTask.h"
#include "midi/TransportCommands.h"
#include "project/MixerCommands.h"
#include "model/Markers.h"
#include "project/ProjectReset.h"
#include "project/SysExCommands.h"
#include "model/SequenceCommands.h"
#include "model/SequenceSelection.h"
#include "platform/midi/RouterChoice.h"
#include "platform/midi/SyncChoice.h"
#include "platform/synth/SynthCore.h"
#include "platform/synth/SynthRouter.h"
#include "settings/EnvironmentConfig.h"
#include "settings/GestureModifier.h"
#include "settings/SettingLimits.h"
#include "settings/WindowsConfig.h"

namespace trelvo::gui {

namespace {

constexpr std::string_view kThruFailureText = "Could not create thru process";

}  // namespace

ProgramShell::ProgramShell(ShellOptions options)
    : options_(std::move(options)),
      observer_(project_, ShellObserver::Hooks{[this] { updateTitle(); },
                                               [this] { stopPlayback(project_, services_.links()); },
                                               [this] { relinkPorts(); },
                                               [this](const Sequence& sequence) {
                                                   if (tools_) tools_->closeEditorFor(sequence);
                                               },
                                               [this] {
                                                   if (tools_ && tools_->editor() != nullptr)
                                                       tools_->editor()->cursorsMoved();
                                               },
                                               [this] {
                                                   if (tools_ && tools_->editor() != nullptr)
                                                       tools_->editor()->playerStateChanged();
                                               },
                                               [this] {
                                                   if (autosave_) autosave_->songMatchesItsFile(project_);
                                               },
                                               [this] { historyChanged(); },
                                               [this] { projectSettingsChanged(); }}),
      project_(requester_, observer_),
      services_(project_, clock_),
      files_{project_, fileRequester_, settings_, options_.paths},
      commands_{project_, files_, services_.links(), *this} {
    // The info panel's program line opens the program choice above the main window.
    popups_.setProgramChoice([this](QPoint, Project& project, int track) {
        return chooseTrackProgram(mainWindow_.get(), project, track);
    });
}

ProgramShell::~ProgramShell() {
    shutDown();
}

QWidget* ProgramShell::titleWindow() const {
    return title_.get();
}

void ProgramShell::start() {
    project_.playState.store(PlayState::Starting);
    // The title first, painted before the slower work below; without its
    // picture the program starts without one.
    title_ = TitleWindow::open(options_.paths);
    if (title_) {
        title_->show();
        QCoreApplication::processEvents();
    }

    readEnvironmentConfig(settings_, options_.paths);
    setGestureModifier(gestureModifierOf(settings_));
    readWindowsConfig(positions_, options_.paths);
    project_.history.setLimits({undoStepsOf(settings_), undoBytesOf(settings_)});
    // The catalog before any thread that might show a text starts.
    catalog_ = std::make_unique<ScopedCatalog>(
        loadUserCatalog(options_.paths, options_.environment));
    if (!parseGestureModifier(settings_.gesture_modifier))
        notices_.showMessage(formatMessage(catalogText(text::kUnknownGestureKey), {settings_.gesture_modifier}));
    if (autosaveSecondsOf(settings_) > 0) {
        if (const auto folder = recoveryFolderFor(options_.environment))
            autosave_ = std::make_unique<AutosaveSession>(*folder);
    }

    if (!services_.startPlayer(settings_.player_priority))
        requester_.showMessage(catalogText(text::kNoPlayerProcess));
    watchPositionSignal();
    openMidi();
    project_.playState.store(PlayState::Stopped, std::memory_order_release);
    titleEnd_ = clock_.now() + options_.titleTime;

    images_ = ImageLibrary(options_.paths);
    linkSampler();
    newProject(project_);
    if (services_.node() != nullptr) scanClusters(project_, *services_.node());
    project_.instruments.loadInstruments(options_.paths);
    openStartFile();

    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(titleEnd_ - clock_.now());
    QTimer::singleShot(std::max<std::chrono::milliseconds>(left, std::chrono::milliseconds(0)),
                       this, [this] {
                           openMainWindowNow();
                           startAutosave();
                       });
}

// The player's position signal reaches the loop as a notifier on its
// descriptor: the player only writes to it, it never calls Qt.
void ProgramShell::watchPositionSignal() {
    PlayerThread* player = services_.player();
    // Without a player or a valid descriptor there is nothing to watch, and positionNotifier_
    // stays null.
    if (player == nullptr || !player->positionSignal().valid()) return;
    positionNotifier_ =
        new QSocketNotifier(player->positionSignal().fd(), QSocketNotifier::Read, this);
    connect(positionNotifier_, &QSocketNotifier::activated, this, [this] { servePositionSignal(); });
}

// Received SysEx waits in the library's queue until the thru task's signal
// brings it here; the thru task never calls Qt.
void ProgramShell::watchSysExSignal() {
    ThruTask* thru = services_.thru();
    if (thru == nullptr || !thru->sysexSignal().valid()) return;
    sysexNotifier_ = new QSocketNotifier(thru->sysexSignal().fd(), QSocketNotifier::Read, this);
    connect(sysexNotifier_, &QSocketNotifier::activated, this, [this] {
        services_.thru()->sysexSignal().clear();
        serveReceivedSysEx();
    });
}

void ProgramShell::serveReceivedSysEx() {
    if (ThruTask* thru = services_.thru()) (void)thru->takeSysExReceived();
    if (takeReceivedSysEx(project_) == 0 && !project_.sysex.receivedSysExWaiting())
        return;
    if (studio_) studio_->sysexReceived();
}

void ProgramShell::openMidi() {
    std::string note;
    router_ = openMidiRouter(options_.midiBackend, options_.environment, clock_, note);
    if (!router_) {
        notices_.showMessage(note);
        return;
    }
    // The built-in synth is one more cluster, started when a port links to it.
    router_ = offerBuiltInSynth(std::move(router_), settings_.soundfont,
                                [this](const std::string& why) { notices_.showMessage(why); });
    services_.openMidi(*router_, sysexReceiveBufferBytes(settings_));
    if (!services_.startThru(settings_.thru_priority)) requester_.showMessage(kThruFailureText);
    watchSysExSignal();
    // JACK transport beside JACK MIDI; with the in-process router a sync that
    // reaches nobody, so the program opens no JACK client.
    SyncChoice sync = openSyncService(*router_);
    reportSyncServiceOpening(notices_, sync.opening);
    services_.attachSync(sync.opening == SyncServiceOpening::Opened ? std::move(sync.service)
                                                                     : nullptr);
    files_.load.setSyncConnection = [this](Project&, bool connect) {
        if (services_.sync() != nullptr) services_.sync()->setConnection(connect);
    };

    if (SyncConnection* link = services_.sync(); link != nullptr && link->requestSignal()) {
        syncNotifier_ = new QSocketNotifier(link->requestSignal()->fd(), QSocketNotifier::Read, this);
        connect(syncNotifier_, &QSocketNotifier::activated, this, [this] {
            services_.sync()->requestSignal()->clear();
            services_.sync()->serveSyncPort(services_.links());
        });
    }
}

// The sampler link rides on the session bus; without one it does nothing.
void ProgramShell::linkSampler() {
    if (options_.registration == nullptr || !options_.registration->connection().isConnected())
        return;
    samplerBus_ = std::make_unique<DBusSamplerBus>(options_.registration->connection());
    samplerLink_ = std::make_unique<SamplerLink>(*samplerBus_, [this] { return settings_.path_korvane; });
    connect(samplerBus_.get(), &DBusSamplerBus::samplerAppeared, this,
            [this] { samplerLink_->samplerRegistered(); });
    files_.load.openSamplerProject = [this](std::string_view path) {
        samplerLink_->openSamplerProject(path);
    };
}

// The bus's requests, once the main window is there to serve them.
void ProgramShell::serveDesktop() {
    if (options_.registration == nullptr) return;
    options_.registration->serve(DesktopRequests{
        [this] { bringToFront(); },
        [this](const std::string& path) { openDocument(path); },
        [this] {
            if (!quitFlag_) askQuit(text::kReallyQuitForced, text::kYesNo);
        },
        [this] { quit(); }});
}

void ProgramShell::bringToFront() {
    if (!mainWindow_) return;
    if (mainWindow_->isMinimized()) mainWindow_->showNormal();
    mainWindow_->raise();
    mainWindow_->activateWindow();
    if (!tools_) return;
    for (QWidget* window : {static_cast<QWidget*>(tools_->editor()), tools_->window(code::kMixer)}) {
        if (window == nullptr) continue;
        if (window->isMinimized()) window->showNormal();
        window->raise();
    }
}

void ProgramShell::openDroppedFile(const std::string& path) {
    requester_.setParent(mainWindow_.get());
    switch (askAboutUnsavedChanges(files_)) {
        case UnsavedAnswer::NoChanges:
            if (requester_.askQuestion(catalogText(text::kReallyOpenProject),
                                       catalogText(text::kYesNo)) != 1)
                return;
            break;
        case UnsavedAnswer::GoOn:
            break;
        case UnsavedAnswer::Stop:
            return;
    }
    loadDocument(path);
}

// A file handed over by the desktop or a second start opens without the
// "really open" question, but unsaved changes are still asked about: the
// hand-over must not throw the song in memory away.
void ProgramShell::openDocument(const std::string& path) {
    requester_.setParent(mainWindow_.get());
    if (askAboutUnsavedChanges(files_) == UnsavedAnswer::Stop) return;
    loadDocument(path);
}

void ProgramShell::loadDocument(const std::string& path) {
    setBusy(true);
    if (songFormatByContent(path) == SongFormat::Midi) {
        if (project_.playerRunning()) stopPlayback(project_, services_.links());
        importSong(path);
        updateTitle();
    } else {
        project_.projectPath.assign(path);
        loadProjectFromPath(files_);
    }
    setBusy(false);
}

void ProgramShell::importSong(const std::filesystem::path& file) {
    // As Import SMF does after its requester.
    project_.midiFilePath.assign(file.string());
    if (!importSmf(project_, file)) return;
    project_.projectPath.clear();
    observer_.songMatchesItsFile();
    project_.sysex.makeFirstGroupCurrent();
    setCurrentMarkers(project_, 0);
    setPositionMarkers(project_);
    clearSelectionSummary(project_);
    rebuildStrips(project_);
    observer_.refreshAll();
    for (int track = 0; track < project_.trackCount; ++track)
        observer_.sendTrackProgram(track);
    sendMix(project_);
}

void ProgramShell::openStartFile() {
    // Loads check the file's port names against what the service lists.
    // The links themselves open with the refresh after every load.
    if (services_.midiOpen()) files_.load.listClusters = [this] { return services_.clusters(); };

    if (options_.file && songFormatByContent(*options_.file) == SongFormat::Midi) {
        // A Standard MIDI File is imported as Import SMF does, whatever its
        // name says.
        importSong(*options_.file);
        return;
    }
    // The optional file may be empty here; it is handed on as it is, and the choice of what to
    // open lies with openStartProject().
    openStartProject(files_, options_.file);
}

void ProgramShell::projectSettingsChanged() {
    if (!tools_) return;
    if (auto* settings = qobject_cast<ProjectSettingsWindow*>(tools_->window(code::kSettings)))
        settings->showProjectAgain();
}

void ProgramShell::relinkPorts() {
    if (services_.node() != nullptr) openPortLinks(project_, *services_.node());
    // After a load, an import or New the settings show the new project.
    if (!tools_) return;
    if (auto* settings = qobject_cast<ProjectSettingsWindow*>(tools_->window(code::kSettings)))
        settings->refill();
}

void ProgramShell::openMainWindowNow() {
    if (mainWindow_) return;
    const auto layout = static_cast<KeyboardLayout>(settings_.keyboard_type == 0 ? 0 : 1);
    MainWindow::Handlers handlers{
        [this](int code, bool shift) { runMenuCommand(commands_, code, shift); },
        [this](KeyCommand command) { runKeyCommand(commands_, command); },
        [this] {
            if (!quitFlag_) askQuit(text::kReallyQuitForced, text::kYesNo);
            return false;
        },
        [this](const std::string& path) { openDroppedFile(path); }};
    transport_ = std::make_unique<CoreTransportCommands>(project_, services_.links(), services_.sync());
    mainWindow_ = std::make_unique<MainWindow>(
        project_, layout, std::move(handlers),
        MainWindow::Panels{*transport_, images_, popups_});
    tools_ = std::make_unique<ToolWindows>(
        [this](int code, bool shift) { runMenuCommand(commands_, code, shift); }, positions_);
    tools_->setWindowMaker([this](int code, QWidget* above) { return makeToolWindow(code, above); });
    tools_->setKeyRelay([this](const QKeyEvent& event) { return relayTransportKey(event); });
    tools_->setEditorLinks(EditorWindow::Links{
        [this](int code, bool shift) { runMenuCommand(commands_, code, shift); },
        [this](Tick position) { transport_->locate(position); },
        [this](QKeyEvent* event) { relayTransportKey(*event); },
        &popups_, images_.picture(Picture::KeyWhite), images_.picture(Picture::KeyBlack),
        settings_.mouse_wheel_swap != 0, [this] { updateHistoryEntries(); }});
    mainWindow_->arrange().setMouseWheelSwap(settings_.mouse_wheel_swap != 0);
    studio_ = std::make_unique<StudioWindows>(StudioWindows::Links{
        project_, positions_, fileRequester_, settings_.path_sysex,
        [this](QWidget* over, int port, int channel, int current) {
            return chooseController(over, project_, channel, port, current);
        }});
    observer_.setStudioWindows(studio_.get());
    connectArrange();
    connect(mainWindow_.get(), &MainWindow::historyEntriesWanted, this,
            [this] { updateHistoryEntries(); });
    requester_.setParent(mainWindow_.get());
    fileRequester_.setParent(mainWindow_.get());
    observer_.setMainWindow(mainWindow_.get());
    mainWindow_->menus().setStructureEnabled(!project_.playerRunning());
    mainWindow_->refreshAll();
    historyChanged();
    placeMainWindow();
    mainWindow_->activateWindow();
    mainWindow_->raise();
    title_.reset();
    notices_.release(mainWindow_.get());
    serveDesktop();
    Q_EMIT mainWindowOpened();
}

namespace {

bool inTrackList(const Project& project, const Sequence& wanted) {
    for (int track = 0; track < project.trackCount; ++track)
        for (const Sequence* s = project.track(track).sequences; s != nullptr; s = s->next)
            if (s == &wanted) return true;
    return false;
}

}  // namespace

// What the arrange view asks of the rest of the program.
void ProgramShell::connectArrange() {
    ArrangeView& arrange = mainWindow_->arrange();
    // After the double-click's handler has ended: the alias question is a
    // modal requester, not a loop inside the mouse handler. The sequence
    // is looked for again, in case it went away meanwhile.
    connect(
        &arrange, &ArrangeView::editorRequested, this,
        [this](Sequence* sequence) {
            if (sequence == nullptr || !tools_ || !inTrackList(project_, *sequence)) return;
            tools_->openEditor(project_, *sequence, mainWindow_.get());
        },
        Qt::QueuedConnection);
    // The view has moved the song position already: the player and the
    // sync service hear of it as of any locate.
    connect(&arrange, &ArrangeView::songPositionSet, this,
            [this](Tick position) { transport_->locate(position); });
    connect(&arrange, &ArrangeView::locateRequested, this,
            [this](Tick position) { transport_->locate(position); });
}

void ProgramShell::placeMainWindow() {
    MainWindow& window = *mainWindow_;
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* screen = screens.isEmpty() ? nullptr : screens.front();
    switch (mainWindowMode(settings_)) {
        case MainWindowMode::Desktop: {
            const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
            // The stored box is fitted using the first screen's available area and the window's
            // minimum size. With no screen the area is an empty rectangle.
            const QRect box = desktopMainBox(positions_[WindowSlot::Main], available,
                                             window.minimumSizeHint());
            window.move(box.topLeft());
            window.resize(box.size());
            window.show();
            return;
        }
        case MainWindowMode::OwnScreenBackdrop:
            // Set before the window is shown, since Qt hides a visible window when its flags
            // change. The rest is the same as for OwnScreen.
            window.setWindowFlag(Qt::FramelessWindowHint);
            [[fallthrough]];
        case MainWindowMode::OwnScreen:
            // The list is tested first because an index into an empty one would be out of range.
            screen = screens.isEmpty()
                         ? nullptr
                         : screens[ownScreenIndex(settings_, static_cast<int>(screens.size()))];
            // showFullScreen() fills the screen the window is on, so the window is first moved to
            // the chosen one.
            if (screen != nullptr) window.setGeometry(screen->geometry());
            window.showFullScreen();
            return;
    }
}

void ProgramShell::updateTitle() {
    if (!mainWindow_) return;
    const QString title = QString::fromStdString(
        mainTitleText(titleFile(project_), project_.history.hasUnsavedChanges()));
    mainWindow_->setWindowTitle(title);
}

void ProgramShell::historyChanged() {
    updateHistoryEntries();
    if (tools_ && tools_->editor() != nullptr) tools_->editor()->projectChanged();
}

// The Edit menu's entries and the title's mark: what the history holds and
// what the open editor and windows have changed and not yet recorded.
void ProgramShell::updateHistoryEntries() {
    updateTitle();
    if (!mainWindow_) return;
    const ProjectHistory& history = project_.history;
    auto labelOf = [](int number) { return number == 0 ? std::string_view{} : catalogText(number); };
    mainWindow_->menus().setHistoryEntries(labelOf(history.undoLabel()), history.canUndo(project_),
                                           labelOf(history.redoLabel()), history.canRedo(project_));
}

void ProgramShell::servePositionSignal() {
    PlayerThread* player = services_.player();
    if (player == nullptr) return;
    player->positionSignal().clear();
    // A received SysEx takes this pass; the next signal updates the position.
    if (ThruTask* thru = services_.thru(); thru != nullptr && thru->takeSysExReceived()) {
        serveReceivedSysEx();
        return;
    }
    showPlayerTimeError(*player, requester_);
    const bool markers = player->takeMarkersChanged();
    if (!mainWindow_) return;
    // Following, the cursor lines and the displays: nothing else repaints.
    if (markers) {
        mainWindow_->refreshMarkers();
    } else {
        mainWindow_->refreshPosition();
    }
    if (tools_ && tools_->editor() != nullptr) tools_->editor()->cursorsMoved();
    if (studio_) studio_->positionSignal();
}

void ProgramShell::askQuit(int question, int buttons) {
    requester_.setParent(mainWindow_.get());
    switch (askAboutUnsavedChanges(files_)) {
        case UnsavedAnswer::NoChanges:
            if (requester_.askQuestion(catalogText(question), catalogText(buttons)) == 1) quit();
            return;
        case UnsavedAnswer::GoOn:
            quit();
            return;
        case UnsavedAnswer::Stop:
            return;
    }
}

// Asks about the copies that programs which ended left, then copies the
// song at the interval while it has unsaved changes.
void ProgramShell::startAutosave() {
    if (!autosave_ || autosaveTimer_ != nullptr) return;
    requester_.setParent(mainWindow_.get());
    // What the song is now, with the window's measures in it, counts as
    // saved unless a restored song took its place.
    if (!autosave_->offerLeftCopies(files_)) autosave_->songMatchesItsFile(project_);
    autosaveTimer_ = new QTimer(this);
    connect(autosaveTimer_, &QTimer::timeout, this, [this] { autosave_->takeCopy(project_); });
    autosaveTimer_->start(std::chrono::seconds(autosaveSecondsOf(settings_)));
}

void ProgramShell::quit() {
    // A clean quit leaves no copy behind.
    if (autosaveTimer_ != nullptr) autosaveTimer_->stop();
    if (autosave_) autosave_->endCleanly();
    quitFlag_ = true;
    Q_EMIT quitRequested();
    // exit, not quit: quit would close the windows first, and closing the
    // main window asks.
    QCoreApplication::exit(0);
}

void ProgramShell::showAbout() {
    showAboutBox(mainWindow_.get(), options_.paths);
}

void ProgramShell::openToolWindow(int commandCode) {
    if (tools_) tools_->open(commandCode, mainWindow_.get());
}

// The transport keys of the main window work from the tool windows too.
bool ProgramShell::relayTransportKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if ((mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) return false;
    const std::optional<PlainKey> key = plainKeyOf(event.key());
    if (!key) return false;
    const auto layout = static_cast<KeyboardLayout>(settings_.keyboard_type == 0 ? 0 : 1);
    const KeyCommand command = mainWindowKey(*key, layout, (mods & Qt::ShiftModifier) != 0);
    if (!isTransportAction(command.action)) return false;
    runKeyCommand(commands_, command);
    return true;
}

QWidget* ProgramShell::makeToolWindow(int commandCode, QWidget* above) {
    if (studio_) {
        if (QWidget* made = studio_->make(commandCode, above)) return made;
    }
    if (commandCode == code::kEnvironment) return makeEnvironmentWindow(above);
    if (commandCode != code::kSettings) return nullptr;
    ProjectSettingsLinks links;
    // The clusters as the service lists them now; later ones need a reopening.
    links.clusters = services_.clusters();
    links.files = &fileRequester_;
    links.edited = [this] { updateHistoryEntries(); };
    links.relinkPorts = [this](bool namesChanged) {
        // Closing at quit: the links are going anyway.
        if (shutDown_ || quitFlag_) return;
        // The links change under the player only while it is stopped; a
        // song playing on the same ports plays on.
        if (project_.playerRunning()) {
            if (!namesChanged) return;
            stopPlayback(project_, services_.links());
        }
        relinkPorts();
    };
    links.askChannel = [this](QPoint at, ChannelChoice current, const QStringList& names,
                              std::function<void(ChannelChoice)> answer) {
        popups_.askChannel(at, current, names, std::move(answer));
    };
    links.positionDisplaysChanged = [this] {
        if (mainWindow_) mainWindow_->refreshPosition();
    };
    links.openSamplerProject = [this](const std::string& path) {
        if (samplerLink_ && !shutDown_) samplerLink_->openSamplerProject(path);
    };
    return new ProjectSettingsWindow(project_, positions_, std::move(links), above);
}

QWidget* ProgramShell::makeEnvironmentWindow(QWidget* above) {
    EnvironmentLinks links;
    links.files = &fileRequester_;
    links.requester = &requester_;
    links.screens = desktopScreens();
    links.primaryScreen = primaryScreenIndex();
    links.soundFontLoads = [](const std::string& soundFont, std::string& failure) {
        SynthSetup setup;
        setup.soundFont = soundFont;
        return SynthCore::create(setup, failure) != nullptr;
    };
    links.save = [this](const EnvironmentSettings& settings) {
        (void)writeEnvironmentConfig(settings, options_.paths);
    };
    links.applied = [this](bool screenChanged) { applyEnvironment(screenChanged); };
    return new EnvironmentWindow(settings_, positions_, std::move(links), above);
}

// What acts at once; the priorities, the SysEx buffer and the SoundFont wait
// for the next start, when the threads and the MIDI services are made.
void ProgramShell::applyEnvironment(bool screenChanged) {
    if (!mainWindow_) return;
    mainWindow_->setKeyboardLayout(static_cast<KeyboardLayout>(settings_.keyboard_type == 0 ? 0 : 1));
    mainWindow_->arrange().setMouseWheelSwap(settings_.mouse_wheel_swap != 0);
    setGestureModifier(gestureModifierOf(settings_));
    project_.history.setLimits({undoStepsOf(settings_), undoBytesOf(settings_)});
    // A new interval counts from now; without a session (autosave was off at
    // start) copies begin with the next start.
    if (autosaveTimer_ != nullptr) {
        if (autosaveSecondsOf(settings_) > 0) {
            autosaveTimer_->start(std::chrono::seconds(autosaveSecondsOf(settings_)));
        } else {
            autosaveTimer_->stop();
        }
    }
    // The main window goes with the environment window that asked: after it
    // has closed, from the loop.
    if (screenChanged) QTimer::singleShot(0, this, [this] { reopenMainWindow(); });
}

void ProgramShell::reopenMainWindow() {
    if (!mainWindow_ || quitFlag_) return;
    // The song, the player and the links stay; the windows and their
    // resources are made again for the new screen.
    tools_->closeAll();
    observer_.setMainWindow(nullptr);
    requester_.setParent(nullptr);
    fileRequester_.setParent(nullptr);
    tools_.reset();
    observer_.setStudioWindows(nullptr);
    studio_.reset();
    mainWindow_.reset();
    transport_.reset();
    images_ = ImageLibrary(options_.paths);
    openMainWindowNow();
}

void ProgramShell::snapshotAllWindows() {
    // Only in Desktop mode does the frame describe a box worth keeping; a full-screen frame would
    // overwrite the user's desktop position.
    if (mainWindow_ && mainWindowMode(settings_) == MainWindowMode::Desktop)
        positions_[WindowSlot::Main] = windowBoxOf(mainWindow_->frameGeometry());
    if (tools_) tools_->storeBoxes();
    (void)writeWindowsConfig(positions_, options_.paths);
}

void ProgramShell::askQuantizeGrid(std::function<void(int grid)> answer) {
    popups_.askGrid(QCursor::pos(), QuantizeGrids::QuarterToSixtyFourth, std::move(answer));
}

void ProgramShell::fitArrangeRows() {
    if (mainWindow_) mainWindow_->arrange().fitRows();
}

void ProgramShell::setBusy(bool busy) {
    // Qt keeps override cursors on a stack, so each call with true needs exactly one with false,
    // or the wait pointer stays.
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void ProgramShell::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    delete positionNotifier_;
    positionNotifier_ = nullptr;
    delete sysexNotifier_;
    sysexNotifier_ = nullptr;
    delete syncNotifier_;
    syncNotifier_ = nullptr;
    // The threads end before the song they read is released. The recovery
    // copy stays unless a clean quit removed it.
    delete autosaveTimer_;
    autosaveTimer_ = nullptr;
    autosave_.reset();
    services_.shutDown();
    clearClipboard(project_);
    clearProject(project_);
    if (mainWindow_ && mainWindowMode(settings_) == MainWindowMode::Desktop)
        positions_[WindowSlot::Main] = windowBoxOf(mainWindow_->frameGeometry());
    observer_.setMainWindow(nullptr);
    observer_.setStudioWindows(nullptr);
    requester_.setParent(nullptr);
    fileRequester_.setParent(nullptr);
    if (tools_) tools_->closeAll();
    tools_.reset();
    studio_.reset();
    mainWindow_.reset();
    transport_.reset();
    title_.reset();
}

}  // namespace trelvo::gui
