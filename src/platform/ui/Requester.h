#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace trelvo {

// The two modal requesters through which operations report to the user and
// ask. Both return only when answered. Texts are shown literally: a '%' in a
// file name is displayed, never taken for a format.
class Requester {
public:
    virtual ~Requester() = default;

    virtual void showMessage(std::string_view text) = 0;

    // buttons: labels joined by '|', for example "Overwrite|Cancel". The
    // answer counts the buttons from 1 for the first, except that the last one
    // gives 0 (see answerForButton), so a row ending in "Cancel" or "No"
    // answers 0 for it.
    virtual int askQuestion(std::string_view text, std::string_view buttons) = 0;

protected:
    Requester() = default;
    Requester(const Requester&) = default;
    Requester& operator=(const Requester&) = default;
};

// The labels of a button row, in order. Every '|' separates two labels, so an
// empty row is one button with an empty label.
inline std::vector<std::string_view> splitButtonLabels(std::string_view buttons) {
    std::vector<std::string_view> labels;
    for (;;) {
        const std::size_t bar = buttons.find('|');
        labels.push_back(buttons.substr(0, bar));
        if (bar == std::string_view::npos) return labels;
        buttons.remove_prefix(bar + 1);
    }
}

constexpr int buttonCount(std::string_view buttons) noexcept {
    int count = 1;
    for (const char c : buttons)
        count += c == '|' ? 1 : 0;
    return count;
}

// The answer for the button at position (1 = first) of a row of count buttons:
// the position itself, but 0 for the last button. A lone button is also the
// last and answers 0.
constexpr int answerForButton(int position, int count) noexcept {
    return position == count ? 0 : position;
}

// The inverse: the 1-based position of the button an answer stands for.
constexpr int buttonForAnswer(int answer, int count) noexcept {
    return answer == 0 ? count : answer;
}

// An answer kept to those the row can give: answers that name no button of
// the row (negative, or count and above) become 0, the last button.
constexpr int answerWithinRow(int answer, int count) noexcept {
    return answer >= 1 && answer < count ? answer : 0;
}

}  // namespace trelvo
