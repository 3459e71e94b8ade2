// The library's tool tips go through one hook that remembers what it showed.
#include "view/ToolTipHook.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(ToolTipHookTest, RemembersTheLastShownTextUntilHidden)
{
    QWidget widget;
    const int before = ToolTipHook::shownCount();
    ToolTipHook::showText(QPoint(40, 50), QStringLiteral("2\n5"), &widget);
    EXPECT_EQ(ToolTipHook::lastText(), QStringLiteral("2\n5"));
    EXPECT_EQ(ToolTipHook::lastPos(), QPoint(40, 50));
    EXPECT_EQ(ToolTipHook::shownCount(), before + 1);

    // An empty text hides the tip: nothing shown, nothing counted.
    ToolTipHook::showText(QPoint(60, 70), QString(), &widget);
    EXPECT_TRUE(ToolTipHook::lastText().isEmpty());
    EXPECT_EQ(ToolTipHook::shownCount(), before + 1);

    ToolTipHook::showText(QPoint(60, 70), QStringLiteral("-3"));
    EXPECT_EQ(ToolTipHook::shownCount(), before + 2);
    ToolTipHook::hideText();
    EXPECT_TRUE(ToolTipHook::lastText().isEmpty());
    EXPECT_EQ(ToolTipHook::lastPos(), QPoint(60, 70));
}
