/*
 * Lays out the popup's buttons and translates a released button's index into a grid exponent. Both
 * functions read the same table through gridsOf, with table entry i - 1 behind button i, so a
 * button's label, its place and its result stay in step.
 */
#include "editing/QuantizePopup.h"

#include "catalog/Catalog.h"

namespace trelvo {

namespace {

constexpr int kCancelText = 66;
constexpr int kButtonLeft = 2;
constexpr int kButtonWidth = 70;

struct Grid {
    std::string_view label;
    int exponent;
};

constexpr std::array<Grid, 5> kQuarterToSixtyFourth{
    {{"1/4", 8}, {"1/8", 7}, {"1/16", 6}, {"1/32", 5}, {"1/64", 4}}};
constexpr std::array<Grid, 5> kSixteenthToTwoFiftySixth{
    {{"1/16", 6}, {"1/32", 5}, {"1/64", 4}, {"1/128", 3}, {"1/256", 2}}};

const std::array<Grid, 5>& gridsOf(QuantizeGrids grids) {
    return grids == QuantizeGrids::SixteenthToTwoFiftySixth ? kSixteenthToTwoFiftySixth
                                                            : kQuarterToSixtyFourth;
}

}  // namespace

std::array<PopupButton, kQuantizePopupButtons> quantizePopupButtons(QuantizeGrids grids) {
    std::array<PopupButton, kQuantizePopupButtons> buttons{};
    buttons[0] = {
        kButtonLeft, 2, kButtonWidth, 22, catalogText(kCancelText), kQuantizePopupCancelled};
    const auto& choices = gridsOf(grids);
    for (int i = 1; i < kQuantizePopupButtons; ++i) {
        const Grid& grid = choices[static_cast<std::size_t>(i - 1)];
        // The tops run 26, 47, 68, 89, 110, one unit apart at a height of 20; the last button ends
        // at 130, inside the popup height of 132.
        buttons[static_cast<std::size_t>(i)] = {kButtonLeft, 5 + 21 * i, kButtonWidth,
                                                20,          grid.label, grid.exponent};
    }
    return buttons;
}

int quantizePopupResult(QuantizeGrids grids, int buttonIndex) {
    // Index 0 is Cancel and has no table entry, so it must return before the subtraction below.
    if (buttonIndex < 1 || buttonIndex >= kQuantizePopupButtons) return kQuantizePopupCancelled;
    return gridsOf(grids)[static_cast<std::size_t>(buttonIndex - 1)].exponent;
}

}  // namespace trelvo
