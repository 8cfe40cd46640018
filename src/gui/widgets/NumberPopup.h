#pragma once

#include "gui/widgets/PopupWindow.h"

class QSlider;
class QSpinBox;

namespace trelvo::gui {

// editNumberPopup: a 240 x 25 popup with an integer field and a slider over
// the same range, each following the other. Return, releasing the slider or
// leaving keeps the field's number; Escape the old value.
class NumberPopup final : public PopupWindow {
    Q_OBJECT

public:
    static constexpr QSize kSize{240, 25};

    NumberPopup(int value, int minimum, int maximum, QWidget* parent = nullptr);

    QSpinBox* field() const { return field_; }
    QSlider* slider() const { return slider_; }
    // The number in the field once committed, else the value it opened with.
    int result() const { return result_; }

protected:
    void takeValue() override;

private:
    QSpinBox* field_;
    QSlider* slider_;
    int result_;
};

}  // namespace trelvo::gui
