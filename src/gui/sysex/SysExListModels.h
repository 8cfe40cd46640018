#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QAbstractTableModel>

namespace trelvo {
class SysExLibrary;
struct SysExGroup;
struct SysExMessage;
}  // namespace trelvo

namespace trelvo::gui {

// The groups of the library in list order: each row its name, or the name,
// two blanks and its message count in parentheses when it has messages,
// and a check box that is set while the group is not locked. Rebuilt from
// the library by refresh(); unchecking a row locks its group.
class SysExGroupModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SysExGroupModel(SysExLibrary& library, QObject* parent = nullptr)
        : QAbstractListModel(parent), library_(library) {}

    void refresh();
    SysExGroup* group(int row) const;
    int rowOf(const SysExGroup* group) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    SysExLibrary& library_;
    std::vector<SysExGroup*> groups_;
};

// The messages of one group in list order, with their names and lengths.
class SysExMessageModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The group's messages, or none.
    void refresh(const SysExGroup* group);
    SysExMessage* message(int row) const;
    int rowOf(const SysExMessage* message) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<SysExMessage*> messages_;
};

}  // namespace trelvo::gui
