/*
 * Tests the two dialogs that choose a program and a controller, using a small instrument written
 * out as text below. Rows and buttons are clicked as a user would, then the dialog's fields, the
 * MIDI messages heard and the values left on the track are compared. Some tests build a dialog
 * directly; others call the blocking chooser functions, for which whenModal must be armed
 * beforehand. Whether all controllers are shown is remembered between dialogs, so tests that
 * depend on it set it first.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "Screenshots.h"
#include "gui/instruments/ControllerChoice.h"
#include "gui/instruments/ProgramChoice.h"
#include "support/StudioProject.h"

using namespace trelvo;
using namespace trelvo::gui;
using Bytes = test::StudioProject::Bytes;

namespace {

// Pianos and Strings on channels 1-9, Drums on 11-16: channel 10 (9 from 0)
// has no bank.
const std::string kSynth =
    "TRELVO INSTRUMENT\n"
    "#C 1 9\n"
    "*Pianos\n"
    "#P 4\n"
    "Grand\n"
    "Upright\n"
    "*Strings\n"
    "#Bank 1\n"
    "#Bank32 2\n"
    "#P 0\n"
    "Violins\n"
    "Cellos\n"
    "#C 11 16\n"
    "*Drums\n"
    "#Bank 127\n"
    "#Bank32 0\n"
    "#P 0\n"
    "Standard Kit\n";
// The sign after a number belongs to neither the number nor the name: "10+ Pan" is listed as 10
// and "Pan".
const std::string kSynthControllers =
    "TRELVO INSTRUMENT CONTROLLER\n"
    "7 Volume\n"
    "10+ Pan\n"
    "64- Sustain\n";

// The first instrument slot of output 0 names Synth, which then serves its channels until a later
// slot takes over from a higher one.
struct Studio : test::StudioProject {
    Studio() {
        folder.write("prog/System/Instruments/Synth.controller", kSynthControllers);
        installInstrument("Synth", kSynth);
        linkSynth(0);
        project.ports.output(0).instrumentSlots[0].instrument = Name("Synth");
    }
};

QStringList itemsOf(const QComboBox& box) {
    QStringList items;
    for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
    return items;
}

QStringList rowsOf(const QListView& list) {
    QStringList rows;
    for (int i = 0; i < list.model()->rowCount(); ++i)
        rows << list.model()->index(i, 0).data().toString();
    return rows;
}

// The row is scrolled into view first, since a click outside the visible part would miss it.
// visualRect is in viewport coordinates, so the click goes to the viewport and not to the view
// itself.
void clickRow(QAbstractItemView& view, int row) {
    const QModelIndex index = view.model()->index(row, 0);
    view.scrollTo(index);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(index).center());
}

ProgramValues fields(const ProgramChoiceDialog& dialog) {
    return dialog.fieldValues();
}

// Bank MSB, LSB where not negative, and the program change on channel 1.
std::vector<Bytes> programSend(int msb, int lsb, int program, int channel = 0) {
    std::vector<Bytes> sent;
    const auto status = static_cast<std::uint8_t>(channel);
    // A negative bank half is left out altogether. programSend(1, 2, 1, 3) gives B3 00 01, B3 20
    // 02, C3 01 in hex: both bank halves come before the program change, which makes the bank take
    // effect.
    if (msb >= 0) sent.push_back({static_cast<std::uint8_t>(0xB0 | status), 0, static_cast<std::uint8_t>(msb)});
    if (lsb >= 0) sent.push_back({static_cast<std::uint8_t>(0xB0 | status), 32, static_cast<std::uint8_t>(lsb)});
    sent.push_back({static_cast<std::uint8_t>(0xC0 | status), static_cast<std::uint8_t>(program)});
    return sent;
}

std::vector<Bytes> joined(std::initializer_list<std::vector<Bytes>> parts) {
    std::vector<Bytes> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Answers the next modal dialog once it is up.
void whenModal(std::function<void(QWidget&)> answer) {
    // The timer fires only once an event loop runs, which here is the dialog's own. So this has to
    // be called before the function that opens the dialog, as that one blocks.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal != nullptr);
        // The answer must end by closing the dialog, because the call that opened it does not
        // return before.
        answer(*modal);
    });
}

}  // namespace

// Qt Test runs each private slot as one test. Every test builds its own Studio, so tracks and sent
// messages do not carry over.
class ChoiceWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void programChoiceShowsTheTracksEntry() {
        Studio studio;
        // Channel 2, counted from 0, lies in the range 1 to 9, so Drums is not offered. Bank 1/2
        // is Strings, whose programs count from 0, so program 1 is Cellos in row 1.
        ProgramChoiceDialog dialog(studio.project, 2, 0, {1, 2, 1});
        dialog.show();
        test::saveScreenshot(dialog, QStringLiteral("program-choice"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Program Choice(Synth)"));
        QCOMPARE(itemsOf(*dialog.bankChooser()), (QStringList{"Pianos", "Strings"}));
        QCOMPARE(dialog.bankChooser()->currentIndex(), 1);
        QCOMPARE(rowsOf(*dialog.programList()), (QStringList{"Violins", "Cellos"}));
        QCOMPARE(dialog.programList()->currentIndex().row(), 1);
        QCOMPARE(fields(dialog), (ProgramValues{1, 2, 1}));
        QVERIFY(studio.heard().empty());

        // Values no entry has: the first bank offered, nothing selected.
        ProgramChoiceDialog unknown(studio.project, 2, 0, {5, -1, 9});
        QCOMPARE(unknown.bankChooser()->currentIndex(), 0);
        QCOMPARE(rowsOf(*unknown.programList()), (QStringList{"Grand", "Upright"}));
        QVERIFY(!unknown.programList()->currentIndex().isValid());
        // The fields keep the values passed in, even though the chooser shows a bank they do not
        // belong to.
        QCOMPARE(fields(unknown), (ProgramValues{5, -1, 9}));
    }

    void channelWithoutBankOffersNothing() {
        Studio studio;
        ProgramChoiceDialog dialog(studio.project, 9, 0, {3, -1, 7});
        QCOMPARE(dialog.bankChooser()->count(), 0);
        QCOMPARE(dialog.programList()->model()->rowCount(), 0);
        QCOMPARE(fields(dialog), (ProgramValues{3, -1, 7}));
        // The drums' channels see only their bank.
        ProgramChoiceDialog drums(studio.project, 12, 0, {});
        QCOMPARE(itemsOf(*drums.bankChooser()), (QStringList{"Drums"}));
    }

    void choosingABankShowsItsPrograms() {
        Studio studio;
        ProgramChoiceDialog dialog(studio.project, 0, 0, {});
        dialog.show();
        dialog.bankChooser()->setCurrentIndex(1);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // test emits it by hand.
        Q_EMIT dialog.bankChooser()->activated(1);
        QCOMPARE(rowsOf(*dialog.programList()), (QStringList{"Violins", "Cellos"}));
        QVERIFY(studio.heard().empty());
    }

    void everyClickSendsAndCancelKeepsTheTrack() {
        Studio studio;
        Track& track = studio.project.track(0);
        // The track's bank and program match no entry of Synth, so a value left behind by one of
        // the clicks would show after the cancel.
        track.channel = 3;
        track.bankMsb = 4;
        track.program = 9;
        QWidget asking;
        whenModal([](QWidget& modal) {
            auto& dialog = static_cast<ProgramChoiceDialog&>(modal);
            // Pianos has no bank lines and its programs start at 4, so this click sends program 4
            // alone and the next one program 5.
            clickRow(*dialog.programList(), 0);  // Grand
            clickRow(*dialog.programList(), 1);  // Upright
            // The signal alone is enough: the program list follows the index it carries. Choosing
            // a bank sends nothing, so the next message comes from the click on Cellos.
            Q_EMIT dialog.bankChooser()->activated(1);
            clickRow(*dialog.programList(), 1);  // Cellos
            QCOMPARE(fields(dialog), (ProgramValues{1, 2, 1}));
            dialog.cancelButton()->click();
        });
        QVERIFY(!chooseTrackProgram(&asking, studio.project, 0));
        QCOMPARE(studio.heard(), joined({programSend(-1, -1, 4, 3), programSend(-1, -1, 5, 3),
                                         programSend(1, 2, 1, 3)}));
        QCOMPARE(track.bankMsb.load(), 4);
        QCOMPARE(track.bankLsb.load(), -1);
        QCOMPARE(track.program.load(), 9);
        // What was sent last is what the port's channel plays now.
        const ChannelNoteState& state = studio.project.ports.noteState(0, 3);
        QCOMPARE(int(state.bankMsb.load()), 1);
        QCOMPARE(int(state.bankLsb.load()), 2);
        QCOMPARE(int(state.program.load()), 1);
    }

    void acceptAndNothingSetTheTrack() {
        struct Case {
            const char* button;
            ProgramValues stored;
        };
        // Both cases click Violins first. "Nothing" must drop that choice and store -1 in all
        // three values, replacing the program 5 set before; both count as an answer, so the
        // chooser returns true.
        for (const Case& c : {Case{"accept", {1, 2, 0}}, Case{"nothing", {-1, -1, -1}}}) {
            Studio studio;
            Track& track = studio.project.track(0);
            track.program = 5;
            QWidget asking;
            // Capturing c by reference works because the lambda runs inside chooseTrackProgram,
            // while the loop variable still exists.
            whenModal([&c](QWidget& modal) {
                auto& dialog = static_cast<ProgramChoiceDialog&>(modal);
                Q_EMIT dialog.bankChooser()->activated(1);
                clickRow(*dialog.programList(), 0);  // Violins
                (std::string(c.button) == "accept" ? dialog.acceptButton() : dialog.nothingButton())
                    ->click();
            });
            QVERIFY(chooseTrackProgram(&asking, studio.project, 0));
            QCOMPARE((ProgramValues{track.bankMsb.load(), track.bankLsb.load(), track.program.load()}),
                     c.stored);
        }
    }

    void acceptTakesTypedValuesAndTheProgramFieldSends() {
        Studio studio;
        ProgramChoiceDialog dialog(studio.project, 1, 0, {});
        dialog.show();
        dialog.bankMsbField()->setValue(7);
        QVERIFY(studio.heard().empty());  // only the program field sends
        // The program field sends the bank along with it: MSB 7, no LSB because that field is
        // still -1, then program 42. No entry of Synth needs to match.
        dialog.programField()->setValue(42);
        QCOMPARE(studio.heard(), programSend(7, -1, 42, 1));
        dialog.acceptButton()->click();
        QCOMPARE(dialog.outcome(), ProgramChoiceDialog::Outcome::Accepted);
        QCOMPARE(dialog.chosen({}), (ProgramValues{7, -1, 42}));
        // Typing sent no click: the remembered program stays as it was.
        QCOMPARE(int(studio.project.ports.noteState(0, 1).program.load()), -1);
    }

    void closingTheWindowCancels() {
        Studio studio;
        ProgramChoiceDialog dialog(studio.project, 0, 0, {-1, -1, 3});
        dialog.show();
        // With the focus on the accept button and another row clicked, closing must still count as
        // a cancel.
        dialog.acceptButton()->setFocus();
        clickRow(*dialog.programList(), 1);
        dialog.close();
        QCOMPARE(dialog.outcome(), ProgramChoiceDialog::Outcome::Cancelled);
        // After a cancel, chosen returns its argument, the values from before, and not what the
        // fields hold.
        QCOMPARE(dialog.chosen({-1, -1, 3}), (ProgramValues{-1, -1, 3}));
    }

    void trackWithoutChannelHasNoProgramChoice() {
        Studio studio;
        studio.project.track(0).channel = kNoFixedChannel;
        // No answer is armed here, so the function has to return false without opening a dialog.
        QVERIFY(!chooseTrackProgram(nullptr, studio.project, 0));
        QVERIFY(studio.heard().empty());
    }

    void controllerListShowsTheNamedControllers() {
        Studio studio;
        // The setting outlives a dialog, so it is put back here to keep the result independent of
        // which tests ran before.
        setControllerChoiceShowsAll(false);
        const Instrument& synth = *studio.project.instruments.findInstrument("Synth");
        ControllerChoiceDialog dialog(synth, 10);
        dialog.show();
        test::saveScreenshot(dialog, QStringLiteral("controller-choice"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Controller Choice(Synth)"));
        QCOMPARE(dialog.size(), QSize(150, 280));
        QCOMPARE(dialog.rowValues(), (std::vector<int>{7, 10, 64}));
        // Column 0 holds the number, column 1 the name.
        QCOMPARE(dialog.list()->model()->index(1, 0).data().toString(), QStringLiteral("10"));
        QCOMPARE(dialog.list()->model()->index(1, 1).data().toString(), QStringLiteral("Pan"));
        QCOMPARE(dialog.selectedValue(), 10);
        QCOMPARE(dialog.nothingButton()->text(), QStringLiteral("Nothing"));
        QVERIFY(!dialog.showAllBox()->isChecked());

        clickRow(*dialog.list(), 2);
        dialog.okayButton()->click();
        // The dialog's result is the controller number itself, not Qt's accepted or rejected code.
        QCOMPARE(dialog.result(), 64);
    }

    void unnamedControllerTurnsShowAllOnAndStaysSo() {
        Studio studio;
        setControllerChoiceShowsAll(false);
        const Instrument& synth = *studio.project.instruments.findInstrument("Synth");
        {
            // Controller 14 has no name in Synth and would be missing from the short list, so the
            // dialog switches to all 128. Row and controller number are then the same.
            ControllerChoiceDialog dialog(synth, 14);
            QVERIFY(dialog.showAllBox()->isChecked());
            QCOMPARE(dialog.rowValues().size(), std::size_t{128});
            QCOMPARE(dialog.selectedValue(), 14);
            QCOMPARE(dialog.list()->model()->index(14, 1).data().toString(),
                     QStringLiteral("(Contr. 14)"));
            // Off again keeps the row when it has a name, and the state for the run.
            clickRow(*dialog.list(), 7);
            dialog.showAllBox()->click();
            QCOMPARE(dialog.rowValues(), (std::vector<int>{7, 10, 64}));
            QCOMPARE(dialog.selectedValue(), 7);
        }
        // The first dialog is gone by now, so this reads the remembered state that the next one
        // starts from.
        QVERIFY(!controllerChoiceShowsAll());
        ControllerChoiceDialog again(synth, 7);
        QVERIFY(!again.showAllBox()->isChecked());
    }

    void editorLaneModeLeadsWithTheLanes() {
        Studio studio;
        setControllerChoiceShowsAll(false);
        const Instrument& synth = *studio.project.instruments.findInstrument("Synth");
        ControllerChoiceDialog dialog(synth, kEditorLaneChoice);
        // The lanes that are not controllers have negative values and stand above the named
        // controllers: -5 is Poly Press, -1 Pitch Bend.
        QCOMPARE(dialog.rowValues(), (std::vector<int>{-5, -2, -1, 7, 10, 64}));
        QCOMPARE(dialog.list()->model()->index(0, 1).data().toString(), QStringLiteral("Poly Press"));
        QCOMPARE(dialog.list()->model()->index(2, 1).data().toString(), QStringLiteral("Pitch Bend"));
        QCOMPARE(dialog.nothingButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(!dialog.list()->currentIndex().isValid());
        // "Okay" with no row chosen is no answer.
        dialog.show();
        dialog.okayButton()->click();
        QVERIFY(dialog.isVisible());
        clickRow(*dialog.list(), 1);
        dialog.okayButton()->click();
        // A negative lane value must come back unchanged and not be taken for a missing choice.
        QCOMPARE(dialog.result(), -2);
    }

    void leavingWithoutChoice() {
        struct Case {
            int current;
            bool close;  // else "Nothing"
            int result;
        };
        Studio studio;
        const Instrument& synth = *studio.project.instruments.findInstrument("Synth");
        // Closing gives back the controller the dialog was opened with. The lane mode has none to
        // give back, so it yields kNoControllerChosen, as "Nothing" does even when 10 was
        // selected.
        for (const Case& c : {Case{10, true, 10}, Case{kEditorLaneChoice, true, kNoControllerChosen},
                              Case{10, false, kNoControllerChosen}}) {
            ControllerChoiceDialog dialog(synth, c.current);
            dialog.show();
            if (c.close) {
                dialog.close();
            } else {
                dialog.nothingButton()->click();
            }
            QCOMPARE(dialog.result(), c.result);
        }
    }

    void chooseControllerUsesThePortsInstrument() {
        Studio studio;
        setControllerChoiceShowsAll(false);
        // Channels from 9 (counted from 0) are served by the default instrument.
        studio.project.ports.output(0).instrumentSlots[1] = {Name("???"), 9};
        whenModal([](QWidget& modal) {
            auto& dialog = static_cast<ControllerChoiceDialog&>(modal);
            // The literal is split because two question marks followed by a closing parenthesis
            // form a trigraph for "]" where trigraphs are enabled.
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Controller Choice(???" ")"));
            clickRow(*dialog.list(), 3);
            dialog.okayButton()->click();
        });
        QCOMPARE(chooseController(nullptr, studio.project, 9, 0, 3), 3);
        whenModal([](QWidget& modal) {
            auto& dialog = static_cast<ControllerChoiceDialog&>(modal);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Controller Choice(Synth)"));
            dialog.close();
        });
        // Channel 8 lies below the second slot's first channel, 9, so Synth still serves it;
        // closing hands back the 7 passed in.
        QCOMPARE(chooseController(nullptr, studio.project, 8, 0, 7), 7);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the definition.
QTEST_MAIN(ChoiceWindowsTest)
#include "ChoiceWindowsTest.moc"
