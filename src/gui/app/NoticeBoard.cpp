/*
 * Queues notices until release, then opens each as a non-modal box, while questions pass straight
 * to the wrapped requester. A text moves from held_ to shown_ and stays there, which is what
 * suppresses repeats.
 */
#include "gui/app/NoticeBoard.h"

#include <QMessageBox>
#include <utility>

#include "catalog/Catalog.h"

namespace trelvo::gui {

namespace {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void NoticeBoard::showMessage(std::string_view text) {
    const QString notice = toQString(text);
    // Both lists are checked, so a repeat is dropped before release as well as after.
    if (shown_.contains(notice) || held_.contains(notice)) return;
    if (!released_) {
        held_.append(notice);
        return;
    }
    show(notice);
}

int NoticeBoard::askQuestion(std::string_view text, std::string_view buttons) {
    return questions_.askQuestion(text, buttons);
}

// May be called again with a new window: held_ is then empty, and only the parent of later boxes
// changes.
void NoticeBoard::release(QWidget* parent) {
    released_ = true;
    parent_ = parent;
    const QStringList held = std::exchange(held_, {});
    for (const QString& notice : held) show(notice);
}

void NoticeBoard::show(const QString& text) {
    shown_.append(text);
    auto* box = new QMessageBox(parent_.data());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowTitle(toQString(catalogText(184)));
    // Plain text keeps markup characters in a message literal.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    box->setIcon(QMessageBox::Information);
    box->addButton(toQString(catalogText(185)), QMessageBox::AcceptRole);
    box->show();
    boxes_.append(box);
}

QList<QMessageBox*> NoticeBoard::openBoxes() const {
    QList<QMessageBox*> open;
    // Closing a box deletes it, which turns its QPointer null.
    for (const QPointer<QMessageBox>& box : boxes_)
        if (box) open.append(box.data());
    return open;
}

}  // namespace trelvo::gui
