/*
 * Decodes an MP3 file in a single pass into float pools that grow as samples arrive. After the
 * leading tags, CMp3StreamInfo finds the start of the audio and the limits for trimming, then the
 * file is fed to the decoder block by block until it is drained. The variable decoded numbers the
 * decoder's output from 0, and the stream info's first and end positions refer to that numbering.
 * Once the decoder has been requested, all exits go through finish, which closes it and either
 * hands over the pools or deletes them.
 */
#include "audio/CMp3FileIO.h"

#include "audio/CMp3StreamInfo.h"
#include "audio/CWavePool.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "lame/QLame.h"

#include <QDebug>
#include <QFile>

#include <climits>
#include <cstring>
#include <vector>

bool CMp3FileIO::createWavePoolFromMp3File(const QString& path, bool separateChannels,
                                           CWavePool** pool0, CWavePool** pool1,
                                           QString* errorText, CBackgrWorkProt* prot)
{
    QString localError;
    QString& error = errorText ? *errorText : localError;
    *pool0 = nullptr;
    *pool1 = nullptr;
    error = tr("Fehler beim Laden der Datei '%1'").arg(path);

    if (!path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive)) {
        error += tr(": Nicht unterstütztes Format.");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error += tr(": Die Datei konnte nicht geöffnet werden.");
        return false;
    }
    // Files beyond the 32-bit range count as invalid sizes as well.
    const qint64 fileSize64 = file.size();
    if (fileSize64 <= 0 || fileSize64 > INT_MAX) {
        error += tr(": Ungültige Dateigröße.");
        return false;
    }
    const int fileSize = int(fileSize64);

    // ID3v2 tags, possibly several in a row.
    char tag[4];
    // These 3 bytes are only a probe; if they are no tag, the seek after the loop goes back over
    // them.
    if (file.read(tag, 3) != 3) {
        error += tr(": Fehler beim Lesen von ID3-Tags.");
        return false;
    }
    while (std::memcmp(tag, "ID3", 3) == 0) {
        uchar head[7];
        if (file.read(reinterpret_cast<char*>(head), 7) != 7) {
            error += tr(": Fehler beim Lesen von ID3-Tags.");
            return false;
        }
        // The size holds 7 bits per byte, highest first, and does not count the 10 header bytes
        // already read: 00 00 02 01 gives 2 * 128 + 1 = 257.
        const qint64 size = (qint64(head[3] & 0x7f) << 21) | (qint64(head[4] & 0x7f) << 14)
                            | (qint64(head[5] & 0x7f) << 7) | qint64(head[6] & 0x7f);
        // A size that points past the end of the file fails here in the seek or the read. Each
        // round moves forward, so the loop ends.
        if (!file.seek(file.pos() + size) || file.read(tag, 3) != 3) {
            error += tr(": Fehler beim Lesen von ID3-Tags.");
            return false;
        }
    }
    file.seek(file.pos() - 3);

    VezEdaviv::QLame lame;
    if (!lame.open()) {
        error += QStringLiteral(": ") + lame.errorText();
        return false;
    }
    const VezEdaviv::QLame::EntryTable& lib = VezEdaviv::QLame::entries();
    // The library's own diagnostics stay off the terminal.
    lib.lame_set_errorf(lame.handle(), &VezEdaviv::QLame::silentReport);
    lib.lame_set_debugf(lame.handle(), &VezEdaviv::QLame::silentReport);
    lib.lame_set_msgf(lame.handle(), &VezEdaviv::QLame::silentReport);
    lib.lame_set_decode_only(lame.handle(), 1);
    if (lib.lame_init_params(lame.handle()) == -1) {
        error += tr(": Fehler bei Init-Params von LAME.");
        return false;
    }
    hip_t hip = lib.hip_decode_init();

    CWavePool* p0 = nullptr;
    CWavePool* p1 = nullptr;
    // Every exit below closes the decoder; the library object releases itself.
    const auto finish = [&](bool ok, const QString& reason) {
        if (hip)
            lib.hip_decode_exit(hip);
        if (ok) {
            *pool0 = p0;
            *pool1 = p1;
            return true;
        }
        delete p0;
        delete p1;
        if (reason.isNull())
            error = QStringLiteral("CANCEL");
        else
            error += reason;
        return false;
    };
    // Without a decoder the decode entries would get a null handle.
    if (!hip)
        return finish(false, tr(": Fehler beim Dekodieren."));
    // The decoder has report functions of its own, apart from those set on the library handle
    // above.
    lib.hip_set_errorf(hip, &VezEdaviv::QLame::silentReport);
    lib.hip_set_debugf(hip, &VezEdaviv::QLame::silentReport);
    lib.hip_set_msgf(hip, &VezEdaviv::QLame::silentReport);

    // Only a run of consistent frame headers is taken for MP3 audio; the
    // decoder would otherwise turn any bytes that look like a header into
    // noise. An information frame at the start is passed over, and the
    // decoder's output is trimmed by the encoder's and its own delays.
    CMp3StreamInfo stream;
    // The scan moves the file position while it probes, so the file has to be set to the start of
    // the audio afterwards.
    if (!stream.scan(file, file.pos()) || !file.seek(stream.audioStart()))
        return finish(false, tr(": Fehler beim Dekodieren."));
    const qint64 firstSample = stream.firstAudioSample();

    static const int kInputBytes = 8192;
    static const int kOutputSamples = 8192;
    std::vector<unsigned char> input(kInputBytes);
    std::vector<short> left(kOutputSamples);
    std::vector<short> right(kOutputSamples);
    mp3data_struct mp3data;
    std::memset(&mp3data, 0, sizeof(mp3data));
    bool headerFound = false;
    bool stereo = false;
    qint64 decoded = 0; // samples per channel the decoder gave

    for (bool atEnd = false; !atEnd;) {
        const qint64 got = file.read(reinterpret_cast<char*>(input.data()), kInputBytes);
        if (got < 0)
            return finish(false, tr(": Fehler beim Lesen."));
        // At the end of the file the decoder is drained of the frames it holds.
        atEnd = got == 0;
        size_t length = size_t(got);
        // One block can hold several frames, but a call returns one at a time. The block is passed
        // once; further calls with length 0 fetch what the decoder still holds, until it returns 0
        // and wants more input.
        for (;;) {
            int n = 0;
            if (!headerFound) {
                // This variant also fills mp3data. It is used until the header is parsed, as the
                // pools need the rate and channel count first.
                n = lib.hip_decode1_headers(hip, input.data(), length, left.data(), right.data(), &mp3data);
                if (n >= 0 && mp3data.header_parsed == 1) {
                    if (mp3data.stereo != 1 && mp3data.stereo != 2)
                        return finish(false, tr(": Ungültige Kanal-Anzahl %1.").arg(mp3data.stereo));
                    if (mp3data.samplerate < 1)
                        return finish(false, tr(": Ungültige Sample-Rate %1.").arg(mp3data.samplerate));
                    if (mp3data.framesize < 1)
                        return finish(false, tr(": Ungültige Frame-Größe %1.").arg(mp3data.framesize));
                    qDebug() << "CMp3FileIO::createWavePoolFromMp3File - Start with pool size" << 0;
                    stereo = mp3data.stereo == 2;
                    p0 = new CWavePool(0);
                    p0->setSampleRate(mp3data.samplerate);
                    // A stereo file without p1 means that both channels are averaged into p0
                    // below.
                    if (separateChannels && stereo) {
                        p1 = new CWavePool(0);
                        p1->setSampleRate(mp3data.samplerate);
                    }
                    headerFound = true;
                }
            } else {
                n = lib.hip_decode1(hip, input.data(), length, left.data(), right.data());
            }
            length = 0;
            if (n < 0)
                return finish(false, tr(": Fehler beim Dekodieren."));
            // Samples before a header would have no pool to go to.
            if (n > 0 && !headerFound)
                return finish(false, tr(": Fehler beim Dekodieren - kein Header."));
            if (n == 0)
                break;
            // The decoder never writes more than its output buffers hold.
            n = qMin(n, kOutputSamples);
            // The samples before the first audio sample are delay, not audio.
            const int skip = int(qBound<qint64>(0, firstSample - decoded, n));
            decoded += n;
            const int count = n - skip;
            // Not a break: the decoder may hold more frames of this block.
            if (count == 0)
                continue;
            const int base = p0->numSamples();
            // Keeps base + count within int, the type the pool sizes are counted in here.
            if (base > INT_MAX - count)
                return finish(false, tr(": Fehler beim Dekodieren."));
            p0->samples().resize(size_t(base + count));
            // Taken after the resize, which can move the samples.
            float* o0 = p0->samples().data() + base;
            float* o1 = nullptr;
            if (p1) {
                p1->samples().resize(size_t(base + count));
                o1 = p1->samples().data() + base;
            }
            for (int i = 0; i < count; ++i) {
                const size_t k = size_t(skip + i);
                // The sum is formed in int and cannot overflow. The factor is 1/32768, so 30000
                // and 20000 average to 25000 and become about 0.763, and -32768 becomes -1.
                if (stereo && !p1)
                    o0[i] = ((int(left[k]) + int(right[k])) / 2) * 0.000030517578125f;
                else
                    o0[i] = left[k] * 0.000030517578125f;
                if (o1)
                    o1[i] = right[k] * 0.000030517578125f;
            }
        }
        // Progress and cancel are handled once per input block, measured by file position, so
        // skipped tags count as done.
        if (prot && !prot->setProgress(double(file.pos()) / double(fileSize)))
            return finish(false, QString());
    }
    // The encoder's padding at the end is not audio either.
    if (p0) {
        // The end is a position in the decoder's output, while the pool begins at firstSample; an
        // end of 100000 with a first sample of 1500 leaves 98500. A shorter pool is left as it is.
        const qint64 keep = qMax<qint64>(0, stream.endAudioSample(decoded) - firstSample);
        if (p0->numSamples() > keep) {
            p0->samples().resize(size_t(keep));
            if (p1)
                p1->samples().resize(size_t(keep));
        }
    }
    // p0 is null if the decoder never parsed a header; the pool can also be empty because trimming
    // took everything.
    if (!p0 || p0->numSamples() < 1)
        return finish(false, tr(": Keine Daten enthalten."));
    return finish(true, QString());
}
