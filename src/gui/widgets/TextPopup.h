#pragma once

#include <optional>

#include <QString>

#include "gui/widgets/PopupWindow.h"

class QLineEdit;

namespace trelvo::gui {

// editTextPopup: a 200 x 25 popup with one text field holding the text,
// limited to the maximum length (in characters).
class TextPopup final : public PopupWindow {
    Q_OBJECT

public:
    static constexpr QSize kSize{200, 25};

    TextPopup(const QString& text, int maxLength, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    // The edited text once committed; none while open or after Escape.
    std::optional<QString> result() const { return result_; }

protected:
    void takeValue() override;

private:
    QLineEdit* field_;
    std::optional<QString> result_;
};

}  // namespace trelvo::gui
