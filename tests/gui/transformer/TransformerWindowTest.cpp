// The transformer window's edits on the real list, seen by the thru path
// through the in-process router.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>

#include "catalog/Catalog.h"
#include "gui/transformer/TransformerWindow.h"
#include "midi/ThruTask.h"
#include "support/RoutedProject.h"

// Failures show the texts, not their bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace trelvo::gui {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The keyboard plays into cluster "keys" on input 0; the active track 1
// plays on port 3, channel 2.
class TransformerWindowTest : public ::testing::Test {
protected:
    TransformerWindowTest() {
        studio.node.openInputLink(0, "keys");
        project.trackCount = 2;
        project.activeTrack = 1;
        project.track(1).port = 3;
        project.track(1).channel = 2;
        window.show();
    }

    void press(const char* name) {
        window.findChild<QPushButton*>(QString::fromLatin1(name))->click();
    }
    QAbstractItemModel& model() { return *window.list().model(); }
    void select(int row) {
        window.list().setCurrentIndex(model().index(row, 0));
    }
    QStringList rows() {
        QStringList list;
        for (int r = 0; r < model().rowCount(); ++r)
            list << QStringLiteral("%1 %2>%3 %4")
                        .arg(model().index(r, 0).data().toString(), model().index(r, 1).data().toString(),
                             model().index(r, 2).data().toString(),
                             model().index(r, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? "on" : "off");
        return list;
    }
    // What the thru task makes of a control change on controller c.
    int thruController(int controller) {
        studio.clearReceived();
        const Bytes played = {0xB0, static_cast<std::uint8_t>(controller), 64};
        EXPECT_TRUE(studio.router.sendToCluster("keys", played));
        EXPECT_EQ(thru.forwardInput(), 1u);
        const auto sent = studio.received(3);
        return sent.size() == 1 ? sent[0][1] : -1;
    }

    test::RoutedProject studio;
    Project& project = studio.project;
    TransformerWindow window{project};
    ThruTask thru{project, studio.node};
};

TEST_F(TransformerWindowTest, EditsInTheListReachTheThruPathAtOnce) {
    press("new");
    EXPECT_EQ(rows(), QStringList{"New 0>0 on"});
    ASSERT_TRUE(model().setData(model().index(0, 1), 1, Qt::EditRole));
    ASSERT_TRUE(model().setData(model().index(0, 2), 11, Qt::EditRole));
    EXPECT_EQ(thruController(1), 11);
    EXPECT_EQ(thruController(7), 7);

    // A newer entry for the same controller comes first and wins.
    press("new");
    model().setData(model().index(0, 1), 1, Qt::EditRole);
    model().setData(model().index(0, 2), 2, Qt::EditRole);
    model().setData(model().index(0, 0), QStringLiteral("Wheel"), Qt::EditRole);
    EXPECT_EQ(rows(), (QStringList{"Wheel 1>2 on", "New 1>11 on"}));
    EXPECT_EQ(thruController(1), 2);

    // Inactive, it is skipped; deleted, it is gone.
    model().setData(model().index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(thruController(1), 11);
    select(1);
    press("delete");
    EXPECT_EQ(rows(), QStringList{"Wheel 1>2 off"});
    EXPECT_EQ(thruController(1), 1);

    // Numbers outside 0..127 are refused.
    EXPECT_FALSE(model().setData(model().index(0, 2), 128, Qt::EditRole));
    EXPECT_FALSE(model().setData(model().index(0, 1), -1, Qt::EditRole));
    EXPECT_EQ(rows(), QStringList{"Wheel 1>2 off"});
}

TEST_F(TransformerWindowTest, EveryEditIsAHistoryStepThatUndoAndRedoPutBack) {
    press("new");
    model().setData(model().index(0, 1), 1, Qt::EditRole);
    model().setData(model().index(0, 2), 11, Qt::EditRole);
    press("new");
    model().setData(model().index(0, 0), QStringLiteral("Wheel"), Qt::EditRole);
    model().setData(model().index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    select(1);
    press("delete");
    ASSERT_EQ(rows(), QStringList{"Wheel 0>0 off"});
    ASSERT_EQ(project.history.undoableCount(), 7u);
    EXPECT_EQ(catalogText(project.history.undoLabel()), "Change Transformers");
    // A refused edit changes nothing and records nothing.
    EXPECT_FALSE(model().setData(model().index(0, 2), 128, Qt::EditRole));
    EXPECT_EQ(project.history.undoableCount(), 7u);

    // Undoing the delete brings the entry back in its place, and the thru
    // path maps with it again.
    ASSERT_TRUE(project.history.undo(project));
    window.refreshList();
    EXPECT_EQ(rows(), (QStringList{"Wheel 0>0 off", "New 1>11 on"}));
    EXPECT_EQ(thruController(1), 11);
    while (project.history.undo(project)) {}
    window.refreshList();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(thruController(1), 1);
    for (int step = 0; step < 7; ++step)
        ASSERT_TRUE(project.history.redo(project)) << step;
    window.refreshList();
    EXPECT_EQ(rows(), QStringList{"Wheel 0>0 off"});
    EXPECT_EQ(thruController(1), 1);
}

TEST_F(TransformerWindowTest, SetOriginalAndDestinationAskTheControllerChoice) {
    std::vector<std::array<int, 3>> asked;
    int answer = 74;
    window.setControllerChooser([&](QWidget*, int port, int channel, int current) {
        asked.push_back({port, channel, current});
        return answer;
    });
    // Without a selection nothing is asked, nor deleted.
    press("new");
    window.list().selectionModel()->clearSelection();
    press("setOriginal");
    press("delete");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(model().rowCount(), 1);

    select(0);
    press("setOriginal");
    answer = 71;
    press("setDestination");
    EXPECT_EQ(asked, (std::vector<std::array<int, 3>>{{3, 2, 0}, {3, 2, 0}}));
    EXPECT_EQ(rows(), QStringList{"New 74>71 on"});
    EXPECT_EQ(thruController(74), 71);

    // Cancelled (none, or a special lane): unchanged.
    for (int cancel : {128, -1, -5}) {
        answer = cancel;
        press("setDestination");
    }
    EXPECT_EQ(rows(), QStringList{"New 74>71 on"});
}

// A load frees the entries before the window hears of it: the list paints
// what it showed and edits nothing until it is refreshed.
TEST_F(TransformerWindowTest, EntriesFreedUnderTheWindowAreNotTouched) {
    press("new");
    select(0);
    project.transformers.clearTransformers();
    (void)window.grab();
    EXPECT_FALSE(model().setData(model().index(0, 1), 5, Qt::EditRole));
    press("delete");
    press("setOriginal");
    window.refreshList();
    EXPECT_EQ(model().rowCount(), 0);
}

}  // namespace
}  // namespace trelvo::gui
