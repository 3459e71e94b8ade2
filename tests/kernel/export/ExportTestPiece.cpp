#include "ExportTestPiece.h"

#include "TranscriptionText.h"

#include "api/Zoreduv.h"
#include "document/RecogDoc.h"
#include "export/RecogExport.h"

namespace exporttestpiece {

QString transcriptionText()
{
    return QStringLiteral(
        "meter 4/4\n"
        "upbeat 3/4\n"
        "key 0\n"
        "tempo 120\n"
        "staves treble:2 bass:1\n"
        // pickup G4; C5 half, D5 half tied over the barline into a quarter,
        // a triplet E5 F5 G5, C5 half
        "voice 0: 67@0-1/4 72@1/4-3/4 74@3/4-3/2 76@3/2-19/12 77@19/12-5/3 79@5/3-7/4 72@7/4-9/4\n"
        // rests where the upper voice sings alone; E4 whole, G4 half
        "voice 1: 64@1/4-5/4 67@7/4-9/4\n"
        "voice 2: 48@1/4-5/4 43@5/4-9/4\n"
        "harm C@1/4-5/4 G@5/4-7/4 C@7/4-9/4\n");
}

std::unique_ptr<RecogDoc> doc()
{
    return transcriptiontext::doc(transcriptionText());
}

RecogExportSettings settings()
{
    RecogExportSettings s;
    s.title = QStringLiteral("Stück");
    s.pageNumbers = false;
    s.barNumbers = false;
    s.harmonies = true;
    s.harmVoice = 0;
    s.tempoDynamic = false;
    return s;
}

bool writeScoreFile(Zoreduv& library, const QString& path, QString& error)
{
    const std::unique_ptr<RecogDoc> piece = doc();
    RecogExport exporter(&library);
    exporter.setSettings(settings());
    ZoreduvDoc* score = exporter.updateExportDoc(piece.get());
    if (!library.saveDoc(score, path, Zoreduv::FileScoreXml4, nullptr, true, true)) {
        error = library.lastError();
        return false;
    }
    return true;
}

} // namespace exporttestpiece
