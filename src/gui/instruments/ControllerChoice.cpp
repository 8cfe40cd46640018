/*
 * Runs a modal list of controllers and hands the choice back as a plain int. chooseController
 * finds the instrument, places the dialog at the mouse and runs it. The constructor fills the list
 * through rebuild, which runs again whenever the check box changes. values_ runs parallel to the
 * rows, so a row number leads straight to its answer. The buttons and a double click end in
 * finish, closing ends in reject, and both set result_ before the dialog goes away.
 */
#include "gui/instruments/ControllerChoice.h"

#include <QCheckBox>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "catalog/MessageFormat.h"
#include "gui/draw/CatalogText.h"
#include "gui/instruments/PointerPlacement.h"
#include "instruments/Instrument.h"
#include "project/Project.h"

namespace trelvo::gui {

namespace {

constexpr int kTitle = 199;
constexpr int kCancel = 196;
constexpr int kNothing = 197;
constexpr int kOkay = 200;
constexpr int kShowAll = 201;
constexpr int kPolyPressText = 350;
constexpr QSize kWindowSize{150, 280};

struct LaneRow {
    int value;
    int text;
};
// The lane values are negative so that they cannot collide with the controller numbers 0 to 127 in
// the same list. Their texts are three neighbouring catalog entries, 350 to 352.
constexpr LaneRow kLaneRows[] = {{-5, kPolyPressText}, {-2, kPolyPressText + 1}, {-1, kPolyPressText + 2}};

bool showAllRemembered = false;

// The controller indexes the table unchecked, so callers must pass 0 to kControllerCount - 1.
bool names(const Instrument& instrument, int controller) {
    return (instrument.controllers.kinds[static_cast<std::size_t>(controller)] & kControllerNamed) != 0;
}

}  // namespace

bool controllerChoiceShowsAll() {
    return showAllRemembered;
}

void setControllerChoiceShowsAll(bool showAll) {
    showAllRemembered = showAll;
}

ControllerChoiceDialog::ControllerChoiceDialog(const Instrument& instrument, int current,
                                               QWidget* parent)
    : QDialog(parent), instrument_(instrument), current_(current),
      laneMode_(current == kEditorLaneChoice) {
    setObjectName(QStringLiteral("controllerChoice"));
    setWindowTitle(QString::fromStdString(
        formatMessage(catalogText(kTitle), {std::string_view(instrument.name.view())})));
    // A current controller the instrument does not name would have no row in the short list, so
    // the full list is switched on. This changes the remembered setting, so later dialogs open
    // with the full list too.
    if (current >= 0 && current < kControllerCount && !names(instrument, current))
        setControllerChoiceShowsAll(true);

    rows_ = new QStandardItemModel(0, 2, this);
    list_ = new QTreeView(this);
    list_->setObjectName(QStringLiteral("controllers"));
    list_->setModel(rows_);
    list_->setRootIsDecorated(false);
    list_->setHeaderHidden(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->header()->setStretchLastSection(true);

    // Only the label depends on the mode: in both modes this button answers kNoControllerChosen.
    nothing_ = new QPushButton(catalogQString(laneMode_ ? kCancel : kNothing), this);
    okay_ = new QPushButton(catalogQString(kOkay), this);
    for (QPushButton* button : {nothing_, okay_}) {
        button->setAutoDefault(false);
        // Two buttons share the narrow window's width.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    showAll_ = new QCheckBox(catalogQString(kShowAll), this);
    showAll_->setChecked(controllerChoiceShowsAll());

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(nothing_);
    buttons->addWidget(okay_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    layout->addWidget(showAll_);
    resize(kWindowSize);

    // Lane mode passes 128 here instead of its -128. No row has that value, so rebuild selects
    // nothing.
    rebuild(current >= 0 && current < kControllerCount ? current : kNoControllerChosen);

    connect(okay_, &QPushButton::clicked, this, [this] {
        // "Okay" without a row chosen is not an answer: the press is ignored.
        if (list_->currentIndex().isValid()) finish(selectedValue());
    });
    connect(nothing_, &QPushButton::clicked, this, [this] { finish(kNoControllerChosen); });
    connect(list_, &QTreeView::doubleClicked, this, [this] { finish(selectedValue()); });
    // Connected after the box got its first state, so opening the dialog fills the list only once.
    // The selected value is read before rebuild clears the rows, which lets the selection survive
    // the change.
    connect(showAll_, &QCheckBox::toggled, this, [this](bool on) {
        setControllerChoiceShowsAll(on);
        rebuild(selectedValue());
    });
}

// Rows and values_ are emptied and filled together, one value per row, since selectedValue looks
// up the value by row number.
void ControllerChoiceDialog::rebuild(int select) {
    rows_->removeRows(0, rows_->rowCount());
    values_.clear();
    auto addRow = [this](int value, const QString& number, const QString& name) {
        auto* numberItem = new QStandardItem(number);
        auto* nameItem = new QStandardItem(name);
        rows_->appendRow({numberItem, nameItem});
        values_.push_back(value);
    };
    if (laneMode_) {
        for (const LaneRow& lane : kLaneRows) addRow(lane.value, QString(), catalogQString(lane.text));
    }
    const bool all = controllerChoiceShowsAll();
    for (int controller = 0; controller < kControllerCount; ++controller) {
        if (!all && !names(instrument_, controller)) continue;
        addRow(controller, QString::number(controller),
               fixedQString(instrument_.controllers.names[static_cast<std::size_t>(controller)]));
    }
    list_->resizeColumnToContents(0);
    // A value without a row leaves the list unselected. With an unnamed controller 20 selected,
    // for example, turning "Show All" off drops its row and the selection with it.
    for (std::size_t row = 0; row < values_.size(); ++row) {
        if (values_[row] != select) continue;
        const QModelIndex index = rows_->index(static_cast<int>(row), 0);
        list_->setCurrentIndex(index);
        list_->scrollTo(index, QAbstractItemView::PositionAtCenter);
        break;
    }
}

int ControllerChoiceDialog::selectedValue() const {
    const QModelIndex index = list_->currentIndex();
    if (!index.isValid() || index.row() >= static_cast<int>(values_.size())) return kNoControllerChosen;
    return values_[static_cast<std::size_t>(index.row())];
}

void ControllerChoiceDialog::finish(int result) {
    result_ = result;
    accept();
}

// A current controller of 7 gives 7 again, while the lane mode's -128 gives 128.
void ControllerChoiceDialog::reject() {
    // The close gadget and Escape: the caller keeps its controller.
    result_ = current_ >= 0 ? current_ : kNoControllerChosen;
    QDialog::reject();
}

// The return value of exec is not needed, because result_ is set on each way out. The dialog's own
// result() hides the one of QDialog, which would give only accepted or rejected.
int chooseController(QWidget* asking, const Project& project, int channel, int port, int current) {
    const Instrument& instrument = project.instruments.instrumentFor(project.ports, port, channel);
    ControllerChoiceDialog dialog(instrument, current, asking);
    placeAtPoint(dialog, QCursor::pos());
    dialog.exec();
    return dialog.result();
}

}  // namespace trelvo::gui
