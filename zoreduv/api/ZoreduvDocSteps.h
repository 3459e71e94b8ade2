#pragma once

#include "zoreduv_global.h"

#include <QString>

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

// ZoreduvMusicXmlExport.cpp: saves the score as MusicXML (kinds 80, 81)
// at path; false with the library's last error set on failure.
bool zoreduvExportMusicXml(ZoreduvImpl& impl, Score* score, const QString& path);
