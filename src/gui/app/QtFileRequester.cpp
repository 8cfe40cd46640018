/*
 * Turns a file request into one modal Qt dialog and hands back the chosen path as UTF-8 text, or
 * nothing when the user cancels.
 */
#include "gui/app/QtFileRequester.h"

#include <QFileDialog>
#include <QStringList>

namespace trelvo::gui {

QString nameFilterFor(const std::vector<std::string>& extensions) {
    if (extensions.empty()) return QStringLiteral("*");
    QStringList patterns;
    for (const std::string& extension : extensions)
        patterns << QStringLiteral("*") + QString::fromStdString(extension);
    return patterns.join(QLatin1Char(' '));
}

std::optional<std::string> QtFileRequester::askForFile(const FileRequest& request) {
    QFileDialog dialog(parent_.data(), QString::fromStdString(request.title),
                       QString::fromStdString(request.initialDrawer));
    dialog.setObjectName(QStringLiteral("fileRequester"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(nameFilterFor(request.extensions));
    const bool save = request.mode == FileRequestMode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A folder request has just passed through the open branch above, so its ExistingFile mode is
    // replaced here; this block has to stay after that line.
    if (request.mode == FileRequestMode::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    }
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted dialog with no selection counts as a cancel, so front() below is reached only
    // with at least one entry.
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.front().toStdString();
}

}  // namespace trelvo::gui
