// The SysEx manager's gadgets on the real library, sending through the
// in-process router and reading and writing real files.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "catalog/Catalog.h"
#include "gui/sysex/SysExManager.h"
#include "platform/ui/ScriptedFileRequester.h"
#include "support/RoutedProject.h"
#include "support/TemporaryFolder.h"

// Failures show the texts, not their bytes.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace trelvo::gui {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kTwoMessages = {0xF0, 0x41, 0x10, 0xF7, 0xF0, 0x43, 0xF7};

std::string bytesText(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class SysExManagerTest : public ::testing::Test {
protected:
    SysExManagerTest() {
        // What a new project holds.
        project.sysex.setCurrentGroup(project.sysex.addSysExGroup("Standard"));
        manager.refreshLists();
        manager.show();
    }

    template <typename T = QPushButton>
    T& gadget(const char* name) {
        T* found = manager.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    void press(const char* name) { gadget(name).click(); }
    // As the user types it: the field's text replaced, then Return.
    void type(const char* field, const QString& text) {
        auto& edit = gadget<QLineEdit>(field);
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
    }

    QStringList groupRows() const {
        QStringList rows;
        const QAbstractItemModel& model = *manager.groupList().model();
        for (int r = 0; r < model.rowCount(); ++r)
            rows << model.index(r, 0).data().toString();
        return rows;
    }
    QStringList messageRows() const {
        QStringList rows;
        const QAbstractItemModel& model = *manager.messageList().model();
        for (int r = 0; r < model.rowCount(); ++r)
            rows << model.index(r, 0).data().toString() + " " + model.index(r, 1).data().toString();
        return rows;
    }
    void clickGroup(int row) {
        QListView& list = manager.groupList();
        const QRect r = list.visualRect(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, r.center() + QPoint(r.width() / 4, 0));
    }
    void selectMessages(std::initializer_list<int> rows) {
        QTreeView& list = manager.messageList();
        list.selectionModel()->clearSelection();
        for (int row : rows)
            list.selectionModel()->select(list.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void loadTwoMessages() {
        files.queueAnswer((folder / "dump.syx").string());
        press("load");
    }

    test::TemporaryFolder folder;
    test::RoutedProject studio;
    Project& project = studio.project;
    ScriptedFileRequester files;
    SysExManager manager{project, files, folder.path().string()};
};

TEST_F(SysExManagerTest, LoadRenameLockSendAndSaveTheMessagesOfAFile) {
    folder.write("dump.syx", bytesText(kTwoMessages));
    EXPECT_EQ(groupRows(), QStringList{"Standard"});
    loadTwoMessages();
    ASSERT_EQ(files.requests().size(), 1u);
    EXPECT_EQ(files.requests()[0].initialDrawer, folder.path().string());
    EXPECT_EQ(messageRows(), (QStringList{"dump.syx 1 4", "dump.syx 2 3"}));
    EXPECT_EQ(groupRows(), QStringList{"Standard  (2)"});

    // Both selected, the field shows the last clicked one's name: Return
    // without typing renames nothing; a typed name renames both.
    selectMessages({0, 1});
    QTreeView& list = manager.messageList();
    Q_EMIT list.clicked(list.model()->index(1, 0));
    QLineEdit& name = gadget<QLineEdit>("messageName");
    EXPECT_EQ(name.text(), "dump.syx 2");
    name.setFocus();
    QTest::keyClick(&name, Qt::Key_Return);
    EXPECT_EQ(messageRows(), (QStringList{"dump.syx 1 4", "dump.syx 2 3"}));
    type("messageName", "Piano");
    EXPECT_EQ(messageRows(), (QStringList{"Piano 4", "Piano 3"}));

    // The group's port, then the group sent there.
    gadget<QComboBox>("port").setCurrentIndex(2);
    Q_EMIT gadget<QComboBox>("port").activated(2);
    press("sendGroup");
    EXPECT_EQ(studio.received(2), (std::vector<Bytes>{{0xF0, 0x41, 0x10, 0xF7}, {0xF0, 0x43, 0xF7}}));

    // A cleared check box locks the group: Send All Groups skips it, Send
    // Group still sends it.
    studio.clearReceived();
    QAbstractItemModel& groups = *manager.groupList().model();
    groups.setData(groups.index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    clickGroup(0);
    EXPECT_EQ(project.sysex.firstGroup()->locked, 1);
    press("sendAllGroups");
    EXPECT_TRUE(studio.received(2).empty());
    press("sendGroup");
    EXPECT_EQ(studio.received(2).size(), 2u);

    // Saved, the file holds the bytes back to back; each was sent too.
    studio.clearReceived();
    files.queueAnswer((folder / "copy").string());
    press("save");
    EXPECT_EQ(folder.read("copy.syx"), bytesText(kTwoMessages));
    EXPECT_EQ(studio.received(2).size(), 2u);
}

TEST_F(SysExManagerTest, GroupsAreAddedRenamedChosenAndDeleted) {
    press("newGroup");
    EXPECT_EQ(groupRows(), (QStringList{"Standard", "New"}));
    EXPECT_EQ(project.sysex.currentGroup(), project.sysex.firstGroup());

    clickGroup(1);
    EXPECT_EQ(project.sysex.currentGroup(), project.sysex.lastGroup());
    EXPECT_EQ(gadget<QLineEdit>("groupName").text(), "New");
    type("groupName", QString(200, QChar('x')));
    EXPECT_EQ(project.sysex.lastGroup()->name.size(), 127u);
    type("groupName", "Drums");
    EXPECT_EQ(groupRows(), (QStringList{"Standard", "Drums"}));

    // Nothing selected: Delete does nothing.
    manager.groupList().selectionModel()->clearSelection();
    press("deleteGroup");
    EXPECT_EQ(project.sysex.groupCount(), 2u);

    clickGroup(0);
    press("deleteGroup");
    EXPECT_EQ(groupRows(), QStringList{"Drums"});
    press("deleteGroup");
    // The only group gone, a new "Standard" is the current one.
    EXPECT_EQ(groupRows(), QStringList{"Standard"});
    EXPECT_EQ(project.sysex.currentGroup(), project.sysex.firstGroup());
}

TEST_F(SysExManagerTest, MessagesAreDeletedAndSavingNeedsASelection) {
    folder.write("dump.syx", bytesText(kTwoMessages));
    loadTwoMessages();
    press("save");
    EXPECT_EQ(studio.song.requester.calls().back().text,
              "At least one SysEx message must be selected for saving");
    EXPECT_EQ(files.requests().size(), 1u);  // no file asked for

    selectMessages({0});
    press("deleteMessages");
    EXPECT_EQ(messageRows(), QStringList{"dump.syx 2 3"});
    EXPECT_EQ(groupRows(), QStringList{"Standard  (1)"});
}

TEST_F(SysExManagerTest, RecordingNamesReceivedMessagesAndSendingSwitchesItOff) {
    QPushButton& record = gadget("record");
    record.click();
    ASSERT_TRUE(project.sysex.recordSysEx());
    // The thru task's side, then what the shell does when it hears of it.
    const Bytes received = {0xF0, 0x7E, 0x01, 0xF7};
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(project.sysex.receiveSysEx(received));
    EXPECT_EQ(project.sysex.takeReceivedSysEx(project.requester()), 2u);
    manager.refreshLists();
    EXPECT_EQ(messageRows(), (QStringList{"Standard 1 4", "Standard 2 4"}));

    selectMessages({1});
    press("sendMessages");
    EXPECT_FALSE(project.sysex.recordSysEx());
    EXPECT_FALSE(record.isChecked());
    EXPECT_EQ(studio.received(0), std::vector<Bytes>{received});

    // On again, the counter starts at 1 again.
    record.click();
    ASSERT_TRUE(project.sysex.receiveSysEx(received));
    project.sysex.takeReceivedSysEx(project.requester());
    manager.refreshLists();
    EXPECT_EQ(messageRows().back(), "Standard 1 4");
}

// A load frees the groups before the window hears of it: the lists paint
// what they showed, and the buttons find nothing to act on.
TEST_F(SysExManagerTest, GroupsFreedUnderTheWindowAreNotTouched) {
    folder.write("dump.syx", bytesText(kTwoMessages));
    loadTwoMessages();
    selectMessages({0, 1});
    project.sysex.clearSysExLibrary();
    (void)manager.grab();
    for (const char* button : {"deleteMessages", "sendMessages", "deleteGroup", "sendGroup"})
        press(button);
    QAbstractItemModel& groups = *manager.groupList().model();
    EXPECT_FALSE(groups.setData(groups.index(0, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(studio.received(0).empty());
    project.sysex.setCurrentGroup(project.sysex.addSysExGroup("Standard"));
    manager.refreshLists();
    EXPECT_EQ(groupRows(), QStringList{"Standard"});
    EXPECT_TRUE(messageRows().isEmpty());
}

// Undo and redo build the library anew under the window: it lists the
// groups and messages again, and what it shows is the new records.
TEST_F(SysExManagerTest, UndoAndRedoOfTheWindowsEditsShowInItsLists) {
    studio.song.observer.sysexRebuilt = [this] { manager.libraryRebuilt(); };
    ProjectHistory& history = project.history;
    folder.write("dump.syx", bytesText(kTwoMessages));
    loadTwoMessages();
    press("newGroup");
    const QStringList both{"Standard  (2)", "New"};
    const QStringList dumps{"dump.syx 1 4", "dump.syx 2 3"};
    ASSERT_EQ(groupRows(), both);

    selectMessages({0, 1});
    press("deleteMessages");
    EXPECT_TRUE(messageRows().isEmpty());
    ASSERT_TRUE(history.undo(project));
    EXPECT_EQ(messageRows(), dumps);
    EXPECT_EQ(groupRows(), both);

    clickGroup(0);
    press("deleteGroup");
    EXPECT_EQ(groupRows(), QStringList{"New"});
    ASSERT_TRUE(history.undo(project));
    EXPECT_EQ(groupRows(), both);
    EXPECT_EQ(messageRows(), dumps);
    EXPECT_EQ(gadget<QLineEdit>("groupName").text(), "Standard");
    ASSERT_TRUE(history.redo(project));
    EXPECT_EQ(groupRows(), QStringList{"New"});
    EXPECT_TRUE(messageRows().isEmpty());
    ASSERT_TRUE(history.undo(project));

    // The selection is kept by its row, on the new records, and every gadget
    // acts on the library as it is now.
    selectMessages({1});
    type("messageName", "Piano");
    EXPECT_EQ(messageRows(), (QStringList{"dump.syx 1 4", "Piano 3"}));
    ASSERT_TRUE(history.undo(project));
    EXPECT_EQ(messageRows(), dumps);
    ASSERT_EQ(manager.selectedMessages().size(), 1u);
    EXPECT_EQ(manager.selectedMessages()[0], project.sysex.firstGroup()->lastMessage);
    type("messageName", "Organ");
    EXPECT_EQ(messageRows(), (QStringList{"dump.syx 1 4", "Organ 3"}));

    QAbstractItemModel& groups = *manager.groupList().model();
    ASSERT_TRUE(groups.setData(groups.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(catalogText(history.undoLabel()), "Lock SysEx Group");
    ASSERT_TRUE(history.undo(project));
    EXPECT_EQ(groups.index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    EXPECT_EQ(catalogText(history.undoLabel()), "Rename SysEx Messages");
    (void)manager.grab();
}

TEST_F(SysExManagerTest, ClosingTheWindowSwitchesRecordingOff) {
    auto window = std::make_unique<SysExManager>(project, files, "");
    window->findChild<QPushButton*>(QStringLiteral("record"))->click();
    ASSERT_TRUE(project.sysex.recordSysEx());
    window.reset();
    EXPECT_FALSE(project.sysex.recordSysEx());
}

}  // namespace
}  // namespace trelvo::gui
