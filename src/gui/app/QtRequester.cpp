/*
 * Builds a modal message box from a text and a row of labels, waits for it to close, and turns the
 * clicked button into an answer number.
 */
#include "gui/app/QtRequester.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "catalog/Catalog.h"
#include "gui/app/ShellTexts.h"

namespace trelvo::gui {

namespace {

QString toQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void QtRequester::showMessage(std::string_view text) {
    (void)ask(text, catalogText(text::kOkay));
}

int QtRequester::askQuestion(std::string_view text, std::string_view buttons) {
    return ask(text, buttons);
}

int QtRequester::ask(std::string_view text, std::string_view buttons) {
    QMessageBox box(parent_.data());
    box.setWindowTitle(toQString(catalogText(text::kMessageTitle)));
    box.setTextFormat(Qt::PlainText);
    box.setText(toQString(text));
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowModality(parent_ ? Qt::WindowModal : Qt::ApplicationModal);
    const std::vector<std::string_view> labels = splitButtonLabels(buttons);
    std::vector<QPushButton*> made;
    for (const std::string_view label : labels)
        made.push_back(box.addButton(toQString(label), QMessageBox::ActionRole));
    // front() and back() need at least one label; with a single button, that one is both the
    // default and the Escape answer.
    box.setDefaultButton(made.front());
    box.setEscapeButton(made.back());
    box.exec();
    const int count = static_cast<int>(made.size());
    // Buttons are matched by pointer and passed on with a one-based place and the count: the first
    // of three goes in as (1, 3).
    for (int i = 0; i < count; ++i) {
        if (box.clickedButton() == made[static_cast<std::size_t>(i)])
            return answerForButton(i + 1, count);
    }
    return 0;  // closed without a button: as the last one
}

}  // namespace trelvo::gui
