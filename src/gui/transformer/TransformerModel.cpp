#include "gui/transformer/TransformerModel.h"

#include <algorithm>

#include "catalog/Catalog.h"
#include "mixer/ControllerTransformer.h"

namespace trelvo::gui {

namespace {

constexpr int kNameCharacters = 127;
constexpr int kColumnTitles[] = {2, 3, 4};  // "Name", "Original", "Destination"

// The text as a name: at most 127 bytes, whole characters.
std::string nameOf(QString text) {
    QByteArray bytes = text.toUtf8();
    while (bytes.size() > kNameCharacters) {
        text.chop(1);
        bytes = text.toUtf8();
    }
    return bytes.toStdString();
}

}  // namespace

void TransformerModel::refresh() {
    beginResetModel();
    entries_.clear();
    for (TransformerEntry* e = list_.first(); e != nullptr; e = e->next())
        entries_.push_back(e);
    endResetModel();
}

TransformerEntry* TransformerModel::entry(int row) const {
    if (row < 0 || row >= static_cast<int>(entries_.size())) return nullptr;
    return entries_[static_cast<std::size_t>(row)];
}

int TransformerModel::rowOf(const TransformerEntry* entry) const {
    const auto found = std::find(entries_.begin(), entries_.end(), entry);
    return found == entries_.end() ? -1 : static_cast<int>(found - entries_.begin());
}

int TransformerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int TransformerModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant TransformerModel::data(const QModelIndex& index, int role) const {
    const TransformerEntry* e = entry(index.row());
    if (e == nullptr) return {};
    if (role == Qt::CheckStateRole && index.column() == kName)
        return e->active() ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
        case kName:
            return QString::fromUtf8(e->name().c_str());
        case kOriginal:
            return role == Qt::EditRole ? QVariant(int{e->original()}) : QVariant(QString::number(e->original()));
        case kDestination:
            return role == Qt::EditRole ? QVariant(int{e->destination()})
                                        : QVariant(QString::number(e->destination()));
        default:
            return {};
    }
}

bool TransformerModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TransformerEntry* e = entry(index.row());
    if (e == nullptr) return false;
    if (role == Qt::CheckStateRole && index.column() == kName) {
        list_.setActive(*e, value.value<Qt::CheckState>() == Qt::Checked);
    } else if (role == Qt::EditRole && index.column() == kName) {
        list_.setName(*e, nameOf(value.toString()));
    } else if (role == Qt::EditRole && (index.column() == kOriginal || index.column() == kDestination)) {
        bool number = false;
        const int controller = value.toInt(&number);
        if (!number || controller < 0 || controller > 127) return false;
        if (index.column() == kOriginal) {
            list_.setOriginal(*e, static_cast<std::int8_t>(controller));
        } else {
            list_.setDestination(*e, static_cast<std::int8_t>(controller));
        }
    } else {
        return false;
    }
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags TransformerModel::flags(const QModelIndex& index) const {
    if (entry(index.row()) == nullptr) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    if (index.column() == kName) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TransformerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 2)
        return {};
    const std::string_view title = catalogText(kColumnTitles[section]);
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}

}  // namespace trelvo::gui
