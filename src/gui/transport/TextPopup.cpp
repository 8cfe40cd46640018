/*
 * Runs one text field in a popup and hands back what was typed. Only takeValue fills the result,
 * so a cancelled edit returns no value, while text edited down to nothing still returns an empty
 * string.
 */
#include "gui/transport/TextPopup.h"

#include <QLineEdit>

namespace trelvo::gui {

TextPopup::TextPopup(const QString& text, int maxLength, QWidget* parent)
    : PopupWindow(kSize, parent), field_(new QLineEdit(this)) {
    setAccessibleName(QStringLiteral("Text popup"));
    field_->setGeometry(2, 2, 196, 21);
    field_->setMaxLength(maxLength);
    field_->setText(text);
    field_->selectAll();
    watchKeys(field_);
    setEditor(field_);
}

void TextPopup::takeValue() {
    result_ = field_->text();
}

std::optional<QString> TextPopup::edit(QPoint globalPosition, const QString& text,
                                       int maxLength) {
    TextPopup popup(text, maxLength);
    popup.runAt(globalPosition);
    return popup.result();
}

}  // namespace trelvo::gui
