// The legacy stream (kinds 2, 3, 4, 5, 7) on the document entry points: the
// reader takes every kind, and a kind-5 save writes the stream through a
// storing archive.
#include "core/ZoreduvDocSeams.h"

#include "core/StreamArchive.h"
#include "document/Score.h"

#include <QBuffer>
#include <QByteArray>

bool zoreduvReaderKnowsKind(int /*kind*/, QString* /*why*/)
{
    return true;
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
