#pragma once

#include <vector>

#include <QDialog>

class QCheckBox;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace trelvo {
class Project;
struct Instrument;
}  // namespace trelvo

namespace trelvo::gui {

// chooseController's current value that asks for an editor lane: the list
// then starts with the three lanes that are no controllers.
inline constexpr int kEditorLaneChoice = -128;
// The answer "none".
inline constexpr int kNoControllerChosen = 128;

// The modal controller choice: a two-column list of the controllers the
// instrument names (all 128 with "Show All"), in the editor-lane mode led
// by "Poly Press", "Chan Press" and "Pitch Bend" (-5, -2, -1).
class ControllerChoiceDialog final : public QDialog {
    Q_OBJECT

public:
    ControllerChoiceDialog(const Instrument& instrument, int current, QWidget* parent = nullptr);

    QTreeView* list() const { return list_; }
    QPushButton* nothingButton() const { return nothing_; }
    QPushButton* okayButton() const { return okay_; }
    QCheckBox* showAllBox() const { return showAll_; }

    // The value of each row, in list order.
    const std::vector<int>& rowValues() const { return values_; }
    // The selected row's value, or none.
    int selectedValue() const;
    // What the caller gets: the row's value after "Okay", 128 after
    // "Nothing", after closing the current controller when it is 0 or more,
    // else 128.
    int result() const { return result_; }

private:
    void rebuild(int select);
    void finish(int result);
    void reject() override;

    const Instrument& instrument_;
    int current_;
    bool laneMode_;
    std::vector<int> values_;
    QTreeView* list_;
    QStandardItemModel* rows_;
    QPushButton* nothing_;
    QPushButton* okay_;
    QCheckBox* showAll_;
    int result_ = kNoControllerChosen;
};

// Whether "Show All" is set; it is kept for the rest of the run.
bool controllerChoiceShowsAll();
void setControllerChoiceShowsAll(bool showAll);

// Runs the controller choice for the instrument serving the port and channel
// at the mouse pointer above `asking`. `current` is the controller the caller
// has (0-127), or kEditorLaneChoice for an editor lane. Returns 0-127, in the
// editor-lane mode also -5, -2 or -1, or kNoControllerChosen.
int chooseController(QWidget* asking, const Project& project, int channel, int port, int current);

}  // namespace trelvo::gui
