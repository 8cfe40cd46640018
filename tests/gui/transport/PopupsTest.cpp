/*
 * Drives the popups with simulated keys and clicks and checks how the way of leaving decides the
 * answer. Some tests own the popup, open it with popUp and read result() once it has closed.
 * Others go through ScreenPopups, whose ask calls return while the popup is still open; they find
 * it as the application's active popup and collect the answers in lists filled by callbacks. There
 * each popup must be closed before the next ask, or the lookup could find the wrong one.
 */
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "gui/draw/PenTable.h"
#include "gui/widgets/ChannelPopup.h"
#include "gui/widgets/NumberPopup.h"
#include "gui/widgets/CompressorPopup.h"
#include "gui/widgets/QuantizePopup.h"
#include "gui/widgets/ScreenPopups.h"
#include "gui/widgets/TextPopup.h"
#include "Screenshots.h"

using namespace trelvo::gui;
using trelvo::QuantizeGrids;

namespace {

// Return and a click elsewhere keep what was entered; Escape drops it.
enum class Ending { Return, Escape, ClickElsewhere };

const QPoint kAt(100, 100);

// Keys are sent straight to editor, so it must be a widget that handles them or passes them on to
// the popup. A click elsewhere does not use it.
void end(PopupWindow& popup, QWidget* editor, Ending ending) {
    switch (ending) {
        case Ending::Return: QTest::keyClick(editor, Qt::Key_Return); break;
        case Ending::Escape: QTest::keyClick(editor, Qt::Key_Escape); break;
        // The point lies above and to the left of the popup, yet the event goes to the popup,
        // because in Qt an open popup also receives the clicks made outside it.
        case Ending::ClickElsewhere:
            QTest::mouseClick(&popup, Qt::LeftButton, {}, QPoint(-20, -20));
            break;
    }
}

// Names count from 1 but ports from 0, so port 2 is listed as "3".
QStringList portNames() {
    QStringList names;
    for (int port = 1; port <= 16; ++port) names << QString::number(port);
    return names;
}

// Drops the alpha byte; a pen colour has to be masked the same way before the two are compared.
QRgb rgb(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xffffff;
}

}  // namespace

// Lets Ending pass through the QVariants behind addColumn and QFETCH. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Ending)

class PopupsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void popupsHaveTheirShape() {
        TextPopup text(QStringLiteral("Unnamed"), 127);
        NumberPopup number(100, 40, 4000);
        ChannelPopup channel({3, 0}, portNames());
        QCOMPARE(text.size(), QSize(200, 25));
        QCOMPARE(text.field()->geometry(), QRect(2, 2, 196, 21));
        QCOMPARE(number.size(), QSize(240, 25));
        QCOMPARE(number.field()->geometry(), QRect(2, 2, 48, 21));
        // The field ends at 2 + 48 = 50; after a gap of 2 the slider runs from 52 to 238, which
        // leaves 2 of the 240 pixels as the border.
        QCOMPARE(number.slider()->geometry(), QRect(52, 2, 186, 21));
        QCOMPARE(number.field()->buttonSymbols(), QAbstractSpinBox::NoButtons);
        QCOMPARE(channel.size(), QSize(127, 174));
        QCOMPARE(channel.portList()->geometry(), QRect(2, 2, 123, 22));
        // The channels form a grid of four columns with a step of 31 pixels. Button 15 is in
        // column 3, row 3: x = 2 + 3 * 31 = 95, y = 28 + 3 * 31 = 121. Button 16 takes the middle
        // two columns of the next row, at y = 28 + 4 * 31 = 152.
        QCOMPARE(channel.channelButton(0)->geometry(), QRect(2, 28, 30, 30));
        QCOMPARE(channel.channelButton(15)->geometry(), QRect(95, 121, 30, 30));
        QCOMPARE(channel.channelButton(16)->geometry(), QRect(33, 152, 61, 20));
        QCOMPARE(channel.channelButton(16)->text(), QStringLiteral("(Thru)"));
        QVERIFY(channel.channelButton(3)->isChecked());
        QVERIFY(!channel.channelButton(4)->isChecked());
        // The bevelled border: light (entry 8) top-left, dark (entry 4) bottom-right.
        const QImage look = text.grab().toImage();
        QCOMPARE(rgb(look, 0, 0), PenTable::standard().color(8).rgb() & 0xffffff);
        // 199, 24 is the last pixel of a popup of 200 by 25.
        QCOMPARE(rgb(look, 199, 24), PenTable::standard().color(4).rgb() & 0xffffff);
        trelvo::test::saveScreenshot(text, QStringLiteral("text-popup"));
        trelvo::test::saveScreenshot(number, QStringLiteral("number-popup"));
        trelvo::test::saveScreenshot(channel, QStringLiteral("channel-popup"));
    }

    void textPopupKeepsOrDropsTheEdit_data() {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<bool>("kept");
        QTest::newRow("Return") << Ending::Return << true;
        QTest::newRow("Escape") << Ending::Escape << false;
        QTest::newRow("a click elsewhere") << Ending::ClickElsewhere << true;
    }
    void textPopupKeepsOrDropsTheEdit() {
        QFETCH(Ending, ending);
        QFETCH(bool, kept);
        TextPopup popup(QStringLiteral("Unnamed"), 6);
        // Connected before the popup opens, so a second closed signal for the same ending would
        // show in the count.
        QSignalSpy closed(&popup, &PopupWindow::closed);
        popup.popUp(kAt);
        QVERIFY(popup.isVisible());
        // The limit is 6 and the old text already fills the field. The keys get in only because
        // the opened popup lets typing replace that text.
        QTest::keyClicks(popup.field(), QStringLiteral("Bassline"));
        QCOMPARE(popup.field()->text(), QStringLiteral("Bassli"));  // the maximum length
        end(popup, popup.field(), ending);
        QVERIFY(!popup.isVisible());
        QCOMPARE(closed.count(), 1);
        // An empty optional means that the edit was dropped, which keeps it apart from an accepted
        // empty text.
        QCOMPARE(popup.result(), kept ? std::optional<QString>(QStringLiteral("Bassli"))
                                      : std::optional<QString>());
    }

    void numberPopupKeepsTheFieldsNumber_data() {
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::newRow("Return") << Ending::Return << "250" << 250;
        QTest::newRow("below the minimum: the minimum") << Ending::Return << "30" << 40;
        QTest::newRow("a click elsewhere") << Ending::ClickElsewhere << "77" << 77;
        QTest::newRow("Escape: the old value") << Ending::Escape << "250" << 100;
    }
    // Unlike the text popup, result() has no empty state here: after Escape it is the opening
    // value, 100.
    void numberPopupKeepsTheFieldsNumber() {
        QFETCH(Ending, ending);
        QFETCH(QString, typed);
        QFETCH(int, result);
        NumberPopup popup(100, 40, 4000);
        popup.popUp(kAt);
        // Selects the old 100 so that the typed digits replace it instead of joining it.
        popup.field()->selectAll();
        QTest::keyClicks(popup.field(), typed);
        end(popup, popup.field(), ending);
        QCOMPARE(popup.result(), result);
    }

    void numberFieldAndSliderFollowEachOther() {
        NumberPopup popup(100, 40, 4000);
        popup.popUp(kAt);
        popup.field()->setValue(500);
        QCOMPARE(popup.slider()->value(), 500);
        // A different number from the 500 above, so this direction cannot pass on a value left
        // over from the first.
        popup.slider()->setValue(1234);
        QCOMPARE(popup.field()->value(), 1234);
        // Releasing the slider keeps its number and closes.
        Q_EMIT popup.slider()->sliderReleased();
        // Moving the slider left the popup open. The release is emitted by hand, since no mouse
        // drags the slider here.
        QVERIFY(!popup.isVisible());
        QCOMPARE(popup.result(), 1234);
        // A value out of range opens kept to the range.
        NumberPopup low(30, 40, 4000);
        // This popup is never opened, so the value is already brought into range when it is
        // constructed: 30 becomes 40.
        QCOMPARE(low.field()->value(), 40);
    }

    // Each row starts from channel 3, port 2. A channel button closes the popup and takes along
    // the port chosen by then, a click elsewhere keeps port 7 with the old channel 3, and Escape
    // brings back both old values. The ending has no effect in rows that press a button.
    void channelPopupChoices_data() {
        QTest::addColumn<int>("port");  // chosen in the list first, -1 none
        QTest::addColumn<int>("button");  // pressed, -1 none
        QTest::addColumn<Ending>("ending");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("resultPort");
        QTest::newRow("a channel closes") << -1 << 4 << Ending::Return << 4 << 2;
        QTest::newRow("(Thru)") << -1 << 16 << Ending::Return << 16 << 2;
        QTest::newRow("port, then channel") << 7 << 0 << Ending::Return << 0 << 7;
        QTest::newRow("port, then leaving") << 7 << -1 << Ending::ClickElsewhere << 3 << 7;
        QTest::newRow("port, then Escape") << 7 << -1 << Ending::Escape << 3 << 2;
    }
    void channelPopupChoices() {
        QFETCH(int, port);
        QFETCH(int, button);
        QFETCH(Ending, ending);
        QFETCH(int, channel);
        QFETCH(int, resultPort);
        ChannelPopup popup({3, 2}, portNames());
        popup.popUp(kAt);
        QCOMPARE(popup.portList()->currentIndex(), 2);
        if (port >= 0) {
            // Setting the index from code does not emit activated, which Qt reserves for a choice
            // by the user, so the test emits it as well.
            popup.portList()->setCurrentIndex(port);
            Q_EMIT popup.portList()->activated(port);
            QVERIFY(popup.isVisible());  // a port alone does not close it
        }
        // A channel button must close the popup by itself, so end() is used just for the rows
        // without one.
        if (button >= 0) {
            QTest::mouseClick(popup.channelButton(button), Qt::LeftButton);
            QVERIFY(!popup.isVisible());
        } else {
            end(popup, popup.portList(), ending);
        }
        QCOMPARE(popup.result(), (ChannelChoice{channel, resultPort}));
    }

    // The asker opens the popup and returns; the answer comes with the
    // commit, and never after Escape.
    void screenPopupsAnswerLaterAndOnlyOnCommit() {
        ScreenPopups popups;
        std::vector<QString> texts;
        popups.askText(kAt, QStringLiteral("Verse"), 127, [&](const QString& t) { texts.push_back(t); });
        // The cast gives null if no popup is open or it is of another class, and the next check
        // stops the test before the pointer is used.
        auto* text = qobject_cast<TextPopup*>(QApplication::activePopupWidget());
        QVERIFY(text != nullptr);
        QVERIFY(texts.empty());
        text->field()->setText(QStringLiteral("Chorus"));
        QTest::keyClick(text->field(), Qt::Key_Return);
        QCOMPARE(texts, std::vector<QString>{QStringLiteral("Chorus")});

        std::vector<int> numbers;
        popups.askNumber(kAt, 120, 40, 240, [&](int n) { numbers.push_back(n); });
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QVERIFY(numbers.empty());
        // A missing answer is not enough: Escape must also have closed the popup.
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    // The transfer curve follows the sliders as they move; Cancel keeps what
    // they set but is no Okay.
    void compressorPreviewFollowsTheSliders() {
        CompressorWindow popup(trelvo::CompressorSettings{64, 0, 0});
        popup.show();
        const QRgb green = PenTable::standard().color(pens::kGreen).rgb() & 0xffffff;
        // Renders the window again on each call, so a moved slider shows without waiting for a
        // paint event.
        auto colourAt = [&](int x, int y) { return popup.grab().toImage().pixel(x, y) & 0xffffff; };
        // An input i is drawn at x = 4 + i and an output o at y = 68 - o, so 40 out is at y = 28.
        QCOMPARE(colourAt(4 + 40, 67 - 39), green);  // the identity: 40 in, 40 out
        // Six rows higher at the same x it must not be green, which tells a curve from a filled
        // area.
        QVERIFY(colourAt(4 + 40, 67 - 45) != green);
        // A gain of 40 adds 20, so 10 in gives 30 out, at y = 68 - 30 = 38.
        popup.slider(trelvo::CompressorSlider::Gain)->setValue(40);  // halved: 20 more
        QCOMPARE(colourAt(4 + 10, 67 - 29), green);
        QCOMPARE(popup.settings().gain, 40);
        trelvo::test::saveScreenshot(popup, QStringLiteral("compressor-popup"));

        ScreenPopups popups;
        std::vector<std::pair<int, bool>> closed;
        // This callback also runs on Cancel, with okay false and the settings as the sliders left
        // them, so the caller must look at the flag.
        popups.askCompressor(kAt, trelvo::CompressorSettings{}, [&](const trelvo::CompressorSettings& s, bool okay) {
            closed.emplace_back(s.gain, okay);
        });
        auto* shown = qobject_cast<CompressorWindow*>(QApplication::activePopupWidget());
        QVERIFY(shown != nullptr);
        shown->slider(trelvo::CompressorSlider::Gain)->setValue(-5);
        QTest::mouseClick(shown->cancelButton(), Qt::LeftButton);
        // Opened with default settings again. The gain of 0 in its answer shows that the cancelled
        // -5 is not carried over.
        popups.askCompressor(kAt, trelvo::CompressorSettings{}, [&](const trelvo::CompressorSettings& s, bool okay) {
            closed.emplace_back(s.gain, okay);
        });
        shown = qobject_cast<CompressorWindow*>(QApplication::activePopupWidget());
        QVERIFY(shown != nullptr);
        QTest::mouseClick(shown->okayButton(), Qt::LeftButton);
        QCOMPARE(closed, (std::vector<std::pair<int, bool>>{{-5, false}, {0, true}}));
    }

    void gridPopupAnswersTheChosenGridOnly() {
        ScreenPopups popups;
        std::vector<int> grids;
        popups.askGrid(kAt, QuantizeGrids::SixteenthToTwoFiftySixth, [&](int g) { grids.push_back(g); });
        auto* popup = qobject_cast<GridPopup*>(QApplication::activePopupWidget());
        QVERIFY(popup != nullptr);
        QCOMPARE(popup->size(), QSize(74, 132));
        // The last button ends at y = 130 and x = 72, 2 pixels inside the popup's 74 by 132.
        QCOMPARE(popup->button(5)->geometry(), QRect(2, 110, 70, 20));
        // The answer is the grid's own number and not the button's index: button 5 answers 2.
        QTest::mouseClick(popup->button(5), Qt::LeftButton);  // "1/256"
        popups.askGrid(kAt, QuantizeGrids::QuarterToSixtyFourth, [&](int g) { grids.push_back(g); });
        popup = qobject_cast<GridPopup*>(QApplication::activePopupWidget());
        QVERIFY(popup != nullptr);
        QTest::mouseClick(popup->button(0), Qt::LeftButton);  // Cancel
        popups.askGrid(kAt, QuantizeGrids::QuarterToSixtyFourth, [&](int g) { grids.push_back(g); });
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        // Three questions leave one entry, because neither Cancel nor Escape calls the callback.
        QCOMPARE(grids, std::vector<int>{2});
    }
};

// Creates the QApplication that widgets need before they are constructed, then runs the private
// slots as tests; those ending in _data supply rows to the slot of the same name.
QTEST_MAIN(PopupsTest)
#include "PopupsTest.moc"
