#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "gui/settings/ProjectSettingsLinks.h"
#include "settings/WindowPositions.h"

class QTabWidget;

namespace trelvo {
class Project;
class ValuesSession;
}

namespace trelvo::gui {

class MetronomePage;
class MidiPortsPage;
class SmptePage;

// "Project Settings": the settings that travel with the project, on the
// pages "Midi Ports", "Metronome" and "SMPTE". Every change acts on the
// project at once; closing the window takes the sampler project path,
// opens the port links again and keeps the window's box in its slot.
class ProjectSettingsWindow final : public QWidget {
    Q_OBJECT

public:
    ProjectSettingsWindow(Project& project, WindowPositions& positions, ProjectSettingsLinks links,
                          QWidget* parent = nullptr);
    ~ProjectSettingsWindow() override;

    // Another project took this one's place (a load, an import, New): the
    // pages show it afresh, and the window's step starts from it.
    void refill();
    // An undo or a redo changed the project's values: the pages show them
    // again, on the same page and output port; a sampler project typed and
    // not yet taken stays in its field.
    void showProjectAgain();

    QTabWidget* pages() const { return pages_; }
    MidiPortsPage* midiPortsPage() const { return ports_; }
    MetronomePage* metronomePage() const { return metronome_; }
    SmptePage* smptePage() const { return smpte_; }

protected:
    void buildPages();
    void rebuildPages();
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape closes the window, as the close gadget does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    Project& project_;
    WindowPositions& positions_;
    ProjectSettingsLinks links_;
    QTabWidget* pages_;
    MidiPortsPage* ports_;
    MetronomePage* metronome_;
    SmptePage* smpte_;
    std::vector<std::string> namesAtOpening_;
    QString samplerShown_;  // what the sampler field was filled with
    // The session is one step of the project history.
    std::unique_ptr<ValuesSession> history_;
    bool closed_ = false;
    bool editedQueued_ = false;
};

}  // namespace trelvo::gui
