/*
 * Lets the user pick a bank and program from an instrument's lists or type the numbers, sending
 * programs to the port while the dialog is open. A click in the list fills the three number fields
 * and sends the entry, and a new number in the program field sends what the fields hold. The
 * buttons record an outcome, from which chosen derives the values for the caller. On closing, done
 * stores the last clicked entry in the channel's note state. chooseTrackProgram wraps this for a
 * track and writes the answer back to it.
 */
#include "gui/instruments/ProgramChoice.h"

#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringListModel>
#include <QVBoxLayout>

#include "catalog/MessageFormat.h"
#include "gui/draw/CatalogText.h"
#include "gui/widgets/ClampingSpinBox.h"
#include "gui/instruments/PointerPlacement.h"
#include "instruments/Instrument.h"
#include "midi/PortSends.h"
#include "project/Project.h"

namespace trelvo::gui {

namespace {

constexpr int kTitle = 195;
constexpr int kCancel = 196;
constexpr int kNothing = 197;
constexpr int kAccept = 198;
constexpr int kBankLabel = 342;
constexpr int kProgramLabel = 343;
constexpr int kWindowHeight = 300;

QSpinBox* numberField(QWidget* parent, int minimum, const char* name) {
    auto* field = new ClampingSpinBox(parent);
    field->setRange(minimum, 127);
    // Like the original integer gadget: a value counts once it is entered.
    field->setKeyboardTracking(false);
    field->setObjectName(QString::fromLatin1(name));
    return field;
}

}  // namespace

ProgramChoiceDialog::ProgramChoiceDialog(Project& project, int channel, int port,
                                         ProgramValues current, QWidget* parent)
    : QDialog(parent), project_(project), channel_(channel), port_(port) {
    const Instrument& instrument = project.instruments.instrumentFor(project.ports, port, channel);
    setWindowTitle(QString::fromStdString(
        formatMessage(catalogText(kTitle), {std::string_view(instrument.name.view())})));
    setObjectName(QStringLiteral("programChoice"));

    // offered_ has one bank per chooser entry, in the same order, so a chooser index is also an
    // index into offered_. The pointers lead into the instrument's own list, which must stay
    // unchanged while the dialog is open.
    banks_ = new QComboBox(this);
    banks_->setObjectName(QStringLiteral("banks"));
    for (const Bank* bank = instrument.firstBank; bank != nullptr; bank = bank->next) {
        if (!bank->appliesTo(channel)) continue;
        offered_.push_back(bank);
        banks_->addItem(fixedQString(bank->name));
    }
    programNames_ = new QStringListModel(this);
    programs_ = new QListView(this);
    programs_->setObjectName(QStringLiteral("programs"));
    programs_->setModel(programNames_);
    programs_->setSelectionMode(QAbstractItemView::SingleSelection);
    programs_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    msb_ = numberField(this, -1, "bankMsb");
    lsb_ = numberField(this, -1, "bankLsb");
    program_ = numberField(this, 0, "program");
    msb_->setValue(current.bankMsb);
    lsb_->setValue(current.bankLsb);
    program_->setValue(current.program);
    auto* bankLabel = new QLabel(catalogQString(kBankLabel), this);
    bankLabel->setBuddy(msb_);
    auto* programLabel = new QLabel(catalogQString(kProgramLabel), this);
    programLabel->setBuddy(program_);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(bankLabel);
    numbers->addWidget(msb_);
    numbers->addWidget(lsb_);
    numbers->addWidget(programLabel);
    numbers->addWidget(program_);

    cancel_ = new QPushButton(catalogQString(kCancel), this);
    nothing_ = new QPushButton(catalogQString(kNothing), this);
    accept_ = new QPushButton(catalogQString(kAccept), this);
    for (QPushButton* button : {cancel_, nothing_, accept_}) button->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addWidget(nothing_);
    buttons->addWidget(accept_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banks_);
    layout->addWidget(programs_, 1);
    layout->addLayout(numbers);
    layout->addLayout(buttons);
    resize(sizeHint().width(), kWindowHeight);

    // The current values' entry, else the first bank offered.
    int bankShown = 0;
    // -1 means that no entry matches the current values; the list then opens without a selection
    // made here.
    int entryShown = -1;
    if (current.program >= 0) {
        if (const auto found = findProgram(instrument, channel, static_cast<std::int8_t>(current.bankMsb),
                                           static_cast<std::int8_t>(current.bankLsb),
                                           static_cast<std::int8_t>(current.program))) {
            // The bank found is a position among all banks of the instrument, while the chooser
            // leaves out those that do not apply to the channel. The bank's pointer translates
            // between the two. If the second of three banks is left out, position 2 becomes
            // chooser index 1.
            int position = 0;
            for (const Bank* bank = instrument.firstBank; bank != nullptr; bank = bank->next, ++position) {
                if (position != found->bank) continue;
                for (std::size_t i = 0; i < offered_.size(); ++i)
                    if (offered_[i] == bank) bankShown = static_cast<int>(i);
            }
            entryShown = found->entry;
        }
    }
    // The activated signal comes only from the user's choice, so setting the index in code does
    // not fill the program list and showBank has to be called directly. Without any bank offered,
    // its range check leaves the list empty.
    banks_->setCurrentIndex(offered_.empty() ? -1 : bankShown);
    showBank(bankShown);
    if (entryShown >= 0 && entryShown < programNames_->rowCount()) {
        const QModelIndex index = programNames_->index(entryShown);
        programs_->setCurrentIndex(index);
        programs_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }

    connect(banks_, &QComboBox::activated, this, [this](int index) { showBank(index); });
    connect(programs_, &QListView::clicked, this,
            [this](const QModelIndex& index) { programClicked(index.row()); });
    // Connected after the fields got their first values, so opening the dialog sends nothing. The
    // bank fields have no connection of their own: a changed bank number goes out with the next
    // change of the program number. With keyboard tracking off, typing 100 sends one program, not
    // 1, 10 and 100 in turn.
    connect(program_, &QSpinBox::valueChanged, this, [this] { sendFields(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { leave(Outcome::Cancelled); });
    connect(nothing_, &QPushButton::clicked, this, [this] { leave(Outcome::Nothing); });
    connect(accept_, &QPushButton::clicked, this, [this] { leave(Outcome::Accepted); });
}

ProgramValues ProgramChoiceDialog::fieldValues() const {
    return {msb_->value(), lsb_->value(), program_->value()};
}

// "Nothing" gives default ProgramValues, whatever the fields show, and a cancelled dialog gives
// back the values passed in.
ProgramValues ProgramChoiceDialog::chosen(ProgramValues current) const {
    switch (outcome_) {
        case Outcome::Accepted: return fieldValues();
        case Outcome::Nothing: return {};
        case Outcome::Cancelled: break;
    }
    return current;
}

// shown_ and the names are filled in step, so that a clicked row finds its entry. An index out of
// range empties both.
void ProgramChoiceDialog::showBank(int chooserIndex) {
    shown_.clear();
    QStringList names;
    if (chooserIndex >= 0 && chooserIndex < static_cast<int>(offered_.size())) {
        for (const ProgramEntry* entry = offered_[static_cast<std::size_t>(chooserIndex)]->firstProgram;
             entry != nullptr; entry = entry->next) {
            shown_.push_back(entry);
            names << fixedQString(entry->name);
        }
    }
    programNames_->setStringList(names);
}

// Each click sends the entry exactly once. Without the blocker a changed program number would also
// send through sendFields. The direct call is still needed, because clicking an entry whose number
// the field already holds changes nothing and would give no signal.
void ProgramChoiceDialog::programClicked(int row) {
    if (row < 0 || row >= static_cast<int>(shown_.size())) return;
    const ProgramEntry& entry = *shown_[static_cast<std::size_t>(row)];
    const ProgramValues values{entry.bankMsb, entry.bankLsb, entry.program};
    {
        const QSignalBlocker quiet(program_);
        msb_->setValue(values.bankMsb);
        lsb_->setValue(values.bankLsb);
        program_->setValue(values.program);
    }
    // Only clicks are remembered here; numbers typed into the fields never reach clicked_.
    clicked_ = values;
    sendBankProgram(project_, port_, channel_, values.bankMsb, values.bankLsb, values.program);
}

void ProgramChoiceDialog::sendFields() {
    const ProgramValues values = fieldValues();
    sendBankProgram(project_, port_, channel_, values.bankMsb, values.bankLsb, values.program);
}

// The outcome must be set before accept, which runs done and ends the dialog. "Nothing" closes as
// accepted too, so only outcome_ tells it from the accept button.
void ProgramChoiceDialog::leave(Outcome outcome) {
    outcome_ = outcome;
    accept();
}

void ProgramChoiceDialog::done(int result) {
    // The close gadget and Escape come here without a button: they cancel.
    if (result == QDialog::Rejected) outcome_ = Outcome::Cancelled;
    // This happens on cancelling as well, since the clicked program has already been sent to the
    // port. If several entries were clicked, the last one counts.
    if (clicked_) {
        ChannelNoteState& remembered = project_.ports.noteState(port_, channel_);
        remembered.bankMsb.store(static_cast<std::int8_t>(clicked_->bankMsb));
        remembered.bankLsb.store(static_cast<std::int8_t>(clicked_->bankLsb));
        remembered.program.store(static_cast<std::int8_t>(clicked_->program));
    }
    QDialog::done(result);
}

// Returns false, with values untouched, for a port or channel out of range and after cancelling.
// "Nothing" counts as an answer: it returns true and overwrites values with the defaults.
bool chooseProgram(QWidget* asking, Project& project, int channel, int port, ProgramValues& values) {
    if (port < 0 || port >= kOutputPorts || channel < 0 || channel > 15) return false;
    ProgramChoiceDialog dialog(project, channel, port, values, asking);
    placeAtPoint(dialog, QCursor::pos());
    dialog.exec();
    if (dialog.outcome() == ProgramChoiceDialog::Outcome::Cancelled) return false;
    values = dialog.chosen(values);
    return true;
}

// A track without a fixed channel is refused before any dialog opens, as there is no single
// channel to choose for. The track changes only after an answer, and "Nothing" stores the default
// values in it.
bool chooseTrackProgram(QWidget* asking, Project& project, int track) {
    Track& chosenFor = project.track(track);
    if (!chosenFor.hasFixedChannel()) return false;
    ProgramValues values{chosenFor.bankMsb.load(), chosenFor.bankLsb.load(), chosenFor.program.load()};
    if (!chooseProgram(asking, project, chosenFor.channel.load(), chosenFor.port.load(), values))
        return false;
    // The casts lose nothing: the fields hold at most 127 and at least -1, which fits 8 signed
    // bits.
    chosenFor.bankMsb.store(static_cast<std::int8_t>(values.bankMsb));
    chosenFor.bankLsb.store(static_cast<std::int8_t>(values.bankLsb));
    chosenFor.program.store(static_cast<std::int8_t>(values.program));
    return true;
}

}  // namespace trelvo::gui
