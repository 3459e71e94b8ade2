#include "musictext/MusicGlyphResolver.h"

namespace {

// Internal linkage: the program's and the library's copies stay apart.
VezEdaviv::MusicGlyphResolver musicGlyphResolverInstalled = nullptr;

} // namespace

namespace VezEdaviv {

void setMusicGlyphResolver(MusicGlyphResolver resolver)
{
    musicGlyphResolverInstalled = resolver;
}

MusicGlyphResolver musicGlyphResolver()
{
    return musicGlyphResolverInstalled;
}

MusicGlyph resolveMusicGlyph(const QString& family, QChar character)
{
    if (musicGlyphResolverInstalled)
        return musicGlyphResolverInstalled(family, character);
    return MusicGlyph{family, character};
}

} // namespace VezEdaviv
