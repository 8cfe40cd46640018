/*
 * Checks the info panel at three levels: the text computed from a project, the edit that a line
 * starts, and the painted widget with a mouse click on it. Each test builds its own InfoSong, so
 * no song state passes from one test to the next. Popup answers are queued in a scripted asker
 * before the edit runs; the effects are then read from the project, the asker's log of questions
 * and the observer's log of calls. A line has a single number, section times ten plus row, in
 * lookups, edits and hit test alike.
 */
#include <QSignalSpy>
#include <QTest>

#include "gui/draw/PenTable.h"
#include "gui/transport/InfoPanel.h"
#include "gui/transport/InfoPanelContent.h"
#include "gui/transport/InfoPanelEdits.h"
#include "model/Markers.h"
#include "model/SequenceSelection.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"
#include "Screenshots.h"
#include "TransportFixtures.h"

using namespace trelvo;
using namespace trelvo::gui;

namespace {

// The popup position for the edits. The logged questions hold no position, so its value does not
// matter to the checks.
const QPoint kAnywhere(0, 0);

// A song of two tracks: "Bass" on channel 3 (index 2) of port 1, program 33
// with bank MSB 1 and no LSB, shift -12; "Drums" without a fixed channel.
struct InfoSong {
    test::TestProject song;
    // Answers wait in queues by kind (texts, numbers, channels), and each question is logged in
    // asked as a string such as "number 100 40..4000".
    test::ScriptedAsk ask;

    InfoSong() {
        Project& p = project();
        addDefaultMarkers(p);
        p.name.assign("Demo");
        p.trackCount = 2;
        Track& bass = p.track(0);
        bass.name.assign("Bass");
        bass.channel = 2;
        bass.port = 1;
        bass.program = 33;
        bass.bankMsb = 1;
        bass.shift = -12;
        p.ports.output(1).clusterName.assign("out.synth:in");
        p.track(1).name.assign("Drums");
        p.track(1).channel = kNoFixedChannel;
    }
    Project& project() { return song.project; }
    // Builds the content anew on each call, so what is read after a change to the project is
    // current. The section is returned by value because the content it comes from is a temporary.
    InfoSection section(int index) { return infoPanelContent(project())[static_cast<std::size_t>(index)]; }
    QString value(int line, int column = 0) {
        return section(line / 10).lines[static_cast<std::size_t>(line % 10)]
            .values[static_cast<std::size_t>(column)];
    }
    // Starts the line's edit without a widget. Answers that the edit will ask for have to be
    // queued first.
    void edit(int line) { editInfoLine(project(), ask, line, kAnywhere); }
    bool called(const char* call) { return song.observer.called(call); }
};

// Counts the pixels of exactly this colour, edges included, since bottom() and right() of a QRect
// are the last row and column inside it. The alpha byte of each pixel is masked off, so colour
// must come with a zero top byte or nothing matches.
int countOf(const QImage& image, const QRect& area, QRgb colour) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == colour ? 1 : 0;
    return count;
}

}  // namespace

class InfoPanelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Channels are stored from 0 and shown from 1, so index 2 reads "3", while program 33 and bank
    // byte 1 appear as they are stored.
    void showsTheSongTheEditPositionAndTheTrack() {
        InfoSong s;
        const auto content = infoPanelContent(s.project());
        QCOMPARE(content[0].lines[0].label, QStringLiteral("Title:"));
        QCOMPARE(s.value(0), QStringLiteral("Demo"));
        QCOMPARE(s.value(1), QStringLiteral("100"));
        QCOMPARE(content[1].lines[0].label, QStringLiteral("Edit Position"));
        QCOMPARE(s.value(11), QStringLiteral("120"));
        QCOMPARE(s.value(12), QStringLiteral("4/4"));
        QCOMPARE(content[1].lines[3].label, QStringLiteral("Text:"));
        QCOMPARE(s.value(13), QStringLiteral("Beginning"));
        QCOMPARE(s.value(20), QStringLiteral("Bass"));
        QCOMPARE(s.value(21, 0), QStringLiteral("3"));
        QCOMPARE(s.value(21, 1), QStringLiteral("out.synth:in"));
        QCOMPARE(s.value(22, 0), QStringLiteral("33"));
        QCOMPARE(s.value(22, 1), QStringLiteral("1"));
        QCOMPARE(s.value(22, 2), QStringLiteral("**"));  // an unset bank byte
        QCOMPARE(s.value(23), QStringLiteral("-12"));
        QVERIFY(!content[3].shown);  // nothing marked

        // value() builds the content again and so sees the switch to "Drums"; content above was
        // built for "Bass".
        s.project().activeTrack = 1;
        QCOMPARE(s.value(21), QStringLiteral("Thru"));
        QCOMPARE(s.value(22), QStringLiteral("not chosen"));
        // Without a text marker in force the text line is empty.
        s.project().currentMarkers.text = nullptr;
        QVERIFY(s.section(1).lines[3].label.isEmpty());
    }

    // The section shows one value for all marked sequences and "***" where they disagree:
    // transpose 2 against 5 gives "***", while the shared name stays "Riff". It reads a summary,
    // so the test calls summarizeMarkedSequences again after each direct change to a sequence.
    void markedSequencesShowWhereTheyDiffer() {
        InfoSong s;
        Project& p = s.project();
        Sequence* a = test::addMarked(p, 0, 0, 1024);
        Sequence* b = test::addMarked(p, 1, 0, 1024);
        a->source().name.assign("Riff");
        b->source().name.assign("Riff");
        a->transpose = 2;
        b->transpose = 5;
        summarizeMarkedSequences(p);
        QVERIFY(s.section(3).shown);
        QCOMPARE(s.value(30), QStringLiteral("Riff"));
        QCOMPARE(s.value(31), QStringLiteral("***"));
        QCOMPARE(s.value(32), QStringLiteral("OFF"));
        QCOMPARE(s.value(33), QStringLiteral("0"));
        // One muted out of two is a difference, so the line goes from OFF to "***" and reaches ON
        // when both are muted.
        b->mute = 1;
        summarizeMarkedSequences(p);
        QCOMPARE(s.value(32), QStringLiteral("***"));
        a->mute = 1;
        summarizeMarkedSequences(p);
        QCOMPARE(s.value(32), QStringLiteral("ON"));
    }

    // The panel's top is at H - 92: line 0 starts at H - 88, 12 pixels a line.
    void clicksFindTheirLine_data() {
        // With rows of 12 pixels from y = 4, y = 27 is still row 1, as (27 - 4) / 12 = 1, and 51
        // is the last pixel of row 3. The x coordinate picks the section: 151 belongs to section 0
        // and 152 to section 1. A point outside gives -1.
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("line");
        QTest::newRow("title") << QPoint(10, 4) << 0;
        QTest::newRow("length, last pixel") << QPoint(151, 27) << 1;
        QTest::newRow("tempo") << QPoint(152, 16) << 11;
        QTest::newRow("program") << QPoint(310, 30) << 22;
        QTest::newRow("aliases") << QPoint(598, 51) << 33;
        QTest::newRow("above the lines") << QPoint(10, 3) << -1;
        QTest::newRow("below the lines") << QPoint(10, 52) << -1;
        QTest::newRow("left of the sections") << QPoint(1, 10) << -1;
        QTest::newRow("right of the sections") << QPoint(602, 10) << -1;
    }
    // Runs once for each row added above. The names given to QFETCH must match the column names
    // there.
    void clicksFindTheirLine() {
        QFETCH(QPoint, point);
        QFETCH(int, line);
        QCOMPARE(infoLineAt(point), line);
    }

    void songEdits() {
        InfoSong s;
        s.ask.texts.push_back(QStringLiteral("New InfoSong"));
        s.edit(0);
        QCOMPARE(s.project().name.view(), std::string_view("New InfoSong"));
        // A cancelled text popup changes nothing.
        s.ask.texts.push_back(QString());
        s.edit(0);
        QCOMPARE(s.project().name.view(), std::string_view("New InfoSong"));
        // Editing the length to 30 gives 40.
        s.ask.numbers.push_back(30);
        // 30 lies below the range 40..4000 passed to the asker, and the lower end is what gets
        // stored.
        s.edit(1);
        QCOMPARE(s.project().songLength, 40);
        QVERIFY(s.called("redrawBarRuler"));
        QVERIFY(s.called("redrawScrollers"));
        QCOMPARE(s.ask.asked.back(), std::string("number 100 40..4000"));
    }

    // Numbers are taken in the order they were queued: 96 answers the tempo and 3 the signature,
    // where the beats alone are asked. The results are read back as the markers in force at
    // position 0.
    void markerEditsChangeTheMarkersInForce() {
        InfoSong s;
        Project& p = s.project();
        s.ask.numbers = {96, 3};
        s.ask.texts.push_back(QStringLiteral("Chorus"));
        s.edit(11);
        s.edit(12);
        s.edit(13);
        QCOMPARE(markerInForce(p, MarkerType::Tempo, 0)->value, 96);
        QCOMPARE(markerInForce(p, MarkerType::Signature, 0)->beats, 3);
        QCOMPARE(markerInForce(p, MarkerType::Text, 0)->text.view(), std::string_view("Chorus"));
        QCOMPARE(s.ask.asked,
                 (std::vector<std::string>{"number 120 40..240", "number 4 2..18",
                                           "text Beginning 127"}));
        // While the player runs the markers stay, so nothing is asked.
        p.playState = PlayState::Playing;
        // The log still holds the three questions from before, so it has to be emptied for the
        // check below to mean anything.
        s.ask.asked.clear();
        s.edit(11);
        QVERIFY(s.ask.asked.empty());
    }

    void trackEdits() {
        InfoSong s;
        Project& p = s.project();
        s.ask.texts.push_back(QStringLiteral("Fretless"));
        s.edit(20);
        QCOMPARE(p.track(0).name.view(), std::string_view("Fretless"));
        QVERIFY(s.called("redrawTrackHeader 0"));

        // One answer sets both parts: channel index 9 and port 4.
        s.ask.channels.push_back(ChannelChoice{9, 4});
        s.edit(21);
        QCOMPARE(p.track(0).channel.load(), 9);
        QCOMPARE(p.track(0).port.load(), 4);
        QVERIFY(s.called("updateTransportSwitches"));

        s.edit(22);
        QVERIFY(s.called("sendTrackProgram 0"));

        s.ask.numbers.push_back(2000);  // kept to -1024..1024
        s.edit(23);
        QCOMPARE(p.track(0).shift.load(), 1024);
    }

    void aTrackWithoutAFixedChannelIgnoresItsProgramLine() {
        InfoSong s;
        s.project().activeTrack = 1;
        s.edit(22);
        QVERIFY(s.ask.asked.empty());
        // Its channel popup opens on "(Thru)".
        s.edit(21);
        // A track without a fixed channel reaches the popup as 16, one past the channel indices
        // 0..15. The 0 after the slash is the port.
        QCOMPARE(s.ask.asked.back(), std::string("channel 16/0"));
    }

    void sequenceEditsReachEveryMarkedSequence() {
        InfoSong s;
        Project& p = s.project();
        // Nothing marked: the sequence lines do nothing.
        s.edit(30);
        s.edit(32);
        QVERIFY(s.ask.asked.empty());

        Sequence* a = test::addMarked(p, 0, 0, 1024);
        Sequence* b = test::addMarked(p, 1, 2048, 3072);
        // It shares track 1 with b, so an edit that went by track instead of by mark would mute it
        // and fail the check below.
        Sequence* unmarked = test::addSequence(p, 1, 4096, 5120);
        summarizeMarkedSequences(p);
        s.ask.texts.push_back(QStringLiteral("Verse"));
        // -30 is out of range for a transpose and ends as -24 on both marked sequences.
        s.ask.numbers.push_back(-30);
        s.edit(30);
        s.edit(31);
        s.edit(32);  // toggled without a popup
        // Name and transpose are each asked once, however many sequences are marked, and the one
        // answer goes to all of them.
        QCOMPARE(s.ask.asked.size(), std::size_t{2});
        for (Sequence* marked : {a, b}) {
            QCOMPARE(marked->source().name.view(), std::string_view("Verse"));
            QCOMPARE(marked->transpose, -24);
            QCOMPARE(marked->mute, 1);
        }
        QCOMPARE(unmarked->mute, 0);
        // The test makes no new summary after the edits, so they must leave it up to date
        // themselves.
        QCOMPARE(s.value(30), QStringLiteral("Verse"));
        QCOMPARE(s.value(32), QStringLiteral("ON"));
        QVERIFY(s.called("redrawInfoSequenceSection"));
    }

    // Labels in pen 2, values in pen 1; the sequence section stays empty
    // while nothing is marked.
    void drawsLabelsAndValuesInTheirPens() {
        InfoSong s;
        InfoPanel panel(s.project(), s.ask);
        const QImage image = panel.grab().toImage();
        test::saveScreenshot(panel, QStringLiteral("info-panel"));
        const QRgb label = PenTable::standard().color(PenTable::kLight).rgb() & 0xffffff;
        const QRgb value = PenTable::standard().color(PenTable::kDark).rgb() & 0xffffff;
        // The label area below ends at valueX - 3, two columns short of the values, so neither
        // count picks up the other's text.
        const int valueX = 3 + InfoPanel::kValueColumn;
        // Letter shapes depend on the font, so more than 10 pixels is enough for the expected pen,
        // while the other pen must be missing altogether.
        QVERIFY(countOf(image, QRect(6, 5, valueX - 8, 10), label) > 10);   // "Title:"
        QCOMPARE(countOf(image, QRect(6, 5, valueX - 8, 10), value), 0);
        QVERIFY(countOf(image, QRect(valueX, 5, 60, 10), value) > 10);      // "Demo"
        QCOMPARE(countOf(image, QRect(valueX, 5, 60, 10), label), 0);
        // Two pixels are taken off each side so that the inside of the box is counted without its
        // border.
        const QRect sequences = InfoPanel::sectionBox(kSequenceSection).adjusted(2, 2, -2, -2);
        QCOMPARE(countOf(image, sequences, value), 0);
        QCOMPARE(countOf(image, sequences, label), 0);
    }

    void aClickEditsAndRedrawsItsLine() {
        InfoSong s;
        InfoPanel panel(s.project(), s.ask);
        s.ask.numbers.push_back(64);
        QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(40, 20));  // the length
        QCOMPARE(s.project().songLength, 64);
        QVERIFY(s.called("redrawInfoSongSection"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included here,
// after the class.
QTEST_MAIN(InfoPanelTest)
#include "InfoPanelTest.moc"
