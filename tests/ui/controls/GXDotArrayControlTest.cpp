/*
 * Checks that a row of dots is centred in its frame through a one-row grid, and that the lit dot
 * accepts indexes within the row and ignores others.
 */
#include "ui/controls/GXDotArrayControl.h"

#include "platform/services/KRXNormalization.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/lists/GXGridView.h"

#include <gtest/gtest.h>

using GXDotArrayTest = vtest::UIHarnessTest;

TEST_F(GXDotArrayTest, DotsFormACentredRowRoundedLeft) {
    ui();
    auto dots = pf::make<GXDotArrayControl>(5);
    dots->setFrame({0, 0, 200, 10});
    dots->layoutSubcontrols();
    // The row is 105 points wide, so (200 - 105) / 2 = 47.5 is rounded down to 47.
    EXPECT_EQ(dots->dotGrid()->frame(), pf::Rect(47, 0, 105, 10));
    EXPECT_FLOAT_EQ(dots->dotGrid()->horizontalGap(), float(KRXNormFromWidth(13.75, 0)));
}

TEST_F(GXDotArrayTest, ActiveDotOutsideTheRowChangesNothing) {
    ui();
    auto dots = pf::make<GXDotArrayControl>(5);
    dots->setActiveDot(3);
    // Valid indexes for five dots are 0 to 4; 5 and -1 lie just outside, and 3 repeats the current
    // value.
    for (int32_t index : {5, -1, 3}) {
        dots->setActiveDot(index);
        EXPECT_EQ(dots->activeDot(), 3) << index;
    }
    GXGridView& grid = *dots->dotGrid();
    EXPECT_EQ(dots->numberOfItemsInGrid(grid), 5);
    EXPECT_EQ(dots->numberOfColumnsInGrid(grid), 5);
    dots->setDotCount(2);
    EXPECT_EQ(dots->activeDot(), 3);  // the count does not move the lit dot
}
