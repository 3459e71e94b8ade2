#pragma once

#include <QCoreApplication>
#include <QString>

class CBackgrWorkProt;
class CWavePool;

// Decodes MP3 files through the MP3 library bound at run time
// (VezEdaviv::QLame) into one pool, or two when the caller keeps the channels
// of a stereo file apart. Leading ID3v2 tags are passed over.
class CMp3FileIO
{
    Q_DECLARE_TR_FUNCTIONS(CMp3FileIO)

public:
    // Same calling form as CWaveFileIO::createWavePoolFromWaveFile.
    static bool createWavePoolFromMp3File(const QString& path, bool separateChannels,
                                          CWavePool** pool0, CWavePool** pool1,
                                          QString* errorText, CBackgrWorkProt* prot);
};
