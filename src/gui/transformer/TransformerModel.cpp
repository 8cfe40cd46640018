/*
 * Feeds a table view from a snapshot of the transformer list. refresh() copies the list into
 * rows_, and data() answers from those copies alone, so painting touches no entry. Edits go the
 * other way: setData() finds the live entry through entry(), changes it through the list, then
 * rebuilds that one row and signals the view. The list sends no notice of its own here, so
 * refresh() has to follow a change made outside setData().
 */
#include "gui/transformer/TransformerModel.h"

#include <algorithm>
#include <optional>

#include "gui/draw/CatalogText.h"
#include "mixer/ControllerTransformer.h"
#include "project/HistoryLabels.h"
#include "project/StepRecording.h"

namespace trelvo::gui {

namespace {

constexpr int kNameCharacters = 127;
constexpr int kColumnTitles[] = {2, 3, 4};  // "Name", "Original", "Destination"

// The text as a name: at most 127 bytes, whole characters.
std::string nameOf(QString text) {
    // The limit counts UTF-8 bytes, so the text is encoded again after each cut. For example, 126
    // ASCII letters and one "é" make 128 bytes; one chop removes the "é" and leaves 126.
    QByteArray bytes = text.toUtf8();
    while (bytes.size() > kNameCharacters) {
        text.chop(1);
        bytes = text.toUtf8();
    }
    return bytes.toStdString();
}

}  // namespace

TransformerModel::Row TransformerModel::rowFor(TransformerEntry& entry) {
    return {&entry, fixedQString(entry.name()), entry.original(), entry.destination(),
            entry.active()};
}

void TransformerModel::refresh() {
    // The reset makes the view drop its current index and selection, so a caller that wants a row
    // kept current must set it again afterwards.
    beginResetModel();
    rows_.clear();
    for (TransformerEntry* e = list_.first(); e != nullptr; e = e->next())
        rows_.push_back(rowFor(*e));
    endResetModel();
}

TransformerEntry* TransformerModel::entry(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    // This pointer may outlive its entry, so it is only compared with the entries now in the list
    // and not dereferenced. An entry that has left the list gives null.
    TransformerEntry* wanted = rows_[static_cast<std::size_t>(row)].entry;
    for (TransformerEntry* e = list_.first(); e != nullptr; e = e->next())
        if (e == wanted) return e;
    return nullptr;
}

int TransformerModel::rowOf(const TransformerEntry* entry) const {
    const auto found =
        std::find_if(rows_.begin(), rows_.end(), [entry](const Row& r) { return r.entry == entry; });
    return found == rows_.end() ? -1 : static_cast<int>(found - rows_.begin());
}

int TransformerModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children; this keeps the table flat in a tree
    // view.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TransformerModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant TransformerModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= static_cast<int>(rows_.size())) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::CheckStateRole && index.column() == kName) return row.active ? Qt::Checked : Qt::Unchecked;
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
        case kName:
            return row.name;
        case kOriginal:
            // The edit role hands out the int itself, from which Qt's default delegate makes a
            // spin box.
            return role == Qt::EditRole ? QVariant(row.original) : QVariant(QString::number(row.original));
        case kDestination:
            return role == Qt::EditRole ? QVariant(row.destination) : QVariant(QString::number(row.destination));
        default:
            return {};
    }
}

bool TransformerModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TransformerEntry* e = entry(index.row());
    if (e == nullptr) return false;
    std::optional<StepRecording> step;
    if (project_ != nullptr) step.emplace(*project_, kLabelChangeTransformers, facet::kTransformers);
    if (role == Qt::CheckStateRole && index.column() == kName) {
        list_.setActive(*e, value.value<Qt::CheckState>() == Qt::Checked);
    } else if (role == Qt::EditRole && index.column() == kName) {
        list_.setName(*e, nameOf(value.toString()));
    } else if (role == Qt::EditRole && (index.column() == kOriginal || index.column() == kDestination)) {
        bool number = false;
        const int controller = value.toInt(&number);
        // The range is checked before the narrowing cast: 128 does not fit in an int8_t.
        if (!number || controller < 0 || controller > 127) return false;
        if (index.column() == kOriginal) {
            list_.setOriginal(*e, static_cast<std::int8_t>(controller));
        } else {
            list_.setDestination(*e, static_cast<std::int8_t>(controller));
        }
    } else {
        return false;
    }
    // The row is read back before the signal, because the view answers dataChanged by calling
    // data(), which sees only rows_.
    rows_[static_cast<std::size_t>(index.row())] = rowFor(*e);
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags TransformerModel::flags(const QModelIndex& index) const {
    if (index.row() < 0 || index.row() >= static_cast<int>(rows_.size())) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    if (index.column() == kName) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TransformerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The section indexes a table of three titles, hence the bound of 2.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 2)
        return {};
    return catalogQString(kColumnTitles[section]);
}

}  // namespace trelvo::gui
