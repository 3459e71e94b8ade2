/*
 * Adapts the font registry's label glyph lookup to the score library's resolver type and registers
 * it as a plain function pointer without state.
 */
#include "music/MusicLabelGlyphs.h"

#include "base/MusicFontRegistry.h"
#include "musictext/MusicGlyphResolver.h"

namespace {

VezEdaviv::MusicGlyph musicLabelGlyph(const QString& family, QChar character)
{
    const MusicFontRegistry::SymbolGlyph glyph = MusicFontRegistry::labelGlyph(family, character);
    return VezEdaviv::MusicGlyph{glyph.family, glyph.character};
}

} // namespace

void installMusicLabelGlyphs()
{
    VezEdaviv::setMusicGlyphResolver(&musicLabelGlyph);
}
