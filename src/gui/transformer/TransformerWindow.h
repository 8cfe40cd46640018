#pragma once

#include <functional>

#include <QWidget>

class QTreeView;

namespace trelvo {
class Project;
}

namespace trelvo::gui {

class TransformerModel;

// The controller transformers of the project: the list with its in-place
// edits, New and Delete, and Set Original and Set Destination through the
// controller choice for the active track's port and channel.
//
// Application thread.
class TransformerWindow final : public QWidget {
    Q_OBJECT
public:
    // The controller choice: the chosen controller 0..127, anything else
    // for none (cancelled). By default nothing is chosen.
    using ControllerChooser = std::function<int(QWidget* over, int port, int channel, int current)>;

    explicit TransformerWindow(Project& project, QWidget* parent = nullptr);
    ~TransformerWindow() override;

    void setControllerChooser(ControllerChooser chooser) { chooser_ = std::move(chooser); }
    // The list again from the project (after a load or New).
    void refreshList();

    QTreeView& list() const { return *view_; }

private:
    enum class Field { Original, Destination };
    void newEntry();
    void deleteEntry();
    void chooseField(Field field);

    Project& project_;
    TransformerModel* model_ = nullptr;
    QTreeView* view_ = nullptr;
    ControllerChooser chooser_;
};

}  // namespace trelvo::gui
