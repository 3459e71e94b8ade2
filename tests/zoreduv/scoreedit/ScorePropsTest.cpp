/*
 * Checks the defaults, comparison operators and small lookup functions of the option and style
 * records. Most of the tests work on plain values: they change one field, expect inequality, and
 * reset by assignment before the next change. The keyboard tests also go through a real INI file,
 * held by a helper that owns the temporary folder and the settings object. One test draws an icon,
 * so it needs Qt's GUI side to be running.
 */
#include "base/ClavAlteration.h"
#include "base/ScoreChangePlacementParams.h"
#include "base/ScoreCollisionOptions.h"
#include "base/ScoreDivisionParams.h"
#include "base/ScoreStyleContainer.h"
#include "base/ZoreduvColors.h"
#include "base/ZoreduvPropsGeneral.h"
#include "scoreedit/props/ScorePropsAutoPlacement.h"
#include "scoreedit/props/ScorePropsEditOptions.h"
#include "scoreedit/props/ScorePropsPageSetup.h"
#include "scoreedit/props/ScorePropsScoreSlurTie.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A settings object on an INI file in a temporary folder.
class IniSettings
{
public:
    // m_path is computed from m_dir, which works because members are initialised in the order of
    // their declaration, with m_dir first.
    IniSettings() : m_path(m_dir.filePath("settings.ini")) { reopen(); }
    QSettings *operator->() { return m_settings.get(); }
    QSettings *get() { return m_settings.get(); }
    // Writes everything out and reads the file afresh.
    void reopen()
    {
        // The pointer is still null on the first call, which comes from the constructor.
        if (m_settings)
            m_settings->sync();
        // The new object is created before reset destroys the old one, so pending values must have
        // been synced by then.
        m_settings.reset(new QSettings(m_path, QSettings::IniFormat));
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    // Declared last and so destroyed first: QSettings writes its remaining changes while the
    // folder still exists.
    std::unique_ptr<QSettings> m_settings;
};

// Spells out the major pattern on, off, on, on, off by hand, so the preset is not tested against
// itself.
bool isMajor(const ClavAlteration &c)
{
    return c.sharp[0] && !c.sharp[1] && c.sharp[2] && c.sharp[3] && !c.sharp[4];
}

} // namespace

// A new object already holds the major preset, while the minor preset turns every entry on. They
// differ in entries 1 and 4.
TEST(ClavAlterationTest, PresetsAndEquality)
{
    ClavAlteration c;
    EXPECT_TRUE(isMajor(c));
    ClavAlteration major;
    major.setMinor();
    EXPECT_NE(c, major);
    for (bool s : major.sharp)
        EXPECT_TRUE(s);
    major.setMajor();
    EXPECT_EQ(c, major);
}

// The last argument of serialize picks the direction: true stores, false loads. Five entries are
// written, under the keys sharp0 to sharp4 inside the given group.
TEST(ClavAlterationTest, SettingsRoundTrip)
{
    IniSettings settings;
    ClavAlteration stored;
    // Swapping entries 1 and 2 of the major pattern gives on, on, off, on, off, which equals
    // neither preset. A load that fell back on a preset would therefore be noticed.
    stored.sharp[1] = true;
    stored.sharp[2] = false;
    stored.serialize(settings.get(), QStringLiteral("zoreduv/keyboard"), true);
    settings.reopen();

    EXPECT_TRUE(settings->value(QStringLiteral("zoreduv/keyboard/sharp1")).toBool());
    EXPECT_FALSE(settings->value(QStringLiteral("zoreduv/keyboard/sharp2")).toBool());
    EXPECT_TRUE(settings->contains(QStringLiteral("zoreduv/keyboard/sharp4")));
    EXPECT_FALSE(settings->contains(QStringLiteral("zoreduv/keyboard/sharp5")));

    ClavAlteration loaded;
    // Starts from a different state, so equality below can only come from the values read.
    loaded.setMinor();
    loaded.serialize(settings.get(), QStringLiteral("zoreduv/keyboard"), false);
    EXPECT_EQ(loaded, stored);
    EXPECT_TRUE(settings->group().isEmpty());   // the group is closed again
}

// Loading replaces the whole object: a key that is absent takes its value from the major preset,
// whatever the object held before.
TEST(ClavAlterationTest, MissingKeysLoadTheMajorPreset)
{
    IniSettings settings;
    // Entry 4 is off in the major preset, so finding it on after loading proves that the file was
    // read.
    settings->setValue(QStringLiteral("g/sharp4"), true);   // one key present
    ClavAlteration loaded;
    loaded.setMinor();
    loaded.serialize(settings.get(), QStringLiteral("empty"), false);
    EXPECT_TRUE(isMajor(loaded));

    loaded.setMinor();
    loaded.serialize(settings.get(), QStringLiteral("g"), false);
    EXPECT_TRUE(loaded.sharp[4]);
    EXPECT_FALSE(loaded.sharp[1]);   // from the major preset, not from the minor one held before
}

TEST(ZoreduvColorsTest, DefaultsAndEquality)
{
    ZoreduvColors c;
    EXPECT_EQ(c[0], QColor(255, 255, 255));
    EXPECT_EQ(c[1], QColor(192, 192, 192));
    EXPECT_EQ(c[3], QColor(192, 192, 192));
    EXPECT_EQ(c[4], QColor(87, 153, 0));
    EXPECT_EQ(c[9], QColor(0, 221, 225));
    for (int i = 0; i < ZoreduvColors::NCOLORS; ++i)
        EXPECT_EQ(c[i].alpha(), 255);

    ZoreduvColors d(c);
    EXPECT_EQ(c, d);
    // Writing through the index operator changes the copy alone; c keeps its own colour 7.
    d[7] = Qt::black;
    EXPECT_NE(c, d);
    EXPECT_EQ(c[7], QColor(255, 234, 0));
}

// autoBkTime is 1 although autoBackup is off, so the interval can't be used to tell whether
// automatic backup is on.
TEST(ZoreduvPropsGeneralTest, Defaults)
{
    ZoreduvPropsGeneral p;
    EXPECT_EQ(p.font, QStringLiteral("Times New Roman"));
    EXPECT_EQ(p.breathSignFont, QStringLiteral("Times New Roman"));
    EXPECT_EQ(p.fontSize, 12);
    EXPECT_EQ(p.breathSignFontSize, 12);
    EXPECT_EQ(p.breathMarkCode, 44);
    EXPECT_FALSE(p.backup);
    EXPECT_FALSE(p.autoBackup);
    EXPECT_EQ(p.autoBkTime, 1);
    EXPECT_EQ(p.drawObjStep, 16);
    EXPECT_TRUE(p.leftRightShift);
    EXPECT_EQ(p.styles.count(), 0);
    EXPECT_EQ(p.styleID, 0);
}

TEST(ScoreStyleTest, DataDefaultsAndComparison)
{
    ScoreStyleData d;
    EXPECT_TRUE(d.FontName.isEmpty());
    EXPECT_FALSE(d.SMuFL);
    EXPECT_EQ(d.NoteSpaces[2], 43);
    EXPECT_EQ(d.HeadWidth[0], 512);
    EXPECT_EQ(d.LineWidth[1], 21);
    EXPECT_EQ(d.LegerLineJutOut, 10);
    EXPECT_EQ(d.yStemDown[1], -43);
    EXPECT_EQ(d.xStemUp[0], 307);
    EXPECT_EQ(d.Bracket[0], -16);
    EXPECT_EQ(d.Bracket[11], -48);
    EXPECT_EQ(d.Bracket[17], -4);

    ScoreStyleData e = d;
    EXPECT_EQ(d, e);
    // Changes a high index to show that the comparison does not stop at the first entries of the
    // array.
    e.Bracket[17] = 0;
    EXPECT_NE(d, e);
    e = d;
    e.FontName = QStringLiteral("a");
    d.FontName = QStringLiteral("A");
    EXPECT_NE(d, e);   // case-sensitive
}

// The container holds its styles by value. Searches return the first match or -1, and names are
// compared with case, so "fett" does not find "Fett".
TEST(ScoreStyleTest, ContainerValueSemantics)
{
    ScoreStyleData bold;
    bold.LineWidth[0] = 30;
    ScoreStyleContainer c;
    c.append(ScoreStyleNamed(QStringLiteral("Standard"), ScoreStyleData()));
    c.append(ScoreStyleNamed(QStringLiteral("Fett"), bold));
    // Inserting at 0 pushes the others back, which puts "Standard" at 1 and "Fett" at 2.
    c.insert(0, ScoreStyleNamed(QStringLiteral("Erste"), ScoreStyleData()));
    ASSERT_EQ(c.count(), 3);
    EXPECT_EQ(c.name(0), QStringLiteral("Erste"));
    EXPECT_EQ(c.indexOfName(QStringLiteral("Fett")), 2);
    EXPECT_EQ(c.indexOfName(QStringLiteral("fett")), -1);
    EXPECT_EQ(c.indexOfData(bold), 2);
    // "Erste" and "Standard" hold equal data; the lower index, 0, is returned.
    EXPECT_EQ(c.indexOfData(ScoreStyleData()), 0);

    c.swap(0, 2);
    EXPECT_EQ(c.name(0), QStringLiteral("Fett"));
    EXPECT_EQ(c.data(0), bold);

    ScoreStyleContainer copy = c;
    // data() gives access to the stored style itself, so this write reaches the copy. The original
    // must still show 30.
    copy.data(0).LineWidth[0] = 99;
    EXPECT_EQ(c.data(0).LineWidth[0], 30);

    ScoreStyleContainer moved = std::move(copy);
    EXPECT_EQ(moved.count(), 3);
    EXPECT_EQ(copy.count(), 0);   // NOLINT(bugprone-use-after-move): moving leaves it empty
    c.clear();
    EXPECT_EQ(c.count(), 0);
}

// setNewDoc does two things: it puts the settings back to their defaults and raises the version to
// the current one. A merely constructed record stays at version 1, and the version takes part in
// the comparison, so the two differ even with equal settings.
TEST(ScorePropsAutoPlacementTest, NewDocumentVersion)
{
    ScorePropsAutoPlacement def;
    ScorePropsAutoPlacement fresh;
    fresh.setNewDoc();
    EXPECT_EQ(def.general.version, 1);
    EXPECT_EQ(fresh.general.version, ScorePropsAPGeneral::_CURR_VERSION);
    EXPECT_NE(def, fresh);
    EXPECT_EQ(def.breathmark, fresh.breathmark);
    EXPECT_EQ(fresh.breathmark.distY, 2);
    EXPECT_TRUE(fresh.breathmark.liftToNextNote);

    // A changed distance does not survive: the second call brings 5 back to 2.
    fresh.breathmark.distY = 5;
    fresh.setNewDoc();
    EXPECT_EQ(fresh.breathmark.distY, 2);

    // Once the version is 2 as well, nothing else separates the records, which also fixes the
    // current version at 2.
    def.general.version = 2;
    EXPECT_EQ(def, fresh);
    def.breathmark.liftToNextNote = false;
    EXPECT_NE(def, fresh);
}

TEST(ScorePropsEditOptionsTest, Equality)
{
    ScorePropsEditOptions a;
    ScorePropsEditOptions b;
    EXPECT_FALSE(a.useAutoPlacement);
    EXPECT_FALSE(a.resolveStaveCollisions);
    EXPECT_EQ(a, b);
    b.resolveStaveCollisions = true;
    EXPECT_NE(a, b);
}

// Slur and tie shapes each start as three presets, with shape i reporting preset i.
TEST(ScorePropsScoreSlurTieTest, PresetsAndEquality)
{
    ScorePropsScoreSlurTie a;
    ScorePropsScoreSlurTie b;
    EXPECT_FALSE(a.mayMoveTowardsHead);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.slurShapes[i].presetInd(), i);
        EXPECT_EQ(a.tieShapes[i].presetInd(), i);
    }
    EXPECT_EQ(a, b);

    b.tieShapes[1].dotWidth = 50;
    EXPECT_NE(a, b);
    // Assigning a again removes the previous difference; otherwise the next inequality would hold
    // even if its own field were not compared.
    b = a;
    b.slurShapes[2].endWidth = 1;
    EXPECT_NE(a, b);
    b = a;
    b.mayMoveTowardsHead = true;
    EXPECT_NE(a, b);
}

// A kind counts as automatic only if its change flag is set and its placement is low enough: 0 or
// 1 for objects, but only 0 for lyrics. Placement 1 for both therefore gives true for objects and
// false for lyrics.
TEST(ScoreChangePlacementParamsTest, Predicates)
{
    struct Case
    {
        bool changeObjects;
        int objPlacement;
        bool changeLyrics;
        int lyricsPlacement;
        bool objAuto;
        bool lyricsAuto;
    };
    const Case cases[] = {
        {true, 0, true, 0, true, true},     // defaults
        {true, 2, true, 1, false, false},   // all manual
        {true, 1, true, 1, true, false},    // semi-automatic counts as automatic
        {false, 0, false, 0, false, false}, // nothing changed
        {false, 0, true, 0, false, true},
    };
    for (const Case &c : cases) {
        ScoreChangePlacementParams p;
        p.changeObjects = c.changeObjects;
        p.objPlacement = c.objPlacement;
        p.changeLyrics = c.changeLyrics;
        p.lyricsPlacement = c.lyricsPlacement;
        EXPECT_EQ(p.isObjAuto(), c.objAuto);
        EXPECT_EQ(p.isLyricsAuto(), c.lyricsAuto);
        // The combined predicate must be the plain "or" of the two, which the rows test with both,
        // one and neither set.
        EXPECT_EQ(p.isAnyAuto(), c.objAuto || c.lyricsAuto);
    }
    ScoreChangePlacementParams def;
    EXPECT_TRUE(def.adjustHint);
    EXPECT_TRUE(def.keepNoAdjustSlurs);
    EXPECT_TRUE(def.resetLyricsSide);
}

TEST(ScoreDivisionParamsTest, Defaults)
{
    ScoreDivisionParams p;
    EXPECT_EQ(p.mode, 0);
    EXPECT_EQ(p.nBars, 4);
    EXPECT_TRUE(p.mergeRests);
    EXPECT_TRUE(p.justify);
    EXPECT_FALSE(p.keepEmptyVoices);
}

// Objects have three placement colours and lyrics two. Lyrics entry 1 shares its colour with
// object entry 2, as both stand for manual placement. An index outside the range gives an invalid
// colour rather than a neighbouring entry.
TEST(ScoreCollisionOptionsTest, DefaultsLookupAndIcons)
{
    ScoreCollisionOptions o;
    EXPECT_FALSE(o.colorObjPlacement);
    EXPECT_EQ(o.objPlacementColors[1], QColor(2, 128, 205));
    EXPECT_EQ(o.lyricsPlacementColors[0], o.objPlacementColors[0]);
    EXPECT_EQ(o.lyricsPlacementColors[1], o.objPlacementColors[2]);
    EXPECT_EQ(o.collisionHighlightColors[2], QColor(235, 70, 85, 64));

    // Compares addresses, not colours: the lookup returns a reference to the stored entry, so
    // callers can change the option through it.
    EXPECT_EQ(&o.rcolForObjPlacement(2), &o.objPlacementColors[2]);
    EXPECT_FALSE(o.rcolForObjPlacement(3).isValid());
    EXPECT_FALSE(o.rcolForLyricsPlacement(2).isValid());
    // Writing to the shared invalid colour does not leak into the next lookup.
    o.rcolForObjPlacement(-1) = Qt::red;
    EXPECT_FALSE(o.rcolForLyricsPlacement(-1).isValid());

    ScoreCollisionOptions p = o;
    EXPECT_EQ(o, p);
    // Writes through the reference into p, whose colours are separate from those of o.
    p.rcolForLyricsPlacement(1) = Qt::blue;
    EXPECT_NE(o, p);

    // Pixmaps need a running QGuiApplication. The centre must carry the placement colour, while
    // the area near the corner stays fully transparent.
    const QImage image = o.iconForObjPlacement(0).pixmap(128, 128).toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(64, 64), QColor(78, 135, 0));
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
}

// landscape starts at -1 and not at 0, so testing it as a plain truth value would read the default
// as true.
TEST(ScorePropsPageSetupTest, Defaults)
{
    ScorePropsPageSetup p;
    EXPECT_EQ(p.firstPage, 0);
    EXPECT_EQ(p.landscape, -1);
    EXPECT_EQ(p.paperWidth, 0.0);
    for (int m : p.margins)
        EXPECT_EQ(m, 0);
}
