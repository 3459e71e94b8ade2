/*
 * Maps document kinds to their file suffixes, dialog filters and classes. A new kind has to be
 * entered in the lists, in createDoc and in the loop bound of docKindForSuffix.
 */
#include "document/DocFileTypes.h"

#include "document/RecogDoc.h"
#include "document/SoundDoc.h"

DocFileTypes::DocFileTypes(int kind, bool audioOnly)
{
    if (kind != 0)
        return;
    if (!audioOnly) {
        openSuffixes << QStringLiteral("ondprj");
        openFilters << tr("zovadav ondivo pro-Projekte (*.ondprj)");
    }
    openSuffixes << QStringLiteral("mp3") << QStringLiteral("wav") << QStringLiteral("wma");
    openFilters << tr("Audio-Dateien (*.mp3 *.wav *.wma)") << tr("MP3-Dateien (*.mp3)") << tr("WAV-Dateien (*.wav)")
                << tr("Windows Media Audio (*.wma)");
    // The start project format is only added to the open lists, so such a file can be loaded but
    // has to be saved under the other project suffix.
    if (!audioOnly) {
        openSuffixes << QStringLiteral("ondpr");
        openFilters << tr("zovadav ondivo start-Projekte (*.ondpr)");
        saveSuffixes << QStringLiteral("ondprj");
        saveFilters << tr("zovadav ondivo pro-Projekte (*.ondprj)");
    }
}

AbstractDoc* createDoc(int kind)
{
    switch (kind) {
    case 0:
        return new RecogDoc();
    case 1:
        return new SoundDoc();
    default:
        return nullptr;
    }
}

// Leaves kind untouched when it returns false. "MP3" gives kind 0 for opening, but nothing for
// saving.
bool docKindForSuffix(const QString& suffix, bool saveSuffixes, int& kind)
{
    for (int k = 0; k <= 1; ++k) {
        const DocFileTypes types(k, false);
        const QStringList& list = saveSuffixes ? types.saveSuffixes : types.openSuffixes;
        if (list.contains(suffix, Qt::CaseInsensitive)) {
            kind = k;
            return true;
        }
    }
    return false;
}
