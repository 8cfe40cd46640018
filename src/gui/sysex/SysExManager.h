#pragma once

#include <string>
#include <vector>

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListView;
class QPushButton;
class QTreeView;

namespace trelvo {
class FileRequester;
class Project;
struct SysExMessage;
}  // namespace trelvo

namespace trelvo::gui {

class SysExGroupModel;
class SysExMessageModel;

// The SysEx manager: the library's groups with their lock and port, the
// current group's messages, and the buttons that create, delete, send,
// rename, load and save them, and switch recording of incoming SysEx on.
// The lists are rebuilt from the library after every change and when the
// shell reports received SysEx (refreshLists). Every edit is one step of the
// project history.
//
// Application thread. Closing it (destroying it) switches recording off.
class SysExManager final : public QWidget {
    Q_OBJECT
public:
    // `sysexFolder` is where the file requesters start (path_sysex).
    SysExManager(Project& project, FileRequester& files, std::string sysexFolder,
                 QWidget* parent = nullptr);
    ~SysExManager() override;

    void refreshGroupList();
    void refreshMessageList();
    void refreshLists() {
        refreshGroupList();
        refreshMessageList();
    }
    // After an undo or redo built the library anew: the lists, the current
    // group and the message selection (by row) from the library as it is.
    void libraryRebuilt();
    // If recording is on: off, and the toggle shows it released.
    void stopSysExRecording();

    // The messages selected in the message list, in list order.
    std::vector<SysExMessage*> selectedMessages() const;

    // The gadgets, for the shell's tests.
    QListView& groupList() const { return *groups_; }
    QTreeView& messageList() const { return *messages_; }

private:
    void build();
    void groupClicked(int row);
    void renameGroup();
    void newGroup();
    void deleteGroup();
    void choosePort(int port);
    void messageClicked(int row);
    void renameMessages();
    void deleteMessages();
    void sendMessages();
    void loadFile();
    void saveFile();
    void switchRecording(bool on);
    void showCurrentGroup();
    void fillPortChooser();

    Project& project_;
    FileRequester& files_;
    std::string sysexFolder_;
    SysExGroupModel* groupModel_ = nullptr;
    SysExMessageModel* messageModel_ = nullptr;
    QListView* groups_ = nullptr;
    QLineEdit* groupName_ = nullptr;
    QComboBox* port_ = nullptr;
    QTreeView* messages_ = nullptr;
    QLineEdit* messageName_ = nullptr;
    QPushButton* record_ = nullptr;
    bool messageNameEdited_ = false;
};

}  // namespace trelvo::gui
