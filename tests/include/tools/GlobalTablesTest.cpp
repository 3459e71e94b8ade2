// The process-wide constant tables.
#include "tools/GlobalTables.h"

#include <QColor>

#include <gtest/gtest.h>

TEST(GlobalTables, GrayRampDownRunsFromWhiteToBlack)
{
    // The loop below indexes up to 255, so a wrong size must end the test here.
    ASSERT_EQ(grayRampDown.size(), 256u);
    EXPECT_EQ(grayRampDown[0], 0xffffffffu);
    EXPECT_EQ(grayRampDown[255], 0xff000000u);
    // Index i holds the gray value 255 - i, so 128 gives 127.
    EXPECT_EQ(grayRampDown[128], qRgba(127, 127, 127, 255));
    for (int i = 0; i < 256; ++i) {
        const QRgb c = grayRampDown[size_t(i)];
        EXPECT_EQ(qAlpha(c), 255) << i;
        EXPECT_EQ(qRed(c), 255 - i) << i;
        EXPECT_EQ(qGreen(c), 255 - i) << i;
        EXPECT_EQ(qBlue(c), 255 - i) << i;
    }
    // Opaque, so the premultiplied form of the spectrum picture is the same value.
    EXPECT_EQ(qPremultiply(grayRampDown[77]), grayRampDown[77]);
}

TEST(GlobalTables, PageSizeIdsInTheirOrder)
{
    const QList<QPageSize::PageSizeId> expected {QPageSize::A4, QPageSize::A5, QPageSize::A3,     QPageSize::B4,
                                                 QPageSize::B5, QPageSize::Letter, QPageSize::Legal, QPageSize::Tabloid};
    EXPECT_EQ(pageSizeIds, expected);
    // The numeric ids are pinned besides the names. They do not ascend, so sorting the list by
    // value would break the order.
    const int values[] = {0, 9, 8, 19, 1, 2, 3, 29};
    // Stops the test before at(i) could run past the end of a shorter list.
    ASSERT_EQ(pageSizeIds.size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(int(pageSizeIds.at(i)), values[i]) << i;
}
