/*
 * Follows MusicFontRegistry::installedLabelGlyph through the life of a registry. Before one exists
 * and after it has ended the requested character comes back as it was; in between, the sharp is
 * replaced by its SMuFL counterpart. The test needs a process state in which no other registry is
 * alive.
 */
#include "base/MusicFontRegistry.h"

#include <QFont>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

// Measures the outline at 40 pixels; an empty box means that nothing would be drawn.
QRectF musicLabelGlyphInk(const MusicFontRegistry::SymbolGlyph& glyph)
{
    QFont font(glyph.family);
    font.setPixelSize(40);
    QPainterPath path;
    path.addText(0, 0, font, QString(glyph.character));
    return path.boundingRect();
}

} // namespace

// The library's own music labels: the registry installs the glyph resolver
// in the library's copy of the toolkit while it exists.
TEST(toolkit_forms_MusicLabels, TheLibraryResolvesTheSharpWhileItsRegistryExists)
{
    // U+F053 is U+F000 plus 83.
    const QChar sharpCode(0xF053);
    {
        const MusicFontRegistry::SymbolGlyph before =
            MusicFontRegistry::installedLabelGlyph(QStringLiteral("zovadav3"), sharpCode);
        EXPECT_EQ(before.family, QStringLiteral("zovadav3"));
        EXPECT_EQ(before.character, sharpCode);
    }
    {
        // The inner scope matters: its closing brace destroys the registry, and the last check
        // depends on that.
        MusicFontRegistry registry;
        const MusicFontRegistry::SymbolGlyph glyph =
            MusicFontRegistry::installedLabelGlyph(QStringLiteral("zovadav3"), sharpCode);
        EXPECT_EQ(glyph.family, MusicFontRegistry::smuflFamily());
        EXPECT_EQ(glyph.character, QChar(0xE262)); // the SMuFL sharp
        EXPECT_FALSE(musicLabelGlyphInk(glyph).isEmpty());
        // Ordinary characters stay.
        const MusicFontRegistry::SymbolGlyph plain =
            MusicFontRegistry::installedLabelGlyph(QStringLiteral("Arial"), QLatin1Char('m'));
        EXPECT_EQ(plain.family, QStringLiteral("Arial"));
        EXPECT_EQ(plain.character, QLatin1Char('m'));
    }
    const MusicFontRegistry::SymbolGlyph after = MusicFontRegistry::installedLabelGlyph(QStringLiteral("zovadav3"), sharpCode);
    EXPECT_EQ(after.character, sharpCode);
}
