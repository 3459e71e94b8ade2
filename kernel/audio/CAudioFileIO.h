#pragma once

#include <QCoreApplication>
#include <QString>

class CBackgrWorkProt;
class CWavePool;

// Reads an audio file into wave pools with the reader its extension calls
// for: .wav, .mp3, or the media formats .wma, .wmv and .asf.
class CAudioFileIO
{
    Q_DECLARE_TR_FUNCTIONS(CAudioFileIO)

public:
    // True when the pools were created; *pool0 (and *pool1 for separate
    // stereo channels, else null) then belong to the caller. On failure both
    // are null and *errorText holds the message ("CANCEL" when prot
    // cancelled). prot may be null.
    static bool createWavePoolFromAudioFile(const QString& path, bool separateChannels,
                                            CWavePool** pool0, CWavePool** pool1,
                                            QString* errorText, CBackgrWorkProt* prot);
};
