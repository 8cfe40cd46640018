/*
 * Clicks, presses and grabs a transport bar to check where its buttons sit, what they show and
 * what they set off. Most tests build a Bar, whose project holds the state the buttons read or
 * write and whose recording commands list the calls made. Clicks go to a point in a button's box
 * and so reach the widget really lying there. A test that changes a switch's source directly has
 * to call updateTransportToggles before it looks at the button. The last two tests build their own
 * setup, one for the window layout and one for the real command class.
 */
#include <cstdlib>

#include <QPainter>
#include <QTest>

#include "gui/draw/ImageLibrary.h"
#include "gui/draw/PenTable.h"
#include "gui/transport/CoreTransportCommands.h"
#include "gui/transport/ImageButton.h"
#include "gui/transport/InfoPanel.h"
#include "gui/widgets/PositionDisplays.h"
#include "gui/transport/TransportBar.h"
#include "model/Markers.h"
#include "platform/files/ProgramPaths.h"
#include "support/TestProject.h"
#include "Screenshots.h"
#include "TransportFixtures.h"

using namespace trelvo;
using namespace trelvo::gui;

// Lets Qt Test keep the enum in its data tables. It has to stand outside the namespaces and before
// the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(trelvo::gui::TransportButton)

namespace {

// The artwork the build copies into its data folder (TRELVO_PROGDIR).
const ImageLibrary& shippedImages() {
    const char* progdir = std::getenv("TRELVO_PROGDIR");
    // Built on the first call and shared by the later ones, so a change of the environment
    // variable after that has no effect. Without the variable the images are looked for under the
    // current folder, since a path can't be made from a null pointer.
    static const ImageLibrary images(ProgramPaths(progdir != nullptr ? progdir : ".", "/nonexistent"));
    return images;
}

// What a button must look like: its image over the bar's background.
QImage expectedLook(const QImage& image, QSize size) {
    // The same format as shownAt returns, because images of different formats don't compare equal.
    // The image is drawn unscaled from the top left corner, so a smaller one leaves background at
    // the right and bottom.
    QImage look(size, QImage::Format_RGB32);
    look.fill(PenTable::standard().color(PenTable::kBackground));
    QPainter painter(&look);
    painter.drawImage(0, 0, image);
    return look;
}

QImage shownAt(TransportBar& bar, TransportButton button) {
    // Grabs the whole bar and cuts the box out, so that the background behind a partly transparent
    // button is in the picture too.
    return bar.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(
        TransportBar::buttonBox(button));
}

QPoint centreOf(TransportButton button) {
    return TransportBar::buttonBox(button).center();
}

// A click at a point of the bar reaches whatever button lies there.
void clickAt(QWidget& bar, QPoint point) {
    QWidget* target = bar.childAt(point);
    // On failure this leaves the helper only: the test is marked as failed, but the calling
    // function runs on.
    QVERIFY(target != nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&bar, point));
}

struct Bar {
    // The project and the commands come before the bar because it works on them for as long as it
    // lives. Members are destroyed in reverse order, so the bar goes first.
    test::TestProject song;
    test::RecordingCommands commands;
    TransportBar bar;

    explicit Bar(const ImageLibrary& images = shippedImages())
        : bar(song.project, commands, images) {
        addDefaultMarkers(song.project);
    }
    Project& project() { return song.project; }
    void click(TransportButton button) { clickAt(bar, centreOf(button)); }
};

}  // namespace

class TransportBarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the function ending in _data first and then the test of the same name once for
    // each row. The columns must be filled in the order and with the types given here.
    void buttonsSitWhereTheyShowTheirImages_data() {
        QTest::addColumn<TransportButton>("button");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("image");
        // Small buttons are 27 wide and stand 30 apart within their group (6 and 36, then 222 to
        // 372); the three large ones are 40 wide and 44 apart (76, 120, 164).
        const struct {
            const char* name;
            TransportButton id;
            int x, width;
            ButtonImage image;
        } rows[] = {
            {"Prev", TransportButton::Prev, 6, 27, ButtonImage::Prev},
            {"Next", TransportButton::Next, 36, 27, ButtonImage::Next},
            {"Stop", TransportButton::Stop, 76, 40, ButtonImage::Stop},
            {"Play", TransportButton::Play, 120, 40, ButtonImage::Play},
            {"Rec", TransportButton::Rec, 164, 40, ButtonImage::Rec},
            {"MRec", TransportButton::MRec, 222, 27, ButtonImage::MRec},
            {"MPlay", TransportButton::MPlay, 252, 27, ButtonImage::MPlay},
            {"Loop", TransportButton::Loop, 282, 27, ButtonImage::Loop},
            {"Follow", TransportButton::Follow, 312, 27, ButtonImage::Follow},
            {"Thru", TransportButton::Thru, 342, 27, ButtonImage::Thru},
            {"Sync", TransportButton::Sync, 372, 27, ButtonImage::Sync},
        };
        // The image goes through the table as an int, which needs no metatype of its own; the test
        // casts it back.
        for (const auto& row : rows)
            QTest::newRow(row.name) << row.id << row.x << row.width << static_cast<int>(row.image);
    }
    void buttonsSitWhereTheyShowTheirImages() {
        QFETCH(TransportButton, button);
        QFETCH(int, x);
        QFETCH(int, width);
        QFETCH(int, image);
        Bar fixture;
        // Every source off, so the switches show their normal images too.
        fixture.project().metronome.clickWhileRecording = 0;
        fixture.project().ports.output(0).thru = 0;
        fixture.bar.updateTransportToggles();
        // The box comes from a static function and the geometry from the live widget. Both are
        // checked, as the click and grab helpers rely on the box alone.
        QCOMPARE(TransportBar::buttonBox(button), QRect(x, 0, width, 30));
        QCOMPARE(fixture.bar.button(button)->geometry(), QRect(x, 0, width, 30));
        const QImage& normal = shippedImages().button(static_cast<ButtonImage>(image));
        QCOMPARE(shownAt(fixture.bar, button), expectedLook(normal, QSize(width, 30)));
    }

    void buttonsRunTheirCommands() {
        Bar fixture;
        // The recording commands leave playState as it is, so the click on Rec still finds a
        // stopped player after the one on Play. That is why the second half sets Playing by hand.
        fixture.click(TransportButton::Stop);
        fixture.click(TransportButton::Play);
        fixture.click(TransportButton::Rec);
        QCOMPARE(fixture.commands.calls,
                 (std::vector<std::string>{"stopOrRewind", "startPlayback", "startRecording"}));
        // Play and Rec are ignored while the player runs; Stop is not.
        fixture.commands.calls.clear();
        fixture.project().playState = PlayState::Playing;
        fixture.click(TransportButton::Play);
        fixture.click(TransportButton::Rec);
        fixture.click(TransportButton::Stop);
        QCOMPARE(fixture.commands.calls, (std::vector<std::string>{"stopOrRewind"}));
    }

    // Text markers at 0 ("Beginning"), 2048 and 4096.
    void prevAndNextLocateToTextMarkers_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<TransportButton>("button");
        QTest::addColumn<QString>("call");
        QTest::newRow("prev inside a marker's range") << 3000 << TransportButton::Prev << "locate 2048";
        // Prev looks for a marker strictly before the position, so from 2048 it goes to 0 and not
        // to 2048 again. At 0 there is none before, yet a locate to 0 is still expected.
        QTest::newRow("prev exactly on a marker") << 2048 << TransportButton::Prev << "locate 0";
        QTest::newRow("prev on the first at 0") << 0 << TransportButton::Prev << "locate 0";
        QTest::newRow("next") << 3000 << TransportButton::Next << "locate 4096";
        // The empty string stands for no call at all.
        QTest::newRow("next after the last: none") << 5000 << TransportButton::Next << "";
    }
    void prevAndNextLocateToTextMarkers() {
        QFETCH(int, position);
        QFETCH(TransportButton, button);
        QFETCH(QString, call);
        Bar fixture;
        // The marker at 0 is already there, added by the Bar constructor with the default markers.
        for (const Tick at : {2048, 4096}) addMarker(fixture.project(), MarkerType::Text, at, 0, 0);
        fixture.project().songPosition = position;
        fixture.click(button);
        const std::vector<std::string> expected =
            call.isEmpty() ? std::vector<std::string>{} : std::vector<std::string>{call.toStdString()};
        QCOMPARE(fixture.commands.calls, expected);
    }

    void playAndRecShowWhetherTheyRunAndButtonsWhetherHeld() {
        Bar fixture;
        const ImageLibrary& images = shippedImages();
        // The first argument is for Play, the second for Rec. The call changes just the images:
        // playState is not touched here.
        fixture.bar.showTransportState(true, false);
        QCOMPARE(shownAt(fixture.bar, TransportButton::Play),
                 expectedLook(images.button(ButtonImage::PlayActive), QSize(40, 30)));
        QCOMPARE(shownAt(fixture.bar, TransportButton::Rec),
                 expectedLook(images.button(ButtonImage::Rec), QSize(40, 30)));
        fixture.bar.showTransportState(false, true);
        QCOMPARE(shownAt(fixture.bar, TransportButton::Rec),
                 expectedLook(images.button(ButtonImage::RecActive), QSize(40, 30)));
        test::saveScreenshot(fixture.bar, QStringLiteral("transport-bar-recording"));
        fixture.bar.showTransportState(false, false);
        ImageButton* stop = fixture.bar.button(TransportButton::Stop);
        // A press without its release keeps the button down, so the grab catches the held image,
        // which the library returns when its second argument is true. The point is the middle of
        // the 40 x 30 button.
        QTest::mousePress(stop, Qt::LeftButton, {}, QPoint(20, 15));
        QCOMPARE(shownAt(fixture.bar, TransportButton::Stop),
                 expectedLook(images.button(ButtonImage::Stop, true), QSize(40, 30)));
        QTest::mouseRelease(stop, Qt::LeftButton, {}, QPoint(20, 15));
        QCOMPARE(shownAt(fixture.bar, TransportButton::Stop),
                 expectedLook(images.button(ButtonImage::Stop), QSize(40, 30)));
    }

    // Each switch writes its source when clicked and shows it again after a
    // change elsewhere.
    void switchesFollowTheirSources_data() {
        QTest::addColumn<TransportButton>("button");
        QTest::newRow("MRec") << TransportButton::MRec;
        QTest::newRow("MPlay") << TransportButton::MPlay;
        QTest::newRow("Loop") << TransportButton::Loop;
        QTest::newRow("Follow") << TransportButton::Follow;
        QTest::newRow("Thru") << TransportButton::Thru;
        QTest::newRow("Sync") << TransportButton::Sync;
    }
    void switchesFollowTheirSources() {
        QFETCH(TransportButton, button);
        Bar fixture;
        Project& project = fixture.project();
        // The active track on port 3, so the Thru switch must follow port 3.
        project.trackCount = 2;
        project.track(1).port = 3;
        project.activeTrack = 1;
        // Reads the project field behind the tested switch; Sync is the default case. setSource
        // below must name the same field for each button.
        auto source = [&]() -> bool {
            switch (button) {
                case TransportButton::MRec: return project.metronome.clickWhileRecording != 0;
                case TransportButton::MPlay: return project.metronome.clickWhilePlaying != 0;
                case TransportButton::Loop: return project.loop.enabled != 0;
                case TransportButton::Follow: return project.view.followSwitch != 0;
                case TransportButton::Thru: return project.ports.output(3).thru != 0;
                default: return project.sync.connected != 0;
            }
        };
        auto setSource = [&](bool on) {
            const std::uint16_t v = on ? 1 : 0;
            switch (button) {
                case TransportButton::MRec: project.metronome.clickWhileRecording = v; break;
                case TransportButton::MPlay: project.metronome.clickWhilePlaying = v; break;
                case TransportButton::Loop: project.loop.enabled = v; break;
                case TransportButton::Follow: project.view.followSwitch = v; break;
                case TransportButton::Thru: project.ports.output(3).thru = v; break;
                default: project.sync.connected = v; break;
            }
        };
        ImageButton* toggle = fixture.bar.button(button);
        // Ends with off, so the first click further down has to switch on.
        for (const bool on : {true, false}) {
            setSource(on);
            fixture.bar.updateTransportToggles();
            QCOMPARE(toggle->isChecked(), on);
        }
        if (button == TransportButton::Sync) {
            // The shell's sync link sets the source; the bar only asks.
            fixture.click(button);
            // The recording commands just note the request and agree to it. They don't set
            // sync.connected, so the source can't be checked here and the test ends early.
            QCOMPARE(fixture.commands.calls, (std::vector<std::string>{"sync 1"}));
            QVERIFY(toggle->isChecked());
            return;
        }
        // Port 0 is cleared so that a Thru click writing to it instead of port 3 would show up
        // below. For the other switches the check simply holds.
        project.ports.output(0).thru = 0;
        fixture.click(button);
        QVERIFY(toggle->isChecked());
        QVERIFY(source());
        QVERIFY(project.ports.output(0).thru == 0);  // not the active track's port
        fixture.click(button);
        QVERIFY(!source());
        // These switches write the project directly and send no command.
        QVERIFY(fixture.commands.calls.empty());
    }

    void syncRefusedWhilePlayingGoesBack() {
        Bar fixture;
        // The click checks the button and asks with 1; the refusing answer is the opposite state,
        // false, which the button must then take on. The request is recorded all the same.
        fixture.commands.syncAnswer = false;
        fixture.click(TransportButton::Sync);
        QVERIFY(!fixture.bar.button(TransportButton::Sync)->isChecked());
        QCOMPARE(fixture.commands.calls, (std::vector<std::string>{"sync 1"}));
    }

    // With the image files missing the buttons still exist and react, and
    // show only the bar's background.
    void missingImagesLeaveWorkingButtons() {
        // Declared before the fixture so that it outlives the bar built on it.
        const ImageLibrary none;
        Bar fixture(none);
        fixture.click(TransportButton::Play);
        fixture.click(TransportButton::Loop);
        // Loop is missing from the list because it sets its project field and calls no command.
        QCOMPARE(fixture.commands.calls, (std::vector<std::string>{"startPlayback"}));
        QVERIFY(fixture.project().loop.enabled != 0);
        const QImage shown = shownAt(fixture.bar, TransportButton::Play);
        QImage blank(40, 30, QImage::Format_RGB32);
        blank.fill(PenTable::standard().color(PenTable::kBackground));
        QCOMPARE(shown, blank);
    }

    // Placed as the main window places them (W x H = 640 x 480), the info
    // panel, the transport bar and the overview (x 418.., y H - 33 .. H - 6)
    // keep clear of each other.
    void theBottomRowsFitTheMainWindowLayout() {
        test::TestProject song;
        addDefaultMarkers(song.project);
        test::RecordingCommands commands;
        test::ScriptedAsk ask;
        // Declared after the objects its children use, so it is destroyed before them. It owns the
        // three widgets made with new below and deletes them.
        QWidget window;
        window.setFixedSize(640, 480);
        const int h = window.height();
        auto* displays = new PositionDisplays(song.project, &window);
        auto* panel = new InfoPanel(song.project, ask, &window);
        auto* bar = new TransportBar(song.project, commands, shippedImages(), &window);
        panel->move(0, h - InfoPanel::kBottomOffset);
        bar->move(0, h - TransportBar::kBottomOffset);
        // Stands in for the overview, which is not created here: with h = 480 it covers x 418 to
        // 636 and y 447 to 474.
        const QRect overview(QPoint(418, h - 33), QPoint(640 - 4, h - 6));
        QVERIFY(!panel->geometry().intersects(bar->geometry()));
        QVERIFY(!bar->geometry().intersects(overview));
        // The bottom of a QRect is its last row, so the panel ends at y 441 and the bar at y 475
        // of 480.
        QCOMPARE(panel->geometry().bottom(), h - 39);
        QCOMPARE(bar->geometry().bottom(), h - 5);
        QVERIFY(displays->geometry().bottom() < 58 + 18);  // above the track rows
        test::saveScreenshot(window, QStringLiteral("main-window-layout"));
    }

    // Stop pressed twice after playing from bar 3 with the loop starting at
    // bar 2: the first stops, the second rewinds to the loop start, a third to 0.
    void stopTwiceStopsThenRewinds() {
        test::TestProject song;
        Project& project = song.project;
        addDefaultMarkers(project);
        // This player only counts its wakes and reports idle at once. Nothing moves the song
        // position during playback, so it must still be exactly 2048 after the first stop.
        test::IdlePlayer player;
        NoSync sync;
        CoreTransportCommands commands(project, TransportLinks{player, sync});
        TransportBar bar(project, commands, shippedImages());
        project.loop.start = 1024;
        project.songPosition = 2048;
        clickAt(bar, centreOf(TransportButton::Play));
        // The state and the position are atomics; load() gives QCOMPARE plain values of matching
        // types.
        QCOMPARE(project.playState.load(), PlayState::Playing);
        clickAt(bar, centreOf(TransportButton::Stop));
        QCOMPARE(project.playState.load(), PlayState::Stopped);
        QCOMPARE(project.songPosition.load(), 2048);
        // Now stopped at 2048, past the loop start, so the position goes to 1024. The next click
        // finds it at the loop start itself and goes on to 0.
        clickAt(bar, centreOf(TransportButton::Stop));
        QCOMPARE(project.songPosition.load(), 1024);
        clickAt(bar, centreOf(TransportButton::Stop));
        QCOMPARE(project.songPosition.load(), 0);
    }
};

// Makes the application object and runs the private slots. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TransportBarTest)
#include "TransportBarTest.moc"
