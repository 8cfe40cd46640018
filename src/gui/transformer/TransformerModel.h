#pragma once

#include <vector>

#include <QAbstractTableModel>

namespace trelvo {
class TransformerEntry;
class TransformerList;
}  // namespace trelvo

namespace trelvo::gui {

// The controller transformers in list order (newest first): name (edited in
// place, with the active flag as its check box), original and destination
// (0..127, also edited in place). Every edit goes through the list, so the
// thru and record paths map with it at once. Rebuilt by refresh().
class TransformerModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kName = 0, kOriginal = 1, kDestination = 2 };

    explicit TransformerModel(TransformerList& list, QObject* parent = nullptr)
        : QAbstractTableModel(parent), list_(list) {}

    void refresh();
    TransformerEntry* entry(int row) const;
    int rowOf(const TransformerEntry* entry) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TransformerList& list_;
    std::vector<TransformerEntry*> entries_;
};

}  // namespace trelvo::gui
