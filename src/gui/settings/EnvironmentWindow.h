#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QSize>
#include <QString>
#include <QWidget>

#include "settings/EnvironmentSettings.h"
#include "settings/WindowPositions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace trelvo {
class FileRequester;
class Requester;
}  // namespace trelvo

namespace trelvo::gui {

class FileField;

// A screen the program's own screen can fill.
struct ScreenChoice {
    QString name;
    QSize size;
    int depth = 24;
};

// The desktop's screens, in Qt's order (screen_mode counts them from 1).
std::vector<ScreenChoice> desktopScreens();
// The index of the primary screen among them.
int primaryScreenIndex();

// What the environment window needs of the program around it.
struct EnvironmentLinks {
    FileRequester* files = nullptr;
    Requester* requester = nullptr;
    std::vector<ScreenChoice> screens;
    int primaryScreen = 0;
    // Whether the built-in synth can load a SoundFont, and why not.
    std::function<bool(const std::string& soundFont, std::string& failure)> soundFontLoads;
    // Writes the environment file ("Save").
    std::function<void(const EnvironmentSettings&)> save;
    // After "Use" or "Save" took the values: whether a screen setting was touched.
    std::function<void(bool screenChanged)> applied;
};

// "Environment Settings": the installation's settings on the pages Screen,
// Paths, Control and System. "Use" takes the values for the running program,
// "Save" also writes them to the environment file, "Cancel" (or closing the
// window) keeps the old ones.
class EnvironmentWindow final : public QWidget {
    Q_OBJECT

public:
    EnvironmentWindow(EnvironmentSettings& settings, WindowPositions& positions,
                      EnvironmentLinks links, QWidget* parent = nullptr);

    QTabWidget* pages() const { return pages_; }
    QCheckBox* useDesktopBox() const { return useDesktop_; }
    QComboBox* screenModeChooser() const { return screenMode_; }
    QCheckBox* backdropBox() const { return backdrop_; }
    FileField* projectFolderField() const { return projectFolder_; }
    FileField* midiFolderField() const { return midiFolder_; }
    FileField* sysexFolderField() const { return sysexFolder_; }
    FileField* samplerField() const { return sampler_; }
    QCheckBox* startProjectBox() const { return startProjectActive_; }
    FileField* startProjectField() const { return startProject_; }
    FileField* soundFontField() const { return soundFont_; }
    QComboBox* keyboardChooser() const { return keyboard_; }
    QCheckBox* wheelSwapBox() const { return wheelSwap_; }
    QSpinBox* autosaveField() const { return autosave_; }
    QSpinBox* undoStepsField() const { return undoSteps_; }
    QSpinBox* undoMemoryField() const { return undoMemory_; }
    QComboBox* gestureKeyChooser() const { return gestureKey_; }
    QSpinBox* playerPriorityField() const { return playerPriority_; }
    QSpinBox* thruPriorityField() const { return thruPriority_; }
    QSpinBox* sysexBufferField() const { return sysexBuffer_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* useButton() const { return use_; }
    QPushButton* cancelButton() const { return cancel_; }

    bool screenChanged() const { return screenChanged_; }

    // The settings as the gadgets show them.
    EnvironmentSettings shownValues() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the window, as the close gadget does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* screenPage();
    QWidget* pathsPage();
    QWidget* controlPage();
    QWidget* systemPage();
    void fill();
    void followStates();
    void take(bool write);

    EnvironmentSettings& settings_;
    WindowPositions& positions_;
    EnvironmentLinks links_;
    QTabWidget* pages_;
    QCheckBox* useDesktop_ = nullptr;
    QComboBox* screenMode_ = nullptr;
    QCheckBox* backdrop_ = nullptr;
    FileField* projectFolder_ = nullptr;
    FileField* midiFolder_ = nullptr;
    FileField* sysexFolder_ = nullptr;
    FileField* sampler_ = nullptr;
    QCheckBox* startProjectActive_ = nullptr;
    FileField* startProject_ = nullptr;
    FileField* soundFont_ = nullptr;
    QComboBox* keyboard_ = nullptr;
    QCheckBox* wheelSwap_ = nullptr;
    QSpinBox* autosave_ = nullptr;
    QSpinBox* undoSteps_ = nullptr;
    QSpinBox* undoMemory_ = nullptr;
    QComboBox* gestureKey_ = nullptr;
    QSpinBox* playerPriority_ = nullptr;
    QSpinBox* thruPriority_ = nullptr;
    QSpinBox* sysexBuffer_ = nullptr;
    QPushButton* save_;
    QPushButton* use_;
    QPushButton* cancel_;
    bool screenChanged_ = false;
    bool closed_ = false;
};

}  // namespace trelvo::gui
