// The program on a private session bus (the test runs under
// dbus-run-session): one running instance that a second start hands its file
// to, org.freedesktop.Application's requests, and the sampler link to a fake
// sampler that notes what it was sent.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <csignal>
#include <fstream>
#include <memory>

#include "files/ProjectFile.h"
#include "files/SmfImport.h"
#include "gui/app/DesktopRegistration.h"
#include "gui/app/MainWindow.h"
#include "gui/app/ProgramShell.h"
#include "gui/app/MenuTable.h"
#include "gui/app/SamplerLink.h"
#include "gui/app/ShellCommands.h"
#include "gui/settings/FileField.h"
#include "project/Project.h"
#include "support/SmallSmf.h"
#include "support/TemporaryFolder.h"

using namespace trelvo;
using namespace trelvo::gui;

namespace {

// How long a program started here may take to register or end: long enough
// for a sanitizer build on a busy two-core machine.
constexpr int kProcessWait = 20000;

// Notes any modal question and answers it with the button `label`.
struct QuestionWatch {
    // The timer ticks in whatever event loop is running, also in the nested one of a modal box, so
    // a question that blocks the program's code is still answered from here. The connection
    // belongs to timer_ and ends with the watch.
    explicit QuestionWatch(QString label) : label_(std::move(label)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Null without a modal widget, and null as well for a modal dialog that is no message
            // box: both are left alone.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            // The text is noted before the click. A box without a button of that label stays open
            // and is noted again at the next tick, so comparing `asked` with a list of one text
            // also shows that the box was answered.
            asked.append(box->text());
            for (QPushButton* button : box->findChildren<QPushButton*>())
                if (button->text() == label_) button->click();
        });
        timer_.start(10);
    }
    // Texts in the order they were met. Boxes that are not modal do not appear here.
    QStringList asked;

private:
    QString label_;
    QTimer timer_;
};

// A MIDI file of two tracks, and projects with and without a sampler link.
struct Files {
    test::TemporaryFolder folder;
    std::filesystem::path midi;
    std::filesystem::path linked;
    std::filesystem::path unlinked;
    std::filesystem::path samplerProject;
    std::filesystem::path samplerLog;
    int tracks = 0;  // what importing the MIDI file gives

    Files() {
        midi = folder.write("song.mid", test::smallSmf({test::smfOn(0, 60, 100, 0), test::smfOff(200, 60, 0),
                                                        test::smfOn(256, 64, 100, 1), test::smfOff(400, 64, 1)}));
        // Just a path: no file is created there. The tests follow it as text, from the saved
        // project to the sampler's log.
        samplerProject = folder / "drums.kproj";
        samplerLog = folder / "sampler.log";
        // A scratch project, so the expected count comes from the importer itself and the saved
        // projects below stay free of the imported tracks.
        Project imported;
        importSmf(imported, midi);
        tracks = imported.trackCount;
        Project project;
        unlinked = folder / "plain.trelvo";
        // Saved before the sampler path is set: the same project is written twice, and that path
        // is the one thing changed in between.
        saveProject(project, unlinked);
        project.samplerProjectPath.assign(samplerProject.string());
        linked = folder / "linked.trelvo";
        saveProject(project, linked);
        // Child processes inherit the variable, so a Files has to exist before a fake sampler is
        // started. Each new Files points it to a log of its own.
        qputenv("FAKE_SAMPLER_LOG", QByteArray::fromStdString(samplerLog.string()));
    }

    QStringList samplerLines() const {
        QFile log(QString::fromStdString(samplerLog.string()));
        if (!log.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QString samplerProjectUri() const {
        return "open " + QUrl::fromLocalFile(QString::fromStdString(samplerProject.string())).toString();
    }
};

// The shell registered on the bus, with path_korvane set to `sampler`.
class RegisteredShell {
public:
    // `files` is read during construction alone, but its folder holds the shell's program and user
    // folders, so it has to outlive this object. The tests declare it first for that.
    RegisteredShell(const Files& files, std::optional<std::filesystem::path> file,
                    const std::string& sampler = TRELVO_FAKE_SAMPLER)
        : paths_(files.folder / "progdir", files.folder / "user") {
        std::filesystem::create_directories(files.folder / "progdir/System");
        // The stream is a temporary that closes at the end of the statement, so the settings are
        // complete on disk before the shell is built.
        std::ofstream(files.folder / "progdir/System/environment.config")
            << "soundfont=\npath_korvane=" << sampler << "\n";
        // Claimed before the shell exists, and the result is kept, not checked: a test that
        // depends on owning the name compares it itself.
        claim = registration.claim();
        // The lookup knows no environment variable, so the shell gets none of the machine's
        // settings through it.
        ShellOptions options{paths_, [](std::string_view) -> std::optional<std::string> { return std::nullopt; },
                             std::move(file), "internal", std::chrono::milliseconds(0)};
        // The shell is given a pointer to the member, which must therefore live longer than the
        // shell.
        options.registration = &registration;
        shell = std::make_unique<ProgramShell>(std::move(options));
        shell->start();
        // Waited for by hand: after a forced quit has asked the application
        // to exit, an event loop of QSignalSpy::wait would return at once.
        QElapsedTimer waited;
        waited.start();
        while (shell->mainWindow() == nullptr && waited.elapsed() < kProcessWait) QTest::qWait(10);
    }
    // Ends the shell first, while the registration and the paths are both still there; left to the
    // members' reverse order, paths_ would go before it.
    ~RegisteredShell() { shell.reset(); }

    // Null until the shell has opened its window, which the constructor waits for.
    MainWindow* window() const { return shell->mainWindow(); }

    DesktopRegistration registration;
    DesktopRegistration::Claim claim{};
    std::unique_ptr<ProgramShell> shell;

private:
    ProgramPaths paths_;
};

// A call on the program's interface from a connection of its own, as
// another program would make it; answered from the event loop.
bool callProgram(const QString& method, const QVariantList& arguments) {
    // The connection is kept under the name "client": the first call opens it and later calls get
    // the same one back.
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "client");
    QDBusMessage call = QDBusMessage::createMethodCall(kApplicationId, kApplicationObjectPath,
                                                       kApplicationInterface, method);
    call.setArguments(arguments);
    // Asynchronous because the called program lives in this very process: a blocking call would
    // hold up the event loop that has to answer it.
    QDBusPendingCall pending = client.asyncCall(call, 5000);
    QElapsedTimer waited;
    waited.start();
    while (!pending.isFinished() && waited.elapsed() < 5000) QTest::qWait(10);
    // False for an error reply and for no reply in time. True says that the method replied, not
    // that its effect is visible yet, so callers poll for the effect.
    return pending.isFinished() && !pending.isError();
}

// Returns before the program is up; callers wait for its bus name, its log or its end. The process
// has no parent and belongs to the caller, and destroying it while the program runs kills the
// program.
QProcess* startProgram(const QString& program, const QStringList& arguments) {
    auto* process = new QProcess;
    // The program's output goes straight to the test's own, where a sanitizer report can be read.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(program, arguments);
    return process;
}

// Asks the bus afresh at each call, whoever the owner is, so it can be polled for a name that
// appears or goes.
bool nameOwned(const QString& name) {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(name).value();
}

// Ends samplers the shell started, for which the test has no QProcess. The process id stands
// behind the six characters of "start ": "start 4711" gives 4711.
void stopSampler(const QStringList& lines) {
    for (const QString& line : lines)
        if (line.startsWith("start ")) ::kill(line.mid(6).toInt(), SIGTERM);
    // The name has to be free before another sampler can take it. A timeout here marks the test
    // failed but returns from this helper alone.
    QTRY_VERIFY_WITH_TIMEOUT(!nameOwned("org.trelvo.Korvane"), kProcessWait);
}

}  // namespace

// The tests share one process and one bus. Each builds its own Files and shell and has to end the
// samplers it caused, since a name still owned would change what the next test finds.
class DesktopBusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSecondStartHandsItsFileOverAndExits();
    void activateBringsTheWindowForward();
    void openLoadsWithoutTheQuestion();
    void quitAsksAndForceQuitDoesNot();
    void aSamplerThatIsNotRunningIsStartedAndSentTheProjectOnce();
    void aRunningSamplerGetsOneMessageAndNothingStarts();
    void anEmptyLinkSendsAndStartsNothing();
    void otherNamesAreNoSamplerAndTheLinkWaits();
    void aSamplerProjectChosenInTheSettingsIsSent();
};

void DesktopBusTest::aSecondStartHandsItsFileOverAndExits() {
    Files files;
    RegisteredShell first(files, std::nullopt);
    // If another program held the name, the second start would hand its file to that one and the
    // checks below would be about the wrong shell.
    QCOMPARE(first.claim, DesktopRegistration::Claim::Owned);
    QuestionWatch questions("No");

    // Named relative to the second start's own working folder.
    std::unique_ptr<QProcess> second(new QProcess);
    second->setProcessChannelMode(QProcess::ForwardedChannels);
    // "song.mid" lies in this folder and not in the one the test runs in, so the first program can
    // load it only if the name arrives resolved.
    second->setWorkingDirectory(QString::fromStdString(files.folder.path().string()));
    second->start(TRELVO_PROGRAM, {"song.mid"});
    // Polled instead of waitForFinished: the first program runs in this process and needs the
    // event loop to take the request the second one is waiting on.
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QProcess::NotRunning, kProcessWait);
    // Checked first, because an exit code means nothing after a crash.
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QTRY_COMPARE(first.shell->project().trackCount, files.tracks);
    QVERIFY(first.window()->windowTitle().endsWith("song.mid ]"));

    // Without a file the running program only comes forward.
    first.window()->showMinimized();
    std::unique_ptr<QProcess> third(startProgram(TRELVO_PROGRAM, {}));
    QTRY_COMPARE_WITH_TIMEOUT(third->state(), QProcess::NotRunning, kProcessWait);
    QCOMPARE(third->exitCode(), 0);
    QTRY_VERIFY(!first.window()->isMinimized());
    // Covers both hand-overs: neither the file nor the bare start brought up a modal question.
    QCOMPARE(questions.asked, QStringList());

    // --new-instance starts one anyway, unregistered, beside the first.
    std::unique_ptr<QProcess> another(startProgram(TRELVO_PROGRAM, {"--new-instance"}));
    QVERIFY(another->waitForStarted());
    // A start that handed over would have ended by now; one still running after this time is taken
    // as an instance of its own.
    QTest::qWait(1500);
    QCOMPARE(another->state(), QProcess::Running);
    QVERIFY(nameOwned(kApplicationId));
    another->terminate();
    // Blocking is fine here, as this instance asks nothing of the one in the test.
    QVERIFY(another->waitForFinished(10000));
}

void DesktopBusTest::activateBringsTheWindowForward() {
    Files files;
    RegisteredShell shell(files, std::nullopt);
    shell.window()->showMinimized();
    // Waited for, or the check after the call could pass on a window that had not been minimised
    // yet.
    QTRY_VERIFY(shell.window()->isMinimized());
    QVERIFY(callProgram("Activate", {QVariantMap{}}));
    QTRY_VERIFY(!shell.window()->isMinimized());
    QTRY_COMPARE(QApplication::activeWindow(), shell.window());
}

void DesktopBusTest::openLoadsWithoutTheQuestion() {
    Files files;
    RegisteredShell shell(files, std::nullopt);
    QuestionWatch questions("No");
    const QString uri = QUrl::fromLocalFile(QString::fromStdString(files.midi.string())).toString();
    // Of several files the first; a URI that is no local file is passed by.
    QVERIFY(callProgram("Open", {QStringList{"https://example.org/a.mid", uri,
                                             QString::fromStdString(files.unlinked.string())},
                                 QVariantMap{}}));
    QTRY_COMPARE(shell.shell->project().trackCount, files.tracks);
    QVERIFY(shell.window()->windowTitle().endsWith("song.mid ]"));
    // A plain path is taken as well.
    QVERIFY(callProgram("Open", {QStringList{QString::fromStdString(files.unlinked.string())}, QVariantMap{}}));
    QTRY_VERIFY(shell.window()->windowTitle().endsWith("plain.trelvo ]"));
    QCOMPARE(questions.asked, QStringList());
}

void DesktopBusTest::quitAsksAndForceQuitDoesNot() {
    Files files;
    RegisteredShell shell(files, std::nullopt);
    {
        // The block ends this watch before the next one starts; otherwise its "No" could answer in
        // place of "Yes".
        QuestionWatch questions("No");
        QVERIFY(callProgram("ActivateAction", {QString("quit"), QVariantList{}, QVariantMap{}}));
        // The reply to the call and the question are separate events, so the question is polled
        // for.
        QTRY_COMPARE(questions.asked, QStringList{"Really quit program?"});
        QVERIFY(!shell.shell->quitting());
        // Unknown actions do nothing.
        QVERIFY(callProgram("ActivateAction", {QString("dance"), QVariantList{}, QVariantMap{}}));
        // Time for a wrongly accepted action to take effect before the check that nothing
        // happened.
        QTest::qWait(100);
        QVERIFY(!shell.shell->quitting());
    }
    QuestionWatch questions("Yes");
    QVERIFY(callProgram("ActivateAction", {QString("force-quit"), QVariantList{}, QVariantMap{}}));
    QTRY_VERIFY(shell.shell->quitting());
    // The watch would have answered "Yes" and the program would quit either way, so the empty list
    // is what tells force-quit from quit.
    QCOMPARE(questions.asked, QStringList());
}

void DesktopBusTest::aSamplerThatIsNotRunningIsStartedAndSentTheProjectOnce() {
    Files files;
    RegisteredShell shell(files, files.linked);
    // Two lines are due: the sampler's "start " with its process id, then "open " once it has
    // registered and the link has sent the path.
    QTRY_COMPARE_WITH_TIMEOUT(files.samplerLines().size(), 2, kProcessWait);
    const QStringList lines = files.samplerLines();
    QVERIFY(lines[0].startsWith("start "));
    QCOMPARE(lines[1], files.samplerProjectUri());
    // The log line can be there before the sampler's answer is back, and the link stays pending
    // until that answer.
    QTRY_VERIFY(!shell.shell->samplerLink()->pending());

    // A later registration of the sampler sends nothing more.
    stopSampler(lines);
    std::unique_ptr<QProcess> again(startProgram(TRELVO_FAKE_SAMPLER, {}));
    // The third line is the new sampler's own "start ". The wait after it leaves time for a
    // repeated send, which would raise the count of "open " lines to two.
    QTRY_COMPARE_WITH_TIMEOUT(files.samplerLines().size(), 3, kProcessWait);
    QTest::qWait(300);
    QCOMPARE(files.samplerLines().filter("open ").size(), 1);
    again->terminate();
    again->waitForFinished();
}

void DesktopBusTest::aRunningSamplerGetsOneMessageAndNothingStarts() {
    Files files;
    std::unique_ptr<QProcess> sampler(startProgram(TRELVO_FAKE_SAMPLER, {}));
    // The name must be owned before the shell opens the project, or the link would find no sampler
    // and start one itself.
    QTRY_VERIFY_WITH_TIMEOUT(nameOwned("org.trelvo.Korvane"), kProcessWait);
    RegisteredShell shell(files, files.linked);
    QTRY_COMPARE_WITH_TIMEOUT(files.samplerLines().size(), 2, kProcessWait);
    // Lets a surplus message or a second sampler's "start " line reach the log; either would make
    // three lines.
    QTest::qWait(300);
    const QStringList lines = files.samplerLines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1], files.samplerProjectUri());
    sampler->terminate();
    sampler->waitForFinished();
}

void DesktopBusTest::anEmptyLinkSendsAndStartsNothing() {
    Files files;
    RegisteredShell shell(files, files.unlinked);
    // Nothing is expected, so there is nothing to poll for: the test gives a wrong start or send
    // half a second to show.
    QTest::qWait(500);
    QCOMPARE(files.samplerLines(), QStringList());
    QVERIFY(!nameOwned("org.trelvo.Korvane"));
    QVERIFY(!shell.shell->samplerLink()->pending());
}

void DesktopBusTest::otherNamesAreNoSamplerAndTheLinkWaits() {
    Files files;
    // The sampler cannot be started: the link stays pending, silently.
    QuestionWatch questions("Okay");
    RegisteredShell shell(files, files.linked, (files.folder / "no-sampler-here").string());
    QVERIFY(shell.shell->samplerLink()->pending());
    std::vector<std::unique_ptr<QProcess>> others;
    // One name differs before the last part, the other goes on after the full name, so a
    // comparison of just the ending or just the beginning would take one of them for the sampler.
    for (const char* name : {"org.other.Korvane", "org.trelvo.KorvaneLite"}) {
        others.emplace_back(startProgram(TRELVO_FAKE_SAMPLER, {name}));
        QTRY_VERIFY_WITH_TIMEOUT(nameOwned(name), kProcessWait);
    }
    QTest::qWait(300);
    // These programs log a "start " line too, so the "open " lines alone are counted.
    QCOMPARE(files.samplerLines().filter("open ").size(), 0);
    QVERIFY(shell.shell->samplerLink()->pending());
    // The sampler itself, registering later in the run, gets the project.
    others.emplace_back(startProgram(TRELVO_FAKE_SAMPLER, {}));
    QTRY_COMPARE_WITH_TIMEOUT(files.samplerLines().filter("open "), QStringList{files.samplerProjectUri()}, kProcessWait);
    QTRY_VERIFY(!shell.shell->samplerLink()->pending());
    // The failed start at the top and the long wait raised no modal box.
    QCOMPARE(questions.asked, QStringList());
    for (auto& other : others) {
        other->terminate();
        other->waitForFinished();
    }
}

void DesktopBusTest::aSamplerProjectChosenInTheSettingsIsSent() {
    Files files;
    std::unique_ptr<QProcess> sampler(startProgram(TRELVO_FAKE_SAMPLER, {}));
    QTRY_VERIFY_WITH_TIMEOUT(nameOwned("org.trelvo.Korvane"), kProcessWait);
    // Started without a file, so a path sent later can come only from the settings window.
    RegisteredShell shell(files, std::nullopt);
    // Looked up anew each time. Visibility is part of the test because a closed window may still
    // exist as a hidden widget.
    auto settings = [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == "projectSettings" && widget->isVisible()) return widget;
        // The cast gives both returns the type QWidget*; a bare nullptr would leave the lambda's
        // return type ambiguous.
        return static_cast<QWidget*>(nullptr);
    };
    // Closed unchanged: nothing is sent.
    runMenuCommand(shell.shell->commands(), code::kSettings, false);
    QTRY_VERIFY(settings() != nullptr);
    settings()->close();
    QTest::qWait(300);
    QCOMPARE(files.samplerLines().filter("open ").size(), 0);
    // Another project chosen: sent when the window closes.
    runMenuCommand(shell.shell->commands(), code::kSettings, false);
    QTRY_VERIFY(settings() != nullptr);
    settings()->findChild<FileField*>("samplerProject")->setText(QString::fromStdString(files.samplerProject.string()));
    // Setting the field alone is not the trigger; closing the window is what hands the path to the
    // link.
    settings()->close();
    QTRY_COMPARE_WITH_TIMEOUT(files.samplerLines().filter("open "), QStringList{files.samplerProjectUri()}, kProcessWait);
    sampler->terminate();
    sampler->waitForFinished();
}

QTEST_MAIN(DesktopBusTest)
#include "DesktopBusTest.moc"
