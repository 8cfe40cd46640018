#pragma once

#include <iosfwd>
#include <string_view>

#include "platform/ui/Requester.h"

namespace trelvo {

// Requesters for a program without windows: texts go to a stream (standard
// error unless told otherwise), one per line, and questions take a fixed
// answer instead of reading standard input, so scripts never hang on them.
class ConsoleRequester final : public Requester {
public:
    // defaultAnswer is given as askQuestion numbers it (1 = first button,
    // 0 = last); where a row has no such button the last one answers.
    explicit ConsoleRequester(int defaultAnswer = 1);
    explicit ConsoleRequester(std::ostream& out, int defaultAnswer = 1);

    void showMessage(std::string_view text) override;

    // Prints the text, then the buttons with the one taken:
    // "[Overwrite] [Cancel] -> Overwrite".
    int askQuestion(std::string_view text, std::string_view buttons) override;

private:
    void printText(std::string_view text);

    std::ostream& out_;
    int defaultAnswer_;
};

}  // namespace trelvo
