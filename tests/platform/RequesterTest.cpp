#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ConsoleRequester.h"
#include "platform/ui/Requester.h"
#include "platform/ui/ScriptedFileRequester.h"
#include "platform/ui/ScriptedRequester.h"

namespace trelvo {
namespace {

struct ButtonRowCase {
    std::string_view buttons;
    std::vector<std::string_view> labels;
    std::vector<int> answers;  // the answer of each button, first to last
};

class ButtonRow : public ::testing::TestWithParam<ButtonRowCase> {};

TEST_P(ButtonRow, NumbersButtonsFromOneAndTheLastZero) {
    const ButtonRowCase& c = GetParam();
    EXPECT_EQ(splitButtonLabels(c.buttons), c.labels);
    const int count = buttonCount(c.buttons);
    ASSERT_EQ(count, static_cast<int>(c.answers.size()));
    // Runs the mapping in both directions: in "Original|Alias to real|Cancel" positions 1, 2 and 3
    // give answers 1, 2 and 0, and each answer leads back to its position.
    for (int position = 1; position <= count; ++position) {
        const int answer = c.answers[static_cast<std::size_t>(position - 1)];
        EXPECT_EQ(answerForButton(position, count), answer) << "button " << position;
        EXPECT_EQ(buttonForAnswer(answer, count), position) << "answer " << answer;
        EXPECT_EQ(answerWithinRow(answer, count), answer);
    }
    // The last button answers 0, so the highest valid answer is count - 1. The count itself is
    // already outside the row and becomes 0, as does a negative answer.
    EXPECT_EQ(answerWithinRow(count, count), 0) << "no such button";
    EXPECT_EQ(answerWithinRow(-1, count), 0);
}

// An empty string still makes one button, with an empty label, and "A||C" keeps its empty middle
// label so that C remains the third button.
INSTANTIATE_TEST_SUITE_P(Rows, ButtonRow,
                         ::testing::Values(ButtonRowCase{"Okay", {"Okay"}, {0}},
                                           ButtonRowCase{"Yes|No", {"Yes", "No"}, {1, 0}},
                                           ButtonRowCase{"Original|Alias to real|Cancel",
                                                         {"Original", "Alias to real", "Cancel"},
                                                         {1, 2, 0}},
                                           ButtonRowCase{"", {""}, {0}},
                                           ButtonRowCase{"A||C", {"A", "", "C"}, {1, 2, 0}}));

// Contains percent sequences that would be misread if the text were ever used as a printf format,
// as well as a line break in the middle.
constexpr std::string_view kPercentText = "Cannot open 100%_%s%d.trelvo\n<DiskTrelvoLaden>";

TEST(ConsoleRequester, PrintsTextsLiterallyOnePerLine) {
    std::ostringstream out;
    ConsoleRequester requester(out);
    requester.showMessage(kPercentText);
    requester.showMessage("Ends in a line break\n");
    requester.showMessage("");
    // A line break is added only where the text does not end in one, so the second message gets no
    // blank line after it and the empty message prints as one blank line.
    EXPECT_EQ(out.str(), std::string(kPercentText) + "\nEnds in a line break\n\n");
}

// The default answer is given before the row is known, so expected and taken show what it becomes
// once fitted to these buttons.
struct ConsoleAnswerCase {
    int defaultAnswer;
    std::string_view buttons;
    int expected;
    std::string_view taken;
};

class ConsoleAnswer : public ::testing::TestWithParam<ConsoleAnswerCase> {};

TEST_P(ConsoleAnswer, TakesTheDefaultWithoutReading) {
    const ConsoleAnswerCase& c = GetParam();
    std::ostringstream out;
    ConsoleRequester requester(out, c.defaultAnswer);
    EXPECT_EQ(requester.askQuestion("Sure?", c.buttons), c.expected);
    // The label printed after the arrow must belong to the answer returned, so the output cannot
    // name one button while the caller gets another.
    EXPECT_NE(out.str().find("-> " + std::string(c.taken) + "\n"), std::string::npos) << out.str();
}

// A default of 2 is Alias in a row of three, but in "Yes|No" it is out of range and becomes 0, the
// last button. For the same reason a default of 1 on a lone "Okay" becomes 0.
INSTANTIATE_TEST_SUITE_P(Defaults, ConsoleAnswer,
                         ::testing::Values(ConsoleAnswerCase{1, "Yes|No", 1, "Yes"},
                                           ConsoleAnswerCase{0, "Overwrite|Cancel", 0, "Cancel"},
                                           ConsoleAnswerCase{2, "Yes|No", 0, "No"},
                                           ConsoleAnswerCase{2, "Original|Alias|Cancel", 2,
                                                             "Alias"},
                                           ConsoleAnswerCase{1, "Okay", 0, "Okay"}));

TEST(ConsoleRequester, QuestionShowsTextAndButtons) {
    std::ostringstream out;
    ConsoleRequester requester(out);
    // No default is passed to the constructor here, and the first button is taken.
    EXPECT_EQ(requester.askQuestion("File with this name already exists", "Overwrite|Cancel"), 1);
    EXPECT_EQ(out.str(), "File with this name already exists\n[Overwrite] [Cancel] -> Overwrite\n");
}

TEST(ScriptedRequester, AnswersInQueueOrderThenTheFirstButton) {
    ScriptedRequester requester;
    requester.queueAnswer(0);
    requester.queueAnswer(2);
    EXPECT_EQ(requester.queuedAnswerCount(), 2u);
    EXPECT_EQ(requester.askQuestion("Really open project?", "Yes|No"), 0);
    // A message between two questions uses up no queued answer, so the next question still gets
    // the 2.
    requester.showMessage(kPercentText);
    EXPECT_EQ(requester.askQuestion("Which?", "Original|Alias to real|Cancel"), 2);
    EXPECT_EQ(requester.askQuestion("Split?", "Split|Shorten"), 1) << "queue empty";
    EXPECT_EQ(requester.askQuestion("Note", "Okay"), 0) << "the first button of one is the last";
    EXPECT_EQ(requester.queuedAnswerCount(), 0u);

    using Kind = RequesterCall::Kind;
    // Messages and questions share one list in call order; a message is stored with no buttons and
    // answer 0.
    const std::vector<RequesterCall> expected = {
        {Kind::Question, "Really open project?", "Yes|No", 0},
        {Kind::Message, std::string(kPercentText), "", 0},
        {Kind::Question, "Which?", "Original|Alias to real|Cancel", 2},
        {Kind::Question, "Split?", "Split|Shorten", 1},
        {Kind::Question, "Note", "Okay", 0},
    };
    EXPECT_EQ(requester.calls(), expected);
    EXPECT_EQ(requester.messages(), std::vector<std::string>{std::string(kPercentText)});
    EXPECT_EQ(requester.questions(),
              (std::vector<std::string>{"Really open project?", "Which?", "Split?", "Note"}));

    requester.clearCalls();
    EXPECT_TRUE(requester.calls().empty());
}

TEST(ScriptedRequester, PassesQueuedAnswersThroughUnchanged) {
    ScriptedRequester requester;
    // Unlike the console default, a queued answer is not fitted to the row: 7 comes back as 7
    // although "Yes|No" has only the answers 1 and 0.
    requester.queueAnswer(7);
    EXPECT_EQ(requester.askQuestion("?", "Yes|No"), 7);
}

TEST(ScriptedFileRequester, AnswersInQueueOrderThenCancels) {
    ScriptedFileRequester requester;
    requester.queueAnswer("/songs/a.trelvo");
    // A queued nullopt is an answer in its own right: it cancels one request, and the next one
    // still gets "/midi/b.mid".
    requester.queueAnswer(std::nullopt);
    requester.queueAnswer("/midi/b.mid");

    const FileRequest load{"Load Trelvo Project", "/songs", {".trelvo"}, FileRequestMode::Load};
    const FileRequest save{"Save MIDI Project", "/midi", {".mid", ".midi"}, FileRequestMode::Save};
    EXPECT_EQ(requester.askForFile(load), "/songs/a.trelvo");
    EXPECT_EQ(requester.askForFile(save), std::nullopt);
    EXPECT_EQ(requester.askForFile(save), "/midi/b.mid");
    EXPECT_EQ(requester.queuedAnswerCount(), 0u);
    EXPECT_EQ(requester.askForFile(load), std::nullopt) << "queue empty: cancelled";

    // Cancelled requests are recorded too, both the queued cancel and the one made on an empty
    // queue.
    EXPECT_EQ(requester.requests(), (std::vector<FileRequest>{load, save, save, load}));
}

}  // namespace
}  // namespace trelvo
