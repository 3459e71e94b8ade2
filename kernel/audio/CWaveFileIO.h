#pragma once

#include <QCoreApplication>
#include <QString>

class CBackgrWorkProt;
class CWavePool;
class QFile;

// Reads RIFF/WAVE files (8- or 16-bit PCM, 32-bit float; mono or stereo) into
// one pool, or two when the caller keeps the channels of a stereo file apart.
class CWaveFileIO
{
    Q_DECLARE_TR_FUNCTIONS(CWaveFileIO)

public:
    // True when the pools were created; *pool0 (and *pool1 for separate
    // stereo channels) then belong to the caller. On failure both are null
    // and *errorText holds the message ("CANCEL" when prot cancelled).
    static bool createWavePoolFromWaveFile(const QString& path, bool separateChannels,
                                           CWavePool** pool0, CWavePool** pool1,
                                           QString* errorText, CBackgrWorkProt* prot);

private:
    // Scans the chunk headers from firstChunk for id; on success the file
    // stands after the header and *size holds the chunk's size.
    static bool findChunk(QFile& file, qint64 firstChunk, const char* id, quint32* size);
};
