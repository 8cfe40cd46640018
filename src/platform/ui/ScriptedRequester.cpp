/*
 * Replaces the user at message boxes: both calls append to one log, and the text lists are
 * filtered copies of it, so clearCalls() empties them but leaves the queued answers.
 */
#include "platform/ui/ScriptedRequester.h"

namespace trelvo {

void ScriptedRequester::queueAnswer(int answer) {
    answers_.push_back(answer);
}

void ScriptedRequester::showMessage(std::string_view text) {
    calls_.push_back({RequesterCall::Kind::Message, std::string(text), {}, 0});
}

int ScriptedRequester::askQuestion(std::string_view text, std::string_view buttons) {
    // In a row of one button the first is also the last, giving 0. A queued answer replaces this
    // fallback unchecked.
    int answer = answerForButton(1, buttonCount(buttons));
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    calls_.push_back(
        {RequesterCall::Kind::Question, std::string(text), std::string(buttons), answer});
    return answer;
}

std::vector<std::string> ScriptedRequester::messages() const {
    return textsOf(RequesterCall::Kind::Message);
}

std::vector<std::string> ScriptedRequester::questions() const {
    return textsOf(RequesterCall::Kind::Question);
}

std::vector<std::string> ScriptedRequester::textsOf(RequesterCall::Kind kind) const {
    std::vector<std::string> texts;
    for (const RequesterCall& call : calls_) {
        if (call.kind == kind) texts.push_back(call.text);
    }
    return texts;
}

}  // namespace trelvo
