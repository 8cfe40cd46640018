/*
 * Shows the project's output and input ports and edits them in place. selected_ is the output that
 * the latency and slot controls act on; selectOutput() and the list's own selection both set it
 * and then call showSelectedPort() to refill those controls. Changes to the lists go to the
 * project first, after which rebuildOutputs() or rebuildInputs() makes the rows anew from it.
 * filling_ is set while code fills the controls, so that their change signals are not taken for
 * the user's edits. The sampler path is only displayed here; the page does not write it to the
 * project.
 */
#include "gui/settings/MidiPortsPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStringListModel>
#include <QVBoxLayout>

#include "gui/draw/CatalogText.h"
#include "gui/widgets/CatalogButton.h"
#include "gui/widgets/ClampingSpinBox.h"
#include "gui/settings/FileField.h"
#include "model/PortListEdits.h"
#include "project/Project.h"

namespace trelvo::gui {

namespace {

constexpr int kOutputsText = 17;
constexpr int kChangeActiveText = 18;
constexpr int kAddText = 19;
constexpr int kRemoveText = 20;
constexpr int kOutputInstrumentsText = 21;
constexpr int kInputsText = 22;
constexpr int kNoPortsText = 272;
constexpr int kLatencyText = 340;
constexpr int kProjectFileText = 341;
constexpr int kMaxLatency = 1000;
constexpr int kPathRoom = 1023;  // a path field's characters

// Ports count from 0 in the project and from 1 on screen: port 0 is listed as 1.
QString portRow(int port, const Name& cluster) {
    return QString::number(port + 1) + QStringLiteral("  ") + fixedQString(cluster);
}

QListView* portList(QWidget* parent, QStringListModel* rows, const char* name) {
    auto* list = new QListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setModel(rows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

// Gives -1 when the list has no current row, which callers must test before using it as a port.
int currentRow(const QListView& list) {
    const QModelIndex index = list.currentIndex();
    return index.isValid() ? index.row() : -1;
}

}  // namespace

MidiPortsPage::MidiPortsPage(Project& project, const ProjectSettingsLinks& links, QWidget* parent)
    : QWidget(parent), project_(project) {
    clusters_ = new QComboBox(this);
    clusters_->setObjectName(QStringLiteral("clusters"));
    for (const std::string& cluster : links.clusters) clusters_->addItem(QString::fromStdString(cluster));
    // The placeholder is a message, not a cluster. Disabling the chooser is also what tells
    // chosenCluster() to ignore its text.
    if (links.clusters.empty()) {
        clusters_->addItem(catalogQString(kNoPortsText));
        clusters_->setEnabled(false);
    }

    outputRows_ = new QStringListModel(this);
    outputs_ = portList(this, outputRows_, "outputs");
    changeActive_ = catalogButton(kChangeActiveText, this);
    addOutput_ = catalogButton(kAddText, this);
    removeOutput_ = catalogButton(kRemoveText, this);
    auto* outputButtons = new QHBoxLayout;
    outputButtons->addWidget(changeActive_);
    outputButtons->addWidget(addOutput_);
    outputButtons->addWidget(removeOutput_);

    latency_ = new ClampingSpinBox(this);
    latency_->setObjectName(QStringLiteral("latency"));
    latency_->setRange(0, kMaxLatency);
    // With keyboard tracking off, a typed number is reported once it is complete and not after
    // each digit, so typing 250 does not store 2 and 25 on the way.
    latency_->setKeyboardTracking(false);
    auto* latencyRow = new QFormLayout;
    latencyRow->addRow(catalogQString(kLatencyText), latency_);

    auto* instruments = new QGroupBox(catalogQString(kOutputInstrumentsText), this);
    auto* slotGrid = new QGridLayout(instruments);
    for (int slot = 0; slot < kInstrumentSlots; ++slot) {
        auto* chooser = new QComboBox(instruments);
        chooser->setObjectName(QStringLiteral("slotInstrument%1").arg(slot));
        // The rows follow the project's instrument list from its first entry, because the handlers
        // turn a row into an instrument by its index in that list.
        for (const Instrument* instrument = project.instruments.firstInstrument(); instrument != nullptr;
             instrument = instrument->next)
            chooser->addItem(fixedQString(instrument->name));
        slotInstruments_[static_cast<std::size_t>(slot)] = chooser;
        slotGrid->addWidget(chooser, slot, 0);
        // Slot 0 has no channel field. Its entry in slotChannels_ stays null, so every loop over
        // the slots has to skip or test it.
        if (slot == 0) continue;
        auto* channel = new ClampingSpinBox(instruments);
        channel->setObjectName(QStringLiteral("slotChannel%1").arg(slot));
        // The top value, kUnusedInstrumentSlot + 1, stands for a slot that is not in use; choosing
        // it disables the slot's instrument chooser.
        channel->setRange(1, kUnusedInstrumentSlot + 1);
        channel->setKeyboardTracking(false);
        slotChannels_[static_cast<std::size_t>(slot)] = channel;
        slotGrid->addWidget(channel, slot, 1);
    }
    slotGrid->setColumnStretch(0, 1);

    auto* outputBox = new QGroupBox(catalogQString(kOutputsText), this);
    auto* outputLayout = new QVBoxLayout(outputBox);
    outputLayout->addWidget(outputs_, 1);
    outputLayout->addLayout(outputButtons);
    outputLayout->addLayout(latencyRow);
    outputLayout->addWidget(instruments);

    inputRows_ = new QStringListModel(this);
    inputs_ = portList(this, inputRows_, "inputs");
    addInput_ = catalogButton(kAddText, this);
    removeInput_ = catalogButton(kRemoveText, this);
    auto* inputButtons = new QHBoxLayout;
    inputButtons->addWidget(addInput_);
    inputButtons->addWidget(removeInput_);
    auto* inputBox = new QGroupBox(catalogQString(kInputsText), this);
    auto* inputLayout = new QVBoxLayout(inputBox);
    inputLayout->addWidget(inputs_, 1);
    inputLayout->addLayout(inputButtons);

    FileRequest samplerRequest{catalogText(kProjectFileText).data(), "", {".kproj"},
                               FileRequestMode::Load};
    // links.files is dereferenced here, so it must be set before the page is built, and the
    // requester must outlive the field.
    samplerProject_ = new FileField(*links.files, samplerRequest, kPathRoom, this);
    samplerProject_->setObjectName(QStringLiteral("samplerProject"));
    samplerProject_->setText(QString::fromUtf8(project.samplerProjectPath.c_str()));
    auto* sampler = new QGroupBox(QStringLiteral("Korvane"), this);
    auto* samplerLayout = new QFormLayout(sampler);
    samplerLayout->addRow(catalogQString(kProjectFileText), samplerProject_);

    auto* lists = new QHBoxLayout;
    lists->addWidget(outputBox, 3);
    lists->addWidget(inputBox, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(clusters_);
    layout->addLayout(lists, 1);
    layout->addWidget(sampler);

    // Without a cluster there is nothing to add.
    addOutput_->setEnabled(!links.clusters.empty());
    addInput_->setEnabled(!links.clusters.empty());
    // The lists and controls are filled before the handlers below are connected. The rows must
    // exist before selectOutput() can make one of them current.
    rebuildOutputs();
    rebuildInputs();
    selectOutput(outputPortCount(project.ports) > 0 ? 0 : -1);

    // The selection model is the one that came with setModel() in portList(). Giving the view
    // another model would replace it and leave this connection behind.
    connect(outputs_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (filling_) return;
                selected_ = index.isValid() ? index.row() : -1;
                showSelectedPort();
            });
    connect(changeActive_, &QPushButton::clicked, this, [this] {
        const QString cluster = chosenCluster();
        if (selected_ < 0 || cluster.isEmpty()) return;
        project_.ports.output(selected_).clusterName.assign(cluster.toStdString());
        // The row shows the cluster's name, so the rows are made again. The selection stays on the
        // same port, whose latency and slots have not changed.
        rebuildOutputs();
        portNamesChanged();
    });
    connect(addOutput_, &QPushButton::clicked, this, [this] {
        const int added = addOutputPort(project_.ports, chosenCluster().toStdString());
        // A negative result means no port was added, so the rows and the selection stay as they
        // are.
        if (added < 0) return;
        rebuildOutputs();
        selectOutput(added);
        portNamesChanged();
    });
    connect(removeOutput_, &QPushButton::clicked, this, [this] {
        if (selected_ < 0) return;
        removeOutputPort(project_.ports, selected_);
        rebuildOutputs();
        // The next port moves up into the selection, or the new last one is taken. Removing row 2
        // of three leaves two ports, and min(2, 1) selects row 1; removing the only port gives
        // min(0, -1), which is no selection.
        selectOutput(std::min(selected_, outputPortCount(project_.ports) - 1));
        portNamesChanged();
    });
    connect(addInput_, &QPushButton::clicked, this, [this] {
        if (addInputPort(project_.ports, chosenCluster().toStdString()) >= 0) rebuildInputs();
    });
    connect(removeInput_, &QPushButton::clicked, this, [this] {
        const int row = currentRow(*inputs_);
        if (row < 0) return;
        removeInputPort(project_.ports, row);
        rebuildInputs();
    });
    connect(latency_, &QSpinBox::valueChanged, this, [this](int milliseconds) {
        // valueChanged also fires when showSelectedPort() sets the number. Without the filling_
        // test, showing the 0 for no port or another port's value would count as an edit.
        if (filling_ || selected_ < 0) return;
        project_.ports.output(selected_).latency = static_cast<std::int16_t>(milliseconds);
    });
    for (int slot = 0; slot < kInstrumentSlots; ++slot) {
        connect(slotInstruments_[static_cast<std::size_t>(slot)], &QComboBox::activated, this,
                [this, slot](int index) {
                    // activated comes from the user alone, so filling_ need not be tested here,
                    // unlike in the spin box handlers.
                    if (selected_ < 0 || index < 0) return;
                    // The slot keeps the instrument's name, not its row; showSelectedPort() finds
                    // the row again from the name.
                    project_.ports.output(selected_).instrumentSlots[static_cast<std::size_t>(slot)]
                        .instrument = project_.instruments.instrumentAt(index).name;
                });
        if (slot == 0) continue;
        connect(slotChannels_[static_cast<std::size_t>(slot)], &QSpinBox::valueChanged, this,
                [this, slot](int shown) {
                    if (filling_ || selected_ < 0) return;
                    setSlotChannelShown(
                        project_.ports.output(selected_).instrumentSlots[static_cast<std::size_t>(slot)],
                        shown);
                    // Follows the same rule as showSelectedPort(): the chooser is usable up to
                    // kUnusedInstrumentSlot and disabled one above it.
                    slotInstruments_[static_cast<std::size_t>(slot)]->setEnabled(
                        shown <= kUnusedInstrumentSlot);
                });
    }
}

QString MidiPortsPage::chosenCluster() const {
    // An empty string means there is no cluster to use; the placeholder text is never returned.
    return clusters_->isEnabled() ? clusters_->currentText() : QString();
}

// A port outside the list, -1 included, clears the selection.
void MidiPortsPage::selectOutput(int port) {
    selected_ = port >= 0 && port < outputPortCount(project_.ports) ? port : -1;
    {
        // Silences the list's handler, so the controls are filled once, by the call below. That
        // call is also needed when the row number stays the same but now means another port, as
        // after a removal.
        const QScopedValueRollback<bool> quiet(filling_, true);
        outputs_->setCurrentIndex(selected_ >= 0 ? outputRows_->index(selected_) : QModelIndex());
    }
    showSelectedPort();
}

void MidiPortsPage::rebuildOutputs() {
    const QScopedValueRollback<bool> quiet(filling_, true);
    QStringList rows;
    for (int port = 0; port < outputPortCount(project_.ports); ++port)
        rows << portRow(port, project_.ports.output(port).clusterName);
    outputRows_->setStringList(rows);
    // Setting the strings resets the model, and the view loses its current row. It is put back
    // here if it still exists; after a removal selected_ may lie one past the end until
    // selectOutput() corrects it.
    if (selected_ >= 0 && selected_ < rows.size()) outputs_->setCurrentIndex(outputRows_->index(selected_));
}

void MidiPortsPage::rebuildInputs() {
    QStringList rows;
    for (int port = 0; port < inputPortCount(project_.ports); ++port)
        rows << portRow(port, project_.ports.input(port).clusterName);
    inputRows_->setStringList(rows);
    removeInput_->setEnabled(!rows.isEmpty());
}

void MidiPortsPage::showSelectedPort() {
    // Covers every setValue() below. The old value of filling_ comes back on each way out, so this
    // also works inside another quiet section.
    const QScopedValueRollback<bool> quiet(filling_, true);
    const bool shown = selected_ >= 0;
    latency_->setEnabled(shown);
    removeOutput_->setEnabled(shown);
    changeActive_->setEnabled(shown && clusters_->isEnabled());
    const OutputPort* port = shown ? &project_.ports.output(selected_) : nullptr;
    latency_->setValue(port != nullptr ? port->latency.load() : 0);
    for (int slot = 0; slot < kInstrumentSlots; ++slot) {
        QComboBox* chooser = slotInstruments_[static_cast<std::size_t>(slot)];
        QSpinBox* channel = slotChannels_[static_cast<std::size_t>(slot)];
        if (port == nullptr) {
            // With no port, the choosers are blanked and disabled, so nothing can be edited
            // without a target.
            chooser->setCurrentIndex(-1);
            chooser->setEnabled(false);
            if (channel != nullptr) channel->setEnabled(false);
            continue;
        }
        const InstrumentSlot& shownSlot = port->instrumentSlots[static_cast<std::size_t>(slot)];
        chooser->setCurrentIndex(project_.instruments.instrumentIndex(shownSlot.instrument.view()));
        const int first = slotChannelShown(shownSlot);
        chooser->setEnabled(slot == 0 || first <= kUnusedInstrumentSlot);
        if (channel != nullptr) {
            // The channel stays usable even for a slot not in use, since lowering it is how the
            // user brings the slot back.
            channel->setEnabled(true);
            channel->setValue(first);
        }
    }
}

void MidiPortsPage::portNamesChanged() {
    // The info panel names the active track's port.
    project_.observer().redrawInfoTrackSection();
}

}  // namespace trelvo::gui
