#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Requester.h"

namespace trelvo {

// One call made to a ScriptedRequester.
struct RequesterCall {
    enum class Kind { Message, Question };

    Kind kind = Kind::Message;
    std::string text;
    std::string buttons;  // empty for a message
    int answer = 0;       // what a question was answered; 0 for a message

    friend bool operator==(const RequesterCall&, const RequesterCall&) = default;
};

// Requesters that answer from a script and remember what they were shown, for
// tests and for the headless program. Questions take the queued answers in
// order, exactly as queued; with the queue empty they answer the first button
// (1, or 0 in a row of one button).
class ScriptedRequester final : public Requester {
public:
    // answer as askQuestion numbers it (1 = first button, 0 = last).
    void queueAnswer(int answer);
    std::size_t queuedAnswerCount() const { return answers_.size(); }

    void showMessage(std::string_view text) override;
    int askQuestion(std::string_view text, std::string_view buttons) override;

    // Messages and questions in the order they came.
    const std::vector<RequesterCall>& calls() const { return calls_; }
    // The texts of the messages only, and of the questions only.
    std::vector<std::string> messages() const;
    std::vector<std::string> questions() const;

    void clearCalls() { calls_.clear(); }

private:
    std::vector<std::string> textsOf(RequesterCall::Kind kind) const;

    std::deque<int> answers_;
    std::vector<RequesterCall> calls_;
};

}  // namespace trelvo
