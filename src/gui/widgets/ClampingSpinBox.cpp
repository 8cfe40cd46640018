#include "gui/widgets/ClampingSpinBox.h"

#include <algorithm>

namespace trelvo::gui {

namespace {

// The number of the text without prefix and suffix; false for none.
bool numberOf(const QString& text, qlonglong& number) {
    bool ok = false;
    number = text.trimmed().toLongLong(&ok);
    return ok;
}

}  // namespace

ClampingSpinBox::ClampingSpinBox(QWidget* parent) : QSpinBox(parent) {
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State ClampingSpinBox::validate(QString& input, int& position) const {
    const QValidator::State state = QSpinBox::validate(input, position);
    if (state != QValidator::Invalid) return state;
    qlonglong number = 0;
    // Out of range, but a number (or its sign so far): it is kept to the
    // range once entered.
    if (input.trimmed() == QStringLiteral("-")) return QValidator::Intermediate;
    return numberOf(input, number) ? QValidator::Intermediate : QValidator::Invalid;
}

void ClampingSpinBox::fixup(QString& input) const {
    qlonglong number = 0;
    if (!numberOf(input, number)) {
        QSpinBox::fixup(input);
        return;
    }
    input = QString::number(std::clamp<qlonglong>(number, minimum(), maximum()));
}

}  // namespace trelvo::gui
