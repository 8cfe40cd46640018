/*
 * Drives the environment window through its widgets and checks what comes out: the settings, the
 * stored window box and the calls made through the links. Each test builds a Desk, adjusts its
 * settings or links, opens a window on it, then clicks or types. Edits stay in the window until
 * Use or Save is clicked: both take them into the settings and report through applied, and Save
 * calls the save link too. The requesters are scripted, so no test waits for a user's answer.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "Screenshots.h"
#include "catalog/Catalog.h"
#include "gui/settings/EnvironmentWindow.h"
#include "gui/settings/FileField.h"
#include "platform/ui/ScriptedFileRequester.h"
#include "platform/ui/ScriptedRequester.h"
#include "settings/EnvironmentConfig.h"
#include "support/TemporaryFolder.h"

using namespace trelvo;
using namespace trelvo::gui;

namespace {

// Everything a window needs from outside, with recorders in place of the real effects. The
// callbacks capture this, so a Desk must stay where it was built, and it must outlive its windows;
// the tests declare it first for that reason.
struct Desk {
    Desk() {
        links.files = &files;
        links.requester = &requester;
        // Two screens that differ in every value, so a mix-up shows. The second is smaller than
        // 640 x 480, which the screen mode case below relies on.
        links.screens = {{QStringLiteral("left"), QSize(1920, 1080), 24},
                         {QStringLiteral("small"), QSize(600, 400), 16}};
        links.primaryScreen = 0;
        // Stands in for the synthesizer: the suffix alone decides, so "/b.sf2" loads without any
        // such file. Each attempt is recorded, and the failure text has to turn up in the message
        // to the user.
        links.soundFontLoads = [this](const std::string& path, std::string& failure) {
            loadTried.push_back(path);
            if (path.ends_with(".sf2")) return true;
            failure = "no SoundFont";
            return false;
        };
        links.save = [this](const EnvironmentSettings& written) { saved.push_back(written); };
        // One entry for each time settings are taken; the flag tells whether the screen settings
        // changed.
        links.applied = [this](bool screenChanged) { applied.push_back(screenChanged); };
    }
    std::unique_ptr<EnvironmentWindow> open() {
        auto window = std::make_unique<EnvironmentWindow>(settings, positions, links);
        // The unique_ptr owns the window. If closing deleted it as well, it would be freed twice,
        // and the tests could not ask a closed window whether it is visible.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window;
    }

    EnvironmentSettings settings;
    WindowPositions positions;
    ScriptedFileRequester files;
    ScriptedRequester requester;
    EnvironmentLinks links;
    std::vector<std::string> loadTried;
    std::vector<EnvironmentSettings> saved;
    std::vector<bool> applied;
};

// Setting the text from code also works on a disabled field, so the start project's path can be
// changed while its box is unticked.
void typePath(FileField& field, const QString& text) {
    field.edit()->setText(text);
}

// Selecting all first makes the typed text replace the old number instead of being added to it;
// Return then ends the edit as a user would.
void type(QSpinBox& field, const QString& text) {
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, text);
    QTest::keyClick(&field, Qt::Key_Return);
}

}  // namespace

// Qt Test runs each private slot as a test of its own. They share no Desk, so their order doesn't
// matter.
class EnvironmentWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensShowingTheSettings() {
        Desk desk;
        desk.settings.wb_screen = 0;
        // Screen modes count from 1: mode 2 is the second entry of the Desk's screens, shown as
        // "2: small  600 x 400".
        desk.settings.screen_mode = 2;
        desk.settings.backdrop = 0;
        desk.settings.path_midi = "/music/midi/";
        desk.settings.start_project_active = 1;
        desk.settings.keyboard_type = 0;
        desk.settings.mouse_wheel_swap = 1;
        desk.settings.player_priority = -5;
        desk.settings.sysex_buffer_size = 128;
        auto window = desk.open();
        test::saveScreenshot(*window, QStringLiteral("environment-screen"));
        // The first page has been pictured above under its own name, so the loop starts with page
        // 1.
        for (int page = 1; page < 4; ++page) {
            window->pages()->setCurrentIndex(page);
            test::saveScreenshot(*window, QStringLiteral("environment-page%1").arg(page));
        }
        QCOMPARE(window->windowTitle(), QStringLiteral("Environment Settings"));
        QCOMPARE(window->pages()->tabText(3), QStringLiteral("System"));
        QVERIFY(!window->useDesktopBox()->isChecked());
        QCOMPARE(window->screenModeChooser()->currentText(), QStringLiteral("2: small  600 x 400"));
        QVERIFY(window->screenModeChooser()->isEnabled());
        QVERIFY(!window->backdropBox()->isChecked());
        QCOMPARE(window->midiFolderField()->text(), QStringLiteral("/music/midi/"));
        // Not set above, so this is the default of EnvironmentSettings, as are the SoundFont, the
        // thru priority of 30 and the autosave interval of 120 below. A changed default has to be
        // changed here too.
        QCOMPARE(window->projectFolderField()->text(), QStringLiteral("Projects/"));
        QVERIFY(window->startProjectField()->isEnabled());
        QCOMPARE(window->soundFontField()->text(),
                 QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"));
        QCOMPARE(window->keyboardChooser()->currentIndex(), 0);
        QVERIFY(window->wheelSwapBox()->isChecked());
        QCOMPARE(window->playerPriorityField()->value(), -5);
        QCOMPARE(window->thruPriorityField()->value(), 30);
        QCOMPARE(window->sysexBufferField()->value(), 128);
        QCOMPARE(window->autosaveField()->value(), 120);
        // Filling the controls from the settings must not count as an edit.
        QVERIFY(!window->screenChanged());
    }

    // Using the desktop shuts off the screen mode and the backdrop; the start project's field
    // follows its own box. Each is checked before and after the click, so both the state on
    // opening and the switching are covered.
    void disabledStatesFollowTheirSwitches() {
        Desk desk;
        auto window = desk.open();
        QVERIFY(window->useDesktopBox()->isChecked());
        QVERIFY(!window->screenModeChooser()->isEnabled());
        QVERIFY(!window->backdropBox()->isEnabled());
        QVERIFY(!window->startProjectField()->isEnabled());
        window->useDesktopBox()->click();
        QVERIFY(window->screenModeChooser()->isEnabled());
        QVERIFY(window->backdropBox()->isEnabled());
        window->startProjectBox()->click();
        QVERIFY(window->startProjectField()->isEnabled());
    }

    void eachControlChangesItsSetting() {
        using Edit = std::function<void(EnvironmentWindow&)>;
        using Expect = std::function<void(EnvironmentSettings&)>;
        // One edit, the settings it should lead to, and whether applied should report a changed
        // screen. The expectation is written as a change to the settings that opening and Use
        // alone would give.
        struct Case {
            const char* name;
            Edit edit;
            Expect expect;
            bool screen;
        };
        const Case cases[] = {
            {"use desktop", [](EnvironmentWindow& w) { w.useDesktopBox()->click(); },
             [](EnvironmentSettings& s) { s.wb_screen = 0; }, true},
            {"backdrop",
             [](EnvironmentWindow& w) {
                 // The backdrop box is disabled while the desktop is used, and click() does
                 // nothing on a disabled button. The desktop has to go first, which is why two
                 // settings change in this case.
                 w.useDesktopBox()->setChecked(false);
                 w.backdropBox()->click();
             },
             [](EnvironmentSettings& s) {
                 s.wb_screen = 0;
                 s.backdrop = 0;
             },
             true},
            {"screen mode",
             [](EnvironmentWindow& w) {
                 // Setting the index from code doesn't emit activated, the signal a user's choice
                 // sends, so it is emitted by hand. Index 1 stands for mode 2.
                 w.screenModeChooser()->setCurrentIndex(1);
                 Q_EMIT w.screenModeChooser()->activated(1);
             },
             [](EnvironmentSettings& s) {
                 s.screen_mode = 2;  // its size is kept to 640 x 480 at least
                 s.screen_depth = 16;
             },
             true},
            {"project folder", [](EnvironmentWindow& w) { typePath(*w.projectFolderField(), "/p/"); },
             [](EnvironmentSettings& s) { s.path_project = "/p/"; }, false},
            {"midi folder", [](EnvironmentWindow& w) { typePath(*w.midiFolderField(), ""); },
             [](EnvironmentSettings& s) { s.path_midi = ""; }, false},
            {"sysex folder", [](EnvironmentWindow& w) { typePath(*w.sysexFolderField(), "/x/"); },
             [](EnvironmentSettings& s) { s.path_sysex = "/x/"; }, false},
            {"sampler", [](EnvironmentWindow& w) { typePath(*w.samplerField(), "/bin/k"); },
             [](EnvironmentSettings& s) { s.path_korvane = "/bin/k"; }, false},
            {"start project active", [](EnvironmentWindow& w) { w.startProjectBox()->click(); },
             [](EnvironmentSettings& s) { s.start_project_active = 1; }, false},
            {"start project", [](EnvironmentWindow& w) { typePath(*w.startProjectField(), "/a.trelvo"); },
             [](EnvironmentSettings& s) { s.start_project = "/a.trelvo"; }, false},
            {"soundfont", [](EnvironmentWindow& w) { typePath(*w.soundFontField(), "/b.sf2"); },
             [](EnvironmentSettings& s) { s.soundfont = "/b.sf2"; }, false},
            {"soundfont off", [](EnvironmentWindow& w) { typePath(*w.soundFontField(), ""); },
             [](EnvironmentSettings& s) { s.soundfont = ""; }, false},
            {"keyboard", [](EnvironmentWindow& w) { w.keyboardChooser()->setCurrentIndex(0); },
             [](EnvironmentSettings& s) { s.keyboard_type = 0; }, false},
            {"wheel swap", [](EnvironmentWindow& w) { w.wheelSwapBox()->click(); },
             [](EnvironmentSettings& s) { s.mouse_wheel_swap = 1; }, false},
            {"autosave off", [](EnvironmentWindow& w) { type(*w.autosaveField(), "0"); },
             [](EnvironmentSettings& s) { s.autosave_interval = 0; }, false},
            {"gesture key", [](EnvironmentWindow& w) { w.gestureKeyChooser()->setCurrentIndex(2); },
             [](EnvironmentSettings& s) { s.gesture_modifier = "Ctrl+Alt"; }, false},
            // Typed out of range, the numbers keep to their limits.
            {"player priority", [](EnvironmentWindow& w) { type(*w.playerPriorityField(), "-300"); },
             [](EnvironmentSettings& s) { s.player_priority = -128; }, false},
            {"thru priority", [](EnvironmentWindow& w) { type(*w.thruPriorityField(), "200"); },
             [](EnvironmentSettings& s) { s.thru_priority = 127; }, false},
            {"sysex buffer", [](EnvironmentWindow& w) { type(*w.sysexBufferField(), "0"); },
             [](EnvironmentSettings& s) { s.sysex_buffer_size = 1; }, false},
            {"undo steps", [](EnvironmentWindow& w) { type(*w.undoStepsField(), "50"); },
             [](EnvironmentSettings& s) { s.undo_steps = 50; }, false},
            {"undo memory", [](EnvironmentWindow& w) { type(*w.undoMemoryField(), "0"); },
             [](EnvironmentSettings& s) { s.undo_memory = 1; }, false},
        };
        // A fresh Desk for each case keeps one edit from showing in the next. A failed check
        // leaves the whole slot, so the cases after it don't run.
        for (const Case& c : cases) {
            Desk desk;
            // What opening with no screen chosen takes: the primary screen.
            EnvironmentSettings expected = desk.settings;
            // The primary screen is entry 0, hence mode 1 with its size and depth. These values go
            // into the settings on Use even when the edit has nothing to do with the screen.
            expected.screen_mode = 1;
            expected.screen_width = 1920;
            expected.screen_height = 1080;
            expected.screen_depth = 24;
            if (std::string(c.name) == "screen mode") {
                // The chosen screen has 600 x 400, and both sides are raised to the minimum: 640 x
                // 480.
                expected.screen_width = 640;
                expected.screen_height = 480;
            }
            auto window = desk.open();
            c.edit(*window);
            window->useButton()->click();
            c.expect(expected);
            // The whole struct is compared, so an edit that also changes some other setting fails
            // here.
            QVERIFY2(desk.settings == expected, c.name);
            // The list must hold exactly one entry, so a second call to applied fails as well.
            // Taking over the primary screen on opening doesn't count as a screen change: the
            // cases without a screen edit expect false.
            QCOMPARE(desk.applied, std::vector<bool>{c.screen});
            // Use keeps the settings for this run only; writing them is left to Save.
            QVERIFY2(desk.saved.empty(), c.name);
            QVERIFY(!window->isVisible());
        }
    }

    void cancelAndClosingKeepEverything() {
        enum class Leave { Cancel, Close, Escape };
        for (const Leave leave : {Leave::Cancel, Leave::Close, Leave::Escape}) {
            Desk desk;
            // Copied before the window opens, so the comparison at the end also catches anything
            // that opening alone writes into the settings, such as the primary screen's size.
            const EnvironmentSettings before = desk.settings;
            auto window = desk.open();
            window->useDesktopBox()->click();
            window->playerPriorityField()->setValue(3);
            typePath(*window->midiFolderField(), "/elsewhere/");
            // Proves that the window really holds a pending change; without one, unchanged
            // settings would say nothing about leaving.
            QVERIFY(window->screenChanged());
            switch (leave) {
                case Leave::Cancel: window->cancelButton()->click(); break;
                case Leave::Close: window->close(); break;
                case Leave::Escape: QTest::keyClick(window.get(), Qt::Key_Escape); break;
            }
            QVERIFY(!window->isVisible());
            QVERIFY(desk.settings == before);
            QVERIFY(desk.applied.empty());
            QVERIFY(desk.saved.empty());
        }
    }

    // Runs the real writer and reader on a temporary folder. The paths are declared before the
    // Desk because its save callback refers to them.
    void saveWritesTheFile() {
        test::TemporaryFolder folder;
        const ProgramPaths paths(folder / "prog", folder / "user",
                                 [](const std::filesystem::path&) { return true; });
        Desk desk;
        // Replaced before open, where the links are handed to the window. The writer's result can
        // be dropped, since reading the file back shows whether it worked.
        desk.links.save = [&paths](const EnvironmentSettings& s) { (void)writeEnvironmentConfig(s, paths); };
        auto window = desk.open();
        window->playerPriorityField()->setValue(12);
        window->saveButton()->click();
        QCOMPARE(int(desk.settings.player_priority), 12);
        // Starts from the defaults, so the priority of 12 can only come from the file.
        EnvironmentSettings read;
        QVERIFY(readEnvironmentConfig(read, paths));
        QVERIFY(read == desk.settings);
        // Save takes the settings as Use does, with one call to applied and no screen change.
        QCOMPARE(desk.applied, std::vector<bool>{false});
    }

    void aSoundFontThatDoesNotLoadIsSaidOnceAndTheOldOneStays() {
        Desk desk;
        auto window = desk.open();
        typePath(*window->soundFontField(), "/nothing/here.txt");
        // A second, valid edit shows that a refused SoundFont holds back only itself.
        window->thruPriorityField()->setValue(10);
        window->useButton()->click();
        QCOMPARE(desk.loadTried, std::vector<std::string>{"/nothing/here.txt"});
        const std::vector<std::string> messages = desk.requester.messages();
        QCOMPARE(messages.size(), std::size_t{1});
        QVERIFY(messages[0].find("/nothing/here.txt") != std::string::npos);
        QVERIFY(messages[0].find("no SoundFont") != std::string::npos);
        QCOMPARE(desk.settings.soundfont, std::string("/usr/share/sounds/sf2/TimGM6mb.sf2"));
        QCOMPARE(int(desk.settings.thru_priority), 10);  // the rest is taken

        // The SoundFont unchanged is not tried again.
        auto again = desk.open();
        // The settings still name the old SoundFont, so this window has no new one to load and the
        // count stays at the one attempt from before.
        again->useButton()->click();
        QCOMPARE(desk.loadTried.size(), std::size_t{1});
    }

    // Answers are queued ahead and handed out one for each request, so the order of clicks decides
    // which request gets which answer.
    void folderFieldsAskForAFolder() {
        Desk desk;
        desk.files.queueAnswer("/home/me/midi");
        auto window = desk.open();
        window->midiFolderField()->button()->click();
        QCOMPARE(desk.files.requests().size(), std::size_t{1});
        QCOMPARE(desk.files.requests()[0].mode, FileRequestMode::Folder);
        QCOMPARE(desk.files.requests()[0].title, std::string("Midi Files (SMF)"));
        QCOMPARE(window->midiFolderField()->text(), QStringLiteral("/home/me/midi"));
        // An empty answer is a requester left without a choice. The disabled button below doesn't
        // use it up, so it waits for the click after the box is ticked, and the field then keeps
        // its default path.
        desk.files.queueAnswer(std::nullopt);
        window->startProjectField()->button()->click();  // disabled: no requester
        QCOMPARE(desk.files.requests().size(), std::size_t{1});
        window->startProjectBox()->click();
        window->startProjectField()->button()->click();
        QCOMPARE(desk.files.requests().size(), std::size_t{2});
        QCOMPARE(desk.files.requests()[1].extensions, std::vector<std::string>{".trelvo"});
        QCOMPARE(window->startProjectField()->text(), QStringLiteral("PROGDIR:System/Autoload.trelvo"));
    }

    // Needs TRELVO_PROGDIR in the environment, naming a program folder with the German catalog.
    void labelsComeFromTheUsersCatalog() {
        test::TemporaryFolder user;
        const ProgramPaths installed(qEnvironmentVariable("TRELVO_PROGDIR").toStdString(), user.path(),
                                     [](const std::filesystem::path&) { return true; });
        // Only LANG gets an answer, so the locale of the machine running the test has no say. The
        // catalog must be in place before the window is built and is declared first, so it also
        // outlasts the window.
        ScopedCatalog german(loadUserCatalog(installed, [](std::string_view name) -> std::optional<std::string> {
            if (name == "LANG") return "de_DE.UTF-8";
            return std::nullopt;
        }));
        Desk desk;
        auto window = desk.open();
        QCOMPARE(window->windowTitle(), QStringLiteral("Umgebungseinstellungen"));
        QCOMPARE(window->pages()->tabText(0), QStringLiteral("Bildschirm"));
        QCOMPARE(window->useButton()->text(), QStringLiteral("Benutzen"));
        QStringList frames;
        // The search goes through all descendants, so group boxes on pages that aren't in front
        // are found too.
        for (const QGroupBox* box : window->findChildren<QGroupBox*>()) frames << box->title();
        QVERIFY(frames.contains(QStringLiteral("MIDI-Eingang")));
        QVERIFY(frames.contains(QStringLiteral("Eingebauter Synthesizer")));
    }

    // Leaving by Cancel drops the edits but still stores the window's box. The inner block
    // destroys the first window, so the second can have its size only from the slot.
    void theBoxIsKeptInItsSlot() {
        Desk desk;
        {
            auto window = desk.open();
            window->move(200, 120);
            window->resize(500, 420);
            window->cancelButton()->click();
        }
        // Only the size is compared; the position set by move is not checked.
        QCOMPARE(desk.positions[WindowSlot::Environment].width, std::int16_t{500});
        QCOMPARE(desk.positions[WindowSlot::Environment].height, std::int16_t{420});
        auto window = desk.open();
        QCOMPARE(window->size(), QSize(500, 420));
    }
};

QTEST_MAIN(EnvironmentWindowTest)
#include "EnvironmentWindowTest.moc"
