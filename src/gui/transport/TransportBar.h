#pragma once

#include <array>

#include <QRect>
#include <QWidget>

namespace trelvo {
class Project;
}

namespace trelvo::gui {

class ImageButton;
class ImageLibrary;
class TransportCommands;

// The buttons by their ids.
enum class TransportButton : int {
    Prev = 0,
    Next = 1,
    Stop = 2,
    Play = 3,
    Rec = 4,
    MRec = 10,
    MPlay = 11,
    Loop = 12,
    Follow = 13,
    Thru = 14,
    Sync = 15,
};

// The transport bar: five buttons and six switches in a row 30 pixels high,
// placed by the main window at (0, H - 34) with kSize. The switches show the
// metronome's click while recording and while playing, the loop switch,
// following, the thru switch of the active track's port, and external sync.
class TransportBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kSize{400, 30};
    static constexpr int kBottomOffset = 34;  // the bar's top is H - 34

    TransportBar(Project& project, TransportCommands& commands, const ImageLibrary& images,
                 QWidget* parent = nullptr);

    // The button's box inside the bar.
    static QRect buttonBox(TransportButton button);
    ImageButton* button(TransportButton button) const;

    // The six switches set again from their sources, after a change
    // elsewhere (menu, keys, loading, following switched off by scrolling).
    void updateTransportToggles();
    // Play and Rec show their active images while the player runs.
    void showTransportState(bool playing, bool recording);

Q_SIGNALS:
    // The user changed a switch (the menus may show it too).
    void switchChanged(TransportButton button);

private:
    void pressed(TransportButton button);
    void toggled(TransportButton button, bool on);

    Project& project_;
    TransportCommands& commands_;
    std::array<ImageButton*, 16> buttons_{};
};

}  // namespace trelvo::gui
