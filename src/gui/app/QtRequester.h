#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/ui/Requester.h"

namespace trelvo::gui {

// The two modal requesters as Qt message boxes over the requester parent,
// titled "Message", the buttons of the "A|B|C" row in their order: the first
// is the default, the last one answers Escape. Texts are shown as plain text.
class QtRequester final : public Requester {
public:
    // The window the requesters open over; none opens them on their own.
    void setParent(QWidget* parent) { parent_ = parent; }
    QWidget* parent() const { return parent_; }

    void showMessage(std::string_view text) override;
    int askQuestion(std::string_view text, std::string_view buttons) override;

private:
    int ask(std::string_view text, std::string_view buttons);

    QPointer<QWidget> parent_;
};

}  // namespace trelvo::gui
