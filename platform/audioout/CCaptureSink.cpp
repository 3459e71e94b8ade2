/*
 * Imitates a sound card by moving bytes from a buffer into a WAV file at the pace of a clock. No
 * thread or timer runs: write() fills the buffer, and bytesFree(), write() and stop() call
 * advance(), which plays the periods that have become due since the last call. A successful
 * start() has to come before write() takes bytes; stop() completes the file header, stores the
 * report and gives the file its final name. Options and reports are shared by the sinks of the
 * process behind one mutex, while the other state belongs to one sink.
 */
#include "audioout/CCaptureSink.h"

#include <QDir>
#include <QHash>
#include <QStringList>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>

#include <algorithm>

namespace {

// Guards both statics below. It is not recursive, so code that holds it must not call options() or
// lastReport().
QMutex s_mutex;
CCaptureSink::Options s_options;
QHash<QString, CCaptureSink::Report> s_reports;

void putLE32(char* p, quint32 v)
{
    qToLittleEndian<quint32>(v, p);
}

void putLE16(char* p, quint16 v)
{
    qToLittleEndian<quint16>(v, p);
}

} // namespace

CCaptureSink::CCaptureSink(const QString& folder, const QString& name) : m_folder(folder), m_name(name)
{
    setClock(nullptr);
}

// Destroying an open sink still completes its file and report; after an explicit stop() this
// returns at once.
CCaptureSink::~CCaptureSink()
{
    stop();
}

void CCaptureSink::setOptions(const Options& options)
{
    QMutexLocker lock(&s_mutex);
    s_options = options;
}

CCaptureSink::Options CCaptureSink::options()
{
    QMutexLocker lock(&s_mutex);
    return s_options;
}

bool CCaptureSink::isFormatSupported(int channels, int sampleRate)
{
    if (channels < 1 || channels > 2 || sampleRate < 1)
        return false;
    const Options o = options();
    // Both values have to match for a refusal. The defaults of 0 refuse nothing, since 0 channels
    // were turned away above.
    return !(o.refusedChannels == channels && o.refusedRate == sampleRate);
}

int CCaptureSink::outputLatencyMs(const QString& name)
{
    const QStringList entries =
        qEnvironmentVariable("ONDIVO_AUDIO_CAPTURE_LATENCY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq <= 0 || entry.left(eq).trimmed() != name)
            continue;
        bool ok = false;
        const int ms = entry.mid(eq + 1).trimmed().toInt(&ok);
        // The first entry with the name decides: "wave=x,wave=50" gives 0 for "wave", and a
        // negative number becomes 0 as well.
        return ok ? std::max(0, ms) : 0;
    }
    return 0;
}

CCaptureSink::Report CCaptureSink::lastReport(const QString& name)
{
    QMutexLocker lock(&s_mutex);
    return s_reports.value(name);
}

CCaptureSink::Report CCaptureSink::readReport(const QString& folder, const QString& name)
{
    Report r;
    QFile file(QDir(folder).filePath(name + QStringLiteral(".report")));
    if (!file.open(QIODevice::ReadOnly))
        return r;
    const QList<QByteArray> lines = file.readAll().split('\n');
    int fields = 0;
    for (const QByteArray& line : lines) {
        // A usable line is one key and one number with a single space between them; other lines
        // are skipped.
        const QList<QByteArray> kv = line.trimmed().split(' ');
        if (kv.size() != 2)
            continue;
        bool ok = false;
        const qint64 v = kv[1].toLongLong(&ok);
        if (!ok)
            continue;
        ++fields;
        if (kv[0] == "frames-played")
            r.framesPlayed = v;
        else if (kv[0] == "underruns")
            r.underruns = v;
        else if (kv[0] == "first-underrun")
            r.firstUnderrun = v;
        else if (kv[0] == "first-frame-ns")
            r.firstFrameNs = v;
        else if (kv[0] == "period-frames")
            r.periodFrames = int(v);
        else if (kv[0] == "buffer-frames")
            r.bufferFrames = int(v);
        else
            --fields;
    }
    // The name marks a complete report. With fewer than six known fields the numbers read so far
    // stay in r, but its name is empty.
    if (fields == 6)
        r.name = name;
    return r;
}

// The constructor passes null here, so m_clock can be called from the beginning; calling an empty
// std::function would throw.
void CCaptureSink::setClock(Clock clock)
{
    if (clock)
        m_clock = std::move(clock);
    else
        m_clock = [] { return std::chrono::steady_clock::now(); };
}

void CCaptureSink::setWaitsForData(bool waits)
{
    m_waitsForData = waits;
}

void CCaptureSink::setBufferSize(int bytes)
{
    m_requestedBytes = bytes;
}

bool CCaptureSink::start(int channels, int sampleRate)
{
    // Restarting an open sink first finishes the earlier recording. Its files are then removed
    // below, but its report stays in s_reports.
    stop();
    if (options().failStart || !isFormatSupported(channels, sampleRate))
        return false;
    m_channels = channels;
    m_rate = sampleRate;
    m_bytesPerFrame = 2 * channels;
    // Rounds down to whole frames: 10002 bytes in stereo give 2500 frames, thus 10000 bytes.
    // Without a usable request the buffer holds a fifth of a second, 8820 frames at 44100 Hz.
    int bufferFrames = m_requestedBytes / m_bytesPerFrame;
    if (bufferFrames < 1)
        bufferFrames = std::max(1, sampleRate / 5);
    // A period of 10 ms, never more than the buffer.
    const int periodFrames = std::max(1, std::min(sampleRate / 100, bufferFrames));
    m_bufferBytes = bufferFrames * m_bytesPerFrame;
    m_periodBytes = periodFrames * m_bytesPerFrame;
    m_silence = QByteArray(m_periodBytes, '\0');
    m_buffer.clear();
    m_buffer.reserve(m_bufferBytes);
    m_playing = false;
    m_waiting = false;
    m_periodsPlayed = 0;
    m_underruns = 0;
    m_firstUnderrun = -1;
    m_dataBytes = 0;

    m_latencyMs = outputLatencyMs(m_name);

    QDir().mkpath(m_folder);
    // The old files go before the new one is opened, so that a failed open does not leave an
    // earlier result behind.
    QFile::remove(QDir(m_folder).filePath(m_name + QStringLiteral(".t0")));
    QFile::remove(QDir(m_folder).filePath(m_name + QStringLiteral(".report")));
    QFile::remove(QDir(m_folder).filePath(m_name + QStringLiteral(".wav")));
    m_file.setFileName(QDir(m_folder).filePath(m_name + QStringLiteral(".wav.part")));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Reserves the 44 header bytes with a data length of 0; stop() overwrites them once the length
    // is known.
    writeHeader(0);
    m_open = true;
    return true;
}

int CCaptureSink::bufferSize() const
{
    return m_bufferBytes;
}

int CCaptureSink::bytesFree()
{
    if (!m_open)
        return 0;
    // Periods that fell due since the last call have to leave the buffer first, or their space
    // would be missing from the answer.
    advance();
    return std::max(0, m_bufferBytes - m_buffer.size());
}

int CCaptureSink::periodSize() const
{
    return m_periodBytes;
}

bool CCaptureSink::isStopped()
{
    return !m_open || options().reportStopped;
}

qint64 CCaptureSink::write(const char* data, qint64 len)
{
    if (!m_open || len <= 0)
        return 0;
    advance();
    // May take less than was offered; the caller keeps the rest and offers it again.
    const qint64 n = std::min<qint64>(len, m_bufferBytes - m_buffer.size());
    if (n <= 0)
        return 0;
    m_buffer.append(data, static_cast<int>(n));
    if (!m_playing) {
        m_playing = true;
        // m_t0 keeps the start for the time stamp, while m_paceFrom may be moved by advance() when
        // data is late.
        m_t0 = m_clock();
        m_paceFrom = m_t0;
        // A plain write: a synced one could take longer than a period, and
        // the clock already runs.
        QFile t0(QDir(m_folder).filePath(m_name + QStringLiteral(".t0")));
        if (t0.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            t0.write(QByteArray::number(qint64(heardNs())) + '\n');
        }
    }
    return n;
}

void CCaptureSink::advance()
{
    if (!m_playing)
        return;
    const auto now = m_clock();
    const double elapsed = std::chrono::duration<double>(now - m_paceFrom).count();
    // A period leaves the buffer when it has been played (the small margin
    // keeps a time that is exactly a period's end from rounding below it).
    const std::int64_t due =
        static_cast<std::int64_t>(elapsed * m_rate * m_bytesPerFrame / m_periodBytes + 1e-9);
    while (m_periodsPlayed < due) {
        if (m_waitsForData && m_buffer.size() < m_periodBytes) {
            // The clock stops here: the periods still due are played once
            // their data has come, from then on at the normal pace.
            if (!m_waiting) {
                // The flag makes one wait count as one underrun, however often advance() is called
                // meanwhile.
                m_waiting = true;
                if (m_underruns++ == 0)
                    m_firstUnderrun = m_dataBytes / m_bytesPerFrame;
            }
            // Moves the pace so that the periods already played fit the present time: after three
            // periods of 10 ms it starts 30 ms ago, and the fourth is due 10 ms from now.
            const double played = double(m_periodsPlayed) * (m_periodBytes / m_bytesPerFrame) / m_rate;
            m_paceFrom = now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(played));
            return;
        }
        m_waiting = false;
        // With 1000 bytes left of a 1764-byte period, 764 zeros follow them, and in stereo the gap
        // begins 250 frames into the period.
        const int n = std::min(m_periodBytes, m_buffer.size());
        if (n > 0)
            m_file.write(m_buffer.constData(), n);
        if (n < m_periodBytes) {
            m_file.write(m_silence.constData(), m_periodBytes - n);
            if (m_underruns++ == 0)
                m_firstUnderrun = (m_dataBytes + n) / m_bytesPerFrame;
        }
        m_buffer.remove(0, n);
        // Counts what went into the file, silence included, because the header and the frame
        // numbers are derived from it.
        m_dataBytes += m_periodBytes;
        ++m_periodsPlayed;
    }
}

std::int64_t CCaptureSink::heardNs() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(m_t0.time_since_epoch()).count() +
           std::int64_t(m_latencyMs) * 1000000;
}

void CCaptureSink::writeHeader(std::int64_t dataBytes)
{
    char h[44];
    memcpy(h, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: 1764 data bytes give 1800.
    putLE32(h + 4, static_cast<quint32>(36 + dataBytes));
    memcpy(h + 8, "WAVEfmt ", 8);
    putLE32(h + 16, 16);
    putLE16(h + 20, 1);
    putLE16(h + 22, static_cast<quint16>(m_channels));
    putLE32(h + 24, static_cast<quint32>(m_rate));
    putLE32(h + 28, static_cast<quint32>(m_rate * m_bytesPerFrame));
    putLE16(h + 32, static_cast<quint16>(m_bytesPerFrame));
    putLE16(h + 34, 16);
    memcpy(h + 36, "data", 4);
    putLE32(h + 40, static_cast<quint32>(dataBytes));
    // The write also leaves the position right behind the header, where the samples begin when
    // start() calls this.
    m_file.seek(0);
    m_file.write(h, 44);
}

void CCaptureSink::stop()
{
    if (!m_open)
        return;
    // Plays what is due up to now; what remains in the buffer does not reach the file.
    advance();
    m_open = false;
    writeHeader(m_dataBytes);
    m_file.close();

    Report r;
    r.name = m_name;
    r.framesPlayed = m_dataBytes / m_bytesPerFrame;
    r.underruns = m_underruns;
    r.firstUnderrun = m_firstUnderrun;
    r.firstFrameNs = m_playing ? heardNs() : -1;
    r.periodFrames = m_periodBytes / m_bytesPerFrame;
    r.bufferFrames = m_bufferBytes / m_bytesPerFrame;
    {
        QMutexLocker lock(&s_mutex);
        s_reports.insert(m_name, r);
    }
    // The report before the ".wav": whoever finds the file finds its report.
    QFile report(QDir(m_folder).filePath(m_name + QStringLiteral(".report")));
    if (report.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        report.write("frames-played " + QByteArray::number(qint64(r.framesPlayed)) + "\nunderruns "
                     + QByteArray::number(qint64(r.underruns)) + "\nfirst-underrun "
                     + QByteArray::number(qint64(r.firstUnderrun)) + "\nfirst-frame-ns "
                     + QByteArray::number(qint64(r.firstFrameNs)) + "\nperiod-frames "
                     + QByteArray::number(r.periodFrames) + "\nbuffer-frames " + QByteArray::number(r.bufferFrames)
                     + "\n");
        report.close();
    }
    const QString target = QDir(m_folder).filePath(m_name + QStringLiteral(".wav"));
    // QFile::rename() does not replace an existing file, so the target has to be gone first.
    QFile::remove(target);
    m_file.rename(target);
}
