/*
 * Checks a provider that serves icons from several folders by keeping one IconProvider per folder.
 * A folder's provider is made at the first icon request and reused after that, whatever name is
 * asked for. The monochrome switch reaches the providers already made as well as those made later,
 * while icons handed out earlier stay as they were. The tests write small one-coloured PNGs to
 * temporary folders and tell the files apart by the centre pixel.
 */
#include "icons/IconProvider.h"
#include "icons/MultiDirIconProvider.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using VezEdaviv::IconProvider;
using VezEdaviv::MultiDirIconProvider;

namespace {

void multiDirPng(const QString& path, int size, const QColor& color)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(path));
}

// An icon without a pixmap gives an empty image, whose pixelColor() is an invalid QColor. It
// equals none of the expected colours, so the check fails.
QColor multiDirCenter(const QIcon& icon, int size)
{
    const QImage img = icon.pixmap(QSize(size, size)).toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

const QColor multiDirRed(255, 0, 0);
// 2805 / 32 is 87.65; the fraction is cut, not rounded, and the tests compare exactly.
const QColor multiDirGrey(87, 87, 87);   // red in grey: 255 * 11 / 32

} // namespace

TEST(MultiDirIconProvider, OneProviderPerFolder)
{
    QTemporaryDir a;
    QTemporaryDir b;
    multiDirPng(a.filePath(QStringLiteral("tool.png")), 16, multiDirRed);
    multiDirPng(b.filePath(QStringLiteral("tool.png")), 16, QColor(0, 0, 255));
    MultiDirIconProvider icons;
    EXPECT_EQ(icons.providerCount(), 0);
    // Asking for a provider does not make one; the request for an icon below does.
    EXPECT_EQ(icons.provider(a.path()), nullptr);

    EXPECT_EQ(multiDirCenter(icons.icon(a.path(), QStringLiteral("tool")), 16), multiDirRed);
    IconProvider* first = icons.provider(a.path());
    ASSERT_NE(first, nullptr);
    // Being the parent, icons deletes the provider, so the test must not.
    EXPECT_EQ(first->parent(), &icons);
    EXPECT_EQ(first->directory(), a.path());
    // The same folder again, another name or another case of it: the same provider.
    EXPECT_EQ(multiDirCenter(icons.icon(a.path(), QStringLiteral("TOOL")), 16), multiDirRed);
    EXPECT_TRUE(icons.icon(a.path(), QStringLiteral("missing")).isNull());
    EXPECT_EQ(icons.providerCount(), 1);
    EXPECT_EQ(icons.provider(a.path()), first);

    // Another folder: a provider of its own, with its own icons.
    EXPECT_EQ(multiDirCenter(icons.icon(b.path(), QStringLiteral("tool")), 16), QColor(0, 0, 255));
    EXPECT_EQ(icons.providerCount(), 2);
    // Counts the child objects too, so a second provider made for one folder would show even if
    // providerCount() missed it.
    EXPECT_EQ(icons.findChildren<IconProvider*>().size(), 2);
}

TEST(MultiDirIconProvider, SizeVariantsOfAName)
{
    QTemporaryDir dir;
    // The capital T checks that variants are grouped without regard to case.
    multiDirPng(dir.filePath(QStringLiteral("Tool_16.png")), 16, QColor(0, 255, 0));
    multiDirPng(dir.filePath(QStringLiteral("tool_32.png")), 32, QColor(0, 0, 255));
    MultiDirIconProvider icons;
    const QIcon icon = icons.icon(dir.path(), QStringLiteral("tool"));
    EXPECT_EQ(multiDirCenter(icon, 16), QColor(0, 255, 0));
    EXPECT_EQ(multiDirCenter(icon, 32), QColor(0, 0, 255));
}

TEST(MultiDirIconProvider, MonochromeReachesEveryProviderBeforeAndAfterTheSwitch)
{
    QTemporaryDir before;
    QTemporaryDir after;
    multiDirPng(before.filePath(QStringLiteral("tool.png")), 16, multiDirRed);
    multiDirPng(after.filePath(QStringLiteral("tool.png")), 16, multiDirRed);
    MultiDirIconProvider icons;
    EXPECT_FALSE(icons.isMonochrome());
    // Kept until after the switch, to compare with icons requested later.
    const QIcon coloured = icons.icon(before.path(), QStringLiteral("tool"));
    EXPECT_EQ(multiDirCenter(coloured, 16), multiDirRed);
    EXPECT_FALSE(icons.provider(before.path())->isGray());

    icons.setMonochrome(true);
    EXPECT_TRUE(icons.isMonochrome());
    // The provider made before the switch.
    EXPECT_TRUE(icons.provider(before.path())->isGray());
    EXPECT_EQ(multiDirCenter(icons.icon(before.path(), QStringLiteral("tool")), 16), multiDirGrey);
    // A provider made after it.
    EXPECT_EQ(multiDirCenter(icons.icon(after.path(), QStringLiteral("tool")), 16), multiDirGrey);
    EXPECT_TRUE(icons.provider(after.path())->isGray());
    // An icon handed out before keeps its colours.
    EXPECT_EQ(multiDirCenter(coloured, 16), multiDirRed);

    icons.setMonochrome(false);
    EXPECT_FALSE(icons.provider(before.path())->isGray());
    EXPECT_FALSE(icons.provider(after.path())->isGray());
    // So far this icon was fetched in grey; a result kept from then would still give 87 here.
    EXPECT_EQ(multiDirCenter(icons.icon(after.path(), QStringLiteral("tool")), 16), multiDirRed);
}

TEST(MultiDirIconProvider, AnIconFileAddedLaterIsFound)
{
    QTemporaryDir dir;
    multiDirPng(dir.filePath(QStringLiteral("first.png")), 16, multiDirRed);
    MultiDirIconProvider icons;
    EXPECT_FALSE(icons.icon(dir.path(), QStringLiteral("first")).isNull());
    EXPECT_TRUE(icons.icon(dir.path(), QStringLiteral("late")).isNull());
    // Written after a failed request for the same name, so neither that miss nor an old file list
    // may be the last word.
    multiDirPng(dir.filePath(QStringLiteral("late.png")), 16, QColor(0, 255, 0));
    EXPECT_EQ(multiDirCenter(icons.icon(dir.path(), QStringLiteral("late")), 16), QColor(0, 255, 0));
    EXPECT_EQ(icons.providerCount(), 1);
}
