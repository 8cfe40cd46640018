#include "gui/widgets/NumberPopup.h"

#include <algorithm>

#include <QSlider>
#include <QSpinBox>

namespace trelvo::gui {

NumberPopup::NumberPopup(int value, int minimum, int maximum, QWidget* parent)
    : PopupWindow(kSize, parent),
      field_(new QSpinBox(this)),
      slider_(new QSlider(Qt::Horizontal, this)),
      result_(value) {
    setAccessibleName(QStringLiteral("Number popup"));
    maximum = std::max(minimum, maximum);
    field_->setGeometry(2, 2, 48, 21);
    field_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field_->setRange(minimum, maximum);
    field_->setValue(value);  // kept to the range: 30 in 40..4000 shows 40
    field_->selectAll();
    slider_->setGeometry(52, 2, 186, 21);
    slider_->setRange(minimum, maximum);
    slider_->setValue(field_->value());
    slider_->setFocusPolicy(Qt::NoFocus);
    connect(field_, &QSpinBox::valueChanged, slider_, &QSlider::setValue);
    connect(slider_, &QSlider::valueChanged, field_, &QSpinBox::setValue);
    connect(slider_, &QSlider::sliderReleased, this, &PopupWindow::commit);
    watchKeys(field_);
    setEditor(field_);
}

void NumberPopup::takeValue() {
    // What is typed counts, kept to the range: the field itself would throw
    // away a number below its minimum (30 where 40 is the least) instead of
    // raising it.
    bool isNumber = false;
    const int typed = field_->cleanText().toInt(&isNumber);
    result_ = isNumber ? std::clamp(typed, field_->minimum(), field_->maximum()) : field_->value();
}

}  // namespace trelvo::gui
