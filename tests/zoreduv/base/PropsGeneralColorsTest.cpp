/*
 * Covers what the library keeps between runs: the general properties with their named score
 * styles, the colours, and the import of an older settings file. One serialize call both writes
 * and reads, chosen by its last argument, and most tests write to an ini file and read it into a
 * fresh object. The final test works in memory on ScoreStyleContainer, which names, finds and
 * removes styles. Stored values that are missing or out of range must end in usable ones.
 */
#include "base/ScoreStyleContainer.h"
#include "api/Zoreduv.h"
#include "base/ZoreduvColors.h"
#include "base/ZoreduvPropsGeneral.h"
#include "base/ZoreduvStyleRegistry.h"
#include "scoredoc/Score.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fixture object and so a temporary directory of its own, which is removed with
// it; files of one test are never seen by another.
class PropsGeneralColorsTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running without a directory.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString iniPath(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
};

// Equal widths give equal styles and different widths different ones, which the comparisons and
// the search by data rely on. The width also sets a bracket value, 150 for a width of 300, so that
// two arrays have to survive storage.
ScoreStyleData propsTestStyle(int headWidth)
{
    ScoreStyleData style;
    style.FontName = QStringLiteral("Bravura");
    style.SMuFL = true;
    style.HeadWidth[1] = headWidth;
    style.Bracket[17] = headWidth / 2;
    return style;
}

} // namespace

TEST_F(PropsGeneralColorsTest, GeneralPropertiesRoundTripWithStyles)
{
    ZoreduvPropsGeneral props;
    props.styles.append(ScoreStyleNamed(QStringLiteral("Eins"), propsTestStyle(300)));
    props.styles.append(ScoreStyleNamed(QStringLiteral("Zwei"), propsTestStyle(310)));
    props.styles.append(ScoreStyleNamed(QStringLiteral("Drei"), propsTestStyle(320)));
    // Zero-based in memory but stored counting from one, so 2 is written as 3 and read back as 2.
    props.styleID = 2;
    props.backup = true;
    props.autoBkTime = 7;
    props.drawObjStep = 9;
    props.leftRightShift = false;
    props.breathMarkMusicFont = 2;
    props.breathMarkCode = 86;
    props.font = QStringLiteral("DejaVu Serif");
    props.fontSize = 14;
    props.fontItalic = true;
    props.breathSignFont = QStringLiteral("DejaVu Sans");
    props.breathSignFontBold = true;
    props.charSet = 204;
    {
        // The scope ends this QSettings, whose destructor writes pending changes to the file
        // before it is opened again.
        QSettings settings(iniPath("props.ini"), QSettings::IniFormat);
        props.serialize(settings, QStringLiteral("general"), true);
        EXPECT_EQ(settings.value(QStringLiteral("general/styleID")).toInt(), 3);
    }
    QSettings settings(iniPath("props.ini"), QSettings::IniFormat);
    ZoreduvPropsGeneral read;
    read.serialize(settings, QStringLiteral("general"), false);
    // serialize must close every group it opens; otherwise later keys on the same object would
    // land under the wrong prefix.
    EXPECT_TRUE(settings.group().isEmpty());
    ASSERT_EQ(read.styles.count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.styles.name(i), props.styles.name(i));
        EXPECT_EQ(read.styles.data(i), props.styles.data(i));
    }
    EXPECT_EQ(read.styleID, 2);
    EXPECT_TRUE(read.backup);
    EXPECT_EQ(read.autoBkTime, 7);
    EXPECT_EQ(read.drawObjStep, 9);
    EXPECT_FALSE(read.leftRightShift);
    EXPECT_EQ(read.breathMarkMusicFont, 2);
    EXPECT_EQ(read.breathMarkCode, 86);
    EXPECT_EQ(read.font, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(read.fontSize, 14);
    EXPECT_TRUE(read.fontItalic);
    // Bold was left unset while italic was set, so mixing up the two would show here.
    EXPECT_FALSE(read.fontBold);
    EXPECT_EQ(read.breathSignFont, QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(read.breathSignFontBold);
    EXPECT_EQ(read.charSet, 204);

    // Writing empties the style group first: a removed style leaves nothing behind.
    props.styles.clear();
    props.styles.append(ScoreStyleNamed(QStringLiteral("Zwei"), propsTestStyle(310)));
    props.serialize(settings, QStringLiteral("general"), true);
    settings.beginGroup(QStringLiteral("general/scoreStyles"));
    EXPECT_EQ(settings.childGroups(), QStringList({QStringLiteral("Zwei")}));
    settings.endGroup();
}

TEST_F(PropsGeneralColorsTest, GeneralPropertiesReadingClampsAndConverts)
{
    QSettings settings(iniPath("read.ini"), QSettings::IniFormat);
    // The stored 9 means index 8. With only two styles it is limited to the last one, index 1.
    settings.setValue(QStringLiteral("g/styleID"), 9);
    settings.setValue(QStringLiteral("g/scoreStyles/StyleList"), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    // The key may hold a truth value or a number: "true" and "false" become 1 and 0, and 2 is
    // taken as it is.
    const struct {
        const char* stored;
        int mode;
    } modes[] = {{"true", 1}, {"false", 0}, {"2", 2}};
    for (const auto& m : modes) {
        settings.setValue(QStringLiteral("g/BreathMarkMusicFont"), QString::fromLatin1(m.stored));
        ZoreduvPropsGeneral read;
        read.serialize(settings, QStringLiteral("g"), false);
        EXPECT_EQ(read.breathMarkMusicFont, m.mode) << m.stored;
        ASSERT_EQ(read.styles.count(), 2);
        EXPECT_EQ(read.styleID, 1);
        EXPECT_EQ(read.styles.data(0), ScoreStyleData());   // no stored group: defaults
    }
    // Removes the style list but leaves the stored styleID of 9. With no styles the index must
    // become 0, not -1.
    settings.remove(QStringLiteral("g/scoreStyles"));
    ZoreduvPropsGeneral empty;
    empty.serialize(settings, QStringLiteral("g"), false);
    EXPECT_EQ(empty.styles.count(), 0);
    EXPECT_EQ(empty.styleID, 0);
}

TEST_F(PropsGeneralColorsTest, CharacterSets)
{
    const QVector<int> sets = ZoreduvPropsGeneral::charsets();
    ASSERT_EQ(sets.size(), 19);
    EXPECT_EQ(sets.mid(0, 4), QVector<int>({0, 1, 2, 128}));
    // From position 17 of 19 this yields the last two entries.
    EXPECT_EQ(sets.mid(17), QVector<int>({77, 186}));
    EXPECT_EQ(ZoreduvPropsGeneral::charsetStrings().at(7), QStringLiteral("OEM_CHARSET 255"));
}

TEST_F(PropsGeneralColorsTest, ImportFromTheOldSettingsFile)
{
    const QString path = iniPath("zovadav.dat");
    {
        QSettings old(path, QSettings::IniFormat);
        // The first two entries are the music font mode and the character code. The font list
        // below holds family, size, bold and italic in that order.
        old.setValue(QStringLiteral("Defaults/BreathMark"), QStringList({"1", "59", "0", "0"}));
        old.setValue(QStringLiteral("Defaults/Font"), QStringList({"DejaVu Sans", "11", "1", "0"}));
        old.setValue(QStringLiteral("Defaults/CharSet"), 238);
    }
    ZoreduvPropsGeneral props;
    // The old file has no counterpart for the styles and drawObjStep, so the import must leave
    // both as they are.
    props.styles.append(ScoreStyleNamed(QStringLiteral("x"), ScoreStyleData()));
    props.drawObjStep = 5;
    ASSERT_TRUE(props.importZovadavDat(path));
    EXPECT_EQ(props.breathMarkMusicFont, 1);
    EXPECT_EQ(props.breathMarkCode, 59);
    EXPECT_EQ(props.font, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(props.fontSize, 11);
    EXPECT_TRUE(props.fontBold);
    EXPECT_FALSE(props.fontItalic);
    EXPECT_EQ(props.charSet, 238);
    EXPECT_EQ(props.styles.count(), 1);
    EXPECT_EQ(props.drawObjStep, 5);

    // A font list of three entries: false and nothing changed, though the
    // breath mark was valid.
    {
        QSettings old(path, QSettings::IniFormat);
        old.setValue(QStringLiteral("Defaults/BreathMark"), QStringList({"0", "44", "0", "0"}));
        old.setValue(QStringLiteral("Defaults/Font"), QStringList({"DejaVu Serif", "9", "0"}));
    }
    // Kept for the last check, after three refused imports in a row.
    const ZoreduvPropsGeneral before = props;
    EXPECT_FALSE(props.importZovadavDat(path));
    // Still the 59 of the first import, not the 44 now in the file: nothing is assigned until all
    // entries have been checked.
    EXPECT_EQ(props.breathMarkCode, 59);
    EXPECT_EQ(props.font, QStringLiteral("DejaVu Sans"));
    {
        QSettings old(path, QSettings::IniFormat);
        // Now the list has its four entries but the size is not a number, which must be refused as
        // well.
        old.setValue(QStringLiteral("Defaults/Font"), QStringList({"DejaVu Serif", "neun", "0", "0"}));
    }
    EXPECT_FALSE(props.importZovadavDat(path));
    EXPECT_FALSE(props.importZovadavDat(iniPath("missing.dat")));
    EXPECT_EQ(props.fontSize, before.fontSize);
}

TEST_F(PropsGeneralColorsTest, ColoursRoundTripThroughSettings)
{
    ZoreduvColors colors;
    // Stored as alpha, red, green, blue in hexadecimal: 40, 20 and 30 are 28, 14 and 1e, and 10 is
    // 0a, giving #280a141e.
    colors[3] = QColor(10, 20, 30, 40);
    // An invalid colour is a legitimate value and must come back invalid.
    colors[5] = QColor();
    {
        QSettings settings(iniPath("colors.ini"), QSettings::IniFormat);
        colors.serialize(settings, QStringLiteral("colors"), true);
        EXPECT_EQ(settings.value(QStringLiteral("colors/color3")).toString(), QStringLiteral("#280a141e"));
        EXPECT_EQ(settings.value(QStringLiteral("colors/color5")).toString(), QString());
    }
    QSettings settings(iniPath("colors.ini"), QSettings::IniFormat);
    ZoreduvColors read;
    // Set beforehand to show that reading overwrites what the object held.
    read[0] = Qt::black;
    read.serialize(settings, QStringLiteral("colors"), false);
    EXPECT_EQ(read, colors);
    EXPECT_FALSE(read[5].isValid());

    // A number instead of a text, or a missing key, gives that colour's default.
    settings.setValue(QStringLiteral("other/color2"), 12);
    ZoreduvColors other;
    // Entry 2 has a stored number and entry 7 no key at all. Both start as red, so they equal the
    // defaults afterwards only if reading really resets them.
    other[2] = Qt::red;
    other[7] = Qt::red;
    other.serialize(settings, QStringLiteral("other"), false);
    EXPECT_EQ(other, ZoreduvColors());
}

TEST_F(PropsGeneralColorsTest, StyleContainerNamesDocumentStylesAndKeepsFixedOnes)
{
    // Declared first and therefore destroyed last, after the container and the score.
    Zoreduv library;
    ScoreStyleContainer styles;
    ScoreStyleData fixed;
    // The container gets a copy of this fixed style under another name, so it is the data, not the
    // name, that marks the entry as fixed.
    ZoreduvStyleRegistry::getFixedStyle(2, &fixed);
    styles.append(ScoreStyleNamed(QStringLiteral("Mein Stil"), fixed));
    styles.append(ScoreStyleNamed(QStringLiteral("Mein Stil_x"), propsTestStyle(300)));
    styles.append(ScoreStyleNamed(QStringLiteral("mein stil"), propsTestStyle(300)));

    Score score;
    score.layout.style = propsTestStyle(333);
    // "Mein Stil" and "Mein Stil_x" are both taken, so the suffix is added twice. "mein stil" does
    // not count as a clash, since names are case-sensitive.
    styles.appendDocStyle(QStringLiteral("Mein Stil"), score.zoreduvDoc);
    ASSERT_EQ(styles.count(), 4);
    EXPECT_EQ(styles.name(3), QStringLiteral("Mein Stil_x_x"));
    EXPECT_EQ(styles.data(3), score.layout.style);
    // Without a document nothing is appended.
    styles.appendDocStyle(QStringLiteral("neu"), nullptr);
    EXPECT_EQ(styles.count(), 4);

    EXPECT_EQ(styles.indexOfName(QStringLiteral("mein stil")), 2);
    // Entries 1 and 2 hold equal data; the first match is returned.
    EXPECT_EQ(styles.indexOfData(propsTestStyle(300)), 1);
    styles.removeAt(0);   // a fixed style stays
    EXPECT_EQ(styles.count(), 4);
    styles.removeAt(1);
    EXPECT_EQ(styles.count(), 3);
    // An index past the end is ignored.
    styles.removeAt(7);
    EXPECT_EQ(styles.count(), 3);
    // Unlike removeAt, clear drops fixed styles too.
    styles.clear();
    EXPECT_EQ(styles.count(), 0);
}
