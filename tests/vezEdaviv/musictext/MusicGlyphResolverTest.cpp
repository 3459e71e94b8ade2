#include "fontcache/FontRealMetrCache.h"
#include "musictext/MusicGlyphResolver.h"
#include "musictext/MusicText.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the score library: its music-font codes are drawn as plain
// characters of an ordinary font.
VezEdaviv::MusicGlyph musicGlyphTestResolver(const QString& family, QChar character)
{
    if (family == VezEdaviv::MusicText::musicFontFamily() && character == QChar(0xF053))
        return {QStringLiteral("DejaVu Sans"), QLatin1Char('#')};
    return {family, character};
}

QFont musicGlyphTestFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    return font;
}

} // namespace

TEST(toolkit_forms_MusicLabels, GlyphRunsGoThroughTheResolver)
{
    const QString text = QStringLiteral("C") + QChar(0x266F) + QStringLiteral("m7");
    ASSERT_EQ(VezEdaviv::musicGlyphResolver(), nullptr);
    {
        // Without a resolver the code passes unchanged.
        VezEdaviv::MusicText label(musicGlyphTestFont(), text);
        ASSERT_EQ(label.runs().size(), 3);
        EXPECT_EQ(label.drawnRuns().at(1), QString(QChar(0xF053)));
        EXPECT_EQ(label.runFonts().at(1).family(), VezEdaviv::MusicText::musicFontFamily());
        const VezEdaviv::MusicGlyph same = VezEdaviv::resolveMusicGlyph(QStringLiteral("x"), QChar(0xF053));
        EXPECT_EQ(same.family, QStringLiteral("x"));
        EXPECT_EQ(same.character, QChar(0xF053));
    }
    VezEdaviv::setMusicGlyphResolver(&musicGlyphTestResolver);
    VezEdaviv::MusicText label(musicGlyphTestFont(), text);
    VezEdaviv::setMusicGlyphResolver(nullptr);
    ASSERT_EQ(label.runs().size(), 3);
    EXPECT_EQ(label.runs().at(1), QString(QChar(0xF053))); // the code stays the run's
    EXPECT_EQ(label.drawnRuns().at(1), QStringLiteral("#"));
    EXPECT_EQ(label.runFonts().at(1).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(label.runFonts().at(1).pixelSize(), 26);
    EXPECT_EQ(label.drawnRuns().at(0), QStringLiteral("C"));
    // The glyph run is measured as drawn: its ink box, widened by 7 % of the
    // pixel size, lies between the two text runs.
    const QRectF ink = FontRealMetrCache::instance().boundingRect(QStringLiteral("#"), label.runFonts().at(1));
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_GT(label.runPos().at(2).x(), label.runPos().at(1).x() + ink.right());

    // Glyph runs are made once per resolver: with the resolver gone, a new
    // label draws the code again, and installing it again brings its glyph back.
    const VezEdaviv::MusicText plain(musicGlyphTestFont(), text);
    EXPECT_EQ(plain.drawnRuns().at(1), QString(QChar(0xF053)));
    EXPECT_EQ(plain.runFonts().at(1).family(), VezEdaviv::MusicText::musicFontFamily());
    VezEdaviv::setMusicGlyphResolver(&musicGlyphTestResolver);
    const VezEdaviv::MusicText again(musicGlyphTestFont(), text);
    VezEdaviv::setMusicGlyphResolver(nullptr);
    EXPECT_EQ(again.drawnRuns().at(1), QStringLiteral("#"));
    EXPECT_EQ(again.runPos(), label.runPos());
}
