#include "music/MusicLabelGlyphs.h"

#include "base/MusicFontRegistry.h"
#include "fontcache/FontRealMetrCache.h"
#include "musictext/MusicGlyphResolver.h"
#include "musictext/MusicText.h"

#include <gtest/gtest.h>

// The program's chord symbols after the start-up install: the sharp of
// "C♯m7" is drawn and measured as the SMuFL sharp of the library's font.
TEST(toolkit_forms_MusicLabels, TheProgramsChordSymbolsUseTheLibrarysSharp)
{
    MusicFontRegistry registry; // registers the music font, as the library does
    installMusicLabelGlyphs();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    const VezEdaviv::MusicText label(font, QStringLiteral("C") + QChar(0x266F) + QStringLiteral("m7"));
    VezEdaviv::setMusicGlyphResolver(nullptr);

    ASSERT_EQ(label.runs().size(), 3);
    EXPECT_EQ(label.runFonts().at(1).family(), MusicFontRegistry::smuflFamily());
    EXPECT_EQ(label.drawnRuns().at(1), QString(QChar(0xE262)));
    const QRectF ink = FontRealMetrCache::instance().boundingRect(label.drawnRuns().at(1), label.runFonts().at(1));
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_GT(label.bounds().width(), ink.width());
}
