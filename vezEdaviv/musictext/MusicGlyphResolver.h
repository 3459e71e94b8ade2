#pragma once

#include <QChar>
#include <QString>

namespace VezEdaviv {

// Where a music-font character is really drawn: the family and character of
// the font that holds it.
struct MusicGlyph
{
    QString family;
    QChar character;
};

// The one glyph resolver of the toolkit: family and character in, font family
// and character out. The score library draws its own music fonts' codes
// (U+F000 + i) with its SMuFL font; the toolkit does not know the library, so
// the library installs its resolver when its font registry is created, and
// the program installs the library's at start-up. Each deliverable carrying
// the toolkit has its own resolver. GUI thread only.
using MusicGlyphResolver = MusicGlyph (*)(const QString& family, QChar character);

// Null removes the resolver.
void setMusicGlyphResolver(MusicGlyphResolver resolver);
MusicGlyphResolver musicGlyphResolver();
// The installed resolver's answer; without one the input unchanged.
MusicGlyph resolveMusicGlyph(const QString& family, QChar character);

} // namespace VezEdaviv
