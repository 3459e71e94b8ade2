/*
 * Runs a polling loop that turns a play position, computed from the clock or queued by the caller,
 * into timed sample changes on one synthesis engine. A successful setup must come before play or
 * schedulePosition, which only change state under the mutex and start the thread if it is idle;
 * the loop picks the change up on its next pass. Each pass queues events and notifications from
 * the clock, takes out those now due, and then sends the latest due index to the engine if it
 * differs from the last one sent.
 */
#include "sound/CDurSoundSynthX.h"

#include "sound/CSoundOutput.h"
#include "tools/Tools.h"

#include <QMutexLocker>

#include <algorithm>
#include <climits>

CDurSoundSynthX::CDurSoundSynthX() : m_format()
{
    setObjectName(QStringLiteral("CDurSoundSynthX"));
    m_format.setSize(0, 0);
}

CDurSoundSynthX::~CDurSoundSynthX()
{
    // A QThread must not be destroyed while it runs, and run() uses the members until it returns.
    stop();
    wait();
}

void CDurSoundSynthX::stopThread()
{
    if (isRunning()) {
        m_stopRequest = true;
        // The loop tests the flag once per pass, so this blocks for the rest of a pass plus the
        // engine shutdown. Clearing the flag before the wait could let the loop miss it.
        wait();
        m_stopRequest = false;
    }
}

void CDurSoundSynthX::stop()
{
    if (m_configured)
        stopThread();
}

bool CDurSoundSynthX::setup(CSoundOutput* output, int stream, CWaveSpectrum* format, double synthRate,
                            int phaseCorrMode, int phaseCorrParam, int first, int last, bool stereo, bool channel0,
                            bool channel1, CWaveSpectrum* spectrum0, CWaveSpectrum* spectrum1,
                            SampleCallback callback, void* userData, double notifyInterval)
{
    // run() reads the format, channels, spectra and callback without the mutex, so they may change
    // only while the thread is stopped.
    if (m_configured)
        stopThread();
    // Stays false after any failed check, which turns play and schedulePosition into no-ops until
    // a setup succeeds.
    m_configured = false;
    auto fail = [this](const char* text) {
        m_errorText = tr(text);
        return false;
    };
    if (!output)
        return fail("Fehler: Kein Sound-Gerät angegeben.");
    if (!format)
        return fail("Fehler: Kein Format-Spektrum angegeben.");
    if (!format->isFFT())
        return fail("Fehler: Format-Spektrum muss FFT-Spektrum sein.");
    if (format->waveSampleRate() != output->sampleRate())
        return fail("Fehler: Format-Spektrum hat andere Sample-Rate als Sound-Gerät.");
    if (synthRate <= 0)
        return fail("Fehler: Ungültige Syntheserate.");
    // std::clamp in play and schedulePosition requires first <= last; a range of one sample is
    // allowed.
    if (last < first)
        return fail("Fehler: Ungültiger Spektrum-Sample-Bereich.");
    if (!channel0 && !channel1)
        return fail("Fehler: Kein Kanal angegeben.");
    // Samples have a single source: a callback excludes spectra, and without one a channel must be
    // enabled exactly when its spectrum is given.
    if (callback) {
        if (spectrum0 || spectrum1)
            return fail("Fehler: Inkonsistenz Kanalangabe/Callback.");
    } else {
        if (channel0 != (spectrum0 != nullptr))
            return fail("Fehler: Inkonsistenz Kanal 0.");
        if (channel1 != (spectrum1 != nullptr))
            return fail("Fehler: Inkonsistenz Kanal 1.");
        if (spectrum0 && (!spectrum0->isFFT() || spectrum0->numFrqs() != format->numFrqs()))
            return fail("Fehler: Format-Inkonsistenz Kanal 0.");
        if (spectrum1 && (!spectrum1->isFFT() || spectrum1->numFrqs() != format->numFrqs()))
            return fail("Fehler: Format-Inkonsistenz Kanal 1.");
    }
    if (notifyInterval < 0)
        return fail("Fehler: Ungültiges Benachrichtigungs-Intervall.");

    QMutexLocker lock(&m_mutex);
    m_output = output;
    m_stream = stream;
    // The caller's format pointer is not kept, but the output, spectra and userData pointers are,
    // so those must stay valid while the thread can run.
    m_format.setSize(0, format->numFrqs());
    m_format.copyFormat(*format);
    m_synthRate = synthRate;
    m_phaseMode = phaseCorrMode;
    m_phaseParam = phaseCorrParam;
    m_first = first;
    m_last = last;
    m_stereo = stereo;
    m_channel[0] = channel0;
    m_channel[1] = channel1;
    m_spectra[0] = spectrum0;
    m_spectra[1] = spectrum1;
    m_callback = callback;
    m_userData = userData;
    m_notifyInterval = notifyInterval;
    m_events.clear();
    m_state = 0;
    m_stopRequest = false;
    m_configured = true;
    return true;
}

void CDurSoundSynthX::play(int startIndex, double tempo, int loopFrom, int loopTo, double startTime,
                           double posDelay, double notifyDelay)
{
    if (!m_configured)
        return;
    {
        QMutexLocker lock(&m_mutex);
        m_startIndex = std::clamp(startIndex, m_first, m_last);
        m_tempo = tempo;
        m_loopFrom = loopFrom;
        m_loopTo = loopTo;
        m_startTime = startTime;
        m_posDelay = std::max(0.0, posDelay);
        m_notifyDelay = std::max(0.0, notifyDelay);
        m_lastNotified = -1;
        m_lastNotifyTime = 0.0;
        m_state = 1;
    }
    if (!isRunning())
        QThread::start(QThread::InheritPriority);
}

void CDurSoundSynthX::schedulePosition(int index, double time, bool force)
{
    if (!m_configured)
        return;
    {
        QMutexLocker lock(&m_mutex);
        Event e;
        e.time = std::max(time, 0.0);
        // Silence is tested before clamping, which would otherwise turn INT_MIN into m_first. With
        // a range of 10 to 99, index 150 becomes 99.
        e.index = index == INT_MIN ? -1 : std::clamp(index, m_first, m_last);
        e.force = force;
        m_events.push_back(e);
        // Ends automatic playback; the next pass also drops its undelivered notifications.
        m_state = 0;
    }
    if (!isRunning())
        QThread::start(QThread::InheritPriority);
}

int CDurSoundSynthX::playIndex(int startIndex, double elapsed, double tempo, double samplesPerSecond,
                               double soundOffset)
{
    // Example: start 100, 2 s elapsed, tempo 0.5, 100 samples per second. Offset 0 gives 200;
    // offset 0.04 gives (2.04 * 0.5 - 0.04) * 100 = 98, so 198. At tempo 1 the offset cancels out.
    return startIndex + roundToInt(((elapsed + soundOffset) * tempo - soundOffset) * samplesPerSecond);
}

void CDurSoundSynthX::run()
{
    const int numFrqs = m_format.numFrqs();
    const int samplesPerSecond = static_cast<int>(m_format.sampleRate());
    const double soundOffset = CDurSoundSynth::soundOffset(m_format, m_synthRate);
    CSpecSample local[2];
    for (int c = 0; c < 2; ++c)
        if (m_channel[c])
            local[c].resize(numFrqs);
    CDurSoundSynth engine;
    bool engineStarted = false;
    std::deque<Notification> notes;
    // INT_MIN matches no pending index, so the first pass has something to send, if only silence
    // (-1).
    int lastIndex = INT_MIN;
    int pending = -1;
    double lastChange = 0.0;
    QList<CDurSoundXMixPool> pools;
    const CDurSoundSynth::OvertoneStructure noOvertones;

    while (!m_stopRequest.load()) {
        const double now = getTime();
        {
            QMutexLocker lock(&m_mutex);
            if (m_state == 1) {
                // m is the position played now (reported), e the sample
                // the engine sounds for it.
                const double elapsed = now - m_startTime;
                int m = playIndex(m_startIndex, elapsed, m_tempo, samplesPerSecond);
                int e = playIndex(m_startIndex, elapsed, m_tempo, samplesPerSecond, soundOffset);
                // Before m_startTime elapsed is negative; the position then waits at the start
                // index.
                m = std::max(m, m_startIndex);
                e = std::max(e, m_startIndex);
                const int lo = std::max(m_loopFrom, m_first);
                // hi is exclusive. With lo 10 and hi 20, position 23 wraps to 13; a looping
                // position stays below hi and so never reaches the end branch.
                const int hi = std::min(m_last + 1, m_loopTo);
                if (lo < hi) {
                    m = lo + modPos(m - lo, hi - lo);
                    e = lo + modPos(e - lo, hi - lo);
                }
                // Above tempo 1 e runs ahead of m and can pass the last sample while m is still
                // inside the range.
                e = std::min(e, m_last);
                if (m > m_last) {
                    m_events.push_back({now + m_posDelay, -1, false});
                    // The last position is reported regardless of the interval, and queued before
                    // the finish so that it arrives first.
                    if (m_notifyInterval > 0 && m_lastNotified != m_last) {
                        notes.push_back({false, now + m_notifyDelay, m_last});
                        m_lastNotified = m_last;
                        m_lastNotifyTime = now;
                    }
                    notes.push_back({true, now + m_notifyDelay, 0});
                    // State 2 queues nothing more, so the end is handled once, but still delivers
                    // the notifications that are waiting.
                    m_state = 2;
                } else {
                    m_events.push_back({now + m_posDelay, e, false});
                    // An interval of 0 turns position reports off; the finish is still reported.
                    if (m_notifyInterval > 0 && m != m_lastNotified && now >= m_lastNotifyTime + m_notifyInterval) {
                        notes.push_back({false, now + m_notifyDelay, m});
                        m_lastNotified = m;
                        m_lastNotifyTime = now;
                    }
                }
            }
            if (m_state == 1 || m_state == 2) {
                while (!notes.empty() && notes.front().time <= now) {
                    const Notification n = notes.front();
                    notes.pop_front();
                    if (n.finished)
                        emit si_finished();
                    else
                        emit si_playPos(n.index);
                }
            } else {
                notes.clear();
            }
            // Events leave in queue order, and if several are due only the last index survives.
            while (!m_events.empty() && m_events.front().time <= now) {
                pending = m_events.front().index;
                if (m_events.front().force)
                    lastIndex = INT_MIN;
                m_events.pop_front();
            }
        }

        // At a rate of 50 changes are at least 20 ms apart. An index that comes too early stays
        // pending for a later pass, unless a newer one replaces it.
        if (pending != lastIndex && now >= lastChange + 1.0 / m_synthRate) {
            const CSpecSample* s[2] = {m_channel[0] ? &local[0] : nullptr, m_channel[1] ? &local[1] : nullptr};
            pools.clear();
            if (pending < 0) {
                for (CSpecSample& l : local)
                    l.clearValues(true, true, true);
            } else if (m_callback) {
                // The local samples still hold their previous contents here, and only those of
                // enabled channels are passed on.
                m_callback(m_userData, pending, local[0], local[1], pools);
            } else {
                for (int c = 0; c < 2; ++c)
                    if (m_channel[c])
                        s[c] = &m_spectra[c]->sample(pending);
            }
            if (engineStarted) {
                for (const CDurSoundXMixPool& mp : qAsConst(pools))
                    engine.playWavePool(mp.pool, mp.volume);
                engine.changeSamples(s[0], noOvertones, s[1]);
            } else {
                // Set before the call, so start is tried once per thread run whatever it returns.
                engineStarted = true;
                // FFT mode without a cyclic pool; this is why setup accepts only FFT spectra.
                if (engine.start(m_output, m_stream, m_stereo, &m_format, m_synthRate, m_phaseMode, m_phaseParam,
                                 s[0], noOvertones, s[1], true, nullptr, 10.0, 1.0))
                    m_output->setStreamActive(m_stream, true);
            }
            lastIndex = pending;
            lastChange = now;
            m_lastEngineIndexSeen = pending;
            ++m_engineChanges;
        }
        QThread::msleep(5);
    }

    // The engine thread must end before its stream is switched off and the local engine is
    // destroyed.
    engine.stopEngine();
    m_output->setStreamActive(m_stream, false);
    QMutexLocker lock(&m_mutex);
    // Leftover events would otherwise sound at the start of the next run.
    m_events.clear();
}
