#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace trelvo {

// The small borderless popup that asks for a grid: a Cancel button over five
// grid buttons. The sequence quantize offers 1/4..1/64, the controller Reduce
// 1/16..1/256. The window draws and hit-tests the buttons laid out here.
enum class QuantizeGrids : std::uint8_t {
    QuarterToSixtyFourth,      // "1/4".."1/64": exponents 8..4
    SixteenthToTwoFiftySixth,  // "1/16".."1/256": exponents 6..2
};

inline constexpr int kQuantizePopupWidth = 74;
inline constexpr int kQuantizePopupHeight = 132;
inline constexpr int kQuantizePopupButtons = 6;  // Cancel first, then the grids
inline constexpr int kQuantizePopupCancelled = 0;

struct PopupButton {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::string_view label;  // Cancel's from the catalog
    int result = 0;          // what choosing it returns: a grid exponent, 0 for Cancel
};

// The buttons, Cancel at index 0, the grids from the coarsest.
std::array<PopupButton, kQuantizePopupButtons> quantizePopupButtons(QuantizeGrids grids);

// What the popup returns when the button with this index was released: its
// grid exponent, or 0 for Cancel and for anything else (the window losing
// activation is reported as index -1).
int quantizePopupResult(QuantizeGrids grids, int buttonIndex);

}  // namespace trelvo
