#pragma once

#include <array>

#include "editing/CompressorPopup.h"
#include "gui/widgets/PopupWindow.h"

class QPushButton;
class QSlider;

namespace trelvo::gui {

// The compressor popup of the velocity and controller compressors: three
// sliders (threshold, compression, gain), Okay and Cancel, and the transfer
// curve of the settings drawn live in its 64 x 64 preview box. Return and
// Okay commit; Escape, Cancel and leaving do not, but the sliders have set
// the settings either way.
class CompressorWindow final : public PopupWindow {
    Q_OBJECT

public:
    explicit CompressorWindow(CompressorSettings settings, QWidget* parent = nullptr);

    const CompressorSettings& settings() const { return settings_; }
    QSlider* slider(CompressorSlider which) const { return sliders_.at(static_cast<std::size_t>(which)); }
    QPushButton* okayButton() const { return okay_; }
    QPushButton* cancelButton() const { return cancel_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CompressorSettings settings_;
    std::array<QSlider*, 3> sliders_{};
    QPushButton* okay_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace trelvo::gui
