#pragma once

#include <array>
#include <optional>

#include <QStringList>

#include "gui/widgets/PopupWindow.h"

class QComboBox;
class QPushButton;

namespace trelvo::gui {

struct ChannelChoice {
    int channel = 0;  // 0..15, or 16 for no fixed channel ("Thru")
    int port = 0;     // output port 0..15

    friend bool operator==(const ChannelChoice&, const ChannelChoice&) = default;
};

// chooseChannelPopup: a 127 x 174 popup with the output ports in a pop-up
// list, sixteen channel buttons in a 4 x 4 grid and "(Thru)". Choosing a
// port keeps it; a channel button or "(Thru)" chooses and closes; leaving
// keeps what was chosen; Escape gives back what it opened with.
class ChannelPopup final : public PopupWindow {
    Q_OBJECT

public:
    static constexpr QSize kSize{127, 174};
    static constexpr int kThruChannel = 16;

    // One name per output port, in port order.
    ChannelPopup(ChannelChoice current, const QStringList& portNames, QWidget* parent = nullptr);

    QComboBox* portList() const { return ports_; }
    QPushButton* channelButton(int channel) const;  // 0..15, 16 for "(Thru)"
    // The choice once committed, else what it opened with.
    ChannelChoice result() const { return outcome() == Outcome::Committed ? choice_ : opened_; }

private:
    void chooseChannel(int channel);

    QComboBox* ports_;
    std::array<QPushButton*, 17> channels_{};
    ChannelChoice opened_;
    ChannelChoice choice_;
};

}  // namespace trelvo::gui
