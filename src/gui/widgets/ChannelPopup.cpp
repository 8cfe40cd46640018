/*
 * Builds the port list and the seventeen channel buttons and gathers the user's picks in choice_,
 * while opened_ keeps the starting value. A port pick only updates choice_; a channel button also
 * commits, so a port picked beforehand goes out together with the channel.
 */
#include "gui/widgets/ChannelPopup.h"

#include <QComboBox>
#include <QPushButton>

#include "gui/draw/PenTable.h"

namespace trelvo::gui {

ChannelPopup::ChannelPopup(ChannelChoice current, const QStringList& portNames, QWidget* parent)
    : PopupWindow(kSize, parent), ports_(new QComboBox(this)), opened_(current), choice_(current) {
    setAccessibleName(QStringLiteral("Channel popup"));
    ports_->setGeometry(2, 2, 123, 22);
    ports_->addItems(portNames);
    ports_->setCurrentIndex(current.port);
    connect(ports_, &QComboBox::activated, this, [this](int index) { choice_.port = index; });
    watchKeys(ports_);
    for (int channel = 0; channel <= kThruChannel; ++channel) {
        const bool thru = channel == kThruChannel;
        auto* button = new QPushButton(thru ? QStringLiteral("(Thru)") : QString::number(channel + 1), this);
        if (thru) {
            button->setGeometry(33, 152, 61, 20);
        } else {
            // Column and row come from the channel, with a step of 31 for buttons of 30 pixels:
            // channel 6 has column 2 and row 1, so its button sits at (64, 59).
            button->setGeometry(2 + 31 * (channel % 4), 28 + 31 * (channel / 4), 30, 30);
        }
        button->setCheckable(true);
        button->setChecked(channel == current.channel);
        if (button->isChecked()) {
            // The style's pressed look alone is faint: the current channel
            // also stands out in pen 6 and bold.
            QPalette colours = button->palette();
            colours.setColor(QPalette::Button, PenTable::standard().color(pens::kPaleBlue));
            button->setPalette(colours);
            QFont bold = button->font();
            bold.setBold(true);
            button->setFont(bold);
        }
        // A click must not take the keyboard from the port list, whose keys are the ones watched.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, channel] { chooseChannel(channel); });
        channels_[static_cast<std::size_t>(channel)] = button;
    }
    setEditor(ports_);
}

QPushButton* ChannelPopup::channelButton(int channel) const {
    if (channel < 0 || channel > kThruChannel) return nullptr;
    return channels_[static_cast<std::size_t>(channel)];
}

void ChannelPopup::chooseChannel(int channel) {
    // Stored before commit(), because handlers of closed read result() during that call.
    choice_.channel = channel;
    commit();
}

}  // namespace trelvo::gui
