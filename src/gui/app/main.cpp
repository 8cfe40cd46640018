/*
 * Starts the program: it parses the command line, answers a bad line, help or version before the
 * application object is made, and checks for a display. Unless a new instance was asked for, it
 * then tries to hand its file to one already running; failing that, it builds the shell and runs
 * the event loop.
 */
#include <QApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>

#include "gui/app/CommandLine.h"
#include "gui/app/DesktopRegistration.h"
#include "gui/app/ProgramShell.h"

namespace {

// Qt aborts without a display; say what to do instead.
bool displayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // An empty value counts as unset, here and for the two display variables.
    if (platform != nullptr && *platform != '\0') return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace

int main(int argc, char** argv) {
    using namespace trelvo::gui;
    // Copied before QApplication is built, since its constructor takes the options it knows out of
    // argv.
    const std::vector<std::string> words(argv + 1, argv + argc);
    const CommandLine line = parseCommandLine(words);
    if (!line.error.empty()) {
        std::cerr << "trelvo: " << line.error << "\n" << kUsage;
        return 2;
    }
    if (line.help) {
        std::cout << kUsage;
        return 0;
    }
    if (line.version) {
        std::cout << "trelvo " TRELVO_VERSION "\n";
        return 0;
    }
    if (!displayAvailable()) {
        std::cerr << "trelvo: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                     "the headless commands are in trelvo-cli (scripts/cli --help)\n";
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Trelvo"));
    // Closing the last window does not end exec(); the application has to be quit explicitly.
    QApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));

    // One Trelvo per session: a second start hands its file to the first.
    DesktopRegistration registration;
    // With newInstance set, the condition ends before claim() is called.
    if (!line.newInstance &&
        registration.claim() == DesktopRegistration::Claim::TakenByAnother) {
        if (handOverToRunningInstance(registration.connection(), line.file)) return 0;
        std::cerr << "trelvo: the running Trelvo does not answer; starting another one\n";
    }

    trelvo::EnvironmentLookup environment = trelvo::processEnvironment();
    ShellOptions options{trelvo::ProgramPaths::fromEnvironment(
                             line.progdir, environment, trelvo::ProgramPaths::runningExecutable()),
                         environment, line.file, line.midiBackend};
    // The shell gets a bare pointer: registration is declared before the shell and so is destroyed
    // after it.
    options.registration = &registration;
    ProgramShell shell(std::move(options));
    shell.start();
    QApplication::exec();
    return 0;
}
