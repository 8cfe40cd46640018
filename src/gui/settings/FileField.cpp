/*
 * Couples a line edit with a button that opens the program's file requester: the text decides
 * where the requester starts, and its answer becomes the text. Typing and setText() do not emit
 * chosen(); an accepted path does, after the text has been replaced.
 */
#include "gui/settings/FileField.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace trelvo::gui {

FileField::FileField(FileRequester& requester, FileRequest request, int maxLength, QWidget* parent)
    : QWidget(parent), requester_(requester), request_(std::move(request)) {
    edit_ = new QLineEdit(this);
    edit_->setMaxLength(maxLength);
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("..."));
    // Read from request_, since the parameter has already been moved from.
    button_->setAccessibleName(QString::fromStdString(request_.title));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_, 1);
    layout->addWidget(button_);
    setFocusProxy(edit_);
    connect(button_, &QToolButton::clicked, this, [this] { choose(); });
}

QString FileField::text() const {
    return edit_->text();
}

void FileField::setText(const QString& text) {
    edit_->setText(text);
}

void FileField::choose() {
    FileRequest request = request_;
    const QString current = edit_->text();
    if (!current.isEmpty()) {
        const QFileInfo info(current);
        // A folder field starts in the folder itself, a file field in the file's parent:
        // "/a/b.kproj" starts in "/a". An empty field keeps the folder in request_.
        request.initialDrawer =
            (request.mode == FileRequestMode::Folder ? info.filePath() : info.path()).toStdString();
    }
    const std::optional<std::string> path = requester_.askForFile(request);
    if (!path) return;
    edit_->setText(QString::fromStdString(*path));
    Q_EMIT chosen();
}

}  // namespace trelvo::gui
