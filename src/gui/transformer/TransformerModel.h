#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QString>

namespace trelvo {
class Project;
class TransformerEntry;
class TransformerList;
}  // namespace trelvo

namespace trelvo::gui {

// The controller transformers in list order (newest first): name (edited in
// place, with the active flag as its check box), original and destination
// (0..127, also edited in place). Every edit goes through the list, so the
// thru and record paths map with it at once. The rows show what refresh()
// read and never read the list while painting: a project load frees the
// entries before the window hears of it; an entry is handed out only while
// it is in the list.
class TransformerModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kName = 0, kOriginal = 1, kDestination = 2 };

    explicit TransformerModel(TransformerList& list, QObject* parent = nullptr)
        : QAbstractTableModel(parent), list_(list) {}

    // Every edit in place becomes a step of that project's history.
    void recordStepsIn(Project& project) { project_ = &project; }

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
    struct Row {
        TransformerEntry* entry;
        QString name;
        int original;
        int destination;
        bool active;
    };
    static Row rowFor(TransformerEntry& entry);

    TransformerList& list_;
    Project* project_ = nullptr;
    std::vector<Row> rows_;
};

}  // namespace trelvo::gui
