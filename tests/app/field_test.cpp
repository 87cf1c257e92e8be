/*
 * Checks the samples fillField writes into a dvGrid against fixed values, for an even and an odd
 * size.
 */
#include "app/field.h"

#include <gtest/gtest.h>

TEST(Field, SceneGridValues) {
    dvGrid grid(30);
    EXPECT_EQ(fillField(grid), 1);
    struct Case {
        int x, y, z;
        float value;
    };
    // With offsets from the centre (15, 15, 15), each value is dx² + dy² - dz²/2: (12, 3, 0) gives
    // 9 + 144 - 112.5 = 40.5.
    const Case cases[] = {
        {0, 0, 0, 337.5f},    {15, 15, 15, 0.0f}, {15, 15, 0, -112.5f}, {30, 15, 15, 225.0f},
        {30, 30, 15, 450.0f}, {12, 3, 0, 40.5f},  {0, 30, 30, 337.5f},
    };
    for (const Case& c : cases) {
        // Multiples of 0.5 this small are exact in float, so the comparison needs no tolerance.
        EXPECT_EQ(grid.getValue(c.x, c.y, c.z), c.value) << c.x << ", " << c.y << ", " << c.z;
    }
}

TEST(Field, OddSizeTruncatesTheCentre) {
    // h = 5 / 2 = 2: the axis runs through x = y = 2 and the waist sits at z = 2, not 2.5.
    dvGrid grid(5);
    grid.setValue(0, 0, 0, -7.0f);  // a stale sample is overwritten
    fillField(grid);
    EXPECT_EQ(grid.getValue(2, 2, 2), 0.0f);
    EXPECT_EQ(grid.getValue(0, 0, 0), 6.0f);
    // Index 5 lies 3 from the centre, index 0 only 2: 9 + 9 - 4.5 here, 4 + 4 - 2 there.
    EXPECT_EQ(grid.getValue(5, 5, 5), 13.5f);
    EXPECT_EQ(grid.getValue(3, 2, 2), grid.getValue(1, 2, 2));
    EXPECT_EQ(grid.getValue(2, 2, 4), grid.getValue(2, 2, 0));
    EXPECT_EQ(grid.getValue(2, 2, 5), -4.5f);
}
