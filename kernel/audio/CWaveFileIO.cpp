/*
 * Loads a RIFF/WAVE file into newly created pools. The header is checked from the outside in (RIFF
 * and WAVE marks, format fields, size of the data chunk), and pools are allocated only once these
 * checks have passed. The audio is then read in blocks through one buffer, and CSampleConverter
 * writes each block straight into the pools' sample vectors. The caller receives the pools only
 * after the last block, so a read error or a cancel can still delete them here.
 */
#include "audio/CWaveFileIO.h"

#include "audio/CSampleConverter.h"

#include "audio/CWavePool.h"
#include "backgrwork/CBackgrWorkProt.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <vector>

// Starts at the first chunk on each call, so the format and data chunks are found in either order
// and a caller need not care where the file stands.
bool CWaveFileIO::findChunk(QFile& file, qint64 firstChunk, const char* id, quint32* size)
{
    if (!file.seek(firstChunk))
        return false;
    for (;;) {
        char header[8];
        // A short read means that the chunks are used up, which is how a search for a missing id
        // ends. Each round moves on by at least these 8 bytes, even over an empty chunk.
        if (file.read(header, 8) != 8)
            return false;
        *size = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(header + 4));
        if (std::memcmp(header, id, 4) == 0)
            return true;
        // Chunks of odd size are followed by a pad byte.
        const qint64 next = file.pos() + qint64(*size) + qint64(*size & 1u);
        // With a header at 12 and a size of 5, the content starts at 20 and the next header is at
        // 20 + 5 + 1 = 26.
        if (!file.seek(next))
            return false;
    }
}

bool CWaveFileIO::createWavePoolFromWaveFile(const QString& path, bool separateChannels,
                                             CWavePool** pool0, CWavePool** pool1,
                                             QString* errorText, CBackgrWorkProt* prot)
{
    QString localError;
    QString& error = errorText ? *errorText : localError;
    *pool0 = nullptr;
    *pool1 = nullptr;
    // The message is set in advance and each failure appends its reason, so the return value, not
    // the text, tells whether loading succeeded.
    error = tr("Fehler beim Laden der Datei '%1'").arg(path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error += tr(": Die Datei konnte nicht geöffnet werden.");
        return false;
    }
    char riff[12];
    if (file.read(riff, 12) != 12) {
        error += tr(": Fehler beim Lesen des RIFF-Chunks.");
        return false;
    }
    if (std::memcmp(riff, "RIFF", 4) != 0) {
        error += tr(": RIFF-Chunk nicht gefunden.");
        return false;
    }
    if (std::memcmp(riff + 8, "WAVE", 4) != 0) {
        error += tr(": Datei enhält keine WAV-Daten.");
        return false;
    }
    const qint64 firstChunk = file.pos();

    quint32 chunkSize = 0;
    if (!findChunk(file, firstChunk, "fmt ", &chunkSize)) {
        error += tr(": Fehler beim Suchen des Format-Chunks.");
        return false;
    }
    uchar fmt[16];
    if (file.read(reinterpret_cast<char*>(fmt), 16) != 16) {
        error += tr(": Fehler beim Lesen des Formats.");
        return false;
    }
    const int formatTag = qFromLittleEndian<quint16>(fmt);
    const int channels = qFromLittleEndian<quint16>(fmt + 2);
    const int sampleRate = int(qFromLittleEndian<quint32>(fmt + 4));
    const int blockAlign = qFromLittleEndian<quint16>(fmt + 12);
    const int bits = qFromLittleEndian<quint16>(fmt + 14);
    if (formatTag != 1 && formatTag != 3) {
        error += tr(": Ungültiges WAV-Format.");
        return false;
    }
    if (channels != 1 && channels != 2) {
        error += tr(": Ungültiges WAV-Format. Anzahl Kanäle der Datei ist %1, muss aber 1 (Mono) oder 2 (Stereo) sein.")
                     .arg(channels);
        return false;
    }
    if (formatTag == 1 && bits != 8 && bits != 16) {
        error += tr(": Ungültiges WAV-Format. Bittiefe der Datei (PCM) ist %1, muss aber 8 oder 16 sein.").arg(bits);
        return false;
    }
    if (formatTag == 3 && bits != 32) {
        error += tr(": Ungültiges WAV-Format. Bittiefe der Datei (IEEE_FLOAT) ist %1, muss aber 32 sein.").arg(bits);
        return false;
    }
    // The frames are read with the stride of the sample format, so a block
    // alignment that does not match it is refused.
    if (blockAlign != channels * (bits / 8)) {
        error += tr(": Ungültiges WAV-Format.");
        return false;
    }

    if (!findChunk(file, firstChunk, "data", &chunkSize)) {
        error += tr(": Fehler beim Suchen des Daten-Chunks.");
        return false;
    }
    // The size is taken as signed, so a claim of 2^31 bytes or more turns negative and is refused
    // below. blockAlign cannot be zero after the checks above. An incomplete last frame is
    // dropped: 1003 bytes at 4 bytes per frame give 250 frames.
    int numFrames = qint32(chunkSize) / blockAlign;
    if (numFrames <= 0) {
        error += tr(": Sample-Anzahl ist 0.");
        return false;
    }
    // A data chunk that claims more than the file holds cannot be read whole:
    // it is refused before the pools are sized by the claim.
    if (qMax<qint64>(0, file.size() - file.pos()) < qint64(numFrames) * blockAlign) {
        error += tr(": Kann Daten nicht lesen.");
        return false;
    }

    const bool stereo = channels == 2;
    const bool twoPools = separateChannels && stereo;
    CWavePool* p0 = new CWavePool();
    p0->setSize(numFrames);
    p0->setSampleRate(sampleRate);
    CWavePool* p1 = nullptr;
    if (twoPools) {
        p1 = new CWavePool();
        p1->setSize(numFrames);
        p1->setSampleRate(sampleRate);
    }
    // Until the pools are handed over at the end, every exit has to go through this helper, or
    // they leak. A null reason stands for a cancel and replaces the whole message.
    const auto fail = [&](const QString& reason) {
        delete p0;
        delete p1;
        if (reason.isNull())
            error = QStringLiteral("CANCEL");
        else
            error += reason;
        return false;
    };

    static const int kBlockFrames = 50000;
    std::vector<uchar> buffer(size_t(qMin(numFrames, kBlockFrames)) * size_t(blockAlign));
    // These pointers go straight into the vectors, so the pools must not be resized while the loop
    // runs.
    float* out0 = p0->samples().data();
    float* out1 = p1 ? p1->samples().data() : nullptr;
    for (int start = 0; start < numFrames; start += kBlockFrames) {
        const int frames = qMin(kBlockFrames, numFrames - start);
        const qint64 bytes = qint64(frames) * blockAlign;
        if (file.read(reinterpret_cast<char*>(buffer.data()), bytes) != bytes)
            return fail(tr(": Kann Daten nicht lesen."));
        const uchar* in = buffer.data();
        float* o0 = out0 + start;
        float* o1 = out1 ? out1 + start : nullptr;
        // The bit depth alone decides here, because the checks above let 8 and 16 bits pass only
        // as PCM and 32 bits only as float.
        const CSampleConverter::Format format = bits == 8 ? CSampleConverter::Unsigned8
            : bits == 16                                 ? CSampleConverter::Signed16
                                                         : CSampleConverter::Float32;
        // A null o1 with stereo input makes the converter mix both channels into the first pool.
        CSampleConverter::convert(format, in, frames, stereo ? 2 : 1, o0, o1);
        // Progress is the share at which the block began: 120000 frames report 0, about 0.417 and
        // about 0.833.
        if (prot && !prot->setProgress(double(start) / double(numFrames)))
            return fail(QString());
    }
    *pool0 = p0;
    *pool1 = p1;
    return true;
}
