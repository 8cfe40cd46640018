// The mixer view on the real model: what it paints, read back from its
// picture, and what its gestures send through the in-process router.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include "catalog/Catalog.h"
#include "gui/draw/PenTable.h"
#include "gui/mixer/MixerView.h"
#include "midi/AutomationPlayback.h"
#include "midi/PlaySession.h"
#include "model/Markers.h"
#include "model/TimeConversion.h"
#include "project/MixerCommands.h"
#include "support/RoutedProject.h"
#include "support/SongBuilder.h"

namespace trelvo::gui {
namespace {

using Bytes = std::vector<std::uint8_t>;

QColor pen(int entry) {
    return PenTable::standard().color(entry);
}

void send(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QApplication::sendEvent(&widget, &event);
}

void click(QWidget& widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    send(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
}

// Press, move there in a few steps, release; the modifiers held on release.
void drag(QWidget& widget, QPoint from, QPoint to, Qt::KeyboardModifiers releaseModifiers = Qt::NoModifier) {
    send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        send(widget, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    }
    send(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, releaseModifiers);
}

// Five strips: port 0 channels 0 and 1, port 1 channels 0 and 5, port 2
// channel 9; strip i is track i.
class MixerViewTest : public ::testing::Test {
protected:
    MixerViewTest() {
        const std::pair<int, int> uses[] = {{0, 0}, {0, 1}, {1, 0}, {1, 5}, {2, 9}};
        project.trackCount = 5;
        for (int t = 0; t < 5; ++t) {
            project.track(t).port = static_cast<std::uint8_t>(uses[t].first);
            project.track(t).channel = static_cast<std::uint8_t>(uses[t].second);
            project.track(t).name.assign("Track " + std::to_string(t));
        }
        view.resize(5 * kStripWidth, kMixerHeight);
        view.redrawMixerStrips();
        view.show();
    }

    MixerChannel& channelOf(int strip) { return project.mixer.stripChannel(strip); }
    QImage picture() { return view.grab().toImage(); }
    // The status byte of a control change on a strip's channel.
    std::uint8_t controlChange(int strip) const {
        return static_cast<std::uint8_t>(0xB0 | project.mixer.strip(strip).channel);
    }
    QPoint knobScale(int strip, int knob) const {
        return {strip * kStripWidth + kKnobScaleCentreX, kKnobTop + knob * kKnobHeight + 7};
    }
    QPoint knobButton(int strip, int knob) const {
        return {strip * kStripWidth + 10, kKnobTop + knob * kKnobHeight + 5};
    }
    QPoint muteButton(int strip) const { return {strip * kStripWidth + 30, kMuteTop + 8}; }

    test::RoutedProject studio;
    Project& project = studio.project;
    MixerView view{project};
};

TEST_F(MixerViewTest, StripsFollowTheTracksPortsAndChannels) {
    ASSERT_EQ(project.mixer.stripCount(), 5);
    EXPECT_EQ(project.mixer.strip(3), (MixerStrip{1, 5}));
    const QImage image = picture();
    // The channel box in the channel's colour.
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(image.pixelColor(s * kStripWidth + 4, kChannelBoxTop + 3),
                  pen(PenTable::channelPen(project.mixer.strip(s).channel)))
            << s;
    // The cluster name under the first strip of each port only: port 0's
    // under strip 0 and not strip 1, port 1's under strip 2.
    auto hasText = [&image](int left, int right) {
        for (int x = left; x <= right; ++x)
            for (int y = kClusterBaseline - 9; y <= kClusterBaseline; ++y)
                if (image.pixelColor(x, y) == pen(PenTable::kDark)) return true;
        return false;
    };
    EXPECT_TRUE(hasText(2, 40));
    EXPECT_FALSE(hasText(62, 119));
    EXPECT_TRUE(hasText(122, 160));
    // Knobs 0 and 1 have controllers (91, 93) and show their names; knob 2
    // shows nothing on its button.
    auto buttonHasText = [&image](int knob) {
        const int top = kKnobTop + knob * kKnobHeight;
        for (int x = kKnobButtonLeft + 2; x < kKnobButtonRight - 1; ++x)
            for (int y = top + 2; y < top + kKnobHeight - 3; ++y)
                if (image.pixelColor(x, y) == pen(PenTable::kDark)) return true;
        return false;
    };
    EXPECT_TRUE(buttonHasText(0));
    EXPECT_TRUE(buttonHasText(1));
    EXPECT_FALSE(buttonHasText(2));
}

TEST_F(MixerViewTest, StripsFollowTrackChangesMadeBeforeTheViewHearsOfThem) {
    auto channelBox = [this](int column) {
        return picture().pixelColor(column * kStripWidth + 4, kChannelBoxTop + 3);
    };
    // The info panel rebuilds the list itself, then tells the windows.
    project.track(4).channel = 3;
    rebuildStrips(project);
    view.followTracks();
    EXPECT_EQ(channelBox(4), pen(PenTable::channelPen(3)));
    // A renamed track is redrawn too.
    const QImage before = picture();
    project.track(1).name.assign("Bass");
    view.followTracks();
    EXPECT_NE(picture(), before);
    // A load rebuilds the list and the view paints before it is told:
    // it shows the new list.
    project.trackCount = 6;
    project.track(5).port = 3;
    project.track(5).channel = 15;
    rebuildStrips(project);
    view.resize(6 * kStripWidth, kMixerHeight);
    EXPECT_EQ(channelBox(5), pen(PenTable::channelPen(15)));
    project.trackCount = 1;
    rebuildStrips(project);
    view.updateOnPositionSignal();
    EXPECT_EQ(channelBox(1), pen(PenTable::kBackground));
}

TEST_F(MixerViewTest, MetersPaintLevelTimes140Over127FromTheBottom) {
    const std::pair<int, int> levels[] = {{0, 0}, {64, 70}, {127, 140}};
    for (const auto& [level, height] : levels) {
        channelOf(1).level = static_cast<std::int8_t>(level);
        view.update();
        const QImage image = picture();
        const int x = kStripWidth + kMeterLeft + 4;
        const QColor bottom = image.pixelColor(x, kSliderBottom);
        EXPECT_EQ(bottom == pen(PenTable::kDark), height == 0) << level;
        if (height == 0) continue;
        EXPECT_EQ(image.pixelColor(x, kSliderBottom - height + 1), bottom) << level;
        if (height < kSliderHeight) {
            EXPECT_EQ(image.pixelColor(x, kSliderBottom - height), pen(PenTable::kDark)) << level;
        }
    }
}

TEST_F(MixerViewTest, KnobPointerAndMuteShowTheirValues) {
    // A point on the way from the scale's centre straight up: on the
    // pointer at 64, off it at 0.
    const QPoint up(kKnobScaleCentreX, kKnobTop + 4);
    channelOf(0).knobValues[0] = 0;
    view.redrawMixerStrips();
    EXPECT_NE(picture().pixelColor(up), pen(PenTable::kDark));
    channelOf(0).knobValues[0] = 64;
    view.redrawMixerStrips();
    EXPECT_EQ(picture().pixelColor(up), pen(PenTable::kDark));

    const QPoint insideMute = muteButton(2) + QPoint(-25, -5);
    EXPECT_NE(picture().pixelColor(insideMute), pen(pens::kRed));
    click(view, muteButton(2));
    EXPECT_EQ(picture().pixelColor(insideMute), pen(pens::kRed));
}

TEST_F(MixerViewTest, TheScrollerMovesTheViewOverFiveStripsWithRoomForThree) {
    view.resize(3 * kStripWidth + 20, kMixerHeight);
    EXPECT_EQ(view.scroller().maximum(), 2);
    EXPECT_EQ(view.scroller().pageStep(), 3);
    for (int first : {0, 1, 2}) {
        view.scroller().setValue(first);
        EXPECT_EQ(view.firstStrip(), first);
        const QImage image = picture();
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(image.pixelColor(column * kStripWidth + 4, kChannelBoxTop + 3),
                      pen(PenTable::channelPen(project.mixer.strip(first + column).channel)))
                << first << " " << column;
    }
    // A press in the first column reaches strip 2 now.
    click(view, muteButton(0));
    EXPECT_EQ(channelOf(2).mute.load(), 1);
}

TEST_F(MixerViewTest, EveryControlAndTheScrollerHaveATooltip) {
    EXPECT_EQ(view.scroller().toolTip().toStdString(), catalogText(425));
    const struct {
        QPoint at;
        int text;  // 0: none
    } cases[] = {
        {knobButton(1, 0), 426},
        {knobScale(1, 2), 426},
        {{2 * kStripWidth + kPanoramaCentreX, kPanoramaTop + 5}, 427},
        {{3 * kStripWidth + kSliderLeft + 2, kSliderTop + 20}, 428},
        {muteButton(4), 429},
        {{4, kChannelBoxTop + 3}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(view.toolTipAt(c.at).toStdString(), c.text == 0 ? "" : catalogText(c.text))
            << c.at.x() << "," << c.at.y();

    // The help event shows it.
    QHelpEvent help(QEvent::ToolTip, muteButton(0), view.mapToGlobal(muteButton(0)));
    QApplication::sendEvent(&view, &help);
    EXPECT_EQ(QToolTip::text().toStdString(), catalogText(429));
    QToolTip::hideText();
}

TEST_F(MixerViewTest, AltClickOnAKnobSendsItsControlChangeWithZero) {
    channelOf(1).knobValues[0] = 50;
    click(view, knobScale(1, 0), Qt::AltModifier);
    EXPECT_EQ(channelOf(1).knobValues[0].load(), 0);
    EXPECT_EQ(studio.received(0), (std::vector<Bytes>{{controlChange(1), 91, 0}}));
}

TEST_F(MixerViewTest, DraggingAKnobUpRaisesItAndSendsEveryStep) {
    drag(view, knobScale(0, 1), knobScale(0, 1) - QPoint(0, 12));
    EXPECT_EQ(channelOf(0).knobValues[1].load(), 12);
    const auto sent = studio.received(0);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent.back(), (Bytes{0xB0, 93, 12}));
    // A knob without a controller doesn't move and sends nothing.
    studio.clearReceived();
    drag(view, knobScale(0, 2), knobScale(0, 2) - QPoint(0, 12));
    EXPECT_EQ(channelOf(0).knobValues[2].load(), 0);
    EXPECT_TRUE(studio.received(0).empty());
}

TEST_F(MixerViewTest, PanoramaDragsSidewaysAndAltResetsIt) {
    const QPoint middle(2 * kStripWidth + kPanoramaCentreX, kPanoramaTop + 5);
    drag(view, middle, middle + QPoint(10, 3));
    EXPECT_EQ(channelOf(2).panorama.load(), 74);
    EXPECT_EQ(studio.received(1).back(), (Bytes{0xB0, 10, 74}));
    click(view, middle, Qt::AltModifier);
    EXPECT_EQ(channelOf(2).panorama.load(), 64);
    EXPECT_EQ(studio.received(1).back(), (Bytes{0xB0, 10, 64}));
}

TEST_F(MixerViewTest, AVolumeDragSendsControlChange7AndShiftSetsEveryStrip) {
    const QPoint knob(kSliderLeft + 5, sliderKnobTop(100) + 3);
    drag(view, knob, knob - QPoint(0, 13));
    EXPECT_EQ(channelOf(0).volume.load(), 112);
    const auto sent = studio.received(0);
    ASSERT_FALSE(sent.empty());
    for (const Bytes& b : sent)
        EXPECT_EQ(b[1], 7);
    EXPECT_EQ(sent.back(), (Bytes{0xB0, 7, 112}));
    // The slider shows it with its number.
    EXPECT_EQ(picture().pixelColor(kSliderLeft + 3, sliderKnobTop(112)), pen(PenTable::kLight));

    studio.clearReceived();
    const QPoint second(kStripWidth + kSliderLeft + 5, sliderKnobTop(100) + 3);
    drag(view, second, second + QPoint(0, 26), Qt::ShiftModifier);
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(channelOf(s).volume.load(), 75) << s;
    EXPECT_EQ(studio.received(2).back(), (Bytes{0xB9, 7, 75}));
}

TEST_F(MixerViewTest, EachGestureIsOneHistoryStepThatUndoAndRedoReplay) {
    const QPoint knob(kSliderLeft + 5, sliderKnobTop(100) + 3);
    drag(view, knob, knob - QPoint(0, 13));
    ASSERT_EQ(channelOf(0).volume.load(), 112);
    // The whole drag, every move of it, is one step.
    ASSERT_EQ(project.history.undoableCount(), 1u);
    EXPECT_EQ(catalogText(project.history.undoLabel()), "Change Mixer");
    ASSERT_TRUE(project.history.undo(project));
    EXPECT_EQ(channelOf(0).volume.load(), 100);
    ASSERT_TRUE(project.history.redo(project));
    EXPECT_EQ(channelOf(0).volume.load(), 112);

    // Shift on release sets every strip: still one step, undone at once.
    const QPoint second(kStripWidth + kSliderLeft + 5, sliderKnobTop(100) + 3);
    drag(view, second, second + QPoint(0, 26), Qt::ShiftModifier);
    ASSERT_EQ(project.history.undoableCount(), 2u);
    ASSERT_TRUE(project.history.undo(project));
    EXPECT_EQ(channelOf(0).volume.load(), 112);
    for (int s = 1; s < 5; ++s)
        EXPECT_EQ(channelOf(s).volume.load(), 100) << s;

    // An Alt reset on press, a mute toggle and a controller chosen later are
    // steps too; a gesture that changes nothing is none.
    channelOf(1).panorama = 20;
    const std::size_t before = project.history.undoableCount();
    click(view, {kStripWidth + kPanoramaCentreX, kPanoramaTop + 5}, Qt::AltModifier);
    EXPECT_EQ(project.history.undoableCount(), before + 1);
    click(view, muteButton(4));
    EXPECT_EQ(project.history.undoableCount(), before + 2);
    view.setControllerChooser([](QWidget*, int, int, int) { return 14; });
    click(view, knobButton(3, 2));
    QApplication::processEvents();
    ASSERT_EQ(channelOf(3).knobControllers[2].load(), 14);
    EXPECT_EQ(project.history.undoableCount(), before + 3);
    ASSERT_TRUE(project.history.undo(project));
    EXPECT_EQ(channelOf(3).knobControllers[2].load(), kNoController);
    drag(view, knobButton(3, 0), knobButton(3, 0) + QPoint(0, 40));
    QApplication::processEvents();
    EXPECT_EQ(project.history.undoableCount(), before + 2);
}

TEST_F(MixerViewTest, ShiftClickOnMuteOfStrip2SolosItAndSilencesTheOthers) {
    for (int s = 0; s < 5; ++s) {
        const MixerStrip at = project.mixer.strip(s);
        project.ports.noteState(at.port, at.channel).keys[60] = 100;
    }
    setMute(project, 2, true);
    project.ports.noteState(1, 0).keys[60] = 100;  // sounding again
    studio.clearReceived();

    click(view, muteButton(2), Qt::ShiftModifier);
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(channelOf(s).mute.load(), s == 2 ? 0 : 1) << s;
    EXPECT_EQ(studio.received(0), (std::vector<Bytes>{{0x80, 60, 0}, {0x81, 60, 0}}));
    EXPECT_EQ(studio.received(1), (std::vector<Bytes>{{0x85, 60, 0}}));
    EXPECT_EQ(studio.received(2), (std::vector<Bytes>{{0x89, 60, 0}}));
    EXPECT_EQ(project.ports.noteState(1, 0).keys[60].load(), 100);

    // Alt unmutes every strip and sends nothing; a plain click toggles one.
    studio.clearReceived();
    click(view, muteButton(4), Qt::AltModifier);
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(channelOf(s).mute.load(), 0) << s;
    click(view, muteButton(4));
    click(view, muteButton(3));
    click(view, muteButton(3));
    EXPECT_EQ(channelOf(4).mute.load(), 1);
    EXPECT_EQ(channelOf(3).mute.load(), 0);
}

TEST_F(MixerViewTest, TheKnobButtonChoosesTheKnobsController) {
    std::vector<std::array<int, 3>> asked;
    int answer = 14;
    view.setControllerChooser([&](QWidget*, int port, int channel, int current) {
        asked.push_back({port, channel, current});
        return answer;
    });
    click(view, knobButton(3, 2));
    // The choice opens once the click's handler has ended.
    EXPECT_TRUE(asked.empty());
    QApplication::processEvents();
    EXPECT_EQ(asked, (std::vector<std::array<int, 3>>{{1, 5, 255}}));
    EXPECT_EQ(channelOf(3).knobControllers[2].load(), 14);
    // No controller chosen: 255; the value stays.
    channelOf(3).knobValues[2] = 33;
    answer = 128;
    click(view, knobButton(3, 2));
    QApplication::processEvents();
    EXPECT_EQ(channelOf(3).knobControllers[2].load(), kNoController);
    EXPECT_EQ(channelOf(3).knobValues[2].load(), 33);
    // Released off the button: no choice.
    drag(view, knobButton(3, 0), knobButton(3, 0) + QPoint(0, 40));
    QApplication::processEvents();
    EXPECT_EQ(asked.size(), 2u);
    // The strips changed while the choice was open: the answer goes nowhere.
    answer = 20;
    click(view, knobButton(3, 1));
    project.track(3).channel = 6;
    rebuildStrips(project);
    QApplication::processEvents();
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(project.mixer.channel(1, 6).knobControllers[1].load(), 93);
    EXPECT_EQ(project.mixer.channel(1, 5).knobControllers[1].load(), 93);
}

// The player's side: what a track plays reaches the strips at the next
// position signal, not before.
TEST_F(MixerViewTest, PlayedVolumeAndNotesShowAtTheNextPositionSignal) {
    addDefaultMarkers(project);
    computeTempoTimes(project);
    test::addSequence(project, 0, 0, 1024, {test::controller(0, 7, 42), test::noteOn(0, 60, 127)});
    (void)picture();  // painted once with volume 100

    PlayerMemory memory;
    AutomationPlayback automation;
    PlaySession session(project, memory, automation);
    session.begin(studio.clock.now());
    (void)session.pass(studio.clock.now());
    ASSERT_EQ(channelOf(0).volume.load(), 42);
    ASSERT_EQ(channelOf(0).level.load(), 127 * 42 / 128);

    const QPoint knobAt42(kSliderLeft + 3, sliderKnobTop(42));
    EXPECT_NE(picture().pixelColor(knobAt42), pen(PenTable::kLight));
    view.updateOnPositionSignal();
    const QImage image = picture();
    EXPECT_EQ(image.pixelColor(knobAt42), pen(PenTable::kLight));
    // The meter fell by 5 from 41.
    EXPECT_EQ(channelOf(0).level.load(), 36);
    const int meterTop = kSliderBottom - meterHeight(36) + 1;
    EXPECT_NE(image.pixelColor(kMeterLeft + 4, meterTop), pen(PenTable::kDark));
    EXPECT_EQ(image.pixelColor(kMeterLeft + 4, meterTop - 1), pen(PenTable::kDark));
    session.end(studio.clock.now());

    // Stopped, no more signals come: the meters fall to the bottom all the same.
    QElapsedTimer waited;
    waited.start();
    while (channelOf(0).level.load() > 0 && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(channelOf(0).level.load(), 0);
}

}  // namespace
}  // namespace trelvo::gui
