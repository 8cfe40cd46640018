#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/FileRequester.h"

namespace trelvo {

// A file requester that answers from a script and remembers the requests, for
// tests and for the headless program. With the queue empty the user cancels.
class ScriptedFileRequester final : public FileRequester {
public:
    // nullopt scripts a cancel.
    void queueAnswer(std::optional<std::string> path);
    std::size_t queuedAnswerCount() const { return answers_.size(); }

    std::optional<std::string> askForFile(const FileRequest& request) override;

    const std::vector<FileRequest>& requests() const { return requests_; }

private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<FileRequest> requests_;
};

}  // namespace trelvo
