// The desktop habits without a bus: messages that need no answer, the
// sampler link's rules over a fake bus, and the paths of Open's URIs.
#include <QAbstractSlider>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QToolButton>
#include <fstream>
#include <QtTest>
#include <vector>

#include "gui/app/DesktopRegistration.h"
#include "gui/app/MainWindow.h"
#include "gui/app/ProgramShell.h"
#include "gui/app/WindowPlacement.h"
#include "gui/transport/ImageButton.h"
#include "gui/transport/InfoPanel.h"
#include "gui/widgets/PositionDisplays.h"
#include "gui/transport/TransportBar.h"
#include "support/TemporaryFolder.h"
#include "gui/arrange/ArrangeView.h"
#include "gui/draw/GestureKeys.h"
#include "project/ProjectReset.h"
#include "settings/EnvironmentSettings.h"
#include "support/TestProject.h"
#include "gui/app/NoticeBoard.h"
#include "gui/app/SamplerLink.h"
#include "platform/ui/Requester.h"

using namespace trelvo;
using namespace trelvo::gui;

namespace {

// Stands behind the NoticeBoard as the requester that would block. Its counts show which calls the
// board passes on and which it handles itself.
class CountingRequester final : public Requester {
public:
    void showMessage(std::string_view) override { ++messages; }
    // Returns the new count, so the first question is answered with 1, a value the test can
    // recognise as having come through the board.
    int askQuestion(std::string_view, std::string_view) override { return ++questions; }
    int messages = 0;
    int questions = 0;
};

// A bus the test drives: whether the sampler is there, and when it answers.
class FakeSamplerBus final : public SamplerBus {
public:
    // Read from the flags at each call, so a test can let the bus or the sampler come and go
    // between two steps.
    bool available() const override { return present; }
    bool samplerRegistered() const override { return running; }
    // Keeps the callback instead of calling it, as a real reply would come later too. Until the
    // test answers, the send is under way, which is the state several of the link's rules are
    // about.
    void sendOpenDocument(const std::string& path, std::function<void(bool)> done) override {
        sent.push_back(path);
        answers.push_back(std::move(done));
    }
    // Just notes the program: `running` stays as it is, and the test plays the sampler's start by
    // setting it and calling samplerRegistered().
    void startSampler(const std::string& program) override { started.push_back(program); }

    void answerAll(bool accepted) {
        // Emptied before the callbacks run, since one of them may send again and push into
        // `answers` during the loop. Such a new send waits for the next answerAll().
        auto waiting = std::exchange(answers, {});
        for (auto& answer : waiting) answer(accepted);
    }

    bool present = true;
    bool running = false;
    // Each send in order, refused ones included, so a path sent twice stands here twice.
    std::vector<std::string> sent;
    std::vector<std::string> started;
    // Oldest first: front() is the answer to the earliest send still open.
    std::vector<std::function<void(bool)>> answers;
};

// The program with an environment file of `config`, in the language of
// `language` ("" for English), its main window open.
std::unique_ptr<ProgramShell> startShell(const test::TemporaryFolder& folder, const std::string& config,
                                         const std::string& language) {
    // Needs a fresh folder, as creating a link that already exists throws, and the folder must
    // outlive the returned shell.
    std::filesystem::create_directories(folder / "progdir/System");
    std::ofstream(folder / "progdir/System/environment.config") << config;
    // TRELVO_PROGDIR has to name a program folder with System/Graphics and System/Catalogs. These
    // two are linked, while environment.config beside them is the test's own.
    const std::filesystem::path installed = qEnvironmentVariable("TRELVO_PROGDIR").toStdString();
    for (const char* part : {"Graphics", "Catalogs"})
        std::filesystem::create_directory_symlink(installed / "System" / part, folder / "progdir/System" / part);
    ShellOptions options{ProgramPaths(folder / "progdir", folder / "user"),
                         [language](std::string_view name) -> std::optional<std::string> {
                             // "de" becomes "de_DE.UTF-8". With an empty language LANG counts as
                             // unset, like every other variable. The lambda holds a copy because
                             // the shell keeps it after this function has returned.
                             if (name == "LANG" && !language.empty()) return language + "_DE.UTF-8";
                             return std::nullopt;
                         },
                         std::nullopt, "internal", std::chrono::milliseconds(0)};
    auto shell = std::make_unique<ProgramShell>(std::move(options));
    // Set up before start(), so a window opened within start() is counted; waiting for the signal
    // alone would then miss it and time out.
    QSignalSpy opened(shell.get(), &ProgramShell::mainWindowOpened);
    shell->start();
    // After five seconds without a window the shell is destroyed and the caller gets null, which
    // it has to check.
    if (opened.count() == 0 && !opened.wait(5000)) return nullptr;
    return shell;
}

}  // namespace

class DesktopPartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noticesWaitForTheWindowAndShowOnceWithoutBlocking();
    void samplerLinkSendsStartsAndWaits();
    void samplerLinkWithoutBusOrPathDoesNothing();
    void pathsOfOpenUris_data();
    void pathsOfOpenUris();
    void gestureModifierSettings();
    void theArrangeTakesTheChosenGestureKey_data();
    void theArrangeTakesTheChosenGestureKey();
    void everyButtonSwitchSliderAndDisplayHasATooltip_data();
    void everyButtonSwitchSliderAndDisplayHasATooltip();
    void anUnknownGestureKeyIsReportedAndAltTaken();
    void otherWindowsOpenBesideTheMainWindow();
};

void DesktopPartsTest::noticesWaitForTheWindowAndShowOnceWithoutBlocking() {
    CountingRequester modal;
    NoticeBoard notices(modal);
    // The same text twice before the window is there: it is held once, and one box appears on
    // release.
    notices.showMessage("no audio device");
    notices.showMessage("no audio device");
    QCOMPARE(notices.openBoxes().size(), 0);  // held: start-up goes on

    QWidget window;
    window.show();
    // Hands over the window and shows what was held. From here on new messages appear at once.
    notices.release(&window);
    QCOMPARE(notices.openBoxes().size(), 1);
    QMessageBox* box = notices.openBoxes().front();
    QCOMPARE(box->text(), QString("no audio device"));
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QVERIFY(box->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Messages do not reach the requester behind the board; questions do, as the end of the test
    // shows.
    QCOMPARE(modal.messages, 0);

    // Once per run, even after it was closed; a new text shows at once.
    box->close();
    // Polled because a closed box may leave the list only when the event loop runs again.
    QTRY_COMPARE(notices.openBoxes().size(), 0);
    notices.showMessage("no audio device");
    notices.showMessage("SoundFont missing");
    // Two messages were given and one box is open: the text already shown was dropped, though its
    // box is gone.
    QCOMPARE(notices.openBoxes().size(), 1);
    QCOMPARE(notices.openBoxes().front()->text(), QString("SoundFont missing"));
    // Questions still wait for their answer.
    QCOMPARE(notices.askQuestion("Really?", "Yes|No"), 1);
    QCOMPARE(modal.questions, 1);
}

void DesktopPartsTest::samplerLinkSendsStartsAndWaits() {
    FakeSamplerBus bus;
    // The program's path comes from a function, so the link can ask for it when it has to start
    // the sampler.
    SamplerLink link(bus, [] { return std::string("/opt/korvane/Korvane"); });

    // Not running: started, nothing sent, pending.
    link.openSamplerProject("/songs/a.kproj");
    QCOMPARE(bus.started, std::vector<std::string>{"/opt/korvane/Korvane"});
    QVERIFY(bus.sent.empty());
    QVERIFY(link.pending());

    // It registers: one send; a notice while the answer is due sends no more.
    bus.running = true;
    link.samplerRegistered();
    // The first call sends the path and its answer is still out. The second finds the link pending
    // as well and must not send again.
    link.samplerRegistered();
    QCOMPARE(bus.sent, std::vector<std::string>{"/songs/a.kproj"});
    bus.answerAll(true);
    QVERIFY(!link.pending());
    // With the path accepted, a sampler that registers once more gets nothing.
    link.samplerRegistered();
    QCOMPARE(bus.sent.size(), std::size_t{1});

    // A refused send keeps the link pending for the next registration.
    link.openSamplerProject("/songs/b.kproj");
    bus.answerAll(false);
    QVERIFY(link.pending());
    QCOMPARE(bus.started.size(), std::size_t{1});  // it runs: nothing started
    link.samplerRegistered();
    bus.answerAll(true);
    // b.kproj stands here twice: the refused send and the repeat at the next registration.
    QCOMPARE(bus.sent, (std::vector<std::string>{"/songs/a.kproj", "/songs/b.kproj", "/songs/b.kproj"}));
    QVERIFY(!link.pending());

    // A later project replaces the path; the answer to the older send does
    // not clear the newer link.
    bus.running = false;
    // Not running again, so c.kproj is held until the registration below sends it.
    link.openSamplerProject("/songs/c.kproj");
    bus.running = true;
    link.samplerRegistered();
    link.openSamplerProject("/songs/d.kproj");
    // answerAll() emptied the list earlier, so the front is the answer for c.kproj. It comes after
    // d.kproj took its place, and clearing the link on it would lose d.kproj.
    bus.answers.front()(true);
    QVERIFY(link.pending());
    QCOMPARE(link.pendingPath(), std::string("/songs/d.kproj"));
}

void DesktopPartsTest::samplerLinkWithoutBusOrPathDoesNothing() {
    FakeSamplerBus bus;
    SamplerLink link(bus, [] { return std::string("Korvane"); });
    // The bus is there, so it is the empty path alone that stops this call.
    link.openSamplerProject("");
    bus.present = false;
    link.openSamplerProject("/songs/a.kproj");
    // Without a bus the path was dropped, not held: a later registration finds nothing to send.
    link.samplerRegistered();
    QVERIFY(!link.pending());
    QVERIFY(bus.sent.empty());
    QVERIFY(bus.started.empty());
}

void DesktopPartsTest::pathsOfOpenUris_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("path");
    // The percent code is decoded, %20 to a space. An empty path, as in the last row, is how a URI
    // that is no local file is told apart.
    QTest::newRow("file URI") << "file:///home/u/My%20Song.trelvo" << "/home/u/My Song.trelvo";
    QTest::newRow("plain path") << "/home/u/song.mid" << "/home/u/song.mid";
    QTest::newRow("other scheme") << "https://example.org/song.mid" << "";
}

void DesktopPartsTest::pathsOfOpenUris() {
    QFETCH(QString, uri);
    QFETCH(QString, path);
    QCOMPARE(QString::fromStdString(pathOfUri(uri)), path);
}

void DesktopPartsTest::gestureModifierSettings() {
    QCOMPARE(parseGestureModifier("alt"), std::optional(GestureModifier::Alt));
    QCOMPARE(parseGestureModifier("Super"), std::optional(GestureModifier::Super));
    QCOMPARE(parseGestureModifier("CTRL+ALT"), std::optional(GestureModifier::CtrlAlt));
    // Case does not matter, but the rest must fit exactly: neither a trailing space nor half of
    // Ctrl+Alt is taken.
    for (const char* wrong : {"", "meta", "Alt ", "Ctrl"}) QCOMPARE(parseGestureModifier(wrong), std::nullopt);
    EnvironmentSettings settings;
    QCOMPARE(gestureModifierOf(settings), GestureModifier::Alt);
    // A setting that cannot be parsed falls back to Alt, the same as the default.
    settings.gesture_modifier = "Hyper";
    QCOMPARE(gestureModifierOf(settings), GestureModifier::Alt);

    // With Ctrl+Alt as the gesture key, its Control is no alternative drag.
    setGestureModifier(GestureModifier::CtrlAlt);
    // Both keys together are just the gesture key here, so Control does not count as held. Alone
    // it still does, as the next line checks.
    QVERIFY(!gestureControlHeld(Qt::ControlModifier | Qt::AltModifier));
    QVERIFY(gestureControlHeld(Qt::ControlModifier));
    // The modifier is global to the program and outlasts the test. With Alt as the gesture key,
    // Control beside it is an extra key again.
    setGestureModifier(GestureModifier::Alt);
    QVERIFY(gestureControlHeld(Qt::ControlModifier | Qt::AltModifier));
}

void DesktopPartsTest::theArrangeTakesTheChosenGestureKey_data() {
    // Settings and keys travel as int, which needs no metatype of their own; the test casts them
    // back.
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("gesture");
    const int alt = Qt::AltModifier, meta = Qt::MetaModifier, control = Qt::ControlModifier;
    QTest::newRow("Alt: Alt") << int(GestureModifier::Alt) << alt << true;
    QTest::newRow("Alt: Super is none") << int(GestureModifier::Alt) << meta << false;
    QTest::newRow("Super: Super") << int(GestureModifier::Super) << meta << true;
    QTest::newRow("Super: Alt is none") << int(GestureModifier::Super) << alt << false;
    QTest::newRow("Ctrl+Alt: both") << int(GestureModifier::CtrlAlt) << (alt | control) << true;
    // Part of the combination is not enough: both keys must be down.
    QTest::newRow("Ctrl+Alt: Alt alone is none") << int(GestureModifier::CtrlAlt) << alt << false;
}

// The gesture's Alt on the bar ruler sets the song's length there.
void DesktopPartsTest::theArrangeTakesTheChosenGestureKey() {
    QFETCH(int, setting);
    QFETCH(int, held);
    QFETCH(bool, gesture);
    // Set before the click, as the view goes by the global modifier.
    setGestureModifier(static_cast<GestureModifier>(setting));
    test::TestProject song;
    newProject(song.project);
    trelvo::gui::ArrangeView view{song.project};
    view.resize(1280, 800);
    const int length = song.project.songLength;
    // 1280 x 800: beats of 8 pixels from x 162, the bar ruler at y 65.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::KeyboardModifiers(held), {162 + 8 * 20 + 1, 65});
    // Put back before the comparison: a failing QCOMPARE leaves the function at once, and the next
    // rows and tests would inherit the setting.
    setGestureModifier(GestureModifier::Alt);
    // The row says whether the length changes at all; the new value is not checked.
    QCOMPARE(song.project.songLength != length, gesture);
}

void DesktopPartsTest::everyButtonSwitchSliderAndDisplayHasATooltip_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("play");
    QTest::addColumn<QString>("follow");
    // The empty language leaves LANG unset, which gives the English texts.
    QTest::newRow("English") << "" << "Play" << "Follow the song position";
    QTest::newRow("German") << "de" << "Abspielen" << "Der Songposition folgen";
}

void DesktopPartsTest::everyButtonSwitchSliderAndDisplayHasATooltip() {
    QFETCH(QString, language);
    QFETCH(QString, play);
    QFETCH(QString, follow);
    test::TemporaryFolder folder;
    std::unique_ptr<ProgramShell> shell = startShell(folder, "soundfont=\n", language.toStdString());
    QVERIFY(shell && shell->mainWindow() != nullptr);
    MainWindow* window = shell->mainWindow();

    // Collected instead of failing at the first one, so a failure lists each control without a
    // tooltip.
    QStringList untipped;
    int controls = 0;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<ImageButton*>(widget) != nullptr ||
                             qobject_cast<QAbstractSlider*>(widget) != nullptr ||
                             qobject_cast<QToolButton*>(widget) != nullptr ||
                             qobject_cast<PositionDisplays*>(widget) != nullptr ||
                             qobject_cast<InfoPanel*>(widget) != nullptr;
        // isVisibleTo() asks whether the control would show with the main window, so parts hidden
        // within it are left out whatever the state of the window itself.
        if (!control || !widget->isVisibleTo(window)) continue;
        ++controls;
        if (widget->toolTip().isEmpty())
            untipped << QString("%1 %2").arg(widget->metaObject()->className(), widget->accessibleName());
    }
    QCOMPARE(untipped, QStringList());
    // At least 18. Without a lower bound the check above would also pass if the search found no
    // controls.
    QVERIFY(controls >= 11 + 4 + 1 + 2);  // buttons and switches, sliders, chooser, displays
    // One button and one switch compared word for word show that the tooltips follow the language,
    // not just that they are there.
    QCOMPARE(window->transportBar().button(TransportButton::Play)->toolTip(), play);
    QCOMPARE(window->transportBar().button(TransportButton::Follow)->toolTip(), follow);
}

void DesktopPartsTest::anUnknownGestureKeyIsReportedAndAltTaken() {
    test::TemporaryFolder folder;
    // Starts from Super, so the Alt found afterwards must have been set by the shell's start and
    // is not simply left over.
    setGestureModifier(GestureModifier::Super);
    std::unique_ptr<ProgramShell> shell = startShell(folder, "soundfont=\ngesture_modifier=Hyper\n", "");
    QVERIFY(shell != nullptr);
    QCOMPARE(gestureModifier(), GestureModifier::Alt);
    const QList<QMessageBox*> notices = shell->notices().openBoxes();
    // Exactly one box: the empty soundfont entry brings up no notice of its own.
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.front()->text(),
             QString("gesture_modifier=Hyper is none of Alt, Super and Ctrl+Alt: the gestures take Alt"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void DesktopPartsTest::otherWindowsOpenBesideTheMainWindow() {
    // A main window centred on a 1920 x 1080 screen.
    const QRect main(320, 200, 1280, 704);
    // Moved in by 80 and 40 on each side: 320 + 80 = 400, 200 + 40 = 240, 1280 - 160 = 1120, 704 -
    // 80 = 624.
    QCOMPARE(editorDefaultBox(main), QRect(400, 240, 1120, 624));
    // The editor keeps at least 400 x 300 beside a small main window.
    QCOMPARE(editorDefaultBox(QRect(10, 20, 500, 320)), QRect(90, 60, 400, 300));
    // The mixer gets a place but no size, at the same corner as the editor.
    QCOMPARE(mixerDefaultPlace(main), QPoint(400, 240));
    // This dialog lands nearer the main window's corner, 20 to the right and 30 down, so its place
    // differs from the editor's.
    QCOMPARE(dialogDefaultPlace(initialWindowBox(WindowSlot::Environment), main), QPoint(340, 230));
}

QTEST_MAIN(DesktopPartsTest)
#include "DesktopPartsTest.moc"
