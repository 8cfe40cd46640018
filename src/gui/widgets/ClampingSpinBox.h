#pragma once

#include <QSpinBox>

namespace trelvo::gui {

// An integer field that takes any number typed into it and keeps it to its
// range when it is entered: 5000 in a field of 0..1000 becomes 1000, where a
// plain spin box would refuse the last digit.
class ClampingSpinBox final : public QSpinBox {
    Q_OBJECT

public:
    explicit ClampingSpinBox(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;
};

}  // namespace trelvo::gui
