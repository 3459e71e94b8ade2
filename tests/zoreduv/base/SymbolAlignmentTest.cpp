/*
 * Checks how music glyphs are mapped to SMuFL code points and how a glyph of a style's font is
 * shifted to sit where the reference glyph sits. The table tests go both ways, from index to code
 * and back. The alignment tests build up in steps: which rule a glyph has, what offset a rule
 * gives for two boxes, and finally symbolOffset, which picks the rule and both boxes by glyph
 * index. The last test covers the decision whether a font counts as SMuFL, which draws on managed
 * styles, document styles and metadata files found through an environment.
 */
#include "base/SMuFLCodeTable.h"
#include "base/ScoreStyleContainer.h"
#include "base/ScoreStyleData.h"
#include "base/SymbolAlignment.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SMuFLCodeTable, EntriesOfEveryKindOfRow)
{
    struct Case { int index; quint16 code; };
    const Case cases[] = {
        { 0, 0x0000 }, { 31, 0x001F }, { 128, 0x0080 }, { 159, 0x009F },   // identity rows
        { 32, 0x0020 }, { 36, 0xE04B }, { 65, 0xE050 }, { 127, 0x007F },
        { 172, 0x00AC }, { 218, 0xE0A4 }, { 225, 0xF43F }, { 255, 0xE889 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SMuFLCodeTable::code(c.index), c.code) << c.index;
    // Indexes outside 0 to 255 give 0, which is also the regular code of index 0, so the result
    // alone does not reveal a bad index.
    EXPECT_EQ(SMuFLCodeTable::code(-1), 0);
    EXPECT_EQ(SMuFLCodeTable::code(256), 0);
}

TEST(SMuFLCodeTable, OndToSMuFLUsesTheLowByte)
{
    // 0xF041 and 0x0041 share the low byte 0x41, which is 65, and entry 65 holds 0xE050.
    EXPECT_EQ(SMuFLCodeTable::ondToSMuFL(QChar(0xF041)).unicode(), 0xE050);
    EXPECT_EQ(SMuFLCodeTable::ondToSMuFL(QChar(0x0041)).unicode(), 0xE050);
    EXPECT_EQ(SMuFLCodeTable::ondToSMuFL(QChar(0xF0DA)).unicode(), 0xE0A4);
    EXPECT_EQ(SMuFLCodeTable::ondToSMuFL(QChar(0xF005)).unicode(), 0x0005);
}

TEST(SMuFLCodeTable, SMuFLToOndIndexFindsTheLowestIndex)
{
    struct Case { quint16 code; int index; };
    const Case cases[] = {
        { 0x0020, 32 }, { 0xE500, 86 }, { 0xE048, 110 }, { 0xE1D3, 160 }, { 0xE1D5, 162 },
        { 0xE0A4, 218 }, { 0xE0A3, 219 }, { 0xE0A2, 220 }, { 0xE050, 65 }, { 0x0000, 0 },
        { 0xE889, 255 }, { 0xE0A5, -1 }, { 0x0041, -1 },
    };
    // A code that is not in the table gives -1. 0x0041 is such a case, since index 65 holds 0xE050
    // and no other entry holds the plain letter.
    for (const Case& c : cases)
        EXPECT_EQ(SMuFLCodeTable::SMuFLToOndIndex(QChar(c.code)), c.index) << std::hex << c.code;
    // Every index is found back unless an earlier one shares its code.
    for (int i = 0; i < 256; ++i)
        EXPECT_LE(SMuFLCodeTable::SMuFLToOndIndex(QChar(SMuFLCodeTable::code(i))), i) << i;
}

TEST(SymbolAlignment, RulesOfTheListedGlyphs)
{
    for (int g : { 67, 69, 80, 81, 82, 83, 84, 86, 87, 205, 207 })
        EXPECT_EQ(SymbolAlignment::rule(g), SymbolAlignment::LeftEdge) << g;
    for (int g : { 65, 88, 89, 90, 206 })
        EXPECT_EQ(SymbolAlignment::rule(g), SymbolAlignment::HorizontalCentre) << g;
    EXPECT_EQ(SymbolAlignment::rule(204), SymbolAlignment::BottomCentre);
    // The lists above name 11 + 5 + 1 = 17 glyphs; the count proves that the remaining 239 use the
    // centre rule, so adding a special glyph means changing this number too.
    int centred = 0;
    for (int g = 0; g < 256; ++g)
        centred += SymbolAlignment::rule(g) == SymbolAlignment::CentreOnCentre;
    EXPECT_EQ(centred, 256 - 17);
}

TEST(SymbolAlignment, OffsetByRule)
{
    // Reference: left 10, top -40, right 29, bottom 9. Style: left 3, top -20, right 16, bottom 4.
    const QRect ref(10, -40, 20, 50);
    // An offset is the reference point minus the style point. QRect's right and bottom lie one
    // below left + width and top + height, so the right edge here is 3 + 14 - 1 = 16 and rule 3
    // gives 29 - 16 = 13. Rules 4 to 6 give the same as rule 0, and rules 7 to 9 move only
    // sideways.
    const QRect sty(3, -20, 14, 25);
    struct Case { int rule; QPoint offset; };
    const Case cases[] = {
        { 0, QPoint(19 - 9, -15 - (-8)) },   // centres (19, -15) and (9, -8)
        { 1, QPoint(7, 5) },
        { 2, QPoint(20 - 10, 5) },           // 19.5 -> 20, 9.5 -> 10
        { 3, QPoint(13, 5) },
        { 4, QPoint(10, -7) }, { 5, QPoint(10, -7) }, { 6, QPoint(10, -7) },
        { 7, QPoint(7, 0) },
        { 8, QPoint(19 - 9, 0) },
        { 9, QPoint(13, 0) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SymbolAlignment::offset(ref, sty, c.rule), c.offset) << c.rule;
}

TEST(SymbolAlignment, CentresOfNegativeBoxes)
{
    // Left -5, right -2: integer centre -3 (truncated), rounded half up -3 (-3.5 -> -3).
    const QRect ref(0, 0, 1, 1);
    // The vertical centre is (-9 - 4) / 2 = -6.5, cut toward zero to -6. Negative boxes matter
    // because truncating and rounding down differ there.
    const QRect sty(-5, -9, 4, 6);    // right -2, bottom -4
    EXPECT_EQ(SymbolAlignment::offset(ref, sty, 0), QPoint(0 - (-3), 0 - (-6)));
    EXPECT_EQ(SymbolAlignment::offset(ref, sty, 8), QPoint(3, 0));
    // Rule 2 takes the bottom edge, -4, for the vertical part and the rounded centre for the
    // horizontal one.
    EXPECT_EQ(SymbolAlignment::offset(ref, sty, 2), QPoint(0 - (-3), 0 - (-4)));
    // -2.5 rounds to -2 for the bottom centre.
    EXPECT_EQ(SymbolAlignment::offset(QRect(0, 0, 1, 1), QRect(-3, 0, 2, 1), 2), QPoint(2, 0));
}

TEST(SymbolAlignment, SymbolOffsetOfAStyle)
{
    // These boxes have their centres at (50, 0) and (35, 0), so an offset that is applied at all
    // comes out as (15, 0).
    QVector<QRect> refBoxes(256, QRect(0, -100, 101, 201));
    QVector<QRect> styBoxes(256, QRect(10, -60, 51, 121));
    ScoreStyleData style;
    // Without the SMuFL flag the boxes must not matter: each glyph stays where it is although the
    // boxes differ.
    style.SMuFL = false;
    for (int g = 0; g < 256; ++g)
        ASSERT_EQ(SymbolAlignment::symbolOffset(style, styBoxes, refBoxes, g), QPoint(0, 0)) << g;

    style.SMuFL = true;
    EXPECT_EQ(SymbolAlignment::symbolOffset(style, styBoxes, refBoxes, 0), QPoint(50 - 35, 0 - 0));
    // Moves the style box down by 40, so its centre is at y = 40. Glyph 0 is centred both ways and
    // gets -40, while glyph 65 is centred only horizontally and keeps 0.
    styBoxes[0] = QRect(10, -20, 51, 121);
    styBoxes[65] = QRect(10, -20, 51, 121);
    EXPECT_EQ(SymbolAlignment::symbolOffset(style, styBoxes, refBoxes, 0), QPoint(15, -40));
    EXPECT_EQ(SymbolAlignment::symbolOffset(style, styBoxes, refBoxes, 65), QPoint(15, 0));
    // Out of range or incomplete tables give no offset.
    EXPECT_EQ(SymbolAlignment::symbolOffset(style, styBoxes, refBoxes, 256), QPoint(0, 0));
    // A reference table with 10 entries is refused even for glyph 0, which it does contain.
    EXPECT_EQ(SymbolAlignment::symbolOffset(style, styBoxes, QVector<QRect>(10), 0), QPoint(0, 0));
}

namespace {

ScoreStyleData symbolAlignmentTestStyle(const QString& font, bool smufl)
{
    ScoreStyleData data;
    data.FontName = font;
    data.SMuFL = smufl;
    return data;
}

} // namespace

TEST(SymbolAlignment, IsSMuFLFont)
{
    QTemporaryDir common;
    QTemporaryDir data;
    ASSERT_TRUE(common.isValid() && data.isValid());
    QProcessEnvironment env;
    // The environment starts empty and names only temporary folders, which keeps fonts installed
    // on the machine from deciding the result.
    env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    env.insert(QStringLiteral("XDG_DATA_DIRS"), data.path());

    ScoreStyleContainer managed;
    managed.append(ScoreStyleNamed(QStringLiteral("Standard"), symbolAlignmentTestStyle(QStringLiteral("zovadav3"), false)));
    managed.append(ScoreStyleNamed(QStringLiteral("Modern"), symbolAlignmentTestStyle(QStringLiteral("Bravura"), true)));
    // Same font as the entry before, in other case and with the flag off; the lookup for bravura
    // is still expected to give true.
    managed.append(ScoreStyleNamed(QStringLiteral("Again"), symbolAlignmentTestStyle(QStringLiteral("bravura"), false)));
    const QList<ScoreStyleData> docs { symbolAlignmentTestStyle(QStringLiteral("Petaluma"), true),
                                       symbolAlignmentTestStyle(QStringLiteral("zovadav3"), true) };

    EXPECT_TRUE(SymbolAlignment::isSMuFLFont(QStringLiteral("bravura"), managed, docs, env));
    EXPECT_TRUE(SymbolAlignment::isSMuFLFont(QStringLiteral("BRAVURA"), managed, docs, env));
    EXPECT_FALSE(SymbolAlignment::isSMuFLFont(QStringLiteral("zovadav3"), managed, docs, env));   // managed first
    EXPECT_TRUE(SymbolAlignment::isSMuFLFont(QStringLiteral("petaluma"), managed, docs, env));
    EXPECT_FALSE(SymbolAlignment::isSMuFLFont(QStringLiteral("Leland"), managed, docs, env));

    // A metadata file in the common folder makes a font SMuFL; a style still decides first.
    env.insert(QStringLiteral("COMMONPROGRAMFILES"), QDir::toNativeSeparators(common.path()));
    for (const QString& font : { QStringLiteral("Leland"), QStringLiteral("zovadav3") }) {
        ASSERT_TRUE(QDir(common.path()).mkpath(QStringLiteral("SMuFL/Fonts/") + font));
        // The metadata file is created empty, so its presence under SMuFL/Fonts/name/name.json is
        // enough. The file object closes it at the end of each pass.
        QFile file(common.path() + QStringLiteral("/SMuFL/Fonts/") + font + QLatin1Char('/') + font + QStringLiteral(".json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(SymbolAlignment::isSMuFLFont(QStringLiteral("Leland"), managed, docs, env));
    EXPECT_FALSE(SymbolAlignment::isSMuFLFont(QStringLiteral("zovadav3"), managed, docs, env));
    // No style and no metadata file names this font yet; the same query turns true further down
    // once the file exists.
    EXPECT_FALSE(SymbolAlignment::isSMuFLFont(QStringLiteral("Sebastian"), managed, docs, env));

    // The user's data folder counts as well.
    ASSERT_TRUE(QDir(data.path()).mkpath(QStringLiteral("SMuFL/Fonts/Sebastian")));
    QFile file(data.path() + QStringLiteral("/SMuFL/Fonts/Sebastian/Sebastian.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(SymbolAlignment::isSMuFLFont(QStringLiteral("Sebastian"), managed, docs, env));
}
