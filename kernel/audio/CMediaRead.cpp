/*
 * Reads a media file through a reader that works asynchronously and reports through a callback,
 * while this thread waits by polling the shared record. read() resets the record, opens the file,
 * checks duration and format, creates empty pools and starts the reader, whose callback fills
 * them. A step that fails leaves the one-pass do block with a reason, so closing and deleting the
 * reader and releasing the callback happen in one place. The pools go to the caller only on
 * success and are deleted otherwise.
 */
#include "audio/CMediaRead.h"

#include "audio/CIReadCallback.h"
#include "audio/CWavePool.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "wmreader/CMediaFileReader.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include <climits>
#include <cmath>
#include <memory>

CMediaRead::CMediaRead() = default;

bool CMediaRead::createWavePoolFromMediaFile(const QString& path, bool separateChannels,
                                             CWavePool** pool0, CWavePool** pool1,
                                             QString* errorText, CBackgrWorkProt* prot)
{
    // The record can live on the stack because read() deletes the reader, and with it the source
    // of callbacks, before it returns.
    CMediaRead record;
    return read(record, path, separateChannels, pool0, pool1, errorText, prot);
}

namespace {

// Rounds to the nearest integer, halves upward, clamped to [lo, INT_MAX].
int cMediaReadRoundClamp(double x, int lo)
{
    const double r = std::floor(x + 0.5);
    // Written as a negation so that NaN, for which each comparison is false, also ends at lo
    // instead of reaching the cast.
    if (!(r >= lo))
        return lo;
    // Converting a double beyond the int range is undefined, so the limit is applied before the
    // cast.
    if (r >= double(INT_MAX))
        return INT_MAX;
    return int(r);
}

} // namespace

bool CMediaRead::read(CMediaRead& record, const QString& path, bool separateChannels,
                      CWavePool** pool0, CWavePool** pool1,
                      QString* errorText, CBackgrWorkProt* prot)
{
    QString localError;
    QString& error = errorText ? *errorText : localError;
    *pool0 = nullptr;
    *pool1 = nullptr;
    // The common start of the message is set in advance; a failure appends its reason and a cancel
    // replaces the text. It also stays after a success, so only the return value tells the
    // outcome.
    error = tr("Fehler beim Laden der Datei '%1'").arg(path);

    {
        // The pool pointers are overwritten, not deleted, so the record must not own pools on
        // entry.
        QMutexLocker locker(&record.mutex);
        record.separateChannels = separateChannels;
        record.stereo = false;
        record.is16Bit = false;
        record.capacity = 1;
        record.pools[0] = nullptr;
        record.pools[1] = nullptr;
        record.audioOutput = -1;
        record.count = 0;
        record.opened = false;
        record.openResult = MediaOk;
        record.started = false;
        record.state = 0;
    }
    // The initial reference belongs to this function and is given back by release() at the end.
    CIReadCallback* callback = new CIReadCallback();
    CMediaFileReader* reader = nullptr;
    QString reason;      // appended on failure; null with cancelled
    bool cancelled = false;
    bool ok = false;

    // The field is taken by reference and copied only after the lock is held. Taken by value, it
    // would be read before the lock.
    const auto readField = [&record](const auto& field) {
        QMutexLocker locker(&record.mutex);
        return field;
    };

    do {
        if (!mediaSucceeded(CMediaFileReader::create(&reader)) || !reader) {
            reason = tr(": Reader-Objekt kann nicht erstellt werden.");
            break;
        }
        if (reader->open(path, callback, &record) != MediaOk) {
            reason = tr(": Direkter Fehler beim Öffnen.");
            break;
        }
        // The open completes later, when MediaStatusOpened sets opened and openResult together
        // under the mutex.
        while (!readField(record.opened))
            QThread::msleep(100);
        if (readField(record.openResult) < 0) {
            reason = tr(": Fehler beim Öffnen.");
            // The message is the same for every cause; the log tells which.
            qWarning().noquote() << QStringLiteral("CMediaRead::read - cannot open '%1': %2")
                                        .arg(path, reader->openFailureReason());
            break;
        }

        // Duration in 100 ns units.
        MediaAttrType type = MediaAttrDword;
        quint16 length = 0;
        const QString durationName = QStringLiteral("Duration");
        // The first call passes no buffer and asks only for type and length; the value is fetched
        // once both fit the 8-byte buffer.
        if (reader->attributeByName(0, durationName, &type, nullptr, &length) != MediaOk
            || type != MediaAttrQword || length != 8) {
            reason = tr(": Kann Abspiellänge nicht ermitteln.");
            break;
        }
        quint8 durationBytes[8] = {};
        // length is passed by address and may have been changed, so it is set to the buffer size
        // again before the call and checked after it.
        length = 8;
        if (reader->attributeByName(0, durationName, &type, durationBytes, &length) != MediaOk
            || type != MediaAttrQword || length != 8) {
            reason = tr(": Kann Abspiellänge nicht ermitteln.");
            break;
        }
        quint64 duration = 0;
        // The value is stored lowest byte first, so building it from the last byte down works with
        // any host byte order. The bytes 80 96 98 00 00 00 00 00 (hex) give 10000000, which is 1
        // second.
        for (int i = 7; i >= 0; --i)
            duration = (duration << 8) | durationBytes[i];
        const double seconds = double(duration) / 1e7;

        quint32 outputs = 0;
        if (reader->outputCount(&outputs) != MediaOk || outputs < 1) {
            reason = tr(": Ungültige Output-Anzahl.");
            break;
        }
        int audioOutput = -1;
        MediaWaveFormat wave;
        for (quint32 i = 0; i < outputs && reason.isEmpty(); ++i) {
            MediaOutputType outType;
            if (reader->outputType(i, &outType) != MediaOk) {
                reason = tr(": Kann Media-Info nicht lesen.");
                break;
            }
            // The first output with wave audio wins; further audio outputs are not looked at.
            if (outType.majorType == MediaMajorAudio && outType.formatType == MediaFormatWave
                && outType.formatSize >= 18) {
                audioOutput = int(i);
                wave = outType.wave;
                break;
            }
        }
        if (!reason.isEmpty())
            break;
        if (audioOutput < 0) {
            reason = tr(": Datei enthält keine Audiodaten.");
            break;
        }
        // Tag 1 is uncompressed PCM; onSample() converts nothing but plain 8-bit or 16-bit integer
        // samples.
        if (wave.formatTag != 1) {
            reason = tr(": Ungültiges WAV-Format.");
            break;
        }
        if (wave.channels != 1 && wave.channels != 2) {
            reason = tr(": Ungültiges WAV-Format. Anzahl Kanäle der Datei ist %1, muss aber 1 (Mono) oder 2 (Stereo) sein.")
                         .arg(wave.channels);
            break;
        }
        if (wave.bitsPerSample != 8 && wave.bitsPerSample != 16) {
            reason = tr(": Ungültiges WAV-Format. Bittiefe der Datei ist %1, muss aber 8 oder 16 sein.")
                         .arg(wave.bitsPerSample);
            break;
        }
        const int rate = int(qMin<quint32>(wave.samplesPerSec, quint32(INT_MAX)));
        // At least 1, because the progress below divides by it.
        const int expected = cMediaReadRoundClamp(rate * seconds, 1);
        {
            // All of this has to be in place before start(), as the callback uses it from the
            // first sample on.
            QMutexLocker locker(&record.mutex);
            record.audioOutput = audioOutput;
            record.stereo = wave.channels == 2;
            record.is16Bit = wave.bitsPerSample == 16;
            // Five seconds of slack allow for a stated duration that is too short: 3 seconds at
            // 44100 Hz give 132300 expected frames but a capacity of 352800.
            record.capacity = cMediaReadRoundClamp((seconds + 5.0) * rate, 1);
            // The pools start empty and grow with the delivered frames, so the
            // duration stated in the file only limits them.
            for (int k = 0; k < ((separateChannels && record.stereo) ? 2 : 1); ++k) {
                record.pools[k] = new CWavePool();
                record.pools[k]->setSize(0);
                record.pools[k]->setSampleRate(rate);
            }
        }

        // With a clock supplied by the caller, the reader is not tied to playing speed; the
        // deliverTime() call below, with the largest possible time, lets it run through to the
        // end.
        if (reader->setUserProvidedClock(true) != MediaOk) {
            reason = tr(": Kann kein schnelles Lesen durchführen.");
            break;
        }
        if (reader->start(0, 0, 1.0f, &record) != MediaOk) {
            reason = tr(": Fehler beim Starten des Lesens.");
            break;
        }
        if (reader->deliverTime(~quint64(0)) != MediaOk) {
            reason = tr(": Fehler beim Setzen von Leseende.");
            break;
        }

        int state = 0;
        int count = 0;
        for (;;) {
            {
                // State and count are copied in a short lock, so that neither setProgress() nor
                // the sleep holds up the callback.
                QMutexLocker locker(&record.mutex);
                state = record.state;
                count = record.count;
            }
            if (state != 0)
                break;
            // A false result of setProgress() is the request to cancel.
            if (prot && !prot->setProgress(double(count) / double(expected))) {
                cancelled = true;
                break;
            }
            QThread::msleep(20);
        }
        // Only a stop that was accepted is followed by a MediaStatusStopped to wait for.
        if (reader->stop() == MediaOk) {
            while (readField(record.started))
                QThread::msleep(100);
        }
        {
            // Read again, because the callback could still add frames or report an error between
            // the end of the loop and the stop.
            QMutexLocker locker(&record.mutex);
            state = record.state;
            count = record.count;
        }
        // Tested before state and count, so a cancelled read reports the cancel even if it also
        // failed or is still empty.
        if (cancelled)
            break;
        if (state == 2) {
            reason = tr(": Fehler während des Lesens.");
            break;
        }
        if (count == 0) {
            reason = tr(": Kein Inhalt vorhanden.");
            break;
        }
        // This lock ends with the do block. Held into the clean-up, it would keep the callback
        // from clearing opened, and the wait after close() would not end.
        QMutexLocker locker(&record.mutex);
        for (CWavePool* pool : record.pools) {
            if (pool)
                pool->setSize(count);
        }
        ok = true;
    } while (false);

    // Clean-up on every path.
    if (reader) {
        // opened is also true after an open that failed with a status, so close() is called then
        // as well.
        if (readField(record.opened) && reader->close() == MediaOk) {
            while (readField(record.opened))
                QThread::msleep(100);
        }
        delete reader; // ends the reader's thread: no callback after this
    }
    // Comes after the reader is deleted, since the reader may call the callback until then.
    callback->release();

    QMutexLocker locker(&record.mutex);
    if (ok) {
        *pool0 = record.pools[0];
        *pool1 = record.pools[1];
        return true;
    }
    // The second pool is null for mono or mixed audio, and both are null when the failure came
    // before the format was known; delete accepts that.
    delete record.pools[0];
    delete record.pools[1];
    record.pools[0] = nullptr;
    record.pools[1] = nullptr;
    if (cancelled)
        error = QStringLiteral("CANCEL");
    else
        error += reason;
    return false;
}
