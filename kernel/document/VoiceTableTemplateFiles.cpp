// The compiled-in template files of the built-in arrangements and their
// file cache.

#include "document/VoiceTable.h"
#include "document/VoiceTableLanguage.h"

#include "app/App.h"
#include "document/VoiceColorPalette.h"
#include "tools/Err.h"

#include <QFileInfo>
#include <QHash>

namespace {

const char* const voiceTableTemplateFolder = ":/kernel/recogDoc/templates/";

// The language a tool chose, "de" unless set.
QString& voiceTableToolLanguage()
{
    // Created on the first call and returned by reference, which lets the setter assign through
    // this function.
    static QString language = QStringLiteral("de");
    return language;
}

// The language of the compiled-in files: the program's base language.
QString voiceTableTemplateLanguage()
{
    return App::instance() != nullptr ? App::instance()->baseLanguage() : voiceTableToolLanguage();
}

// Plain files and variants already built, by name, pool, clef and melody staff.
QHash<QString, VoiceTable>& voiceTableTemplateCache()
{
    // Each entry is a finished table, colors included. The language is not part of the key, so a
    // template that is already cached keeps the language it was first loaded in.
    static QHash<QString, VoiceTable> cache;
    return cache;
}

} // namespace

void setVoiceTableTemplateLanguage(const QString& language)
{
    // Affects plain files loaded from now on. Tables already in the cache are not rebuilt.
    voiceTableToolLanguage() = language;
}

// Tries the wanted language, then English, then German, and returns the first file that exists.
// For "piano4" and "fr" that is piano4-fr.zrdx, piano4-en.zrdx, piano4-de.zrdx. The folder is
// joined without a separator, so it must end with a slash. The result is a null string when none
// exists.
QString VoiceTable::templateFilePath(const QString& folder, const QString& name, const QString& language)
{
    for (const QString& lang : { language, QStringLiteral("en"), QStringLiteral("de") }) {
        const QString path = folder + name + QLatin1Char('-') + lang + QStringLiteral(".zrdx");
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// Gives one index into voiceColorPalette() for each voice, in voice order, so a list must be as
// long as its template has voices. The highest index used is 12, which means the palette needs at
// least 13 colors. An unknown name gives an empty list, which LOAD_TEMPL_FILE reports as an
// invalid name.
QVector<int> VoiceTable::templatePaletteEntries(const QString& name)
{
    static const QHash<QString, QVector<int>> entries = {
        { QStringLiteral("piano2"), { 0, 3 } },
        { QStringLiteral("guitar"), { 0, 3 } },
        { QStringLiteral("piano3"), { 0, 1, 3 } },
        { QStringLiteral("stringTrio"), { 0, 1, 3 } },
        { QStringLiteral("piano4"), { 0, 1, 2, 3 } },
        { QStringLiteral("piano8"), { 0, 1, 2, 3 } },
        { QStringLiteral("stringQuartet"), { 0, 1, 2, 3 } },
        { QStringLiteral("brassQuartet"), { 0, 1, 2, 3 } },
        { QStringLiteral("windQuartet"), { 0, 1, 2, 3 } },
        { QStringLiteral("choir"), { 0, 1, 2, 3 } },
        { QStringLiteral("stringOrchestra"), { 0, 1, 2, 3, 10 } },
        { QStringLiteral("windQuintet"), { 0, 1, 2, 3, 10 } },
        { QStringLiteral("organ5"), { 0, 1, 2, 3, 10 } },
        { QStringLiteral("singleVoice"), { 0 } },
        { QStringLiteral("organ3"), { 0, 3, 10 } },
        { QStringLiteral("organ4"), { 0, 1, 3, 10 } },
        { QStringLiteral("piano2ChordsBass"), { 0, 3, 9, 10 } },
        { QStringLiteral("piano3ChordsBass"), { 0, 1, 3, 9, 10 } },
        { QStringLiteral("piano4ChordsBass"), { 0, 1, 2, 3, 9, 10 } },
        { QStringLiteral("orchestra"), { 6, 7, 8, 5, 9, 0, 1, 2, 3, 10 } },
        { QStringLiteral("piano2Band"), { 7, 8, 6, 5, 9, 0, 3, 10 } },
        { QStringLiteral("piano3Band"), { 7, 8, 6, 5, 9, 0, 1, 3, 10 } },
        { QStringLiteral("piano2String4Wind4"), { 11, 4, 12, 9, 0, 1, 6, 10, 8, 3 } },
        { QStringLiteral("piano2String5Wind5"), { 11, 4, 12, 5, 9, 0, 1, 6, 2, 10, 8, 3 } },
        { QStringLiteral("piano2String4"), { 0, 1, 6, 10, 8, 3 } },
        { QStringLiteral("piano2Wind4"), { 11, 4, 12, 9, 8, 3 } },
        { QStringLiteral("piano2Violin"), { 0, 8, 3 } },
        { QStringLiteral("piano2Clarinet"), { 4, 8, 3 } },
        { QStringLiteral("piano2ClarinetCello"), { 4, 0, 8, 3 } },
    };
    return entries.value(name);
}

QStringList VoiceTable::templateFileCacheKeys()
{
    // The order of the keys is that of the hash and must not be relied on.
    return voiceTableTemplateCache().keys();
}

// Fills this table from the cache, from a compiled-in file, or by deriving a variant from the
// plain file. Whatever was in the table before is replaced.
void VoiceTable::LOAD_TEMPL_FILE(const QString& name, int pool, int singingClef, bool melodyStaff)
{
    QHash<QString, VoiceTable>& cache = voiceTableTemplateCache();
    // The separators keep the numbers apart: "piano3", pool 1, clef 2 and no melody staff give
    // "piano3$1$2$0", and the plain file has "piano3$0$-1$0".
    const QString key = name + QLatin1Char('$') + QString::number(pool) + QLatin1Char('$') +
                        QString::number(singingClef) + QLatin1Char('$') +
                        (melodyStaff ? QLatin1Char('1') : QLatin1Char('0'));
    const auto cached = cache.constFind(key);
    if (cached != cache.constEnd()) {
        *this = cached.value();
        return;
    }
    // Without a pool, a singing clef or a melody staff the file is used as it is, apart from its
    // colors.
    if (pool == 0 && singingClef < 0 && !melodyStaff) {
        const QString folder = QLatin1String(voiceTableTemplateFolder);
        const QString language = voiceTableTemplateLanguage();
        const QString path = templateFilePath(folder, name, language);
        QString error;
        // An empty path skips the load. The message then names the file in the wanted language,
        // since no real path was found.
        if (path.isEmpty() || !loadTemplate(path, 0, error))
            ERR(QStringLiteral("VoiceTable::LOAD_TEMPL_FILE - Error during loading template file '%1'")
                    .arg(path.isEmpty() ? folder + name + QLatin1Char('-') + language + QStringLiteral(".zrdx")
                                        : path));
        const QVector<int> entries = templatePaletteEntries(name);
        if (entries.isEmpty())
            ERR(QStringLiteral("VoiceTable::LOAD_TEMPL_FILE - Invalid template name '%1'").arg(name));
        // Checked before coloring, because the colors are matched to the voices by position.
        if (entries.size() != m_voiceCount)
            ERR(QStringLiteral("VoiceTable::LOAD_TEMPL_FILE - Wrong color count: ") + name);
        const QVector<QColor>& palette = voiceColorPalette();
        QVector<QColor> colors;
        for (int entry : entries)
            colors.append(palette.at(entry));
        setColors(colors);
    } else {
        // The inner call takes the plain branch, so the recursion is one level deep. It also
        // caches the plain table, which later variants of the same name then reuse.
        LOAD_TEMPL_FILE(name, 0, -1, false);
        // These five names are the ones whose palette entries include 4.
        static const QStringList altSingingColour = {
            QStringLiteral("piano2String4Wind4"), QStringLiteral("piano2String5Wind5"), QStringLiteral("piano2Wind4"),
            QStringLiteral("piano2Clarinet"), QStringLiteral("piano2ClarinetCello")
        };
        makeTemplateVariant(pool, singingClef, melodyStaff, altSingingColour.contains(name));
    }
    cache.insert(key, *this);
}
