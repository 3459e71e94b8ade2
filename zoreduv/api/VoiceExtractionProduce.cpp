// Producing one part file of the voice extraction: the saved score is opened a
// second time, only the entry's staves and voices are left visible, the part is
// saved, opened again, divided into systems and saved once more. The score's
// own document is never changed.
#include "scoredoc/VoiceExtractionTable.h"

#include "api/VoiceExtractionViewSteps.h"
#include "api/Zoreduv.h"
#include "api/ZoreduvImpl.h"
#include "layout/ZoreduvLayout.h"
#include "scoredoc/Score.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString vxpTr(const char* text)
{
    return QCoreApplication::translate("VoiceExtractionTable", text);
}

} // namespace

// Stops with false at the first step that fails; the checks made here leave a text for lastError.
// Each document opened here is closed again before the function returns. When a step after the
// first save fails, the undivided part file stays on disk.
bool VoiceExtractionTable::produceEntry(int index) const
{
    ZoreduvImpl* impl = ZoreduvImpl::instance();
    if (!impl || !score)
        return false;
    QString fileName;
    if (!getEntryFilename(index, fileName))
        return false;
    const QString folder = QFileInfo(fileName).path();
    if (!QDir().mkpath(folder)) {
        impl->setLastError(vxpTr("Fehler beim Anlegen des Verzeichnisses '%1'.").arg(folder));
        return false;
    }
    // The part is made from the file on disk and not from the document in memory, so unsaved
    // changes would be missing from it.
    if (score->zoreduvDoc->modified()) {
        impl->setLastError(vxpTr("Bitte speichern Sie die Partitur, bevor Sie diese Funktion nutzen."));
        return false;
    }

    const ZoreduvVoiceExtractionEntry& entry = entries.at(index);
    ZoreduvDoc* doc = impl->openDoc(score->PathName(), QString());
    if (!doc)
        return false;
    ZoreduvLayout* layout = doc->layout();
    const QStringList descrs = layout->staffDescrs();
    // One bit mask per staff, in the order of descrs. All start at 0, so a staff that the entry
    // does not name stays hidden.
    QList<int> words;
    for (int i = 0; i < descrs.size(); ++i)
        words.append(0);
    for (const ZoreduvVoiceExtractionStaff& staff : entry.staves) {
        const int i = descrs.indexOf(staff.staffDescription);
        if (i < 0) {
            impl->setLastError(vxpTr("Der Stimmenauszug '%1' enthält eine ungültige Zeile '%2'.")
                                   .arg(entry.name, staff.staffDescription));
            impl->closeDoc(doc);
            return false;
        }
        const int voices = layout->staffNumVoices(i);
        // Copies only the bits of voices the staff has: with 2 voices, a mask of 13 (binary 1101)
        // gives 1. Several entries for one staff add up.
        for (int v = 0; v < voices; ++v) {
            if (staff.voiceMask & (1 << v))
                words[i] |= 1 << v;
        }
    }
    // Tested on the finished masks, since an entry may name only voices its staves lack. An empty
    // list passes all_of too, so a score without staves also ends here.
    if (std::all_of(words.cbegin(), words.cend(), [](int w) { return w == 0; })) {
        impl->setLastError(vxpTr("Der Stimmenauszug '%1' enthält keine einzige sichtbare Stimme.").arg(entry.name));
        impl->closeDoc(doc);
        return false;
    }

    layout->setStaffVisibleVoices(words);
    const bool saved = layout->isSinglePartMode()
                           ? impl->saveSingle(doc, fileName, Zoreduv::FileScoreXml, nullptr, false)
                           : impl->saveDoc(doc, fileName, Zoreduv::FileScoreXml, nullptr, false, false, -1, -1);
    // Closed before the result is looked at, so a failed save needs no close of its own.
    impl->closeDoc(doc);
    if (!saved)
        return false;

    ZoreduvDoc* part = impl->openDoc(fileName, QString());
    if (!part)
        return false;
    TSelection sel;
    part->divideScore(sel, entry.divisionParams, false);
    // Collisions are resolved when either the part's own setting or the entry asks for it.
    voiceExtractionLayoutPages(part, part->isResolvingStaveCollisions() || entry.resolveCollisions);
    // Overwrites the first save under the same name, this time with noBackup set, so the
    // intermediate file gets no backup.
    const bool done = impl->saveDoc(part, fileName, Zoreduv::FileScoreXml, nullptr, false, true, -1, -1);
    impl->closeDoc(part);
    return done;
}
