/*
 * Loads the SMuFL font from the resources and makes the library's own music font names draw with
 * it. The constructor registers font, metadata, family substitutions and the label resolver, and
 * the destructor takes back the resolver and the font. The static lookups turn a family and a
 * symbol index or character into the family and character to draw, with symbolGlyph as the central
 * decision that labels, texts and glyph measuring all use.
 */
#include "core/MusicFontRegistry.h"

#include "core/SMuFLCodeTable.h"

#include "musictext/MusicGlyphResolver.h"

#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>

namespace {

// Adapts labelGlyph to the signature the resolver hook takes. It is a free function so that its
// address can also identify the installed resolver in the destructor.
VezEdaviv::MusicGlyph musicFontRegistryLabelGlyph(const QString& family, QChar character)
{
    const MusicFontRegistry::SymbolGlyph glyph = MusicFontRegistry::labelGlyph(family, character);
    return VezEdaviv::MusicGlyph{glyph.family, glyph.character};
}

} // namespace

QString MusicFontRegistry::referenceFamily()
{
    return QStringLiteral("zovadav3");
}

QString MusicFontRegistry::smuflFamily()
{
    return QStringLiteral("Bravura");
}

// Equals the number of names in the constructor's file list; change both together.
int MusicFontRegistry::fontFileCount()
{
    return 1;
}

MusicFontRegistry::MusicFontRegistry()
{
    const QStringList files { QStringLiteral("Bravura.otf") };
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/zoreduv/font/") + file);
        // Qt answers -1 for a font it cannot load. Such an id is left out, so the destructor
        // removes only fonts that were really added.
        if (id >= 0)
            m_fontIds.append(id);
    }
    qDebug() << "Fonts geladen:" << m_fontIds.size() << "/" << files.size();

    m_metadata.load(QStringLiteral(":/zoreduv/font/bravura_metadata.json"));

    m_families = libraryFamilies();

    // The own music fonts are not installed: every family resolves to the
    // SMuFL font. Substitutions do not chain, so each name points at it directly.
    for (const QString& family : qAsConst(m_families)) {
        if (!QFont::substitutes(family).contains(smuflFamily()))
            QFont::insertSubstitution(family, smuflFamily());
    }

    // The library's music labels draw their glyphs with the SMuFL font.
    VezEdaviv::setMusicGlyphResolver(&musicFontRegistryLabelGlyph);
}

MusicFontRegistry::~MusicFontRegistry()
{
    // Clears the hook only while it still points at this function, so a resolver installed by
    // someone else stays in place.
    if (VezEdaviv::musicGlyphResolver() == &musicFontRegistryLabelGlyph)
        VezEdaviv::setMusicGlyphResolver(nullptr);
    for (int id : qAsConst(m_fontIds))
        QFontDatabase::removeApplicationFont(id);
}

// The one list behind both the font substitutions and isLibraryFamily. A name left out here would
// be treated as a foreign font in both places.
QStringList MusicFontRegistry::libraryFamilies()
{
    QStringList families {
        QStringLiteral("zovadav3"), QStringLiteral("zovadav-Früherziehung"),
        QStringLiteral("zovadav-jazzy"), QStringLiteral("zovadav-Kirchenlied"),
        QStringLiteral("zovadav-Renaissance"), QStringLiteral("zovadav alternativ 1")
    };
    const QStringList older {
        QStringLiteral("zovadav"), QStringLiteral("zovadav-Meisterwerk"),
        QStringLiteral("zovadav-Engraver"), QStringLiteral("zovadavMittelalter"),
        QStringLiteral("zovadav-Kursiv"), QStringLiteral("zovadav-ExtremRund"),
        QStringLiteral("zovadav-Handschriftlich"), QStringLiteral("zovadav-1800"),
        QStringLiteral("zovadav-1900"), QStringLiteral("zovadav-20thCentury"),
        QStringLiteral("zovadav3-invertiert"), QStringLiteral("zovadav-Sommer"),
        QStringLiteral("zovadav-XMas"), QStringLiteral("zovadav-Neujahr"),
        QStringLiteral("zovadav-Psalmodie"), QStringLiteral("zovadav-Liebeslied"),
        QStringLiteral("zovadav-Jazzakkord"), QStringLiteral("zovadav-Rhythmusnotation")
    };
    families += older;
    return families;
}

bool MusicFontRegistry::isLibraryFamily(const QString& family)
{
    // Built once, on the first call. The comparison ignores letter case, so "ZOVADAV3" counts as a
    // library family too.
    static const QStringList families = libraryFamilies();
    return families.contains(family, Qt::CaseInsensitive);
}

// The family is tested before the smufl flag, so a library family gets the SMuFL font whatever the
// flag says. Other families keep their name and take the code from the table if flagged, or from
// 0xF000 to 0xF0FF if not. Only the low byte of the index counts: for an unflagged foreign font,
// 0x141 becomes 0x41 and gives 0xF041.
MusicFontRegistry::SymbolGlyph MusicFontRegistry::symbolGlyph(const QString& family, bool smufl, int index)
{
    const int i = index & 0xFF;
    if (isLibraryFamily(family))
        return SymbolGlyph { smuflFamily(), QChar(SMuFLCodeTable::code(i)) };
    if (smufl)
        return SymbolGlyph { family, QChar(SMuFLCodeTable::code(i)) };
    return SymbolGlyph { family, QChar(ushort(0xF000 + i)) };
}

MusicFontRegistry::SymbolGlyph MusicFontRegistry::labelGlyph(const QString& family, QChar character)
{
    // Only 0xF000 to 0xF0FF are symbol codes: 0xF041 is looked up as index 0x41, while a plain
    // 0x0041 passes through with its family.
    if ((character.unicode() & 0xFF00) == 0xF000)
        return symbolGlyph(family, false, character.unicode() & 0xFF);
    return SymbolGlyph{family, character};
}

// Asks the resolver installed at the moment instead of calling labelGlyph, so the answer follows a
// replaced resolver.
MusicFontRegistry::SymbolGlyph MusicFontRegistry::installedLabelGlyph(const QString& family, QChar character)
{
    const VezEdaviv::MusicGlyph glyph = VezEdaviv::resolveMusicGlyph(family, character);
    return SymbolGlyph{glyph.family, glyph.character};
}

// Replaces symbol codes one for one, so length and positions stay the same. Only the text is
// returned; the matching family has to come from symbolGlyph with the same family and flag.
QString MusicFontRegistry::symbolText(const QString& family, bool smufl, const QString& text)
{
    QString drawn = text;
    for (int k = 0; k < drawn.size(); ++k) {
        const ushort c = drawn.at(k).unicode();
        if ((c & 0xFF00) == 0xF000)
            drawn[k] = symbolGlyph(family, smufl, c & 0xFF).character;
    }
    return drawn;
}

QVector<QRect> MusicFontRegistry::measureGlyphBoxes(const QString& family, bool smufl)
{
    // The family does not depend on the index, so index 0 serves for all glyphs.
    const QString drawnFamily = symbolGlyph(family, smufl, 0).family;
    QFont font(drawnFamily);
    font.setPixelSize(referencePixelSize);
    const QRawFont raw = QRawFont::fromFont(font);

    QVector<QRect> boxes(SMuFLCodeTable::glyphCount);
    // Without a usable font the caller still gets a vector of full length, filled with null
    // rectangles.
    if (!raw.isValid()) {
        qWarning() << "MusicFontRegistry::glyphBoxes(): font not available:" << family;
        return boxes;
    }
    for (int i = 0; i < SMuFLCodeTable::glyphCount; ++i) {
        const QChar c = symbolGlyph(family, smufl, i).character;
        const QVector<quint32> glyphs = raw.glyphIndexesForString(QString(c));
        // Glyph index 0 is the font's "missing glyph" shape. Skipping it leaves a null rectangle
        // instead of the box of a placeholder.
        if (glyphs.size() != 1 || glyphs.first() == 0)
            continue;
        boxes[i] = raw.pathForGlyph(glyphs.first()).boundingRect().toRect();
    }
    return boxes;
}

QVector<QRect> MusicFontRegistry::referenceGlyphBoxes() const
{
    // The false flag does not matter here, because the reference family is a library family and
    // resolves to the SMuFL font anyway.
    return glyphBoxes(referenceFamily(), false);
}
