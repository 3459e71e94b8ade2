#pragma once

#include "zoreduv_global.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

class QIODevice;
class Score;
class ZoreduvAbstractDoc;
class ZoreduvImpl;

// The steps of opening, saving and closing documents that belong to other
// parts of the library (legacy stream, PDF documents, the
// MusicXML export through the scripting layer), each defined in the file
// named before it.

// ZoreduvLegacyStream.cpp: whether the score reader reads files of this
// kind; why not when it does not.
ZOREDUV_EXPORT bool zoreduvReaderKnowsKind(int kind, QString* why);
// ZoreduvLegacyStream.cpp: writes the score into device as the legacy
// stream (kind 5) through a storing archive; 0 on success.
int zoreduvWriteLegacyStream(Score& score, QIODevice& device);

// ZoreduvImplPdf.cpp: closing a PDF document: its views let go of it, the
// plug-in closes the file and the document is freed.
void zoreduvClosePdfDoc(ZoreduvAbstractDoc* doc);

// What a MusicXML export left out: the export script's kinds with their
// counts, in the script's order (ZoreduvMusicXmlExport.cpp).
struct ZOREDUV_EXPORT MusicXmlLosses {
    QVector<QPair<QString, int>> kinds;
    void add(const QString& kind, int count);
    int total() const;
    // One short German description per kind: "1 Zeichenobjekt an Noten",
    // "2 Seitentexte der Folgeseiten".
    QStringList descriptions() const;
    // Reads the script's report ("<kind> <count>" a line); lines of another
    // form are skipped.
    static MusicXmlLosses fromReport(const QByteArray& report);
};

// ZoreduvMusicXmlImport.cpp: what the MusicXML file a score was opened from
// held and the score has no place for (the kinds of M2M::losses, such as
// "creditLaterPage", "rehearsal", "multiRestOverNotes", "direction:<element>"),
// kept while the score has that file's path, so that a MusicXML save of it
// can say what was not kept; forgotten when the document closes.
void zoreduvKeepImportLosses(const Score* score, const MusicXmlLosses& losses);
MusicXmlLosses zoreduvImportLosses(const Score* score);
void zoreduvForgetImportLosses(const Score* score);

// ZoreduvMusicXmlExport.cpp: saves the score as MusicXML (kinds 80, 81)
// at path; false with the library's last error set on failure. losses
// (may be null) receives what the export could not write.
bool zoreduvExportMusicXml(ZoreduvImpl& impl, Score* score, const QString& path, MusicXmlLosses* losses = nullptr);
