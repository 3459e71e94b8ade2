/*
 * Checks the font registry against the Bravura font and its metadata: the font is registered, the
 * library's own family names lead to it, and the measured symbol boxes agree with the published
 * ones. One registry serves all the tests, which only query it, so their order does not matter.
 * The boxes come as a vector of 256, indexed by symbol number.
 */
#include "core/MusicFontRegistry.h"
#include "core/SMuFLCodeTable.h"
#include "core/ScoreStyleData.h"
#include "core/SymbolAlignment.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>

#include <gtest/gtest.h>

#include <memory>

// The registry is built once for the whole suite and is null outside SetUpTestSuite and
// TearDownTestSuite.
class MusicFontRegistryTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { registry = std::make_unique<MusicFontRegistry>(); }
    // Released here rather than with the static objects at program exit, when the Qt application
    // may already be gone.
    static void TearDownTestSuite() { registry.reset(); }

    static std::unique_ptr<MusicFontRegistry> registry;
};

std::unique_ptr<MusicFontRegistry> MusicFontRegistryTest::registry;

TEST_F(MusicFontRegistryTest, RegistersBravuraAndItsMetadata)
{
    // ASSERT, because first() below needs an entry.
    ASSERT_EQ(registry->fontIds().size(), 1);
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(registry->fontIds().first())
                    .contains(QStringLiteral("Bravura")));
    EXPECT_TRUE(registry->metadata().isLoaded());
    EXPECT_EQ(registry->metadata().fontName(), QStringLiteral("Bravura"));
    // The box is in staff spaces with y growing downwards: the notehead is 1.18 wide and reaches
    // half a space above and below the baseline.
    EXPECT_EQ(registry->metadata().glyphBox(QStringLiteral("noteheadBlack")), QRectF(0.0, -0.5, 1.18, 1.0));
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
    // The check ignores upper and lower case, and Bravura itself does not count as one of the
    // library's families.
    EXPECT_TRUE(registry->isLibraryFamily(QStringLiteral("ZOVADAV-JAZZY")));
    EXPECT_FALSE(registry->isLibraryFamily(QStringLiteral("Bravura")));

    for (const QString& family : { QStringLiteral("zovadav3"), QStringLiteral("zovadav-Kursiv") }) {
        QFont font(family);
        font.setPixelSize(40);
        // QFontInfo reports the font really used, not the one asked for, so it shows that the
        // substitution works.
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Bravura")) << family.toStdString();
        // U+E050 is the SMuFL code of the G clef. It lies in the private use area, which ordinary
        // text fonts do not fill with clefs.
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
        // SMuFL fonts have four staff spaces to the em, so at 1024 pixels one space is 256 pixels
        // and the black notehead is about 1.18 * 256 = 302 wide.
        const QRectF expected = registry->metadata().glyphPixelBox(QLatin1String(c.name), 1024);
        ASSERT_FALSE(expected.isNull()) << c.name;
        const QRect box = boxes.at(c.index);
        // The measured box has whole pixels and the expected one fractions, hence the tolerance.
        EXPECT_NEAR(box.left(), expected.left(), 2) << c.name;
        EXPECT_NEAR(box.top(), expected.top(), 2) << c.name;
        // Not box.right(), which for a QRect is left + width - 1, while QRectF::right() is left +
        // width.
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
    // Measured against itself, no symbol may be shifted. The loop stops at the first one that is.
    for (int g = 0; g < 256; ++g)
        ASSERT_EQ(SymbolAlignment::symbolOffset(style, bravura, reference, g), QPoint(0, 0)) << g;

    // A font that lacks the private-use symbols gives empty boxes there.
    const QVector<QRect> text = registry->glyphBoxes(QStringLiteral("DejaVu Sans"), false);
    EXPECT_TRUE(text.at(65).isEmpty());
}
