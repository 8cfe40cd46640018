/*
 * Feeds two list views from copies of the SysEx library's names, lengths and lock flags. Each
 * refresh() walks the library's linked lists once and stores a row per record, and data() answers
 * from those rows alone. A row also keeps its record's address, which group() and message() hand
 * out only after finding it in the library again. After a change to the library the owner has to
 * call refresh(), or the views go on showing the old rows.
 */
#include "gui/sysex/SysExListModels.h"

#include <algorithm>

#include "gui/draw/CatalogText.h"
#include "sysex/SysExLibrary.h"

namespace trelvo::gui {

namespace {

// Compares addresses only and reads nothing through `group`, so it can be asked about a pointer
// whose record has been freed.
bool inLibrary(const SysExLibrary& library, const SysExGroup* group) {
    for (const SysExGroup* g = library.firstGroup(); g != nullptr; g = g->next)
        if (g == group) return true;
    return false;
}

bool inGroup(const SysExGroup& group, const SysExMessage* message) {
    for (const SysExMessage* m = group.firstMessage; m != nullptr; m = m->next)
        if (m == message) return true;
    return false;
}

QString groupText(const SysExGroup& group) {
    const QString name = fixedQString(group.name);
    const std::size_t count = SysExLibrary::countSysExMessages(group);
    if (count == 0) return name;
    return QStringLiteral("%1  (%2)").arg(name).arg(count);
}

}  // namespace

// The model reset makes an attached view drop its selection and current row, so the caller has to
// set them again.
void SysExGroupModel::refresh() {
    beginResetModel();
    rows_.clear();
    rows_.reserve(library_.groupCount());
    for (SysExGroup* g = library_.firstGroup(); g != nullptr; g = g->next)
        rows_.push_back({g, groupText(*g), g->locked != 0});
    endResetModel();
}

SysExGroup* SysExGroupModel::group(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    SysExGroup* g = rows_[static_cast<std::size_t>(row)].group;
    return inLibrary(library_, g) ? g : nullptr;
}

// Searches the stored rows, not the library; null or a group added since the last refresh() gives
// -1.
int SysExGroupModel::rowOf(const SysExGroup* group) const {
    const auto found = std::find_if(rows_.begin(), rows_.end(), [group](const Row& r) { return r.group == group; });
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

int SysExGroupModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SysExGroupModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= static_cast<int>(rows_.size())) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return row.text;
        case Qt::CheckStateRole:
            // The box shows the opposite of the flag: checked means unlocked.
            return row.locked ? Qt::Unchecked : Qt::Checked;
        default:
            return {};
    }
}

bool SysExGroupModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    SysExGroup* g = group(index.row());
    // A row whose group has left the library is refused here, before anything is written.
    if (g == nullptr || role != Qt::CheckStateRole) return false;
    const bool locked = value.value<Qt::CheckState>() != Qt::Checked;
    if (lockEdit_) {
        lockEdit_(*g, locked);
    } else {
        g->locked = locked ? 1 : 0;
    }
    // The stored row is changed too, since data() reads it and the box would otherwise show the
    // old state until the next refresh().
    rows_[static_cast<std::size_t>(index.row())].locked = locked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags SysExGroupModel::flags(const QModelIndex& index) const {
    if (index.row() < 0 || index.row() >= static_cast<int>(rows_.size())) return Qt::NoItemFlags;
    // Without ItemIsUserCheckable the view would not turn a click on the box into a call of
    // setData().
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

void SysExMessageModel::refresh() {
    beginResetModel();
    rows_.clear();
    // Remembered so that message() can tell whether the rows still belong to the current group.
    group_ = library_.currentGroup();
    if (group_ != nullptr) {
        // messageCount only sizes the storage; the rows themselves follow the linked list.
        rows_.reserve(group_->messageCount);
        for (SysExMessage* m = group_->firstMessage; m != nullptr; m = m->next)
            rows_.push_back({m, fixedQString(m->name), QString::number(m->length)});
    }
    endResetModel();
}

SysExMessage* SysExMessageModel::message(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    // The group must be found in the library before inGroup() walks its messages, because group_
    // may still point to a group that has been freed.
    if (group_ == nullptr || group_ != library_.currentGroup() || !inLibrary(library_, group_)) return nullptr;
    SysExMessage* m = rows_[static_cast<std::size_t>(row)].message;
    return inGroup(*group_, m) ? m : nullptr;
}

int SysExMessageModel::rowOf(const SysExMessage* message) const {
    const auto found =
        std::find_if(rows_.begin(), rows_.end(), [message](const Row& r) { return r.message == message; });
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

int SysExMessageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// Column 0 is the name and column 1 the length; the manager selects and sizes the columns by these
// numbers.
int SysExMessageModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant SysExMessageModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    return index.column() == 0 ? row.name : row.length;
}

// Overrides the base class, which would number the columns 1 and 2.
QVariant SysExMessageModel::headerData(int, Qt::Orientation, int) const {
    return {};
}

}  // namespace trelvo::gui
