#include "platform/ui/ConsoleRequester.h"

#include <iostream>

namespace trelvo {

ConsoleRequester::ConsoleRequester(int defaultAnswer)
    : ConsoleRequester(std::cerr, defaultAnswer) {}

ConsoleRequester::ConsoleRequester(std::ostream& out, int defaultAnswer)
    : out_(out), defaultAnswer_(defaultAnswer) {}

void ConsoleRequester::printText(std::string_view text) {
    // Written as bytes: nothing in the text is interpreted.
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Texts may end in a line break of their own; add none then.
    if (text.empty() || text.back() != '\n') out_.put('\n');
}

void ConsoleRequester::showMessage(std::string_view text) {
    printText(text);
    out_.flush();
}

int ConsoleRequester::askQuestion(std::string_view text, std::string_view buttons) {
    const auto labels = splitButtonLabels(buttons);
    const int count = static_cast<int>(labels.size());
    const int answer = answerWithinRow(defaultAnswer_, count);
    printText(text);
    for (const std::string_view label : labels)
        out_ << '[' << label << "] ";
    out_ << "-> " << labels[static_cast<std::size_t>(buttonForAnswer(answer, count) - 1)] << '\n';
    out_.flush();
    return answer;
}

}  // namespace trelvo
