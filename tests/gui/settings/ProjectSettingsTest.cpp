/*
 * Drives the project settings window with clicks and keystrokes and checks what reaches the
 * project underneath. The fixture builds a project with named ports, fakes the window's callbacks
 * and opens the window on both; the helpers below it read lists and imitate user input. Some edits
 * go into the project at once, such as latency, instrument slots, click port and port names. The
 * sampler path and the relinking of ports wait until the window closes, so several tests look both
 * before and after close().
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "Screenshots.h"
#include "gui/settings/FileField.h"
#include "gui/settings/MetronomePage.h"
#include "gui/settings/MidiPortsPage.h"
#include "gui/settings/ProjectSettingsWindow.h"
#include "gui/settings/SmptePage.h"
#include "midi/PortLinks.h"
#include "model/Markers.h"
#include "platform/ui/ScriptedFileRequester.h"
#include "support/StudioProject.h"

using namespace trelvo;
using namespace trelvo::gui;
using Bytes = test::StudioProject::Bytes;

namespace {

// Three outputs (a, b, synth) and one input on the router, linked as at start-up.
struct Studio : test::StudioProject {
    // Output 1 is the port that differs: it has a latency of 25 and two instrument slots in use,
    // while outputs 0 and 2 keep their defaults. Tests that select, remove or rename it can
    // therefore tell its values from a neighbour's.
    Studio() {
        for (const char* cluster : {"out.a", "out.b", "in.keys"}) router.addCluster(cluster);
        installInstrument("Synth", "TRELVO INSTRUMENT\n*Pianos\nGrand\n");
        ports().output(0).clusterName = Name("out.a");
        ports().output(1).clusterName = Name("out.b");
        ports().output(2).clusterName = Name("synth");
        ports().output(1).latency = 25;
        ports().output(1).instrumentSlots[0].instrument = Name("Synth");
        // The stored channel counts from 0, so this 9 appears as 10 in the window.
        ports().output(1).instrumentSlots[1] = {Name("Synth"), 9};
        ports().input(0).clusterName = Name("in.keys");
        // The names are set before the links are opened, so that the node starts out linked to
        // match the table. The removal test relies on output 2 being linked from the start.
        openPortLinks(project, node);
        addDefaultMarkers(project);
        links.clusters = router.clusters();
        links.files = &files;
        // The callbacks capture this, so a Studio must outlive the window it opens and must not be
        // moved. Each test declares the Studio first, which destroys the window before it.
        links.relinkPorts = [this](bool namesChanged) {
            relinks.push_back(namesChanged);
            // Relinking is really done, not just recorded, so a test can ask the node which ports
            // are linked after a close.
            openPortLinks(project, node);
        };
        links.positionDisplaysChanged = [this] { ++displayRedraws; };
        // Stands in for the channel popup. It answers within the call, so a test can check the
        // result right after the click, and it keeps the names it was offered for inspection.
        links.askChannel = [this](QPoint, ChannelChoice current, const QStringList& names,
                                  const std::function<void(ChannelChoice)>& answer) {
            channelAsked = names;
            // Without a prepared answer the question goes unanswered, like a popup that was
            // dismissed. Picking the current choice again is not reported either, so a test must
            // prepare a choice that differs from the one in force.
            if (channelAnswer && *channelAnswer != current) answer(*channelAnswer);
        };
    }
    PortTable& ports() { return project.ports; }
    std::unique_ptr<ProjectSettingsWindow> open() {
        auto window = std::make_unique<ProjectSettingsWindow>(project, positions, links);
        // The unique_ptr owns the window. Were Qt to delete it on closing as well, it would be
        // destroyed twice, and tests could not look at it after close().
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window;
    }

    ScriptedFileRequester files;
    WindowPositions positions;
    ProjectSettingsLinks links;
    std::vector<bool> relinks;  // whether the names changed, per closing
    int displayRedraws = 0;
    QStringList channelAsked;
    // Empty until a test prepares a choice. It stays set after use, so a second click gets the
    // same answer unless the test replaces it.
    std::optional<ChannelChoice> channelAnswer;
};

QStringList rowsOf(const QListView& list) {
    QStringList rows;
    for (int i = 0; i < list.model()->rowCount(); ++i) rows << list.model()->index(i, 0).data().toString();
    return rows;
}

QStringList itemsOf(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
}

// setCurrentIndex() alone does not emit activated(), which Qt keeps for choices made by the user.
// Emitting it by hand makes the page react as it would to a real pick.
void choose(QComboBox& box, int index) {
    box.setCurrentIndex(index);
    Q_EMIT box.activated(index);
}

void selectRow(QListView& list, int row) {
    list.setCurrentIndex(list.model()->index(row, 0));
}

// Types a number into a spin box and enters it.
void type(QSpinBox& field, const QString& text) {
    field.setFocus();
    // With the old number selected, the typed digits replace it instead of being added to it.
    field.selectAll();
    QTest::keyClicks(&field, text);
    QTest::keyClick(&field, Qt::Key_Return);
}

// Channels count from 0 and must lie in 0..15, since the channel shares the status byte with 0x90:
// channel 9 gives 0x99. The comparison covers the whole message, so extra bytes make it fail.
bool isNoteOn(const Bytes& bytes, int channel, int key, int velocity) {
    return bytes == Bytes{static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
                          static_cast<std::uint8_t>(velocity)};
}

}  // namespace

// Each slot is a separate test with its own Studio, so nothing a test changes in a project carries
// over to the next.
class ProjectSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensShowingTheProject() {
        Studio studio;
        auto window = studio.open();
        test::saveScreenshot(*window, QStringLiteral("project-settings-ports"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Project Settings"));
        QCOMPARE(window->pages()->count(), 3);
        QCOMPARE(window->pages()->tabText(0), QStringLiteral("Midi Ports"));
        QCOMPARE(window->pages()->tabText(2), QStringLiteral("SMPTE"));
        MidiPortsPage& page = *window->midiPortsPage();
        QCOMPARE(rowsOf(*page.outputList()), (QStringList{"1  out.a", "2  out.b", "3  synth"}));
        QCOMPARE(rowsOf(*page.inputList()), (QStringList{"1  in.keys"}));
        // The chooser offers every cluster, inputs included, in the order the tests below use as
        // indices: 0 is synth, 1 is out.a, 2 is out.b and 3 is in.keys.
        QCOMPARE(itemsOf(*page.clusterChooser()), (QStringList{"synth", "out.a", "out.b", "in.keys"}));
        QCOMPARE(page.selectedOutput(), 0);
        QCOMPARE(page.slotInstrument(0)->currentText(), QStringLiteral("???"));
        QVERIFY(!page.slotInstrument(1)->isEnabled());  // slot 1 unused: 17

        page.selectOutput(1);
        QCOMPARE(page.latencyField()->value(), 25);
        QCOMPARE(page.slotInstrument(0)->currentText(), QStringLiteral("Synth"));
        // The fixture's stored 9, shown counting from 1.
        QCOMPARE(page.slotChannel(1)->value(), 10);
        QVERIFY(page.slotInstrument(1)->isEnabled());
        QCOMPARE(page.slotChannel(2)->value(), 17);
        QVERIFY(!page.slotInstrument(2)->isEnabled());
    }

    void withoutClustersTheChooserSaysSo() {
        Studio studio;
        // Cleared before opening, so the window is built with no clusters to offer.
        studio.links.clusters.clear();
        auto window = studio.open();
        MidiPortsPage& page = *window->midiPortsPage();
        QCOMPARE(itemsOf(*page.clusterChooser()), (QStringList{"<no ports available>"}));
        QVERIFY(!page.clusterChooser()->isEnabled());
        QVERIFY(!page.addOutputButton()->isEnabled());
        // click() on a disabled button does nothing, so these presses must leave the port table as
        // it was.
        page.addOutputButton()->click();
        page.addInputButton()->click();
        page.changeActiveButton()->click();
        QVERIFY(studio.ports().output(3).clusterName.empty());
        QVERIFY(studio.ports().input(1).clusterName.empty());
        QCOMPARE(studio.ports().output(0).clusterName.view(), "out.a");
    }

    void removingPortTwoOfThreeMovesTheLastUp() {
        Studio studio;
        // Gives a track a port number above the removed one, to pin down below that removal leaves
        // track port numbers alone.
        studio.project.track(0).port = 2;
        auto window = studio.open();
        MidiPortsPage& page = *window->midiPortsPage();
        page.selectOutput(1);
        page.removeOutputButton()->click();
        QCOMPARE(rowsOf(*page.outputList()), (QStringList{"1  out.a", "2  synth"}));
        // The ports stay without a gap: output 2 moves into place 1 with its settings, and its old
        // place is emptied. The latency there is then 0, not the 25 of the port removed.
        QCOMPARE(studio.ports().output(1).clusterName.view(), "synth");
        QVERIFY(studio.ports().output(2).clusterName.empty());
        QCOMPARE(studio.ports().output(1).latency.load(), 0);  // port 3's own
        QCOMPARE(int(studio.project.track(0).port.load()), 2);
        // The selection stays on row 1, which now shows the port that moved up.
        QCOMPARE(page.selectedOutput(), 1);
        // The links stay until the window closes.
        QVERIFY(studio.node.linked(2));
        QVERIFY(studio.relinks.empty());
        window->close();
        // A single relinking, with true because the port names differ from those at opening. It
        // leaves the node linked to the two remaining ports.
        QCOMPARE(studio.relinks, std::vector<bool>{true});
        QVERIFY(studio.node.linked(1));
        QVERIFY(!studio.node.linked(2));
    }

    void changeActiveAndAddNameFromTheChooser() {
        Studio studio;
        auto window = studio.open();
        MidiPortsPage& page = *window->midiPortsPage();
        page.selectOutput(1);
        page.clusterChooser()->setCurrentIndex(0);  // synth
        page.changeActiveButton()->click();
        QCOMPARE(studio.ports().output(1).clusterName.view(), "synth");
        QCOMPARE(studio.ports().output(1).latency.load(), 25);  // only the name changes
        QVERIFY(studio.song.observer.called("redrawInfoTrackSection"));

        // A free port that held slots once starts with the defaults.
        studio.ports().output(3).instrumentSlots[0] = {Name("Synth"), 4};
        // Index 2 is out.b, which output 1 held until it was renamed. It goes to output 3, the
        // first one without a name, and that port becomes the selected one.
        page.clusterChooser()->setCurrentIndex(2);
        page.addOutputButton()->click();
        QCOMPARE(studio.ports().output(3).clusterName.view(), "out.b");
        QCOMPARE(studio.ports().output(3).instrumentSlots[0].instrument.view(), "???");
        QCOMPARE(int(studio.ports().output(3).instrumentSlots[0].firstChannel), 0);
        QCOMPARE(page.selectedOutput(), 3);

        // The same cluster may be added twice: in.keys is already input 0 and now becomes input 1
        // too. Removing the first row moves the second up, so one entry is left and input 1 is
        // empty.
        page.clusterChooser()->setCurrentIndex(3);
        page.addInputButton()->click();
        QCOMPARE(rowsOf(*page.inputList()), (QStringList{"1  in.keys", "2  in.keys"}));
        selectRow(*page.inputList(), 0);
        page.removeInputButton()->click();
        QCOMPARE(rowsOf(*page.inputList()), (QStringList{"1  in.keys"}));
        QVERIFY(studio.ports().input(1).clusterName.empty());
    }

    void latencyAndSlotsGoIntoTheSelectedPort() {
        Studio studio;
        auto window = studio.open();
        MidiPortsPage& page = *window->midiPortsPage();
        page.selectOutput(2);
        // Return stores the number in the selected port straight away; the window need not be
        // closed.
        type(*page.latencyField(), QStringLiteral("120"));
        QCOMPARE(studio.ports().output(2).latency.load(), 120);
        // Beyond the limits the field keeps to 0..1000.
        type(*page.latencyField(), QStringLiteral("5000"));
        QCOMPARE(studio.ports().output(2).latency.load(), 1000);
        type(*page.latencyField(), QStringLiteral("-20"));
        QCOMPARE(studio.ports().output(2).latency.load(), 0);

        choose(*page.slotInstrument(0), 1);
        QCOMPARE(studio.ports().output(2).instrumentSlots[0].instrument.view(), "Synth");
        // Typing 9 stores 8, and a channel within 1..16 makes the slot used, which enables its
        // instrument chooser.
        type(*page.slotChannel(1), QStringLiteral("9"));
        QCOMPARE(int(studio.ports().output(2).instrumentSlots[1].firstChannel), 8);
        QVERIFY(page.slotInstrument(1)->isEnabled());
        type(*page.slotChannel(1), QStringLiteral("99"));  // kept to 17: not used
        QCOMPARE(page.slotChannel(1)->value(), 17);
        QCOMPARE(int(studio.ports().output(2).instrumentSlots[1].firstChannel), kUnusedInstrumentSlot);
        QVERIFY(!page.slotInstrument(1)->isEnabled());
        QCOMPARE(studio.ports().output(1).latency.load(), 25);  // other ports untouched
    }

    void samplerProjectIsTakenOnClosing() {
        Studio studio;
        // The answer must be queued before the button is clicked, because the requester takes it
        // during the click.
        studio.files.queueAnswer("/songs/take.kproj");
        auto window = studio.open();
        FileField& field = *window->midiPortsPage()->samplerProjectField();
        field.button()->click();
        QCOMPARE(studio.files.requests().back().extensions, (std::vector<std::string>{".kproj"}));
        QCOMPARE(field.text(), QStringLiteral("/songs/take.kproj"));
        // Until the window closes, the chosen path exists only in the field.
        QVERIFY(studio.project.samplerProjectPath.empty());
        QCOMPARE(field.edit()->maxLength(), 1023);
        window->close();
        QCOMPARE(studio.project.samplerProjectPath.view(), "/songs/take.kproj");
        // Closing relinks even when no port was renamed; the false says that the names are the
        // same.
        QCOMPARE(studio.relinks, std::vector<bool>{false});
    }

    void metronomeClickPortAndGrid() {
        Studio studio;
        auto window = studio.open();
        window->pages()->setCurrentIndex(1);
        test::saveScreenshot(*window, QStringLiteral("project-settings-metronome"));
        MetronomePage& page = *window->metronomePage();
        QCOMPARE(page.clickPortButton()->text(), QStringLiteral("out.a: Channel 10"));
        // Channel 3 on port 2. The channel counts from 0, so the button reads "Channel 4", and
        // port 2 is the synth.
        studio.channelAnswer = ChannelChoice{3, 2};
        page.clickPortButton()->click();
        QCOMPARE(studio.channelAsked.size(), 16);
        QCOMPARE(int(studio.project.metronome.clickPort.load()), 2);
        QCOMPARE(int(studio.project.metronome.clickChannel.load()), 3);
        QCOMPARE(page.clickPortButton()->text(), QStringLiteral("synth: Channel 4"));
        // "(Thru)" is no channel for a click: the port changes, the channel stays.
        studio.channelAnswer = ChannelChoice{ChannelPopup::kThruChannel, 1};
        page.clickPortButton()->click();
        QCOMPARE(page.clickPortButton()->text(), QStringLiteral("out.b: Channel 4"));

        QCOMPARE(page.gridChooser()->currentIndex(), 1);  // the default quarters
        choose(*page.gridChooser(), 3);                   // "Bars"
        QCOMPARE(page.gridChooser()->currentText(), QStringLiteral("Bars"));
        // The grid is kept as a power of two: "Bars" has the exponent 10, as 1 << 10 is 1024, and
        // the first entry has 7, giving 128.
        QCOMPARE(1 << studio.project.metronome.gridExponent(), 1024);
        choose(*page.gridChooser(), 0);
        QCOMPARE(1 << studio.project.metronome.gridExponent(), 128);
    }

    void everyBeatChangeIsHeard() {
        Studio studio;
        studio.project.metronome.clickPort = 2;  // the synth
        auto window = studio.open();
        MetronomePage& page = *window->metronomePage();
        // Drops whatever was sent so far, so the messages counted below come from the slider
        // alone.
        studio.forget();
        QSlider& velocity = *page.velocitySlider(true);
        velocity.setFocus();
        // Each key press lowers the velocity by one, from 127 to 126 and then 125. Every step
        // sounds at its new value, so the note-ons are messages 0 and 2, with the note-offs
        // between them.
        QTest::keyClick(&velocity, Qt::Key_Left);
        QTest::keyClick(&velocity, Qt::Key_Left);
        QCOMPARE(int(studio.project.metronome.mainVelocity.load()), 125);
        std::vector<Bytes> heard = studio.heard();
        QCOMPARE(heard.size(), std::size_t{4});  // on and off, twice
        QVERIFY(isNoteOn(heard[0], 9, 76, 126));
        QVERIFY(isNoteOn(heard[2], 9, 76, 125));

        studio.forget();
        // The side beat has its own key and velocity: the note sounds at the new key 60 with
        // velocity 100, not with the 125 just set for the main beat.
        page.keySlider(false)->setValue(60);
        QCOMPARE(int(studio.project.metronome.sideKey.load()), 60);
        heard = studio.heard();
        QVERIFY(!heard.empty() && isNoteOn(heard[0], 9, 60, 100));
    }

    void smpteAcceptAndDelete() {
        Studio studio;
        auto window = studio.open();
        window->pages()->setCurrentIndex(2);
        test::saveScreenshot(*window, QStringLiteral("project-settings-smpte"));
        SmptePage& page = *window->smptePage();
        QVERIFY(page.frameRateButton(0)->isChecked());
        // The highest frame number is one below the frame rate: 23, 24 and 29 for the three rates
        // used here. Field 3 holds the frames.
        QCOMPARE(page.startField(3)->maximum(), 23);
        page.frameRateButton(1)->click();
        QCOMPARE(int(studio.project.frameRateIndex), 1);
        QCOMPARE(studio.displayRedraws, 1);
        QCOMPARE(page.startField(3)->maximum(), 24);

        // One hour and 12 frames at 25 fps. A second has 600 units, so the hour is 3600 * 600 =
        // 2160000, a frame is 600 / 25 = 24, and 12 * 24 = 288 makes 2160288.
        for (const auto& [field, value] : {std::pair{0, "1"}, {1, "0"}, {2, "0"}, {3, "12"}})
            type(*page.startField(field), QString::fromLatin1(value));
        page.acceptButton()->click();
        QCOMPARE(studio.project.smpteStart, SongTime{2160288});
        QCOMPARE(markerInForce(studio.project, MarkerType::Tempo, 0)->time, SongTime{2160288});  // the tempo marker at 0
        // One redraw came from the change of frame rate and one from Accept.
        QCOMPARE(studio.displayRedraws, 2);

        // Reopened at 30 fps the fields show the same start.
        studio.project.frameRateIndex = 2;
        auto again = studio.open();
        SmptePage& shown = *again->smptePage();
        QCOMPARE(shown.startField(0)->value(), 1);
        // At 30 fps a frame is 600 / 30 = 20 units, and 288 / 20 = 14.4 is cut to 14. Only the
        // display is rounded; the stored start keeps its 288.
        QCOMPARE(shown.startField(3)->value(), 14);  // 288 units: 14 frames of 20
        QCOMPARE(shown.startField(3)->maximum(), 29);

        // The player converts through the tempo map unlocked: no change under it.
        studio.project.playState = PlayState::Playing;
        // While playing, Delete leaves the start as it is. The same click succeeds once the
        // project is stopped.
        shown.deleteButton()->click();
        QCOMPARE(studio.project.smpteStart, SongTime{2160288});
        studio.project.playState = PlayState::Stopped;

        shown.deleteButton()->click();
        QCOMPARE(studio.project.smpteStart, SongTime{0});
        // Deleting takes the tempo marker's time back to 0 together with the start, just as Accept
        // had set both.
        QCOMPARE(markerInForce(studio.project, MarkerType::Tempo, 0)->time, SongTime{0});
        QCOMPARE(shown.startField(0)->value(), 0);
        QCOMPARE(shown.startField(3)->value(), 0);
    }

    void anotherProjectIsShownAfresh() {
        Studio studio;
        auto window = studio.open();
        window->pages()->setCurrentIndex(2);
        // As a load replaces the project under the open window.
        studio.ports().output(1).clusterName.clear();
        studio.ports().output(2).clusterName.clear();
        studio.project.samplerProjectPath.assign("/loaded.kproj");
        studio.project.frameRateIndex = 1;
        // The window has to take up the new project's values here. If the sampler field kept its
        // old empty text, closing would write that over "/loaded.kproj".
        window->refill();
        QCOMPARE(window->pages()->currentIndex(), 2);
        QCOMPARE(rowsOf(*window->midiPortsPage()->outputList()), (QStringList{"1  out.a"}));
        QVERIFY(window->smptePage()->frameRateButton(1)->isChecked());
        window->close();
        QCOMPARE(studio.project.samplerProjectPath.view(), "/loaded.kproj");
        // Two names were cleared while the window was open, yet this is false: after refill() the
        // loaded names are the ones that closing compares with.
        QCOMPARE(studio.relinks, std::vector<bool>{false});
    }

    void theBoxIsKeptInItsSlot() {
        Studio studio;
        QCOMPARE(studio.positions[WindowSlot::ProjectSettings], (WindowBox{20, 30, 0, 0}));
        {
            // The window lives only in this block, so the box is read after it is closed and
            // destroyed, and the second window can get its size only from the kept box.
            auto window = studio.open();
            window->move(140, 90);
            window->resize(610, 520);
            window->close();
        }
        const WindowBox kept = studio.positions[WindowSlot::ProjectSettings];
        QCOMPARE(kept.width, std::int16_t{610});
        QCOMPARE(kept.height, std::int16_t{520});
        auto window = studio.open();
        QCOMPARE(window->size(), QSize(610, 520));
        // Compared with the kept corner, not with 140, 90, so the check holds even where the
        // window system placed the first window elsewhere. The corner is that of the frame, title
        // bar included.
        QCOMPARE(window->frameGeometry().topLeft(), QPoint(kept.left, kept.top));
    }
};

QTEST_MAIN(ProjectSettingsTest)
#include "ProjectSettingsTest.moc"
