#pragma once

#include <QWidget>

#include "platform/ui/FileRequester.h"

class QLineEdit;
class QToolButton;

namespace trelvo::gui {

// A path typed into a line edit or chosen with the program's file requester
// from the button beside it; the requester starts in the field's folder.
class FileField final : public QWidget {
    Q_OBJECT

public:
    // `request` gives the requester's title, endings and mode; its folder is
    // taken from the field. `maxLength` limits the text to a fixed field's room.
    FileField(FileRequester& requester, FileRequest request, int maxLength,
              QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QToolButton* button() const { return button_; }

    QString text() const;
    void setText(const QString& text);

    // Opens the requester; a chosen path replaces the text.
    void choose();

Q_SIGNALS:
    void chosen();

private:
    FileRequester& requester_;
    FileRequest request_;
    QLineEdit* edit_;
    QToolButton* button_;
};

}  // namespace trelvo::gui
