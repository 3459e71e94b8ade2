// The legacy stream (kinds 2, 3, 4, 5, 7) on the document entry points: the
// reader takes the binary kinds and the score file, and a kind-5 save writes
// the stream through a storing archive.
#include "api/ZoreduvDocSteps.h"

#include "api/Zoreduv.h"
#include "fileformat/StreamArchive.h"
#include "scoredoc/Score.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>

bool zoreduvReaderKnowsKind(int kind, QString* why)
{
    QString reason;
    switch (kind) {
    case Zoreduv::FileOldBinary:
    case Zoreduv::FileStreamEarly:
    case Zoreduv::FileStreamEarly2:
    case Zoreduv::FileStream:
    case Zoreduv::FileScoreXml1:
    case Zoreduv::FileStreamLater:
    case Zoreduv::FileScoreXml2:
    case Zoreduv::FileScoreXml3:
    case Zoreduv::FileScoreXml4:
    case Zoreduv::FileScoreXml:
        return true;
    case Zoreduv::FileUnreadable:
        reason = QCoreApplication::translate("Score", "Ungültiges Dateiformat");
        break;
    case Zoreduv::FileEmpty:
        reason = QCoreApplication::translate("Score", "Datei ist leer");
        break;
    case Zoreduv::FileMusicXml:
    case Zoreduv::FileCompressedMusicXml:
        // MusicXML is converted by the import first; the reader reads only its result.
        reason = QCoreApplication::translate("Score", "MusicXML-Dateien werden nur importiert");
        break;
    case Zoreduv::FileMidi:
        reason = QCoreApplication::translate("Score", "MIDI-Dateien werden nur importiert");
        break;
    default:
        reason = QCoreApplication::translate("Score", "Ungültiges Dateiformat");
        break;
    }
    if (why)
        *why = reason;
    return false;
}

int zoreduvWriteLegacyStream(Score& score, QIODevice& device)
{
    // The archive closes its device when it ends; the target (a file that
    // replaces the old one only when committed) must stay open, so the stream
    // is built in memory first.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    int result = 0;
    {
        StreamArchive ar(&buffer, StreamArchive::MODE_STORE, 4096);
        result = score.Serialize(ar);
    }
    if (result != 0)
        return result;
    return device.write(bytes) == bytes.size() ? 0 : -1;
}
