/*
 * Checks that resizing a byte vector keeps the leading bytes, fills only added ones and ends the
 * program on a negative size.
 */
#include "music/ResizeVector.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

TEST(ResizeVectorTest, KeepsBytesAndFillsNewOnes)
{
    std::vector<std::uint8_t> v{1, 2, 3};
    resizeVector(v, 5, 9);
    EXPECT_EQ(v, (std::vector<std::uint8_t>{1, 2, 3, 9, 9}));
    resizeVector(v, 2, 7);
    EXPECT_EQ(v, (std::vector<std::uint8_t>{1, 2}));
    // With the size unchanged the fill value 7 must not appear.
    resizeVector(v, 2, 7);
    EXPECT_EQ(v, (std::vector<std::uint8_t>{1, 2}));
    resizeVector(v, 0, 7);
    EXPECT_TRUE(v.empty());
}

TEST(ResizeVectorDeathTest, NegativeSizeIsFatal)
{
    // EXPECT_EXIT runs the block in a child process, so the exit spares the test run.
    EXPECT_EXIT(
        {
            testsupport::autoCloseModalDialogs();
            std::vector<std::uint8_t> v;
            resizeVector(v, -1, 0);
        },
        ::testing::ExitedWithCode(1), "resizeVector - Invalid size");
}
