/*
 * Picks the reader by the path's suffix alone, without looking into the file, and passes all
 * arguments on unchanged, so the chosen reader sets the pools, the message and the result.
 */
#include "audio/CAudioFileIO.h"

#include "audio/CMediaRead.h"
#include "audio/CMp3FileIO.h"
#include "audio/CWaveFileIO.h"

bool CAudioFileIO::createWavePoolFromAudioFile(const QString& path, bool separateChannels,
                                               CWavePool** pool0, CWavePool** pool1,
                                               QString* errorText, CBackgrWorkProt* prot)
{
    // Case is ignored: "A.WAV" and "a.wav" reach the same reader.
    const auto endsWith = [&path](const char* ext) {
        return path.endsWith(QLatin1String(ext), Qt::CaseInsensitive);
    };
    if (endsWith(".wav"))
        return CWaveFileIO::createWavePoolFromWaveFile(path, separateChannels, pool0, pool1, errorText, prot);
    if (endsWith(".mp3"))
        return CMp3FileIO::createWavePoolFromMp3File(path, separateChannels, pool0, pool1, errorText, prot);
    if (endsWith(".wma") || endsWith(".wmv") || endsWith(".asf"))
        return CMediaRead::createWavePoolFromMediaFile(path, separateChannels, pool0, pool1, errorText, prot);
    *pool0 = nullptr;
    *pool1 = nullptr;
    // errorText may be null, while pool0 and pool1 are written unchecked and must point to valid
    // variables.
    if (errorText)
        *errorText = tr("Fehler beim Lesen von Audio-Datei '%1': Nicht unterstütztes Format.").arg(path);
    return false;
}
