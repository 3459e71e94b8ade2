// Placeholder of the legacy stream (kinds 2, 3, 4, 5, 7) on the document
// entry points until the legacy-stream issue builds Score::Serialize: the
// reader knows only the zip score files, and a kind-5 save writes nothing and
// fails. The legacy-stream issue replaces this file: zoreduvReaderKnowsKind
// then accepts every kind, and zoreduvWriteLegacyStream becomes
//     StreamArchive ar(&device, StreamArchive::MODE_STORE, 4096);
//     return score.Serialize(ar);
#include "core/ZoreduvDocSeams.h"

#include <QCoreApplication>
#include <QDebug>

bool zoreduvReaderKnowsKind(int kind, QString* why)
{
    switch (kind) {
    case 2: case 3: case 4: case 5: case 7:
        if (why)
            *why = QCoreApplication::translate("ZoreduvImpl", "Dieses ältere Dateiformat kann noch nicht gelesen werden");
        return false;
    default:
        return true;
    }
}

int zoreduvWriteLegacyStream(Score& /*score*/, QIODevice& /*device*/)
{
    qDebug() << "zoreduvWriteLegacyStream(): the legacy stream writer is not built yet";
    return -1;
}
