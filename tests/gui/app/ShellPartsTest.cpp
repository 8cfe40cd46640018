// The shell's parts one by one: menu strips, keys, titles, placement and the
// requesters, answered through their dialogs.
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "files/FileRequests.h"
#include "files/ProjectCommands.h"
#include "gui/app/ShellCommands.h"
#include "midi/PlayerControl.h"
#include "midi/TransportCommands.h"
#include "project/Project.h"
#include "model/Tracks.h"
#include "platform/files/ProgramPaths.h"
#include "platform/ui/ScriptedFileRequester.h"
#include "platform/ui/ScriptedRequester.h"
#include "gui/app/MainKeys.h"
#include "gui/app/MainTitle.h"
#include "gui/app/MenuActions.h"
#include "gui/app/QtFileRequester.h"
#include "gui/app/QtRequester.h"
#include "gui/app/WindowPlacement.h"
#include "settings/EnvironmentSettings.h"
#include "support/TemporaryFolder.h"

using namespace trelvo;
using namespace trelvo::gui;

Q_DECLARE_METATYPE(trelvo::gui::PlainKey)
Q_DECLARE_METATYPE(trelvo::gui::KeyAction)

namespace {

// Runs `answer` on the modal dialog once it is up.
void whenModal(std::function<void(QWidget*)> answer) {
    // The modal dialog runs its own event loop, which keeps this timer firing until the dialog is
    // found. The timer has no parent and is inside its own signal when it ends, so it removes
    // itself with deleteLater. It stops before the answer runs, because the answer may handle
    // events or arm another timer, and a second timeout would answer twice.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        timer->stop();
        timer->deleteLater();
        answer(modal);
    });
    timer->start();
}

// The box must contain a QDialogButtonBox, as a QMessageBox does. The order is that of the child
// objects, not that of their places on the screen.
QList<QPushButton*> buttonsOf(QWidget* box) {
    return box->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>();
}

// Compares the whole label, so a mnemonic ampersand in it would prevent a match. Null if no button
// has the label.
QPushButton* buttonLabelled(QWidget* box, const QString& text) {
    for (QPushButton* button : buttonsOf(box))
        if (button->text() == text) return button;
    return nullptr;
}

// The model the plain keys act on, with a player that is not there.
struct KeyModel {
    struct NoPlayer final : PlayerControl {
        void wakePlayer() override {}
        // Reports an idle player at once, so a command that waits for the player goes on without
        // delay.
        bool waitUntilIdle(ClockDuration) override { return true; }
    };
    struct NoWindows final : ShellWindows {
        void showAbout() override {}
        void openToolWindow(int) override {}
        void snapshotAllWindows() override {}
        void askQuit(int, int) override {}
        void askQuantizeGrid(std::function<void(int)>) override {}
        // Counts the requests, so a test can tell a height change that refits the rows from one
        // that was refused.
        void fitArrangeRows() override { ++fits; }
        void setBusy(bool) override {}
        int fits = 0;
    };
    // Members are constructed from top to bottom and the later ones are built from the earlier
    // ones: project takes requester and observer, fileContext takes project, and context takes
    // nearly everything. Moving one above something it takes would hand over an object that does
    // not exist yet.
    ScriptedRequester requester;
    SilentObserver observer;
    Project project{requester, observer};
    ScriptedFileRequester files;
    EnvironmentSettings environment;
    // Folders that do not exist, so nothing on the machine running the test is picked up as a
    // program or user file.
    ProgramPaths paths{"/nonexistent", "/nonexistent"};
    FileCommandContext fileContext{project, files, environment, paths};
    NoPlayer player;
    NoSync sync;
    TransportLinks links{player, sync};
    NoWindows windows;
    ShellCommandContext context{project, fileContext, links, windows};

    // Takes the two stages in a row: mainWindowKey turns the key into a command, and runKeyCommand
    // applies it to the model. Without further arguments it is an unshifted key on the PC layout.
    void key(PlainKey key, bool shift = false, KeyboardLayout layout = KeyboardLayout::Pc) {
        runKeyCommand(context, mainWindowKey(key, layout, shift));
    }
};

}  // namespace

// QTest calls a slot ending in _data first and then runs the test of that name once per row. The
// column names have to match the names in QFETCH, and the types too.
class ShellPartsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menuEntries_data();
    void menuEntries();
    void structureEntriesFollowThePlayer();
    void keys_data();
    void keys();
    void keysOnTheModelStopAtTheirLimits();
    void mainTitle_data();
    void mainTitle();
    void placement();
    void questionButtonsInOrder_data();
    void questionButtonsInOrder();
    void messageShowsTextLiterally();
    void saveRequesterAddsExtensionAndAsksBeforeOverwriting();
};

// The strip is the number of a MenuStrip value, so reordering that enum changes which menus a row
// looks at. Entries are looked up by code because the text is not unique: "Delete" stands for both
// 500 and 515.
void ShellPartsTest::menuEntries_data() {
    QTest::addColumn<int>("strip");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::newRow("about") << 0 << 100 << "About..." << "";
    QTest::newRow("environment") << 0 << 101 << "Environment..." << "Ctrl+U";
    QTest::newRow("quit") << 0 << 103 << "Quit" << "Ctrl+Q";
    QTest::newRow("save") << 0 << 202 << "Save" << "Ctrl+S";
    QTest::newRow("start project") << 0 << 204 << "Save as Start Project" << "";
    QTest::newRow("all notes off") << 0 << 214 << "Send All Notes Off" << "Ctrl+-";
    QTest::newRow("track delete") << 0 << 500 << "Delete" << "Ctrl+D";
    QTest::newRow("solo") << 0 << 504 << "Solo" << "Ctrl+,";
    QTest::newRow("all mutes off") << 0 << 505 << "All Mutes Off" << "Ctrl+.";
    QTest::newRow("controller 6") << 0 << 513 << "Controller 6" << "Ctrl+8";
    QTest::newRow("hide automation") << 0 << 514 << "Hide Automation" << "Ctrl+0";
    QTest::newRow("curve delete") << 0 << 515 << "Delete" << "";
    QTest::newRow("mark from position") << 0 << 410 << "All From Edit Position" << "";
    QTest::newRow("loop around") << 0 << 411 << "Set Loop around Sequence(s)" << "Ctrl+A";
    // Qt shows what follows the tab in the shortcut column without registering a shortcut, which
    // is why the shortcut is expected to be empty. The Delete key itself arrives as a plain key,
    // tested in keys().
    QTest::newRow("sequence delete shows Del") << 0 << 402 << "Delete\tDel" << "";
    QTest::newRow("alias to real") << 0 << 406 << "Alias to Real" << "Ctrl+R";
    QTest::newRow("tool strip mixer") << 1 << 209 << "Mixer..." << "Ctrl+X";
    QTest::newRow("editor undo") << 2 << 300 << "Undo" << "Ctrl+Z";
    QTest::newRow("editor starts nearer") << 2 << 603 << "Starts Nearer" << "Ctrl+9";
    QTest::newRow("editor note delete") << 2 << 600 << "Delete\tDel" << "";
    QTest::newRow("editor smooth") << 2 << 703 << "Smooth" << "Ctrl+G";
}

void ShellPartsTest::menuEntries() {
    QFETCH(int, strip);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QMenuBar bar;
    // No entry has the code -1, so an action that calls nothing back fails the last comparison.
    int picked = -1;
    // Declared after the bar it fills, so it is destroyed before the bar.
    MenuActions menus(static_cast<MenuStrip>(strip), bar, [&](int c, bool) { picked = c; });
    QAction* action = menus.action(code);
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), text);
    // toString gives the portable form by default, so the expected "Ctrl+..." texts hold on any
    // platform.
    QCOMPARE(action->shortcut().toString(), shortcut);
    action->trigger();
    QCOMPARE(picked, code);
}

void ShellPartsTest::structureEntriesFollowThePlayer() {
    QMenuBar bar;
    MenuActions menus(MenuStrip::Main, bar, [](int, bool) {});
    menus.setStructureEnabled(false);
    QStringList titles;
    for (QAction* menu : bar.actions()) titles << menu->text();
    QCOMPARE(titles, (QStringList{"Program", "Project", "Edit", "Track", "Track Automation",
                                  "Sequence(s)"}));
    // The codes are collected in the order of the menus, and the comparison is ordered too, so
    // moving an entry within its menu changes the expected list.
    QList<int> disabled;
    for (QAction* action : menus.actions())
        if (!action->isEnabled()) disabled << action->data().toInt();
    // Add, Duplicate and every entry of the Sequence(s) menu.
    QCOMPARE(disabled, (QList<int>{502, 503, 409, 408, 410, 411, 400, 401, 402, 403, 404, 407,
                                   405, 406}));
    menus.setStructureEnabled(true);
    // With the structure entries on again, no entry may be left disabled for some other reason.
    for (QAction* action : menus.actions()) QVERIFY(action->isEnabled());
}

void ShellPartsTest::keys_data() {
    QTest::addColumn<int>("layout");
    QTest::addColumn<PlainKey>("key");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<KeyAction>("action");
    QTest::addColumn<int>("argument");
    using A = KeyAction;
    using P = PlainKey;
    // Rows for keys that both layouts share, or treat differently by layout; the prefix keeps the
    // row names apart.
    for (int layout = 0; layout < 2; ++layout) {
        const QByteArray l = layout == 0 ? "classic " : "pc ";
        // Markers are counted from 0, so key 1 gives argument 0 and key 9 gives 8. Key 0 is no
        // marker key and stops or rewinds instead.
        QTest::newRow(l + "1") << layout << P::Digit1 << false << A::LocateToTextMarker << 0;
        QTest::newRow(l + "9") << layout << P::Digit9 << false << A::LocateToTextMarker << 8;
        QTest::newRow(l + "0") << layout << P::Digit0 << false << A::StopOrRewind << 0;
        QTest::newRow(l + "space") << layout << P::Space << false << A::TogglePlayback << 0;
        QTest::newRow(l + "return") << layout << P::Return << false << A::StartPlayback << 0;
        QTest::newRow(l + "delete") << layout << P::Delete << false << A::DeleteSequences << 0;
        QTest::newRow(l + "up") << layout << P::CursorUp << false << A::PreviousTrack << 0;
        // The argument is signed: up makes the rows 4 lower, down makes them 4 higher.
        QTest::newRow(l + "shift up") << layout << P::CursorUp << true << A::TrackHeightBy << -4;
        QTest::newRow(l + "shift down") << layout << P::CursorDown << true << A::TrackHeightBy << 4;
        QTest::newRow(l + "right") << layout << P::CursorRight << false << A::ScrollRight << 0;
        QTest::newRow(l + "shift left") << layout << P::CursorLeft << true << A::ZoomBy << -3;
        // The same key records in the classic layout and moves on by 1024 ticks, four beats of
        // 256, in the PC layout.
        QTest::newRow(l + "shift star") << layout << P::Star << true
                                        << (layout == 0 ? A::StartRecording : A::LocateBy)
                                        << (layout == 0 ? 0 : 1024);
    }
    // From here on the layouts differ: the marker steps are on minus and plus in one and on the
    // page keys in the other, and the bar steps on the brackets or on slash and star. A key that a
    // layout does not use has to give None.
    QTest::newRow("classic -") << 0 << P::Minus << false << A::PreviousTextMarker << 0;
    QTest::newRow("classic +") << 0 << P::Plus << false << A::NextTextMarker << 0;
    QTest::newRow("classic [") << 0 << P::BracketLeft << false << A::LocateBy << -1024;
    QTest::newRow("classic ]") << 0 << P::BracketRight << false << A::LocateBy << 1024;
    QTest::newRow("classic /") << 0 << P::Slash << false << A::None << 0;
    QTest::newRow("classic page up") << 0 << P::PageUp << false << A::None << 0;
    QTest::newRow("pc -") << 1 << P::Minus << false << A::StartRecording << 0;
    QTest::newRow("pc +") << 1 << P::Plus << false << A::None << 0;
    QTest::newRow("pc [") << 1 << P::BracketLeft << false << A::None << 0;
    QTest::newRow("pc /") << 1 << P::Slash << false << A::LocateBy << -1024;
    QTest::newRow("pc page up") << 1 << P::PageUp << false << A::NextTextMarker << 0;
    QTest::newRow("pc page down") << 1 << P::PageDown << false << A::PreviousTextMarker << 0;
}

void ShellPartsTest::keys() {
    QFETCH(int, layout);
    QFETCH(PlainKey, key);
    QFETCH(bool, shift);
    QFETCH(KeyAction, action);
    QFETCH(int, argument);
    // The layout number is cast to KeyboardLayout, so 0 must stay the classic layout and 1 the PC
    // one.
    const KeyCommand command = mainWindowKey(key, static_cast<KeyboardLayout>(layout), shift);
    QCOMPARE(command.action, action);
    QCOMPARE(command.argument, argument);
}

void ShellPartsTest::keysOnTheModelStopAtTheirLimits() {
    KeyModel model;
    Project& project = model.project;
    // Makes two tracks, since the project already has one; the valid track numbers are then 0 and
    // 1.
    addTrack(project);
    ArrangeViewState& view = project.view;

    model.key(PlainKey::CursorUp);  // at track 0: nothing
    QCOMPARE(project.activeTrack.load(), 0);
    model.key(PlainKey::CursorDown);
    model.key(PlainKey::CursorDown);  // at the last track: nothing
    QCOMPARE(project.activeTrack.load(), 1);

    // At 14 a step down of 4 is refused and asks for no refit, while from 20 it gives 16 and one
    // refit.
    view.trackHeight = 14;
    model.key(PlainKey::CursorUp, true);
    QCOMPARE(view.trackHeight, 14);
    QCOMPARE(model.windows.fits, 0);
    view.trackHeight = 20;
    model.key(PlainKey::CursorUp, true);
    QCOMPARE(view.trackHeight, 16);
    QCOMPARE(model.windows.fits, 1);  // and the rows are refitted to the window

    // The zoom keys go down by 3 from above 4, as far as the slider's 2.
    view.arrangeZoom = 5;
    // 5 - 3 = 2 is allowed because 5 is above 4. From 4 the key does nothing at all; it does not
    // stop at 2.
    model.key(PlainKey::CursorLeft, true);
    QCOMPARE(view.arrangeZoom, 2);
    view.arrangeZoom = 4;
    model.key(PlainKey::CursorLeft, true);
    QCOMPARE(view.arrangeZoom, 4);
    model.key(PlainKey::CursorRight, true);
    QCOMPARE(view.arrangeZoom, 7);

    // Set by hand because no view is there to work it out. With 30 beats visible a scroll moves 10
    // beats, which is 2560 ticks.
    view.visibleBeats = 30;
    model.key(PlainKey::CursorLeft);  // not before tick 0
    QCOMPARE(view.arrangeLeftTick, 0);
    model.key(PlainKey::CursorRight);
    QCOMPARE(view.arrangeLeftTick, 10 * 256);

    model.key(PlainKey::Star);  // PC layout: a bar forward
    QCOMPARE(project.songPosition.load(), 1024);
    // The first press goes from 1024 back to 0, and the second would reach -1024 and has to stay
    // at 0.
    model.key(PlainKey::Slash);
    model.key(PlainKey::Slash);  // not before 0
    QCOMPARE(project.songPosition.load(), 0);
    // The presses below build on one another: Minus starts recording, Space stops it, Return
    // plays, and a second Return must not stop or restart.
    model.key(PlainKey::Minus);  // PC layout: record
    QCOMPARE(project.playState.load(), PlayState::Recording);
    model.key(PlainKey::Space);
    QCOMPARE(project.playState.load(), PlayState::Stopped);
    model.key(PlainKey::Return);
    QCOMPARE(project.playState.load(), PlayState::Playing);
    model.key(PlainKey::Return);  // already running: stays
    QCOMPARE(project.playState.load(), PlayState::Playing);
}

void ShellPartsTest::mainTitle_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    // 26 letters and 4 digits make 30 characters, the longest name shown whole. With an x in front
    // it has 31, and the expected title drops the x: the end of the name is kept, behind three
    // dots.
    const QString thirty = QString(26, QLatin1Char('a')) + "1234";
    QTest::newRow("none") << "" << "Trelvo";
    QTest::newRow("30") << thirty << "Trelvo [ " + thirty + " ]";
    QTest::newRow("31") << "x" + thirty << "Trelvo [ ..." + thirty + " ]";
    // A percent sign in the name has to reach the title unchanged and not be read as a format.
    QTest::newRow("percent") << "100%.trelvo" << "Trelvo [ 100%.trelvo ]";
}

void ShellPartsTest::mainTitle() {
    QFETCH(QString, name);
    QFETCH(QString, title);
    QCOMPARE(QString::fromStdString(mainTitleText(name.toStdString())), title);
}

void ShellPartsTest::placement() {
    EnvironmentSettings settings;
    settings.wb_screen = 1;
    settings.backdrop = 1;
    // wb_screen wins over backdrop: an ordinary window.
    QCOMPARE(mainWindowMode(settings), MainWindowMode::Desktop);
    settings.wb_screen = 0;
    QCOMPARE(mainWindowMode(settings), MainWindowMode::OwnScreenBackdrop);
    settings.backdrop = 0;
    QCOMPARE(mainWindowMode(settings), MainWindowMode::OwnScreen);
    // screen_mode counts from 1: with two screens, 2 gives index 1, while 3 names a screen that is
    // not there and falls back to index 0.
    settings.screen_mode = 3;
    QCOMPARE(ownScreenIndex(settings, 2), 0);
    settings.screen_mode = 2;
    QCOMPARE(ownScreenIndex(settings, 2), 1);

    // Two thirds of this area is 853 x 517. Centring gives x (1280 - 853) / 2 = 213 and y 24 +
    // (776 - 517) / 2 = 153, so the area's own top of 24 has to be added.
    const QRect available(0, 24, 1280, 776);
    const QSize minimum(615, 240);
    // Nothing stored: centred at two thirds of the area, at least 640 x 480.
    QCOMPARE(desktopMainBox({0, -1, 640, 480}, QRect(0, 24, 1920, 1056), minimum),
             QRect(320, 200, 1280, 704));
    // Two thirds of 800 x 600 would be 533 x 400, so the lower bound of 640 x 480 applies, centred
    // at (160 / 2, 120 / 2).
    QCOMPARE(desktopMainBox({0, -1, 640, 480}, QRect(0, 0, 800, 600), minimum), QRect(80, 60, 640, 480));
    // A top of -1 is no stored box, whatever the rest says; a stored box
    // keeps at least the minimum.
    QCOMPARE(desktopMainBox({5, -1, 700, 500}, available, minimum), QRect(213, 153, 853, 517));
    // Each side is raised to the minimum by itself, 300 to 615 and 100 to 240, and the stored
    // position stays as it is.
    QCOMPARE(desktopMainBox({10, 100, 300, 100}, available, minimum), QRect(10, 100, 615, 240));
}

// The answers count from 1 in the order of the labels, except that the last label gives 0. With
// three labels that is 1, 2 and 0.
void ShellPartsTest::questionButtonsInOrder_data() {
    QTest::addColumn<QString>("press");  // a button's label, or "Escape", or "Return"
    QTest::addColumn<int>("answer");
    QTest::newRow("first") << "Original" << 1;
    QTest::newRow("second") << "Alias to real" << 2;
    QTest::newRow("last") << "Cancel" << 0;
    QTest::newRow("escape is the last") << "Escape" << 0;
    QTest::newRow("return is the first") << "Return" << 1;
}

void ShellPartsTest::questionButtonsInOrder() {
    QFETCH(QString, press);
    QFETCH(int, answer);
    QWidget parent;
    parent.show();
    QtRequester requester;
    requester.setParent(&parent);
    QStringList order;
    QString title;
    // Armed before the question, because askQuestion does not return until the box is closed. The
    // lambda writes to locals of this test, which stay alive during that wait.
    whenModal([&](QWidget* box) {
        title = box->windowTitle();
        for (QPushButton* button : buttonsOf(box)) order << button->text();
        if (press == "Escape" || press == "Return") {
            // The key goes to the box and not to a button, so the box itself has to know its
            // default and its escape button.
            QTest::keyClick(box, press == "Escape" ? Qt::Key_Escape : Qt::Key_Return);
        } else {
            buttonLabelled(box, press)->click();
        }
    });
    QCOMPARE(requester.askQuestion("Which?", "Original|Alias to real|Cancel"), answer);
    QCOMPARE(title, QString("Message"));
    // Shows that the question's labels were split at the bars and that their order was kept.
    QCOMPARE(order, (QStringList{"Original", "Alias to real", "Cancel"}));
}

void ShellPartsTest::messageShowsTextLiterally() {
    QtRequester requester;
    QString shown;
    QStringList buttons;
    bool plain = false;
    whenModal([&](QWidget* box) {
        shown = static_cast<QMessageBox*>(box)->text();
        plain = static_cast<QMessageBox*>(box)->textFormat() == Qt::PlainText;
        for (QPushButton* button : buttonsOf(box)) buttons << button->text();
        // The box has to be closed here, or showMessage would not return.
        buttonsOf(box).front()->click();
    });
    // The text holds %s, %d and a bold tag: a formatting call would change the first two, and a
    // message box left to detect the format could take the tag as markup.
    requester.showMessage("Cannot open '%s 100%d <b>x</b>'");
    QCOMPARE(shown, QString("Cannot open '%s 100%d <b>x</b>'"));
    QVERIFY(plain);
    QCOMPARE(buttons, QStringList{"Okay"});
}

void ShellPartsTest::saveRequesterAddsExtensionAndAsksBeforeOverwriting() {
    test::TemporaryFolder folder;
    // The existing file has the extension and the typed name has not, so the question can only
    // appear if the extension is added before the check for an existing file.
    folder.write("My Song.trelvo", "TRLV");
    QtFileRequester files;
    QtRequester requester;
    QString dialogTitle;
    QString question;
    // The file dialog answers "My Song"; the question that follows, Cancel.
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog != nullptr);
        dialogTitle = dialog->windowTitle();
        // This is the object name of the name field in Qt's own file dialog; a native dialog of
        // the platform has no such child.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        name->setText("My Song");
        QTest::keyClick(name, Qt::Key_Return);
        // Armed after Return has closed the file dialog. If armed earlier, the poll could find the
        // file dialog and treat it as the message box.
        whenModal([&](QWidget* box) {
            question = static_cast<QMessageBox*>(box)->text();
            buttonLabelled(box, "Cancel")->click();
        });
    });
    const auto chosen = askFileToSave(files, requester, FileKind::Project, folder.path().string());
    // Cancelling the question ends the whole request without a name; the file dialog does not come
    // up again.
    QVERIFY(!chosen.has_value());
    QCOMPARE(dialogTitle, QString("Save Trelvo Project"));
    QCOMPARE(question, QString("File with this name already exists"));

    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        name->setText("Other");
        QTest::keyClick(name, Qt::Key_Return);
    });
    // Nothing is armed for a question this time, so one asked about the new name would wait here
    // without an answer.
    const auto other = askFileToSave(files, requester, FileKind::Project, folder.path().string());
    QVERIFY(other.has_value());
    QCOMPARE(QString::fromStdString(*other), QString::fromStdString((folder / "Other.trelvo").string()));
}

QTEST_MAIN(ShellPartsTest)
#include "ShellPartsTest.moc"
