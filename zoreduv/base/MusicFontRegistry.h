#pragma once

#include "base/SMuFLMetadata.h"
#include "zoreduv_global.h"

#include <QRect>
#include <QStringList>
#include <QVector>

class QFont;

// The music fonts of the library. The library draws its symbols with the
// SMuFL font Bravura, which the build compiles into the resources under
// ":/zoreduv/font/" together with its metadata. The family names of the
// library's own music fonts stay known so that older scores resolve: each of
// them is a font substitution of Bravura, and its symbols (U+F000 + glyph
// index) are measured at the SMuFL code points of SMuFLCodeTable.
//
// Construct it after the QApplication exists, on the GUI thread; the library
// singleton owns one. Bravura is registered once for the process, by the
// first registry or by the first glyph resolved to it without one (items are
// built without a library instance too), and stays registered as long as the
// application exists: destroying a registry leaves it in place.
class ZOREDUV_EXPORT MusicFontRegistry
{
public:
    // The family of the reference glyphs and the family the library's own
    // music fonts resolve to.
    static QString referenceFamily();   // "zovadav3"
    static QString smuflFamily();       // "Bravura"
    static constexpr int referencePixelSize = 1024;

    MusicFontRegistry();
    ~MusicFontRegistry();

    MusicFontRegistry(const MusicFontRegistry&) = delete;
    MusicFontRegistry& operator=(const MusicFontRegistry&) = delete;

    // Registers Bravura and points the library's own families at it, once for
    // the process; answers the application font id (-1 without a
    // QGuiApplication or when the font cannot be loaded; a later call tries again).
    static int registerMusicFont();

    // Ids of the registered application fonts (failed registrations are left out).
    const QVector<int>& fontIds() const { return m_fontIds; }
    // Number of font files the registry tried to register.
    static int fontFileCount();

    // The 24 music font families: the six own families, then the 18 names of
    // older scores.
    const QStringList& musicFamilies() const { return m_families; }

    // The 24 music font family names of the library (see musicFamilies).
    static QStringList libraryFamilies();

    // Whether `family` names one of the library's own music fonts (case ignored).
    static bool isLibraryFamily(const QString& family);

    // The metadata of the music font (loaded from the resources).
    const SMuFLMetadata& metadata() const { return m_metadata; }

    // Where symbol i (0 to 255) of a music font is really drawn and measured:
    // a SMuFL font shows it at SMuFLCodeTable::code(i) in its own family, one
    // of the library's own families (whatever its SMuFL flag) as that code of
    // the SMuFL font, any other font at U+F000 + i. A family that is empty or
    // not installed, and a font that lacks the symbol while the SMuFL font
    // holds it, give the SMuFL font's glyph: Qt never gets to pick a font for
    // a music symbol. Style data never changes for this; the substitution
    // lives here only, and glyph boxes, reference boxes and symbol texts all
    // go through it.
    struct SymbolGlyph
    {
        QString family;
        QChar character;
    };
    static SymbolGlyph symbolGlyph(const QString& family, bool smufl, int index);

    // The glyph resolver of music labels (chord symbols with sharps, flats
    // and deltas): a character U+F000 + i of a music font goes where
    // symbolGlyph(family, false, i) puts it; every other character stays.
    // The constructor installs it in the library's copy of the toolkit
    // (the destructor removes it); the program installs it in its own.
    static SymbolGlyph labelGlyph(const QString& family, QChar character);
    // The answer of the glyph resolver the library's own music labels use
    // now (the character unchanged while no registry exists).
    static SymbolGlyph installedLabelGlyph(const QString& family, QChar character);

    // A symbol-font text (code page 42: characters U+F020 to U+F0FF, one per
    // symbol) as it is drawn, in one family: each character becomes the one
    // of symbolGlyph when every symbol stays in the text's family; when one of
    // them goes to the SMuFL font, or the family is not installed, the whole
    // run is drawn with the SMuFL font at the SMuFL code points. Characters
    // outside U+F000..U+F0FF stay.
    struct SymbolRun
    {
        QString family;
        QString text;
    };
    static SymbolRun symbolRun(const QString& family, bool smufl, const QString& text);
    // The text of symbolRun.
    static QString symbolText(const QString& family, bool smufl, const QString& text);

    // The 256 glyph boxes of a music font at pixel size 1024: box i is the
    // tight bounding rectangle of symbolGlyph(family, smufl, i), converted
    // with QRectF::toRect. A symbol neither the font nor the SMuFL font holds
    // gets an empty box.
    QVector<QRect> glyphBoxes(const QString& family, bool smufl) const { return measureGlyphBoxes(family, smufl); }
    // The same measurement for callers without the registry (the fonts must
    // be registered for the music families to resolve).
    static QVector<QRect> measureGlyphBoxes(const QString& family, bool smufl);

    // The boxes of the reference font ("zovadav3").
    QVector<QRect> referenceGlyphBoxes() const;

private:
    QVector<int> m_fontIds;
    QStringList m_families;
    SMuFLMetadata m_metadata;
};
