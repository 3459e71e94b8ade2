#pragma once

#include "wmreader/MediaReaderTypes.h"

#include <QCoreApplication>
#include <QMutex>
#include <QString>

class CBackgrWorkProt;
class CWavePool;

// Reads the media formats (.wma, .wmv, .asf) through the platform's media
// file reader. The record is the state shared between the reading thread and
// the reader's callback (CIReadCallback); it lives on the stack of
// createWavePoolFromMediaFile for one read, and every field is accessed under
// its recursive mutex.
class CMediaRead
{
    Q_DECLARE_TR_FUNCTIONS(CMediaRead)

public:
    // Same calling form as CWaveFileIO::createWavePoolFromWaveFile.
    static bool createWavePoolFromMediaFile(const QString& path, bool separateChannels,
                                            CWavePool** pool0, CWavePool** pool1,
                                            QString* errorText, CBackgrWorkProt* prot);

    // The read itself on a prepared record.
    static bool read(CMediaRead& record, const QString& path, bool separateChannels,
                     CWavePool** pool0, CWavePool** pool1,
                     QString* errorText, CBackgrWorkProt* prot);

    CMediaRead();

    bool separateChannels = false;
    bool stereo = false;             // the audio output has 2 channels
    bool is16Bit = false;            // 16 bits per sample, else 8
    int capacity = 1;                // frames each pool may take
    CWavePool* pools[2] = {nullptr, nullptr};
    int audioOutput = -1;            // reader output delivering the audio
    int count = 0;                   // frames written so far
    bool opened = false;
    MediaResult openResult = MediaOk;
    bool started = false;
    int state = 0;                   // 0 running, 1 end of file, 2 error
    QRecursiveMutex mutex;

private:
    Q_DISABLE_COPY(CMediaRead)
};
