/*
 * Mixes float blocks from several streams into a ring and feeds the sum to an audio device from a
 * thread of its own. start() launches run(), which reports through m_openResult whether the device
 * opened; then a timer drives timerFunc(), and transfer() converts the ring to 16-bit frames.
 * Streams poll needsData() and answer with writeBufferData(), so the play position estimated in
 * transfer() paces them. The order is setConfig(), start(), addStream(), because setConfig() and
 * stop() both empty the stream table.
 */
#include "sound/CSoundOutput.h"

#include "audioout/CAudioSink.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <QMutexLocker>
#include <QTimer>

#include <algorithm>

CSoundOutput::CSoundOutput()
{
    // The thread's name in the system's thread list.
    setObjectName(QStringLiteral("CSoundOutput"));
    setConfig(QString(), true, 44100, 10.0, 0.2);
    refreshDevices();
}

CSoundOutput::~CSoundOutput()
{
    stop();
    wait();
}

void CSoundOutput::setConfig(const QString& deviceName, bool stereo, int sampleRate, double ringSeconds,
                             double latencySeconds)
{
    // run() reads the configuration without the lock, so the thread must have ended before the
    // fields change; stop() waits for m_running, wait() for the thread itself.
    stop();
    wait();
    QMutexLocker lock(&m_mutex);
    m_deviceName = deviceName;
    m_stereo = stereo;
    m_sampleRate = std::max(1, sampleRate);
    m_ringLength = std::max(1, roundToInt(m_sampleRate * ringSeconds));
    // The latency lies between 1 frame and the ring length: at 44100 Hz, 0.2 s gives 8820 frames,
    // and 2 s in a ring of 1 s is cut to 44100.
    m_latency = std::max(1, std::min(roundToInt(m_sampleRate * latencySeconds), m_ringLength));
    m_streams.clear();
    m_playPos = 0;
    m_written = 0;
    m_lastPlayed = -1;
    m_lastPlayedTime = 0.0;
    for (std::vector<float>& row : m_ring)
        row.assign(static_cast<size_t>(m_ringLength), 0.0f);
}

bool CSoundOutput::start()
{
    // m_running falls to 0 shortly before run() returns, and QThread::start() does nothing on a
    // thread that is still running, so the old run has to finish first.
    if (m_running.load() == 0 && isRunning())
        wait();
    if (m_running.load() <= 0) {
        m_running = 1;
        m_openResult = -1;
        QThread::start(QThread::TimeCriticalPriority);
        while (m_openResult.load() < 0)
            QThread::msleep(10);
        if (m_openResult.load() == 0) {
            wait();
            return false;
        }
    }
    return true;
}

void CSoundOutput::stop()
{
    if (m_running.load() > 0) {
        exit(0);
        // Waiting with m_mutex held could block the thread in timerFunc() for good, so the lock is
        // taken only after this loop.
        while (m_running.load() != 0)
            QThread::msleep(5);
    }
    QMutexLocker lock(&m_mutex);
    m_streams.clear();
}

int CSoundOutput::addStream()
{
    QMutexLocker lock(&m_mutex);
    int id = 0;
    for (const Stream& s : m_streams)
        id = std::max(id, s.id);
    Stream s;
    s.id = id + 1;
    s.writePos = m_written;
    m_streams.append(s);
    return s.id;
}

CSoundOutput::Stream* CSoundOutput::findStream(int id)
{
    for (Stream& s : m_streams)
        if (s.id == id)
            return &s;
    return nullptr;
}

void CSoundOutput::setStreamActive(int id, bool active)
{
    QMutexLocker lock(&m_mutex);
    if (Stream* s = findStream(id))
        s->active = active;
}

bool CSoundOutput::needsData(int id)
{
    QMutexLocker lock(&m_mutex);
    const Stream* s = findStream(id);
    // With a latency of 8820 and a play position of 1000, a stream at 9819 still needs data and
    // one at 9820 does not. An unknown id needs none.
    return s && s->writePos - m_playPos < m_latency;
}

std::int64_t CSoundOutput::writePosition(int id)
{
    QMutexLocker lock(&m_mutex);
    const Stream* s = findStream(id);
    return s ? s->writePos : m_written;
}

void CSoundOutput::writeBufferData(int id, const std::vector<float>* left, const std::vector<float>* right)
{
    QMutexLocker lock(&m_mutex);
    Stream* s = findStream(id);
    if (!s)
        return;
    if (!left && !right)
        ERR(QStringLiteral("CSoundOutput::writeBufferData - No data specified"));
    if (left && right && left->size() != right->size())
        ERR(QStringLiteral("CSoundOutput::writeBufferData - Different vector sizes"));
    const int n = static_cast<int>(left ? left->size() : right->size());
    if (n == 0)
        return;
    const float g = s->gain;
    // The position wraps: frame 441100 in a ring of 441000 lands in cell 100. The active flag is
    // not consulted here; in transfer() it decides how far the ring is converted.
    const int start = static_cast<int>(s->writePos % m_ringLength);
    // Adds g x src (or the mean of two) to row, starting at the stream's cell.
    auto mixInto = [&](std::vector<float>& row, const float* a, const float* b, float gain) {
        int cell = start;
        for (int i = 0; i < n; ++i) {
            row[static_cast<size_t>(cell)] += b ? (a[i] + b[i]) * gain : a[i] * gain;
            if (++cell == m_ringLength)
                cell = 0;
        }
    };
    // In stereo a missing side leaves its row untouched while the position advances for both. In
    // mono two different vectors are averaged, but the same vector passed twice is taken once at
    // full gain.
    if (m_stereo) {
        if (left)
            mixInto(m_ring[0], left->data(), nullptr, g);
        if (right)
            mixInto(m_ring[1], right->data(), nullptr, g);
    } else if (left && right && left != right) {
        mixInto(m_ring[0], left->data(), right->data(), g * 0.5f);
    } else {
        mixInto(m_ring[0], (left ? left : right)->data(), nullptr, g);
    }
    s->writePos += n;
}

double CSoundOutput::latency() const
{
    return double(m_latency) / m_sampleRate;
}

QString CSoundOutput::errorText() const
{
    QMutexLocker lock(&m_mutex);
    return m_errorText;
}

std::int64_t CSoundOutput::playPosition()
{
    QMutexLocker lock(&m_mutex);
    if (m_lastPlayed < 0)
        return m_playPos;
    // The estimate of the last pass, carried forward by the clock.
    const std::int64_t now = m_lastPlayed + roundToInt(m_sampleRate * (getTime() - m_lastPlayedTime));
    // An estimate of 44100 made 0.01 s ago at 44100 Hz gives 44541, provided that many frames have
    // been handed over.
    return std::min(std::max(m_playPos, now), m_written);
}

std::int64_t CSoundOutput::writtenFrames()
{
    QMutexLocker lock(&m_mutex);
    return m_written;
}

int CSoundOutput::deviceBufferBytes() const
{
    return m_latency * (m_stereo ? 4 : 2);
}

QStringList CSoundOutput::deviceNames()
{
    return CAudioDeviceInfo::outputDeviceNames();
}

void CSoundOutput::refreshDevices()
{
    m_cachedDeviceName = m_deviceName;
    m_defaultDevice = CAudioDeviceInfo::defaultOutputDevice();
    m_availableDevices = CAudioDeviceInfo::availableOutputDevices();
}

void CSoundOutput::run()
{
    const int channels = m_stereo ? 2 : 1;
    m_bytesPerFrame = 2 * channels;
    if (m_deviceName != m_cachedDeviceName)
        refreshDevices();

    // The text is stored before m_openResult becomes 0, because that value releases start() and
    // its caller may ask for errorText() at once.
    auto fail = [this](const QString& text) {
        {
            QMutexLocker lock(&m_mutex);
            m_errorText = text;
        }
        m_openResult = 0;
        m_running = 0;
    };

    CAudioDeviceInfo device;
    if (m_deviceName.isEmpty()) {
        device = m_defaultDevice;
    } else {
        bool found = false;
        for (const CAudioDeviceInfo& d : qAsConst(m_availableDevices)) {
            if (d.deviceName() == m_deviceName) {
                device = d;
                found = true;
                break;
            }
        }
        if (!found) {
            fail(tr("Fehler beim Öffnen von Sound-Ausgabe: '%1' ist kein gültiges Gerät.").arg(m_deviceName));
            return;
        }
    }
    if (!device.isFormatSupported(channels, m_sampleRate)) {
        fail(tr("Fehler beim Öffnen von Sound-Ausgabe: Das gewünschte Format (%1, Sample-Rate %2) wird nicht "
                "unterstützt.")
                 .arg(m_stereo ? tr("Stereo") : tr("Mono"))
                 .arg(m_sampleRate));
        return;
    }
    std::unique_ptr<CAudioSink> sink = device.createSink();
    bool opened = false;
    if (sink) {
        sink->setBufferSize(m_latency * m_bytesPerFrame);
        opened = sink->start(channels, m_sampleRate);
    }
    if (!opened) {
        sink.reset();
        fail(m_deviceName.isEmpty() ? tr("Fehler beim Öffnen von Standard-Sound-Ausgabe-Gerät.")
                                    : tr("Fehler beim Öffnen von Sound-Ausgabe-Gerät '%1'.").arg(m_deviceName));
        return;
    }
    m_sink = std::move(sink);
    m_pcm.assign(static_cast<size_t>(std::max(1, m_sink->periodSize() / 2)), 0);
    {
        QTimer timer;
        // The timer and the transfer both live in this thread.
        connect(&timer, &QTimer::timeout, this, &CSoundOutput::timerFunc, Qt::DirectConnection);
        // A zero interval fires whenever the event loop is idle; the sleep in timerFunc() sets the
        // actual pace.
        timer.start(0);
        m_openResult = 1;
        exec();
    }
    // The device is released before the output counts as stopped, so that a
    // caller of stop() finds it closed.
    m_sink->stop();
    m_sink.reset();
    m_running = 0;
}

void CSoundOutput::timerFunc()
{
    if (!m_sink)
        return;
    {
        QMutexLocker lock(&m_mutex);
        // A stopped device gets no data; the pass still sleeps below, so that
        // this time-critical thread does not spin on it.
        if (!m_sink->isStopped())
            transfer();
    }
    QThread::msleep(10);
}

void CSoundOutput::transfer()
{
    const int bpf = m_bytesPerFrame;
    const double now = getTime();
    const int buffered = m_sink->bufferSize() - m_sink->bytesFree();
    // What the device still holds is subtracted from what it was given: 13230 frames written and
    // 17640 bytes buffered at 4 bytes per frame give 8820 played.
    const std::int64_t played = std::clamp<std::int64_t>(m_written - buffered / bpf, 0, m_written);
    // The reference time moves only when the device reports a new position. Until then the clock
    // fills the gap: an unchanged 8820 counts as 9261 after 0.01 s at 44100 Hz.
    if (played != m_lastPlayed) {
        m_lastPlayed = played;
        m_lastPlayedTime = now;
    }
    m_playPos = std::max(m_playPos, m_lastPlayed + roundToInt(m_sampleRate * (now - m_lastPlayedTime)));
    m_playPos = std::min(m_playPos, m_written);

    // With no active stream the target stays -1 and nothing is converted; otherwise the active
    // stream furthest ahead decides.
    std::int64_t target = -1;
    for (const Stream& s : qAsConst(m_streams))
        if (s.active)
            target = std::max(target, s.writePos);
    std::int64_t available = std::max<std::int64_t>(0, target - m_written);
    const int period = m_sink->periodSize() / bpf;
    const int channels = m_stereo ? 2 : 1;
    // A period of 0 frames would make the loop below endless.
    if (period > 0) {
        if (m_pcm.size() < static_cast<size_t>(period * channels))
            m_pcm.resize(static_cast<size_t>(period * channels));
        // Whole periods only: with 1000 frames available and a period of 441, two are written and
        // 118 wait for a later pass.
        while (available >= period && m_sink->bytesFree() / bpf >= period) {
            int cell = static_cast<int>(m_written % m_ringLength);
            qint16* out = m_pcm.data();
            for (int k = 0; k < period; ++k) {
                for (int ch = 0; ch < channels; ++ch) {
                    float& v = m_ring[ch][static_cast<size_t>(cell)];
                    // The sum of several streams can exceed 1. Limiting it keeps the conversion
                    // inside 16 bits: 1.5 becomes 32767 and -1.5 becomes -32767.
                    const double x = std::clamp(double(m_masterGain) * v, -1.0, 1.0);
                    *out++ = static_cast<qint16>(roundToInt(x * 32767.0));
                    v = 0.0f;
                }
                if (++cell == m_ringLength)
                    cell = 0;
            }
            m_sink->write(reinterpret_cast<const char*>(m_pcm.data()), qint64(period) * bpf);
            m_written += period;
            available -= period;
        }
    }
    // A stream that fell behind is moved up to the written position; otherwise its next block
    // would go into cells already converted and be heard one ring length late.
    for (Stream& s : m_streams)
        if (s.writePos < m_written)
            s.writePos = m_written;
}
