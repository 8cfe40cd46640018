#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/ui/Requester.h"

class QMessageBox;

namespace trelvo::gui {

// Messages that need no answer, such as a built-in synth without an audio
// device: each text is shown once per run, in a message box that does not
// block the program. Until the main window is there they are held, so that
// start-up goes on; questions still go to the modal requester.
class NoticeBoard final : public Requester {
public:
    explicit NoticeBoard(Requester& questions) : questions_(questions) {}

    void showMessage(std::string_view text) override;
    int askQuestion(std::string_view text, std::string_view buttons) override;

    // Shows what was held, over the window, and every later notice at once.
    void release(QWidget* parent);

    // The notice boxes still open; for tests.
    QList<QMessageBox*> openBoxes() const;

private:
    void show(const QString& text);

    Requester& questions_;
    bool released_ = false;
    QPointer<QWidget> parent_;
    QStringList held_;
    QStringList shown_;
    QList<QPointer<QMessageBox>> boxes_;
};

}  // namespace trelvo::gui
