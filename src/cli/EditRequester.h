#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

#include "platform/ui/Requester.h"

namespace trelvo::cli {

// The requesters of an edit run: texts go to the stream as they are shown,
// and a question takes the answer the script queued last, once, or the first
// button when none is queued.
class EditRequester final : public Requester {
public:
    explicit EditRequester(std::ostream& out) : out_(out) {}

    // answer as askQuestion numbers it (1 = first button, 0 = last); it
    // replaces an answer queued before that no question has taken yet.
    void queueAnswer(int answer) { queued_ = answer; }

    void showMessage(std::string_view text) override;
    int askQuestion(std::string_view text, std::string_view buttons) override;

private:
    std::ostream& out_;
    std::optional<int> queued_;
};

}  // namespace trelvo::cli
