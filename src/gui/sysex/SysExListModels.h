#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QString>

namespace trelvo {
class SysExLibrary;
struct SysExGroup;
struct SysExMessage;
}  // namespace trelvo

namespace trelvo::gui {

// The lists show what refresh() read from the library and never read the
// library while painting: a project load frees groups and messages before
// the windows hear of it. The records they hand out are looked up in the
// library again, so a row whose record has gone gives none.

// The groups of the library in list order: each row its name, or the name,
// two blanks and its message count in parentheses when it has messages,
// and a check box that is set while the group is not locked. Unchecking a
// row locks its group.
class SysExGroupModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit SysExGroupModel(SysExLibrary& library, QObject* parent = nullptr)
        : QAbstractListModel(parent), library_(library) {}

    void refresh();
    // How a check box click locks or unlocks its group; without one the
    // model sets the flag itself.
    void setLockEdit(std::function<void(SysExGroup&, bool)> edit) { lockEdit_ = std::move(edit); }
    // The row's group while it is in the library, else none.
    SysExGroup* group(int row) const;
    int rowOf(const SysExGroup* group) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Row {
        SysExGroup* group;
        QString text;
        bool locked;
    };
    SysExLibrary& library_;
    std::function<void(SysExGroup&, bool)> lockEdit_;
    std::vector<Row> rows_;
};

// The messages of the current group in list order, with their names and
// lengths.
class SysExMessageModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SysExMessageModel(SysExLibrary& library, QObject* parent = nullptr)
        : QAbstractTableModel(parent), library_(library) {}

    void refresh();
    // The row's message while it is in the current group, else none.
    SysExMessage* message(int row) const;
    int rowOf(const SysExMessage* message) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        SysExMessage* message;
        QString name;
        QString length;
    };
    SysExLibrary& library_;
    const SysExGroup* group_ = nullptr;
    std::vector<Row> rows_;
};

}  // namespace trelvo::gui
