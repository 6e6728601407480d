/*
 * Checks multiply-then-divide on ints: its rounding, and the -1 it gives when there is no valid
 * result.
 */
#include "platform/system/MulDiv.h"

#include <gtest/gtest.h>

#include <climits>

using sld::MulDiv;

TEST(MulDiv, RoundsToNearestHalvesAwayFromZero)
{
    EXPECT_EQ(MulDiv(8, 7, 4), 14);
    EXPECT_EQ(MulDiv(10, 13, 8), 16);     // 16.25
    EXPECT_EQ(MulDiv(10, 15, 8), 19);     // 18.75
    EXPECT_EQ(MulDiv(5, 3, 2), 8);        // 7.5
    EXPECT_EQ(MulDiv(-5, 3, 2), -8);      // -7.5
    EXPECT_EQ(MulDiv(5, 3, -2), -8);
    EXPECT_EQ(MulDiv(240, 120, 96), 300);  // a 12-point run at 120 dpi, in twips
    // The product is 2^33, too large for 32 bits, though the result fits.
    EXPECT_EQ(MulDiv(1 << 30, 8, 16), 1 << 29);   // no overflow in between
}

TEST(MulDiv, ZeroDivisorAndOverflowGiveMinusOne)
{
    EXPECT_EQ(MulDiv(1, 2, 0), -1);
    EXPECT_EQ(MulDiv(INT_MAX, 4, 2), -1);
    // The quotient, 2^31, is one above INT_MAX.
    EXPECT_EQ(MulDiv(INT_MIN, 1, -1), -1);
}
