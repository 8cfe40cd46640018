#pragma once

#include <array>

#include <QWidget>

#include "gui/settings/ProjectSettingsLinks.h"

class QComboBox;
class QListView;
class QPushButton;
class QSpinBox;
class QStringListModel;

namespace trelvo {
class Project;
}

namespace trelvo::gui {

class FileField;

// The "Midi Ports" page: the output and input port lists with the cluster
// chooser, the selected output's latency and instrument slots, and the
// sampler project file. Every change goes into the project at once; the
// links follow when the window closes.
class MidiPortsPage final : public QWidget {
    Q_OBJECT

public:
    MidiPortsPage(Project& project, const ProjectSettingsLinks& links, QWidget* parent = nullptr);

    QListView* outputList() const { return outputs_; }
    QListView* inputList() const { return inputs_; }
    QComboBox* clusterChooser() const { return clusters_; }
    QPushButton* changeActiveButton() const { return changeActive_; }
    QPushButton* addOutputButton() const { return addOutput_; }
    QPushButton* removeOutputButton() const { return removeOutput_; }
    QPushButton* addInputButton() const { return addInput_; }
    QPushButton* removeInputButton() const { return removeInput_; }
    QSpinBox* latencyField() const { return latency_; }
    QComboBox* slotInstrument(int slot) const { return slotInstruments_[static_cast<std::size_t>(slot)]; }
    // Slots 1-3; slot 0 always starts at channel 1.
    QSpinBox* slotChannel(int slot) const { return slotChannels_[static_cast<std::size_t>(slot)]; }
    FileField* samplerProjectField() const { return samplerProject_; }

    // The output port shown below the lists; -1 with none.
    int selectedOutput() const { return selected_; }
    void selectOutput(int port);

private:
    void rebuildOutputs();
    void rebuildInputs();
    void showSelectedPort();
    void portNamesChanged();
    QString chosenCluster() const;

    Project& project_;
    QListView* outputs_;
    QStringListModel* outputRows_;
    QListView* inputs_;
    QStringListModel* inputRows_;
    QComboBox* clusters_;
    QPushButton* changeActive_;
    QPushButton* addOutput_;
    QPushButton* removeOutput_;
    QPushButton* addInput_;
    QPushButton* removeInput_;
    QSpinBox* latency_;
    std::array<QComboBox*, 4> slotInstruments_{};
    std::array<QSpinBox*, 4> slotChannels_{};
    FileField* samplerProject_;
    int selected_ = -1;
    bool filling_ = false;
};

}  // namespace trelvo::gui
