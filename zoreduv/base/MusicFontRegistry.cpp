/*
 * Decides which font and which character really draw a music symbol, and measures the result.
 * symbolGlyph is the centre: labels, symbol texts and glyph boxes go through it, and it makes sure
 * the SMuFL font is registered before it looks at a family. What a foreign family holds is
 * measured once by familyGlyphs and kept in a cache shared by the whole process. Registration and
 * cache have a mutex each; registration takes the cache mutex while holding its own, so code
 * holding the cache mutex must not call registerMusicFont.
 */
#include "base/MusicFontRegistry.h"

#include "base/SMuFLCodeTable.h"

#include "musictext/MusicGlyphResolver.h"

#include <QBitArray>
#include <QDebug>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QPainterPath>
#include <QRawFont>

#include <atomic>

namespace {

// The process's one registration of the SMuFL font.
QRecursiveMutex& registrationMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}
// -1 until registration succeeds. Atomic so that registerMusicFont can test it without taking the
// mutex.
std::atomic<int> s_musicFontId{-1};

// What a font family holds of the symbol glyphs: whether it is installed
// (or registered) at all, and which of the 256 symbols it has at the code
// symbolGlyph would use in it. Kept per family and SMuFL flag; cleared when
// the SMuFL font is registered.
struct FamilyGlyphs
{
    bool installed = false;
    // One bit per symbol index; all bits stay clear for a family that is not installed.
    QBitArray held;
};

QMutex& familyCacheMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, FamilyGlyphs>& familyCache()
{
    static QHash<QString, FamilyGlyphs> cache;
    return cache;
}

void clearFamilyCache()
{
    // Needed because a family measured while the SMuFL font was missing may be recorded as not
    // installed, although its substitution resolves later.
    QMutexLocker lock(&familyCacheMutex());
    familyCache().clear();
}

quint16 ownSymbolCode(bool smufl, int i)
{
    // Symbol 0x4A of a font without the SMuFL flag is at U+F04A; with the flag the code comes from
    // the table.
    return smufl ? SMuFLCodeTable::code(i) : quint16(0xF000 + i);
}

bool familyInstalled(const QString& family)
{
    const QFontDatabase database;
    if (database.hasFamily(family))
        return true;
    // The database knows real families only, so a name that exists just as a substitution has to
    // be looked up through its substitutes.
    for (const QString& substitute : QFont::substitutes(family)) {
        if (database.hasFamily(substitute))
            return true;
    }
    return false;
}

// The glyphs of family (not one of the library's own). Without a
// QGuiApplication nothing can be measured: every family counts as installed
// and holding all symbols, which leaves symbolGlyph as it was.
FamilyGlyphs familyGlyphs(const QString& family, bool smufl)
{
    // The flag belongs to the key because the same family is probed at different codes with and
    // without it. Case folding lets "Foo" and "foo" share the entry "foo|0".
    const QString key = family.toCaseFolded() + (smufl ? QStringLiteral("|1") : QStringLiteral("|0"));
    {
        // The lock covers the lookup only, not the slow measurement below. Two threads may
        // therefore measure the same family at once; the later insert just replaces the earlier
        // entry.
        QMutexLocker lock(&familyCacheMutex());
        const auto it = familyCache().constFind(key);
        if (it != familyCache().constEnd())
            return it.value();
    }
    FamilyGlyphs glyphs;
    glyphs.held = QBitArray(SMuFLCodeTable::glyphCount, false);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // Returned without being cached, so that the family is really measured once an application
        // exists.
        glyphs.installed = true;
        glyphs.held.fill(true);
        return glyphs;
    }
    glyphs.installed = !family.isEmpty() && familyInstalled(family);
    if (glyphs.installed) {
        QFont font(family);
        font.setPixelSize(MusicFontRegistry::referencePixelSize);
        // A raw font is asked because it answers for this one font file, without the fallback
        // fonts Qt would merge in for a missing character. If it is not valid, the loop does not
        // run and no symbol counts as held.
        const QRawFont raw = QRawFont::fromFont(font);
        // Control characters are no symbols, whatever a font maps to them.
        for (int i = 0; raw.isValid() && i < SMuFLCodeTable::glyphCount; ++i) {
            const QChar code(ownSymbolCode(smufl, i));
            glyphs.held.setBit(i, code.category() != QChar::Other_Control && raw.supportsCharacter(code));
        }
    }
    QMutexLocker lock(&familyCacheMutex());
    familyCache().insert(key, glyphs);
    return glyphs;
}

VezEdaviv::MusicGlyph musicFontRegistryLabelGlyph(const QString& family, QChar character)
{
    // Adapts labelGlyph to the plain function and the glyph type the toolkit's resolver expects.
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

int MusicFontRegistry::fontFileCount()
{
    return 1;
}

int MusicFontRegistry::registerMusicFont()
{
    // Fast path for the many calls after the first: symbolGlyph comes here for every symbol.
    const int known = s_musicFontId.load();
    if (known >= 0)
        return known;
    QMutexLocker lock(&registrationMutex());
    // Another thread may have finished the registration while this one waited for the mutex.
    if (s_musicFontId.load() >= 0)
        return s_musicFontId.load();
    // Qt's font database needs a QGuiApplication. The failure is not stored, so a later call gets
    // another chance.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return -1;
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/zoreduv/font/Bravura.otf"));
    if (id < 0) {
        qWarning() << "MusicFontRegistry: the music font" << smuflFamily() << "cannot be loaded";
        return -1;
    }
    // The own music fonts are not installed: every family resolves to the
    // SMuFL font. Substitutions do not chain, so each name points at it directly.
    for (const QString& family : libraryFamilies()) {
        if (!QFont::substitutes(family).contains(smuflFamily()))
            QFont::insertSubstitution(family, smuflFamily());
    }
    // Emptied before the id is published, so that a thread taking the fast path finds the entries
    // from before the registration already dropped.
    clearFamilyCache();
    s_musicFontId.store(id);
    return id;
}

MusicFontRegistry::MusicFontRegistry()
{
    const int id = registerMusicFont();
    // After a failed registration the list stays empty and the message below reports 0 / 1.
    if (id >= 0)
        m_fontIds.append(id);
    qDebug() << "Fonts geladen:" << m_fontIds.size() << "/" << fontFileCount();

    m_metadata.load(QStringLiteral(":/zoreduv/font/bravura_metadata.json"));

    m_families = libraryFamilies();

    // The library's music labels draw their glyphs with the SMuFL font.
    VezEdaviv::setMusicGlyphResolver(&musicFontRegistryLabelGlyph);
}

MusicFontRegistry::~MusicFontRegistry()
{
    // Removes the resolver only if it is still this one; a resolver somebody else has set since
    // then stays in place.
    if (VezEdaviv::musicGlyphResolver() == &musicFontRegistryLabelGlyph)
        VezEdaviv::setMusicGlyphResolver(nullptr);
    // The SMuFL font stays registered: items are built and drawn without a registry too.
}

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
    // Built once, on the first call, because this test runs for every symbol that is resolved.
    static const QStringList families = libraryFamilies();
    return families.contains(family, Qt::CaseInsensitive);
}

MusicFontRegistry::SymbolGlyph MusicFontRegistry::symbolGlyph(const QString& family, bool smufl, int index)
{
    // Wraps any index into 0 to 255, which keeps the table access and testBit in range: 256
    // becomes 0 and -1 becomes 255.
    const int i = index & 0xFF;
    // Must come before familyGlyphs, which would otherwise measure without the SMuFL font and its
    // substitutions. The result is not needed: if registration fails, the choice below is made all
    // the same.
    registerMusicFont();
    const SymbolGlyph smuflGlyph { smuflFamily(), QChar(SMuFLCodeTable::code(i)) };
    // The library's own families are decided by name, without any measurement.
    if (family.isEmpty() || isLibraryFamily(family))
        return smuflGlyph;
    const SymbolGlyph own { family, QChar(ownSymbolCode(smufl, i)) };
    const FamilyGlyphs glyphs = familyGlyphs(family, smufl);
    if (glyphs.installed && glyphs.held.testBit(i))
        return own;
    // Not installed, or the symbol is missing: the SMuFL font's glyph where it has one.
    if (!glyphs.installed || familyGlyphs(smuflFamily(), true).held.testBit(i))
        return smuflGlyph;
    // Neither font has the symbol, so the family asked for is kept.
    return own;
}

MusicFontRegistry::SymbolGlyph MusicFontRegistry::labelGlyph(const QString& family, QChar character)
{
    // Only the page U+F000 to U+F0FF holds symbols: U+F04A becomes index 0x4A, while an ordinary
    // letter keeps its family and code.
    if ((character.unicode() & 0xFF00) == 0xF000)
        return symbolGlyph(family, false, character.unicode() & 0xFF);
    return SymbolGlyph{family, character};
}

MusicFontRegistry::SymbolGlyph MusicFontRegistry::installedLabelGlyph(const QString& family, QChar character)
{
    // Asks whichever resolver is set at the moment, which need not be the one of this file.
    const VezEdaviv::MusicGlyph glyph = VezEdaviv::resolveMusicGlyph(family, character);
    return SymbolGlyph{glyph.family, glyph.character};
}

MusicFontRegistry::SymbolRun MusicFontRegistry::symbolRun(const QString& family, bool smufl, const QString& text)
{
    registerMusicFont();
    // First pass: start with the text's own family if it is usable, and give it up at the first
    // symbol that symbolGlyph sends elsewhere, since a run has only one family.
    const bool own = !family.isEmpty() && !isLibraryFamily(family) && familyGlyphs(family, smufl).installed;
    SymbolRun run { own ? family : smuflFamily(), text };
    for (int k = 0; own && k < text.size(); ++k) {
        const ushort c = text.at(k).unicode();
        if ((c & 0xFF00) == 0xF000 && symbolGlyph(family, smufl, c & 0xFF).family != run.family) {
            run.family = smuflFamily();
            break;
        }
    }
    // A run that went to the SMuFL font shows every symbol at its SMuFL code.
    const QString glyphFamily = run.family == smuflFamily() ? smuflFamily() : family;
    // In the SMuFL font the codes come from the table, whatever flag the text's own font had.
    const bool glyphSmufl = run.family == smuflFamily() ? true : smufl;
    // Second pass: recode every symbol for the family now fixed. If the font has symbol 0x41 but
    // lacks 0x42, both are written at their SMuFL codes, not just the missing one. Each position
    // is read once, before it is overwritten, so no character is translated twice.
    for (int k = 0; k < run.text.size(); ++k) {
        const ushort c = run.text.at(k).unicode();
        if ((c & 0xFF00) == 0xF000)
            run.text[k] = symbolGlyph(glyphFamily, glyphSmufl, c & 0xFF).character;
    }
    return run;
}

QString MusicFontRegistry::symbolText(const QString& family, bool smufl, const QString& text)
{
    return symbolRun(family, smufl, text).text;
}

QVector<QRect> MusicFontRegistry::measureGlyphBoxes(const QString& family, bool smufl)
{
    QVector<QRect> boxes(SMuFLCodeTable::glyphCount);
    // One family can give glyphs from two fonts, its own and the SMuFL font, so raw fonts are kept
    // by the family symbolGlyph answers. An invalid font is kept too, which limits the warning to
    // one per family.
    QHash<QString, QRawFont> fonts;
    for (int i = 0; i < SMuFLCodeTable::glyphCount; ++i) {
        const SymbolGlyph glyph = symbolGlyph(family, smufl, i);
        auto it = fonts.find(glyph.family);
        if (it == fonts.end()) {
            QFont font(glyph.family);
            font.setPixelSize(referencePixelSize);
            it = fonts.insert(glyph.family, QRawFont::fromFont(font));
            if (!it->isValid())
                qWarning() << "MusicFontRegistry::glyphBoxes(): font not available:" << glyph.family;
        }
        if (!it->isValid())
            continue;
        const QVector<quint32> glyphs = it->glyphIndexesForString(QString(glyph.character));
        // Index 0 is the font's "missing glyph" shape; its outline must not pass for a symbol, so
        // the box stays empty.
        if (glyphs.size() != 1 || glyphs.first() == 0)
            continue;
        boxes[i] = it->pathForGlyph(glyphs.first()).boundingRect().toRect();
    }
    return boxes;
}

QVector<QRect> MusicFontRegistry::referenceGlyphBoxes() const
{
    // The reference family is one of the library's own, so these are the boxes of the SMuFL font's
    // glyphs.
    return glyphBoxes(referenceFamily(), false);
}
