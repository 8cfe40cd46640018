/*
 * Runs the window that lists a project's SysEx groups and messages and carries out the user's
 * commands on them. The library's current group ties it together: a click on a group sets it, and
 * the message list, the name field and the port chooser are filled from it. Edits go through
 * project commands, and those that change what the lists show are followed by a refresh, which
 * reads the library again and restores the selection. Message commands take their records from
 * selectedMessages(), which leaves out those that are gone. The send commands switch recording off
 * first.
 */
#include "gui/sysex/SysExManager.h"

#include <algorithm>

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "catalog/Catalog.h"
#include "gui/draw/CatalogText.h"
#include "files/SysExFileCommands.h"
#include "gui/sysex/SysExListModels.h"
#include "gui/widgets/CatalogButton.h"
#include "midi/SysExSending.h"
#include "project/Project.h"
#include "project/SysExCommands.h"

namespace trelvo::gui {

namespace {

// These numbers are catalog entries, used for the frames and buttons; kNewText also names a new
// group.
constexpr int kGroupsFrame = 213;
constexpr int kNewText = 214;
constexpr int kDeleteText = 215;
constexpr int kSendGroupText = 216;
constexpr int kSendAllText = 217;
constexpr int kMessagesFrame = 218;
constexpr int kSendText = 219;
constexpr int kRecordText = 220;
constexpr int kLoadText = 270;
constexpr int kSaveText = 271;
// Used as two different limits: setMaxLength counts UTF-16 units, nameOf counts UTF-8 bytes. A
// field holding 127 times "ä" is 254 bytes long, and nameOf shortens it to 63 of them, 126 bytes.
constexpr int kNameCharacters = 127;

// The field's text as a name: at most 127 bytes, whole characters.
std::string nameOf(const QLineEdit& field) {
    QString t = field.text();
    QByteArray bytes = t.toUtf8();
    while (bytes.size() > kNameCharacters) {
        t.chop(1);
        bytes = t.toUtf8();
    }
    return bytes.toStdString();
}

}  // namespace

SysExManager::SysExManager(Project& project, FileRequester& files, std::string sysexFolder,
                           QWidget* parent)
    : QWidget(parent), project_(project), files_(files), sysexFolder_(std::move(sysexFolder)) {
    setObjectName(QStringLiteral("sysexManager"));
    build();
    // Comes after build(), which makes the models but leaves them empty.
    refreshLists();
}

SysExManager::~SysExManager() {
    // Recording belongs to the project and would outlast the window if it were not switched off
    // here.
    if (project_.sysex.recordSysEx()) switchSysExRecording(project_, false);
}

void SysExManager::build() {
    auto* layout = new QVBoxLayout(this);

    auto* groupsBox = new QGroupBox(catalogQString(kGroupsFrame), this);
    auto* groupsLayout = new QVBoxLayout(groupsBox);
    groupModel_ = new SysExGroupModel(project_.sysex, this);
    // With this set, a click on a check box goes through the project's command; without it the
    // model would write the group's flag directly.
    groupModel_->setLockEdit([this](SysExGroup& group, bool locked) {
        setSysExGroupLocked(project_, group, locked);
    });
    groups_ = new QListView(groupsBox);
    groups_->setAccessibleName(catalogQString(kGroupsFrame));
    groups_->setModel(groupModel_);
    groups_->setSelectionMode(QAbstractItemView::SingleSelection);
    groupsLayout->addWidget(groups_);
    groupName_ = new QLineEdit(groupsBox);
    groupName_->setObjectName(QStringLiteral("groupName"));
    groupName_->setAccessibleName(QStringLiteral("Group name"));
    groupName_->setMaxLength(kNameCharacters);
    groupsLayout->addWidget(groupName_);
    auto* groupRow = new QHBoxLayout;
    QPushButton* newGroup = catalogButton(kNewText, groupsBox, "newGroup");
    QPushButton* deleteGroup = catalogButton(kDeleteText, groupsBox, "deleteGroup");
    port_ = new QComboBox(groupsBox);
    port_->setObjectName(QStringLiteral("port"));
    port_->setAccessibleName(QStringLiteral("Output port"));
    groupRow->addWidget(newGroup);
    groupRow->addWidget(deleteGroup);
    groupRow->addWidget(port_, 1);
    groupsLayout->addLayout(groupRow);
    auto* sendRow = new QHBoxLayout;
    QPushButton* sendGroup = catalogButton(kSendGroupText, groupsBox, "sendGroup");
    QPushButton* sendAll = catalogButton(kSendAllText, groupsBox, "sendAllGroups");
    sendRow->addWidget(sendGroup);
    sendRow->addWidget(sendAll);
    groupsLayout->addLayout(sendRow);
    layout->addWidget(groupsBox, 2);

    auto* messagesBox = new QGroupBox(catalogQString(kMessagesFrame), this);
    auto* messagesLayout = new QVBoxLayout(messagesBox);
    messageModel_ = new SysExMessageModel(project_.sysex, this);
    messages_ = new QTreeView(messagesBox);
    messages_->setAccessibleName(catalogQString(kMessagesFrame));
    messages_->setModel(messageModel_);
    messages_->setRootIsDecorated(false);
    messages_->setUniformRowHeights(true);
    messages_->setHeaderHidden(true);
    // Several messages can be selected at once, and rename, delete, send and save act on the whole
    // selection.
    messages_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    messages_->header()->setStretchLastSection(false);
    messages_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    messages_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    messagesLayout->addWidget(messages_);
    messageName_ = new QLineEdit(messagesBox);
    messageName_->setObjectName(QStringLiteral("messageName"));
    messageName_->setAccessibleName(QStringLiteral("Message name"));
    messageName_->setMaxLength(kNameCharacters);
    messagesLayout->addWidget(messageName_);
    auto* messageRow = new QHBoxLayout;
    QPushButton* deleteMessages = catalogButton(kDeleteText, messagesBox, "deleteMessages");
    QPushButton* send = catalogButton(kSendText, messagesBox, "sendMessages");
    QPushButton* load = catalogButton(kLoadText, messagesBox, "load");
    QPushButton* save = catalogButton(kSaveText, messagesBox, "save");
    for (QPushButton* b : {deleteMessages, send, load, save})
        messageRow->addWidget(b);
    messagesLayout->addLayout(messageRow);
    record_ = catalogButton(kRecordText, messagesBox, "record");
    record_->setCheckable(true);
    // Set before toggled is connected below, so opening the window while recording is on does not
    // run switchRecording().
    record_->setChecked(project_.sysex.recordSysEx());
    messagesLayout->addWidget(record_);
    layout->addWidget(messagesBox, 3);

    connect(groups_, &QListView::clicked, this, [this](const QModelIndex& i) { groupClicked(i.row()); });
    // editingFinished comes on Enter and also when the field loses the focus, so renameGroup() has
    // to cope with a name that did not change.
    connect(groupName_, &QLineEdit::editingFinished, this, [this] { renameGroup(); });
    connect(newGroup, &QPushButton::clicked, this, [this] { this->newGroup(); });
    connect(deleteGroup, &QPushButton::clicked, this, [this] { this->deleteGroup(); });
    // activated comes only from a user's choice. With currentIndexChanged, each refill of the
    // chooser would set the group's port.
    connect(port_, &QComboBox::activated, this, [this](int index) { choosePort(index); });
    connect(sendGroup, &QPushButton::clicked, this, [this] {
        stopSysExRecording();
        sendSysExGroup(project_);
    });
    connect(sendAll, &QPushButton::clicked, this, [this] {
        stopSysExRecording();
        sendAllSysEx(project_);
    });
    connect(messages_, &QTreeView::clicked, this, [this](const QModelIndex& i) { messageClicked(i.row()); });
    // Only a name the user typed renames: the field also loses its focus
    // with the name of the last clicked message in it.
    connect(messageName_, &QLineEdit::textEdited, this, [this] { messageNameEdited_ = true; });
    connect(messageName_, &QLineEdit::editingFinished, this, [this] {
        if (messageNameEdited_) renameMessages();
        // Cleared after Enter as well, so that leaving the field later does not rename a second
        // time.
        messageNameEdited_ = false;
    });
    connect(deleteMessages, &QPushButton::clicked, this, [this] { this->deleteMessages(); });
    connect(send, &QPushButton::clicked, this, [this] { sendMessages(); });
    connect(load, &QPushButton::clicked, this, [this] { loadFile(); });
    connect(save, &QPushButton::clicked, this, [this] { saveFile(); });
    // toggled also fires when code changes the button, which is why stopSysExRecording() blocks
    // its signals.
    connect(record_, &QPushButton::toggled, this, [this](bool on) { switchRecording(on); });
}

// The model reset drops the view's selection, so it is set again from the library's current group;
// without one, rowOf gives -1 and no row is selected. Setting the index from code does not emit
// clicked, so groupClicked() does not run and the message list is left to the caller.
void SysExManager::refreshGroupList() {
    groupModel_->refresh();
    // The current group shows selected, so that Delete acts on what is seen.
    const int row = groupModel_->rowOf(project_.sysex.currentGroup());
    if (row >= 0) groups_->setCurrentIndex(groupModel_->index(row));
    showCurrentGroup();
}

// The selection has to be read before the model is refreshed, as the reset clears it. When another
// group has become current, message() gives none for the old rows, so nothing of the old group's
// selection is carried over.
void SysExManager::refreshMessageList() {
    // The selection outlives the rebuild where its messages do.
    const std::vector<SysExMessage*> selected = selectedMessages();
    messageModel_->refresh();
    QItemSelection keep;
    for (const SysExMessage* m : selected) {
        const int row = messageModel_->rowOf(m);
        // Both columns are selected, because selectedRows() reports only rows that are selected in
        // full.
        if (row >= 0) keep.select(messageModel_->index(row, 0), messageModel_->index(row, 1));
    }
    messages_->selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
}

void SysExManager::libraryRebuilt() {
    // Every record is new: the selection is kept by its rows, never by the
    // records it pointed to.
    std::vector<int> rows;
    for (const QModelIndex& index : messages_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    refreshGroupList();
    // Not refreshMessageList(), which looks for the old records and would find none. With rows 1
    // and 4 selected and three messages after the rebuild, row 1 is selected again and row 4 is
    // dropped.
    messageModel_->refresh();
    QItemSelection keep;
    for (int row : rows)
        if (row < messageModel_->rowCount())
            keep.select(messageModel_->index(row, 0), messageModel_->index(row, 1));
    messages_->selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
}

// Without a current group the name field is emptied and the port chooser is disabled.
void SysExManager::showCurrentGroup() {
    const SysExGroup* group = project_.sysex.currentGroup();
    groupName_->setText(group != nullptr ? fixedQString(group->name) : QString());
    fillPortChooser();
}

// Ports 0 up to the last one set up, and the group's own when it lies
// beyond; each with its cluster's name.
void SysExManager::fillPortChooser() {
    const SysExGroup* group = project_.sysex.currentGroup();
    // Port 0 is listed even when no port has a name. With names on ports 0 and 2 the loop gives 3
    // entries; a group on port 3 raises that to 4, so ports 0 to 3 are listed, and port 1 shows
    // its bare number.
    int ports = 1;
    for (int p = 0; p < kOutputPorts; ++p)
        if (!project_.ports.output(p).clusterName.empty()) ports = p + 1;
    if (group != nullptr) ports = std::max(ports, group->outputPort + 1);
    // Keeps the loop below within the ports the project has, whatever port the group holds.
    ports = std::min(ports, kOutputPorts);
    port_->clear();
    for (int p = 0; p < ports; ++p) {
        const Name& cluster = project_.ports.output(p).clusterName;
        port_->addItem(!cluster.empty() ? QStringLiteral("%1: %2").arg(p).arg(fixedQString(cluster))
                                        : QString::number(p));
    }
    // The ports are listed from 0 without gaps, so an entry's position is its port number.
    // choosePort() relies on this too.
    port_->setCurrentIndex(group != nullptr ? group->outputPort : 0);
    port_->setEnabled(group != nullptr);
}

void SysExManager::stopSysExRecording() {
    if (!project_.sysex.recordSysEx()) return;
    switchSysExRecording(project_, false);
    // Without the blocker, releasing the button would run switchRecording(), which switches
    // recording off a second time and rebuilds both lists.
    const QSignalBlocker quiet(record_);
    record_->setChecked(false);
}

std::vector<SysExMessage*> SysExManager::selectedMessages() const {
    std::vector<int> rows;
    for (const QModelIndex& index : messages_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // selectedRows() promises no order. Clicking row 5 and then adding row 2 must still give row 2
    // first.
    std::sort(rows.begin(), rows.end());
    std::vector<SysExMessage*> list;
    for (int row : rows)
        if (SysExMessage* m = messageModel_->message(row)) list.push_back(m);
    return list;
}

void SysExManager::groupClicked(int row) {
    SysExGroup* group = groupModel_->group(row);
    if (group == nullptr) return;
    // The check box of the row has set the lock already.
    project_.sysex.setCurrentGroup(group);
    // Both calls read the library's current group, so it has to be set before them. The group list
    // is not rebuilt, as the click has already selected the row.
    refreshMessageList();
    showCurrentGroup();
}

void SysExManager::renameGroup() {
    SysExGroup* group = project_.sysex.currentGroup();
    if (group == nullptr) return;
    const std::string name = nameOf(*groupName_);
    // Leaving the field without a change ends here, so it adds no step to the project history.
    if (group->name.view() == name) return;
    renameSysExGroup(project_, *group, name);
    refreshGroupList();
}

void SysExManager::newGroup() {
    (void)newSysExGroup(project_, catalogText(kNewText));
    refreshGroupList();
}

void SysExManager::deleteGroup() {
    // Takes the group from the selected row rather than from the library's current group, so with
    // nothing selected nothing is deleted. Single selection makes the first index the only one.
    const QModelIndexList selected = groups_->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return;
    SysExGroup* group = groupModel_->group(selected.front().row());
    if (group == nullptr) return;
    deleteSysExGroup(project_, *group);
    // Both lists are rebuilt, because the messages on show may have belonged to the deleted group.
    refreshLists();
}

void SysExManager::choosePort(int port) {
    // The chooser reports its entry number, which is the port. No refresh follows, as the chooser
    // already shows the choice.
    if (SysExGroup* group = project_.sysex.currentGroup(); group != nullptr && port >= 0)
        setSysExGroupPort(project_, *group, static_cast<std::uint8_t>(port));
}

void SysExManager::messageClicked(int row) {
    if (const SysExMessage* m = messageModel_->message(row)) {
        messageName_->setText(fixedQString(m->name));
        messageNameEdited_ = false;
    }
}

void SysExManager::renameMessages() {
    const std::vector<SysExMessage*> selected = selectedMessages();
    if (selected.empty()) return;
    // Every selected message gets the same name.
    renameSysExMessages(project_, selected, nameOf(*messageName_));
    refreshMessageList();
}

void SysExManager::deleteMessages() {
    SysExGroup* group = project_.sysex.currentGroup();
    const std::vector<SysExMessage*> selected = selectedMessages();
    if (group == nullptr || selected.empty()) return;
    deleteSysExMessages(project_, *group, selected);
    // The group list is rebuilt as well, since a group's row shows how many messages it has.
    refreshLists();
}

void SysExManager::sendMessages() {
    stopSysExRecording();
    const std::vector<SysExMessage*> selected = selectedMessages();
    // The command takes pointers to const messages, and a vector of plain pointers does not
    // convert to that by itself, so it is copied.
    sendSysExMessages(project_, std::vector<const SysExMessage*>(selected.begin(), selected.end()));
}

void SysExManager::loadFile() {
    (void)loadSyxFile(project_, files_, sysexFolder_);
    // Runs whatever loadSyxFile returned, so the lists match the library even when the load ended
    // early.
    refreshLists();
}

void SysExManager::saveFile() {
    // An empty selection is passed on as an empty list, and saveSyxFile decides what that means.
    const std::vector<SysExMessage*> selected = selectedMessages();
    (void)saveSyxFile(project_, files_, sysexFolder_,
                      std::vector<const SysExMessage*>(selected.begin(), selected.end()));
}

// Runs when the user presses or releases the record button. stopSysExRecording() does not come
// through here and leaves the lists as they are.
void SysExManager::switchRecording(bool on) {
    switchSysExRecording(project_, on);
    refreshLists();
}

}  // namespace trelvo::gui
