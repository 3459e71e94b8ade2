/*
 * Checks that MusicFontRegistry registers Bravura with Qt, sends the library's own family names to
 * it and measures 256 glyph boxes per family. The fixture tests share one registry and compare its
 * boxes with the font's metadata, then with the reference boxes that SymbolAlignment works from.
 * The static lookups symbolGlyph, symbolRun and symbolText are tested for how they replace a
 * family and a code that cannot be drawn. A separate lifetime test builds registries of its own,
 * because it has to watch one end.
 */
#include "base/MusicFontRegistry.h"
#include "base/SMuFLCodeTable.h"
#include "base/ScoreStyleData.h"
#include "base/SymbolAlignment.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

#include <memory>

// One registry serves the whole suite, so a test may only read from it; a change made in one test
// would be seen by those that run later.
class MusicFontRegistryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registry = std::make_unique<MusicFontRegistry>(); }
    // Ends the registry with the suite. Left to the static pointer, it would live until static
    // destruction, after main has returned.
    static void TearDownTestSuite() { registry.reset(); }

    static std::unique_ptr<MusicFontRegistry> registry;
};

std::unique_ptr<MusicFontRegistry> MusicFontRegistryTest::registry;

TEST_F(MusicFontRegistryTest, RegistersBravuraAndItsMetadata)
{
    // Has to be fatal, since first() below must not be called on an empty list.
    ASSERT_EQ(registry->fontIds().size(), 1);
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(registry->fontIds().first())
                    .contains(QStringLiteral("Bravura")));
    EXPECT_TRUE(registry->metadata().isLoaded());
    EXPECT_EQ(registry->metadata().fontName(), QStringLiteral("Bravura"));
    // Metadata boxes are in staff spaces with y growing downwards: the notehead starts half a
    // space above the baseline (-0.5), is one space high and so ends half a space below it.
    EXPECT_EQ(registry->metadata().glyphBox(QStringLiteral("noteheadBlack")), QRectF(0.0, -0.5, 1.18, 1.0));
    // An unknown glyph name gives a null box instead of an error. The box comparison further down
    // relies on this to catch a misspelt name.
    EXPECT_TRUE(registry->metadata().glyphBox(QStringLiteral("noSuchGlyph")).isNull());
}

TEST_F(MusicFontRegistryTest, OwnFamiliesResolveToBravura)
{
    const QStringList& families = registry->musicFamilies();
    ASSERT_EQ(families.size(), 24);
    EXPECT_EQ(families.first(), QStringLiteral("zovadav3"));
    EXPECT_EQ(families.at(5), QStringLiteral("zovadav alternativ 1"));
    EXPECT_EQ(families.at(6), QStringLiteral("zovadav"));
    EXPECT_EQ(families.last(), QStringLiteral("zovadav-Rhythmusnotation"));
    // The lookup ignores case. Bravura is the target of the substitution, not one of the library's
    // names.
    EXPECT_TRUE(registry->isLibraryFamily(QStringLiteral("ZOVADAV-JAZZY")));
    EXPECT_FALSE(registry->isLibraryFamily(QStringLiteral("Bravura")));

    for (const QString& family : { QStringLiteral("zovadav3"), QStringLiteral("zovadav-Kursiv") }) {
        QFont font(family);
        font.setPixelSize(40);
        // QFontInfo tells which family Qt really matched; QFont::family() would only repeat the
        // name asked for.
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Bravura")) << family.toStdString();
        EXPECT_TRUE(QRawFont::fromFont(font).supportsCharacter(QChar(0xE050))) << family.toStdString();
    }
}

TEST_F(MusicFontRegistryTest, GlyphBoxesMatchTheFontMetadata)
{
    // Glyph index, its SMuFL glyph name.
    struct Case { int index; const char* name; };
    const Case cases[] = {
        { 65, "gClef" }, { 67, "cClef" }, { 69, "fClef" }, { 75, "restQuarter" },
        { 81, "accidentalFlat" }, { 82, "accidentalNatural" }, { 83, "accidentalSharp" },
        { 117, "fermataAbove" }, { 202, "articAccentAbove" },
        { 218, "noteheadBlack" }, { 219, "noteheadHalf" }, { 220, "noteheadWhole" },
    };
    const QVector<QRect> boxes = registry->glyphBoxes(QStringLiteral("Bravura"), true);
    ASSERT_EQ(boxes.size(), 256);
    for (const Case& c : cases) {
        // Scaled to a 1024 pixel font. Four staff spaces make one em, so a space is 256 pixels and
        // the black notehead of 1.18 by 1.0 spaces becomes about 302 by 256.
        const QRectF expected = registry->metadata().glyphPixelBox(QLatin1String(c.name), 1024);
        ASSERT_FALSE(expected.isNull()) << c.name;
        const QRect box = boxes.at(c.index);
        // The measured boxes are whole pixels and the metadata is fractional, hence the tolerance
        // of 2.
        EXPECT_NEAR(box.left(), expected.left(), 2) << c.name;
        EXPECT_NEAR(box.top(), expected.top(), 2) << c.name;
        // The edge is built from left and width because QRect::right() is one less than that sum,
        // while QRectF::right() is the sum itself.
        EXPECT_NEAR(box.left() + box.width(), expected.right(), 2) << c.name;
        EXPECT_NEAR(box.top() + box.height(), expected.bottom(), 2) << c.name;
    }
    // The treble clef reaches 4.392 staff spaces above the baseline.
    EXPECT_NEAR(boxes.at(65).top(), -1124, 1);
    // Blanks and the control characters of the identity rows have no ink.
    for (int i : { 0, 31, 32, 128 })
        EXPECT_TRUE(boxes.at(i).isEmpty()) << i;
}

TEST_F(MusicFontRegistryTest, ReferenceBoxesAreTheBravuraBoxesAndAlignWithoutOffset)
{
    const QVector<QRect> reference = registry->referenceGlyphBoxes();
    const QVector<QRect> bravura = registry->glyphBoxes(QStringLiteral("Bravura"), true);
    ASSERT_EQ(reference.size(), 256);
    EXPECT_EQ(reference, bravura);
    // The own family names measure the same boxes, SMuFL flag or not.
    EXPECT_EQ(registry->glyphBoxes(QStringLiteral("zovadav-jazzy"), false), bravura);

    ScoreStyleData style;
    style.FontName = QStringLiteral("Bravura");
    style.SMuFL = true;
    // Measured against itself the font must need no shift for any glyph, including the blank ones
    // whose boxes are empty.
    for (int g = 0; g < 256; ++g)
        ASSERT_EQ(SymbolAlignment::symbolOffset(style, bravura, reference, g), QPoint(0, 0)) << g;

    // A font that lacks the private-use symbols is measured where it is drawn: Bravura.
    const QVector<QRect> text = registry->glyphBoxes(QStringLiteral("DejaVu Sans"), false);
    EXPECT_EQ(text.at(65), bravura.at(65));
    EXPECT_EQ(registry->glyphBoxes(QStringLiteral("No Such Music Font"), false), bravura);
}

TEST_F(MusicFontRegistryTest, SymbolsNoFontHoldsComeFromBravura)
{
    // Glyph 65 is the treble clef (U+E050), 81 the flat (U+E260); glyph 0 is in no font.
    struct Case
    {
        const char* family;
        bool smufl;
        int index;
        const char* drawnFamily;
        ushort code;
        bool held;   // whether the drawing font has a glyph there
    };
    // Without a SMuFL code a glyph sits at U+F000 plus its index: 81 is 0x51, so U+F051. When the
    // lookup finds a replacement it changes family and code together, here to Bravura and U+E260.
    // Glyph 0 has no replacement and keeps U+F000.
    const Case cases[] = {
        {"", false, 65, "Bravura", 0xE050, true},                     // empty family
        {"zovadav3", false, 65, "Bravura", 0xE050, true},             // the library's own
        {"No Such Music Font", false, 65, "Bravura", 0xE050, true},   // not installed
        {"No Such Music Font", true, 81, "Bravura", 0xE260, true},
        {"DejaVu Sans", false, 65, "Bravura", 0xE050, true},          // a text font lacks the symbol
        {"Bravura", false, 81, "Bravura", 0xE260, true},              // Bravura has nothing at U+F051
        {"Bravura", true, 81, "Bravura", 0xE260, true},               // a SMuFL font that holds it
        {"Bravura", false, 0, "Bravura", 0xF000, false},              // in no font: it stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "'" << c.family << "' " << c.smufl << " " << c.index);
        const MusicFontRegistry::SymbolGlyph glyph =
            MusicFontRegistry::symbolGlyph(QString::fromUtf8(c.family), c.smufl, c.index);
        EXPECT_EQ(glyph.family, QString::fromUtf8(c.drawnFamily));
        EXPECT_EQ(glyph.character.unicode(), c.code);
        QFont font(glyph.family);
        font.setPixelSize(40);
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Bravura"));
        // Glyph 0 is the one case where the drawing font is expected to hold nothing at the
        // returned code.
        EXPECT_EQ(QRawFont::fromFont(font).supportsCharacter(glyph.character), c.held);
    }

    // A text goes to Bravura as a whole when one of its symbols does.
    struct RunCase
    {
        const char* family;
        bool smufl;
        QString text;
        const char* drawnFamily;
        QString drawn;
    };
    // U+F041 and U+F051 are glyphs 65 and 81, the same clef and flat as in the table above.
    const QString clefAndFlat = QString(QChar(0xF041)) + QChar(0xF051);
    const QString bravuraClefAndFlat = QString(QChar(0xE050)) + QChar(0xE260);
    // In the second run only the symbol is translated and the letter "a" passes through. The last
    // two runs already hold a SMuFL code, which must come back unchanged even when the family is
    // replaced.
    const RunCase runs[] = {
        {"DejaVu Sans", false, clefAndFlat, "Bravura", bravuraClefAndFlat},
        {"zovadav3", false, QStringLiteral("a") + QChar(0xF041), "Bravura", QStringLiteral("a") + QChar(0xE050)},
        {"Bravura", true, QString(QChar(0xE050)), "Bravura", QString(QChar(0xE050))},
        {"No Such Music Font", true, QString(QChar(0xE050)), "Bravura", QString(QChar(0xE050))},
    };
    for (const RunCase& r : runs) {
        SCOPED_TRACE(r.family);
        const MusicFontRegistry::SymbolRun run = MusicFontRegistry::symbolRun(QString::fromUtf8(r.family), r.smufl, r.text);
        EXPECT_EQ(run.family, QString::fromUtf8(r.drawnFamily));
        EXPECT_EQ(run.text, r.drawn);
        // symbolText has to agree with the text part of symbolRun for the same input.
        EXPECT_EQ(MusicFontRegistry::symbolText(QString::fromUtf8(r.family), r.smufl, r.text), r.drawn);
    }
}

// Uses plain TEST, so the fixture's shared registry is not alive here and cannot be what keeps the
// font registered.
TEST(MusicFontRegistryLifetimeTest, BravuraStaysRegisteredWhenARegistryEnds)
{
    int id = -1;
    {
        MusicFontRegistry registry;
        ASSERT_EQ(registry.fontIds().size(), 1);
        id = registry.fontIds().first();
    }
    // Items are built without a registry too: the font and the own families' substitution stay.
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Bravura")));
    // A repeated call hands back the existing id instead of adding the font again.
    EXPECT_EQ(MusicFontRegistry::registerMusicFont(), id) << "registered once for the process";
    QFont font(MusicFontRegistry::referenceFamily());
    font.setPixelSize(40);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Bravura"));
    MusicFontRegistry second;
    // A later registry takes over the same id, so the ids do not pile up as registries come and
    // go.
    EXPECT_EQ(second.fontIds(), QVector<int>{id});
}
