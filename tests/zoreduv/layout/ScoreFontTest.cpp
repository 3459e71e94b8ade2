/*
 * Checks the value behaviour of ScoreFont, a font with a colour and a count, and of
 * ScorePropsVoiceLyrics, which holds a list of such fonts. Each test builds its own objects, so no
 * state passes between tests and their order is free. The count stays outside equality, and that
 * is what lets fontCache merge entries that differ only in it and add their counts up.
 */
#include "layout/ScoreFont.h"
#include "scoreedit/props/ScorePropsVoiceLyrics.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

TEST(ScoreFont, DefaultIsInvalid)
{
    const ScoreFont font;
    EXPECT_FALSE(font.isValid());
    EXPECT_EQ(font.count(), 0);
    EXPECT_TRUE(font.description().isEmpty());
    EXPECT_TRUE(font.icon().isNull());
}

TEST(ScoreFont, EqualityIgnoresTheCount)
{
    const QFont arial(QStringLiteral("Liberation Sans"), 12);
    const ScoreFont a(arial, Qt::red, 1);
    const ScoreFont b(arial, Qt::red, 7);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    // Colour and font attributes do take part in equality: the same font in blue, or in bold
    // below, is a different entry.
    EXPECT_NE(a, ScoreFont(arial, Qt::blue, 1));
    QFont bold = arial;
    bold.setBold(true);
    EXPECT_NE(a, ScoreFont(bold, Qt::red, 1));
}

TEST(ScoreFont, CopiesDetachOnChange)
{
    ScoreFont original(QFont(QStringLiteral("DejaVu Sans"), 10), Qt::green, 3);
    ScoreFont copy = original;
    // Both setters run on the copy alone; the original must still give green and 3 afterwards.
    copy.setColor(Qt::blue);
    copy.setCount(9);
    EXPECT_EQ(original.color(), QColor(Qt::green));
    EXPECT_EQ(original.count(), 3);
    EXPECT_EQ(copy.color(), QColor(Qt::blue));
    EXPECT_EQ(copy.count(), 9);
}

TEST(ScoreFont, Description)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(12);
    font.setBold(true);
    font.setItalic(true);
    EXPECT_EQ(ScoreFont(font, Qt::black, 1).description(), QStringLiteral("Liberation Sans, 12 pt, fett, kursiv"));

    QFont plain(QStringLiteral("DejaVu Serif"));
    plain.setPointSizeF(10.5);
    plain.setWeight(57);           // medium is not bold yet
    plain.setUnderline(true);
    plain.setStrikeOut(true);
    // The parts keep a fixed order, the size shows its fraction only when it has one (12 but
    // 10.5), and the colour is left out.
    EXPECT_EQ(ScoreFont(plain, Qt::red, 1).description(),
              QStringLiteral("DejaVu Serif, 10.5 pt, unterstrichen, durchgestrichen"));

    // Ordered by description: "DejaVu ..." before "Liberation ...".
    EXPECT_TRUE(ScoreFont(plain, Qt::black, 0) < ScoreFont(font, Qt::black, 0));
    // The reverse must be false too, or the order would be unusable for sorting.
    EXPECT_FALSE(ScoreFont(font, Qt::black, 0) < ScoreFont(plain, Qt::black, 0));
}

TEST(ScoreFont, IconIsASquareOfTheColour)
{
    // Black gives a null icon, so only coloured fonts get a square.
    EXPECT_TRUE(ScoreFont(QFont(), Qt::black, 1).icon().isNull());
    const QIcon icon = ScoreFont(QFont(), QColor(200, 10, 20), 1).icon();
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(112, 112).toImage();
    // Stops here on a wrong size, since the pixel positions below are only valid in a 112 by 112
    // image.
    ASSERT_EQ(image.size(), QSize(112, 112));
    // The square fills pixels 7 to 104, which is 98 wide with a transparent margin of 7 on each
    // side: 7 + 98 + 7 = 112.
    EXPECT_EQ(image.pixelColor(7, 7), QColor(200, 10, 20));
    EXPECT_EQ(image.pixelColor(104, 104), QColor(200, 10, 20));
    EXPECT_EQ(image.pixelColor(6, 50).alpha(), 0);
    EXPECT_EQ(image.pixelColor(105, 50).alpha(), 0);
}

TEST(ScoreFont, FontCacheMergesEqualEntries)
{
    const QFont a(QStringLiteral("Liberation Serif"), 11);
    const QFont b(QStringLiteral("Liberation Sans"), 11);
    const QList<ScoreFont> table {
        ScoreFont(a, ScoreFont::colorFromRef(0x000000FF), 2),
        ScoreFont(b, ScoreFont::colorFromRef(0x000000FF), 1),
        ScoreFont(a, ScoreFont::colorFromRef(0x000000FF), 5),
        ScoreFont(a, ScoreFont::colorFromRef(0x00FF0000), 4),
    };
    // Entries stay in order of first appearance. The first and third share font and colour, giving
    // 2 + 5 = 7; the fourth has the same font in another colour and stays separate with 4.
    const QList<ScoreFont> cache = ScoreFont::fontCache(table);
    ASSERT_EQ(cache.size(), 3);
    EXPECT_EQ(cache.at(0).font, a);
    // The lowest byte of the reference is red, so 0x000000FF reads as red and 0x00FF0000 as blue.
    EXPECT_EQ(cache.at(0).color(), QColor(255, 0, 0));
    EXPECT_EQ(cache.at(0).count(), 7);
    EXPECT_EQ(cache.at(1).count(), 1);
    EXPECT_EQ(cache.at(2).color(), QColor(0, 0, 255));
    EXPECT_EQ(cache.at(2).count(), 4);
    // The table's entries keep their counts.
    EXPECT_EQ(table.at(0).count(), 2);
}

TEST(ScorePropsVoiceLyrics, DefaultsAndDisplayNames)
{
    ScorePropsVoiceLyrics props;
    EXPECT_TRUE(props.verseFonts.isEmpty());
    EXPECT_EQ(props.placement, -1);
    EXPECT_EQ(props.yPlacement, -1);
    EXPECT_EQ(props.centerY, -1);
    EXPECT_EQ(props.y0, 0);
    EXPECT_EQ(props.dy, 0);
    // Written as a difference because 2147483648 does not fit a 32-bit int, so the smallest int
    // cannot be a plain negated int literal.
    EXPECT_EQ(ScorePropsVoiceLyrics::_NO_Y0, -2147483647 - 1);
    EXPECT_EQ(ScorePropsVoiceLyrics::placements(), (QStringList { "Auto", "Manuell" }));
    EXPECT_EQ(ScorePropsVoiceLyrics::yPlacements(),
              (QStringList { "Auto", QString::fromUtf8("Über Zeile"), "Unter Zeile" }));

    props.verseFonts.append(ScoreFont(QFont(), Qt::red, 1));
    props.y0 = 12;
    ScorePropsVoiceLyrics copy = props;
    // Changing an element through the copy's list must leave the font in props red.
    copy.verseFonts[0].setColor(Qt::blue);
    EXPECT_EQ(props.verseFonts.at(0).color(), QColor(Qt::red));
    ScorePropsVoiceLyrics moved = std::move(copy);
    EXPECT_EQ(moved.y0, 12);
    EXPECT_EQ(moved.verseFonts.at(0).color(), QColor(Qt::blue));
}
