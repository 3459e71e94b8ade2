#include "audio/CMp3FileIO.h"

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
        const qint64 size = (qint64(head[3] & 0x7f) << 21) | (qint64(head[4] & 0x7f) << 14)
                            | (qint64(head[5] & 0x7f) << 7) | qint64(head[6] & 0x7f);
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

    static const int kInputBytes = 8192;
    static const int kOutputSamples = 8192;
    std::vector<unsigned char> input(kInputBytes);
    std::vector<short> left(kOutputSamples);
    std::vector<short> right(kOutputSamples);
    mp3data_struct mp3data;
    std::memset(&mp3data, 0, sizeof(mp3data));
    bool headerFound = false;
    bool headerMissed = false;
    bool stereo = false;

    for (;;) {
        const qint64 got = file.read(reinterpret_cast<char*>(input.data()), kInputBytes);
        if (got < 0)
            return finish(false, tr(": Fehler beim Lesen."));
        if (got == 0)
            break;
        size_t length = size_t(got);
        for (;;) {
            int n = 0;
            if (!headerFound) {
                n = lib.hip_decode1_headers(hip, input.data(), length, left.data(), right.data(), &mp3data);
                if (n >= 0 && mp3data.header_parsed == 1) {
                    if (mp3data.stereo != 1 && mp3data.stereo != 2)
                        return finish(false, tr(": Ungültige Kanal-Anzahl %1.").arg(mp3data.stereo));
                    if (mp3data.samplerate < 1)
                        return finish(false, tr(": Ungültige Sample-Rate %1.").arg(mp3data.samplerate));
                    if (mp3data.framesize < 1)
                        return finish(false, tr(": Ungültige Frame-Größe %1.").arg(mp3data.framesize));
                    // A decoder frame holds at most 1152 samples per channel.
                    const int initialSize = headerMissed ? qMin(mp3data.framesize, kOutputSamples) : 0;
                    qDebug() << "CMp3FileIO::createWavePoolFromMp3File - Start with pool size" << initialSize;
                    stereo = mp3data.stereo == 2;
                    p0 = new CWavePool(initialSize);
                    p0->setSampleRate(mp3data.samplerate);
                    if (separateChannels && stereo) {
                        p1 = new CWavePool(initialSize);
                        p1->setSampleRate(mp3data.samplerate);
                    }
                    headerFound = true;
                } else if (n >= 0) {
                    headerMissed = true;
                }
            } else {
                n = lib.hip_decode1(hip, input.data(), length, left.data(), right.data());
            }
            length = 0;
            if (n < 0)
                return finish(false, tr(": Fehler beim Dekodieren."));
            if (n > 0 && !headerFound)
                return finish(false, tr(": Fehler beim Dekodieren - kein Header."));
            if (n == 0) {
                if (prot && !prot->setProgress(double(file.pos()) / double(fileSize)))
                    return finish(false, QString());
                break;
            }
            // The decoder never writes more than its output buffers hold.
            n = qMin(n, kOutputSamples);
            const int base = p0->numSamples();
            if (base > INT_MAX - n)
                return finish(false, tr(": Fehler beim Dekodieren."));
            p0->samples().resize(size_t(base + n));
            float* o0 = p0->samples().data() + base;
            float* o1 = nullptr;
            if (p1) {
                p1->samples().resize(size_t(base + n));
                o1 = p1->samples().data() + base;
            }
            for (int i = 0; i < n; ++i) {
                if (stereo && !p1)
                    o0[i] = ((int(left[size_t(i)]) + int(right[size_t(i)])) / 2) * 0.000030517578125f;
                else
                    o0[i] = left[size_t(i)] * 0.000030517578125f;
                if (o1)
                    o1[i] = right[size_t(i)] * 0.000030517578125f;
            }
        }
    }
    if (!p0 || p0->numSamples() < 1)
        return finish(false, tr(": Keine Daten enthalten."));
    return finish(true, QString());
}
