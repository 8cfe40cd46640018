#include "gui/sysex/SysExListModels.h"

#include <algorithm>

#include "sysex/SysExLibrary.h"

namespace trelvo::gui {

namespace {

template <typename T>
int rowIn(const std::vector<T*>& list, const T* item) {
    const auto found = std::find(list.begin(), list.end(), item);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

}  // namespace

void SysExGroupModel::refresh() {
    beginResetModel();
    groups_.clear();
    groups_.reserve(library_.groupCount());
    for (SysExGroup* g = library_.firstGroup(); g != nullptr; g = g->next)
        groups_.push_back(g);
    endResetModel();
}

SysExGroup* SysExGroupModel::group(int row) const {
    if (row < 0 || row >= static_cast<int>(groups_.size())) return nullptr;
    return groups_[static_cast<std::size_t>(row)];
}

int SysExGroupModel::rowOf(const SysExGroup* group) const {
    return rowIn(groups_, group);
}

int SysExGroupModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(groups_.size());
}

QVariant SysExGroupModel::data(const QModelIndex& index, int role) const {
    const SysExGroup* g = group(index.row());
    if (g == nullptr) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            const QString name = QString::fromUtf8(g->name.c_str());
            const std::size_t count = SysExLibrary::countSysExMessages(*g);
            if (count == 0) return name;
            return QStringLiteral("%1  (%2)").arg(name).arg(count);
        }
        case Qt::CheckStateRole:
            return g->locked != 0 ? Qt::Unchecked : Qt::Checked;
        default:
            return {};
    }
}

bool SysExGroupModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    SysExGroup* g = group(index.row());
    if (g == nullptr || role != Qt::CheckStateRole) return false;
    g->locked = value.value<Qt::CheckState>() == Qt::Checked ? 0 : 1;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags SysExGroupModel::flags(const QModelIndex& index) const {
    if (group(index.row()) == nullptr) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

void SysExMessageModel::refresh(const SysExGroup* group) {
    beginResetModel();
    messages_.clear();
    if (group != nullptr) {
        messages_.reserve(group->messageCount);
        for (SysExMessage* m = group->firstMessage; m != nullptr; m = m->next)
            messages_.push_back(m);
    }
    endResetModel();
}

SysExMessage* SysExMessageModel::message(int row) const {
    if (row < 0 || row >= static_cast<int>(messages_.size())) return nullptr;
    return messages_[static_cast<std::size_t>(row)];
}

int SysExMessageModel::rowOf(const SysExMessage* message) const {
    return rowIn(messages_, message);
}

int SysExMessageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(messages_.size());
}

int SysExMessageModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant SysExMessageModel::data(const QModelIndex& index, int role) const {
    const SysExMessage* m = message(index.row());
    if (m == nullptr || role != Qt::DisplayRole) return {};
    if (index.column() == 0) return QString::fromUtf8(m->name.c_str());
    return QString::number(m->length);
}

QVariant SysExMessageModel::headerData(int, Qt::Orientation, int) const {
    return {};
}

}  // namespace trelvo::gui
