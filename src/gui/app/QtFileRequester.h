#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/ui/FileRequester.h"

namespace trelvo::gui {

// The file requesters as Qt file dialogs over the main window: the request's
// title, its folder and only the files with its endings. Qt's own dialog
// rather than the desktop's, so it looks and answers the same everywhere
// (tests included); the overwrite question is the caller's.
class QtFileRequester final : public FileRequester {
public:
    void setParent(QWidget* parent) { parent_ = parent; }

    std::optional<std::string> askForFile(const FileRequest& request) override;

private:
    QPointer<QWidget> parent_;
};

// "*.mid *.midi" for {".mid", ".midi"}; every file for none.
QString nameFilterFor(const std::vector<std::string>& extensions);

}  // namespace trelvo::gui
