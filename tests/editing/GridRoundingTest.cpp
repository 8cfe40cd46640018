#include <gtest/gtest.h>

#include "editing/GridRounding.h"

namespace trelvo {
namespace {

TEST(GridRoundingTest, HalvesRoundUpAlsoBelowZero) {
    struct Case {
        Tick position;
        int grid;
        Tick rounded;
    };
    const Case cases[] = {
        {383, 8, 256},
        {384, 8, 512},
        {-200, 8, -256},  // the nearer grid point: only -128 is a half
        {-300, 8, -256},
        {-128, 8, 0},
        {-129, 8, -256},
        {31, 6, 0},
        {32, 6, 64},
        {1, 2, 0},
        {2, 2, 4},
        {777, 0, 777},
        // Near the top of the range the grid point above doesn't exist.
        {INT32_MAX - 10, 8, INT32_MAX - 255},
        {INT32_MIN + 10, 8, INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundToGrid(c.position, c.grid), c.rounded) << c.position << " grid " << c.grid;
    }
}

}  // namespace
}  // namespace trelvo
