/*
 * Shows the project's transformers in a tree view and edits them with four buttons. The cells are
 * edited by the model itself; the buttons change the project's list directly inside a
 * StepRecording and then refresh the model, which does not notice such changes alone. Delete and
 * the two Set buttons act on the selected row and turn it into an entry through the model, so a
 * row whose entry has left the list does nothing.
 */
#include "gui/transformer/TransformerWindow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "catalog/Catalog.h"
#include "gui/draw/CatalogText.h"
#include "gui/transformer/TransformerModel.h"
#include "gui/widgets/CatalogButton.h"
#include "project/HistoryLabels.h"
#include "project/Project.h"
#include "project/StepRecording.h"

namespace trelvo::gui {

namespace {

constexpr int kNewText = 6;
constexpr int kDeleteText = 7;
constexpr int kAdjustFrame = 8;
constexpr int kSetOriginalText = 9;
constexpr int kSetDestinationText = 10;

}  // namespace

TransformerWindow::TransformerWindow(Project& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setObjectName(QStringLiteral("transformerList"));
    auto* layout = new QVBoxLayout(this);
    model_ = new TransformerModel(project_.transformers, this);
    // Without this the model has no project and edits in the cells would open no history step.
    model_->recordStepsIn(project_);
    view_ = new QTreeView(this);
    view_->setAccessibleName(QStringLiteral("Transformers"));
    view_->setModel(model_);
    view_->setRootIsDecorated(false);
    view_->setUniformRowHeights(true);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    // The name column takes the spare width; the last section must not stretch as well, or it
    // would compete for it.
    view_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    view_->header()->setStretchLastSection(false);
    layout->addWidget(view_, 1);

    auto* row = new QHBoxLayout;
    QPushButton* add = catalogButton(kNewText, this, "new");
    QPushButton* remove = catalogButton(kDeleteText, this, "delete");
    row->addWidget(add);
    row->addWidget(remove);
    layout->addLayout(row);

    auto* adjust = new QGroupBox(catalogQString(kAdjustFrame), this);
    auto* adjustRow = new QHBoxLayout(adjust);
    QPushButton* original = catalogButton(kSetOriginalText, adjust, "setOriginal");
    QPushButton* destination = catalogButton(kSetDestinationText, adjust, "setDestination");
    adjustRow->addWidget(original);
    adjustRow->addWidget(destination);
    layout->addWidget(adjust);

    connect(add, &QPushButton::clicked, this, [this] { newEntry(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteEntry(); });
    connect(original, &QPushButton::clicked, this, [this] { chooseField(Field::Original); });
    connect(destination, &QPushButton::clicked, this, [this] { chooseField(Field::Destination); });
    // The model starts with no rows, so the first fill is done here.
    refreshList();
}

TransformerWindow::~TransformerWindow() = default;

void TransformerWindow::refreshList() {
    model_->refresh();
}

void TransformerWindow::newEntry() {
    {
        // The inner block ends the step before the view is refreshed, so the step covers only the
        // change to the list.
        StepRecording step(project_, kLabelChangeTransformers, facet::kTransformers);
        (void)project_.transformers.addTransformer(catalogText(kNewText));
    }
    refreshList();
}

void TransformerWindow::deleteEntry() {
    const QModelIndex current = view_->selectionModel()->currentIndex();
    // A current index can remain when nothing is selected, so both are checked before a row is
    // taken as the user's choice.
    if (!view_->selectionModel()->hasSelection() || !current.isValid()) return;
    if (const TransformerEntry* e = model_->entry(current.row())) {
        {
            StepRecording step(project_, kLabelChangeTransformers, facet::kTransformers);
            project_.transformers.removeTransformer(e);
        }
        // Until this refresh the model's row still holds the removed entry's address.
        refreshList();
    }
}

void TransformerWindow::chooseField(Field field) {
    const QModelIndex current = view_->selectionModel()->currentIndex();
    if (!view_->selectionModel()->hasSelection() || !current.isValid()) return;
    TransformerEntry* e = model_->entry(current.row());
    // The chooser is an empty function until setControllerChooser() is called, and calling an
    // empty std::function throws.
    if (e == nullptr || !chooser_) return;
    const Track& track = project_.track(project_.activeTrack);
    const int now = field == Field::Original ? e->original() : e->destination();
    const int chosen = chooser_(this, track.port.load(), track.channel.load(), now);
    // A cancelled choice, such as -1, ends here before any step is opened.
    if (chosen < 0 || chosen > 127) return;
    // The choice ran its own loop: the entry must still be there.
    model_->refresh();
    // After the choice, e is only an address to look up among the fresh rows. It is dereferenced
    // again only once rowOf() has found it, and its row may differ from the one selected before.
    const int row = model_->rowOf(e);
    if (row < 0) return;
    StepRecording step(project_, kLabelChangeTransformers, facet::kTransformers);
    if (field == Field::Original) {
        project_.transformers.setOriginal(*e, static_cast<std::int8_t>(chosen));
    } else {
        project_.transformers.setDestination(*e, static_cast<std::int8_t>(chosen));
    }
    refreshList();
    // The refresh has cleared the selection. Selecting the row again lets the user press the other
    // Set button for the same entry straight away.
    view_->setCurrentIndex(model_->index(row, 0));
}

}  // namespace trelvo::gui
