/*
 * Plays back queued file choices, first in, first out; a request is recorded before the queue is
 * looked at, so cancelled requests are kept too.
 */
#include "platform/ui/ScriptedFileRequester.h"

#include <utility>

namespace trelvo {

void ScriptedFileRequester::queueAnswer(std::optional<std::string> path) {
    answers_.push_back(std::move(path));
}

std::optional<std::string> ScriptedFileRequester::askForFile(const FileRequest& request) {
    requests_.push_back(request);
    if (answers_.empty()) return std::nullopt;
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

}  // namespace trelvo
