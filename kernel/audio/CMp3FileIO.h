#pragma once

#include <QCoreApplication>
#include <QString>

class CBackgrWorkProt;
class CWavePool;

// Decodes MP3 files through the MP3 library bound at run time
// (VezEdaviv::QLame) into one pool, or two when the caller keeps the channels
// of a stereo file apart. Leading ID3v2 tags are passed over; the audio starts
// where a run of consistent frame headers begins (CMp3StreamInfo). The pools
// hold the audio only: an information frame, the encoder delay and padding it
// states and the decoder's own delay are left out, and the decoder is drained
// at the end of the file.
class CMp3FileIO
{
    Q_DECLARE_TR_FUNCTIONS(CMp3FileIO)

public:
    // Same calling form as CWaveFileIO::createWavePoolFromWaveFile.
    static bool createWavePoolFromMp3File(const QString& path, bool separateChannels,
                                          CWavePool** pool0, CWavePool** pool1,
                                          QString* errorText, CBackgrWorkProt* prot);
};
