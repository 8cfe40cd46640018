/*
 * Passes messages and questions to a ConsoleRequester, each question with its answer already
 * settled.
 */
#include "cli/EditRequester.h"

#include "platform/ui/ConsoleRequester.h"

namespace trelvo::cli {

void EditRequester::showMessage(std::string_view text) {
    ConsoleRequester(out_).showMessage(text);
}

int EditRequester::askQuestion(std::string_view text, std::string_view buttons) {
    const int answer = queued_.value_or(answerForButton(1, buttonCount(buttons)));
    // A queued answer serves one question; the next falls back to button 1.
    queued_.reset();
    return ConsoleRequester(out_, answer).askQuestion(text, buttons);
}

}  // namespace trelvo::cli
