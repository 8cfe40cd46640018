/*
 * Edits one line of text in a popup and keeps it as the result when the value is taken.
 */
#include "gui/widgets/TextPopup.h"

#include <QLineEdit>

namespace trelvo::gui {

TextPopup::TextPopup(const QString& text, int maxLength, QWidget* parent)
    : PopupWindow(kSize, parent), field_(new QLineEdit(this)) {
    setAccessibleName(QStringLiteral("Text popup"));
    field_->setGeometry(2, 2, 196, 21);
    field_->setMaxLength(maxLength);
    field_->setText(text);
    // Typing at once replaces the old text.
    field_->selectAll();
    watchKeys(field_);
    setEditor(field_);
}

void TextPopup::takeValue() {
    result_ = field_->text();
}

}  // namespace trelvo::gui
