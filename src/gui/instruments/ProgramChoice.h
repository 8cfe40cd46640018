#pragma once

#include <optional>
#include <vector>

#include <QDialog>

class QComboBox;
class QListView;
class QPushButton;
class QSpinBox;
class QStringListModel;

namespace trelvo {
class Project;
struct Bank;
struct Instrument;
struct ProgramEntry;
}  // namespace trelvo

namespace trelvo::gui {

// Bank select and program as a track keeps them; -1 is "not chosen".
struct ProgramValues {
    int bankMsb = -1;
    int bankLsb = -1;
    int program = -1;

    friend bool operator==(const ProgramValues&, const ProgramValues&) = default;
};

// The modal program choice for a port and channel: the banks of the
// instrument serving them that cover the channel, the chosen bank's named
// programs, and the three numbers. Every program clicked, and every change
// of the program field, is sent at once so that the user hears it.
class ProgramChoiceDialog final : public QDialog {
    Q_OBJECT

public:
    enum class Outcome { Cancelled, Nothing, Accepted };

    ProgramChoiceDialog(Project& project, int channel, int port, ProgramValues current,
                        QWidget* parent = nullptr);

    QComboBox* bankChooser() const { return banks_; }
    QListView* programList() const { return programs_; }
    QSpinBox* bankMsbField() const { return msb_; }
    QSpinBox* bankLsbField() const { return lsb_; }
    QSpinBox* programField() const { return program_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* nothingButton() const { return nothing_; }
    QPushButton* acceptButton() const { return accept_; }

    Outcome outcome() const { return outcome_; }
    // The fields' values now.
    ProgramValues fieldValues() const;
    // The last program clicked in the list, if any.
    std::optional<ProgramValues> lastClicked() const { return clicked_; }

    // What the caller's values become: the fields on Accept, all -1 on
    // Nothing, unchanged otherwise.
    ProgramValues chosen(ProgramValues current) const;

private:
    void showBank(int chooserIndex);
    void programClicked(int row);
    void sendFields();
    void leave(Outcome outcome);
    void done(int result) override;

    Project& project_;
    int channel_;
    int port_;
    std::vector<const Bank*> offered_;
    std::vector<const ProgramEntry*> shown_;
    QComboBox* banks_;
    QListView* programs_;
    QStringListModel* programNames_;
    QSpinBox* msb_;
    QSpinBox* lsb_;
    QSpinBox* program_;
    QPushButton* cancel_;
    QPushButton* nothing_;
    QPushButton* accept_;
    Outcome outcome_ = Outcome::Cancelled;
    std::optional<ProgramValues> clicked_;
};

// Runs the program choice at the mouse pointer above `asking` until it
// closes. On "Accept" and "Nothing" `values` take the choice and the result
// is true; on "Cancel" or closing they stay. When a program was clicked, the
// port's and channel's remembered program becomes the last one clicked,
// whichever way the window was left.
bool chooseProgram(QWidget* asking, Project& project, int channel, int port, ProgramValues& values);

// The same for a track: its port, fixed channel and bank and program.
bool chooseTrackProgram(QWidget* asking, Project& project, int track);

}  // namespace trelvo::gui
