// The MIME type of a dragged sub-window tab.
#include "mdi/TabDragMimeType.h"

#include <gtest/gtest.h>

TEST(TabDragMimeType, Value)
{
    EXPECT_EQ(VezEdaviv::tabDragMimeType, QStringLiteral("TAB_DRAG"));
}
