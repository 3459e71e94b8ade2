/*
 * Turns a spectrum sample into continuous sound, one block of m_blockLen frames at a time, by
 * inverse FFT or by summing sine oscillators. start checks its input, sets up the buffers, fills
 * the output with silence in the caller's thread and then launches run, which calls step while the
 * stream wants data. step copies the current sample into a ring slot, has its phases propagated,
 * synthesises each channel, mixes wave pools in and writes the block. changeSamples and
 * playWavePool only leave their data under m_mutex for the next step to pick up.
 */
#include "sound/CDurSoundSynth.h"

#include "analysis/CFilterKernel.h"
#include "analysis/CFourierTransform.h"
#include "analysis/CSineOsc.h"
#include "analysis/CWaveSpectrum.h"
#include "audio/CWavePool.h"
#include "sound/CSoundOutput.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

QString trSynth(const char* text)
{
    return QCoreApplication::translate("CDurSoundSynth", text);
}

} // namespace

CDurSoundSynth::CDurSoundSynth() : m_cyclicClock(DBL_MAX)
{
    setObjectName(QStringLiteral("CDurSoundSynth"));
}

CDurSoundSynth::~CDurSoundSynth()
{
    stopEngine();
    wait();
}

void CDurSoundSynth::stopEngine()
{
    // run clears m_running as its last act, but the thread may still be ending then, so wait()
    // follows.
    if (m_running.load()) {
        m_stopRequest = true;
        while (m_running.load())
            QThread::msleep(1);
    }
    wait();
}

void CDurSoundSynth::setCurrentSamples(const CSpecSample* s0, const CSpecSample* s1, const CWaveSpectrum& format)
{
    // In stereo a channel without a sample keeps its old content, which step does not read because
    // that channel has no ring. In mono at least one sample must be given: two are mixed down, a
    // single one is used as it is.
    if (m_stereo) {
        const CSpecSample* given[2] = {s0, s1};
        for (int c = 0; c < 2; ++c) {
            if (!given[c])
                continue;
            m_current[c].resize(m_numFrqs);
            m_current[c].copyFrom(*given[c]);
        }
        return;
    }
    m_current[0].resize(m_numFrqs);
    if (s0 && s1)
        format.getMonoSample(*s0, *s1, m_current[0]);
    else
        m_current[0].copyFrom(s0 ? *s0 : *s1);
}

bool CDurSoundSynth::start(CSoundOutput* output, int stream, bool stereo, CWaveSpectrum* spectrum, double synthRate,
                           int phaseCorrMode, int phaseCorrParam, const CSpecSample* sample0,
                           const OvertoneStructure& overtones, const CSpecSample* sample1, bool fftMode,
                           CWavePool* cyclicPool, double cyclicPeriod, double cyclicVolume)
{
    // Comes before the checks because the fields set below are shared with the thread. A start
    // that fails therefore still ends the sound that was playing.
    stopEngine();
    auto fail = [this](const char* text) {
        m_errorText = trSynth(text);
        return false;
    };
    if (!output)
        return fail("Fehler: Kein Sound-Gerät angegeben.");
    if (!spectrum)
        return fail("Fehler: Kein Wave-Spektrum angegeben.");
    if (fftMode && !spectrum->isFFT())
        return fail("Fehler: Spektrum ist kein FFT-Spektrum.");
    // Blocks go to the output frame for frame without resampling, so both rates must agree.
    if (output->sampleRate() != spectrum->waveSampleRate())
        return fail("Fehler: Spektrum hat andere Sample-Rate als Sound-Gerät.");
    if (!sample0 && !sample1)
        return fail("Fehler: Kein Wave-Sample angegeben.");
    m_numFrqs = spectrum->numFrqs();
    if ((sample0 && sample0->size() != m_numFrqs) || (sample1 && sample1->size() != m_numFrqs))
        return fail("Fehler: Angegebenes Sample passt nicht zum Spektrum.");
    if (!overtones.empty()) {
        if (fftMode)
            return fail("Fehler: Obertonstruktur kann nur im Nicht-FFT-Modus abgespielt werden.");
        if (stereo || sample1)
            return fail("Fehler: Obertonstruktur nur im Mono-Modus und einem Sample verwendbar.");
        if (static_cast<int>(overtones.size()) != m_numFrqs)
            return fail("Fehler: Angegebene Obertonstruktur passt nicht zum Spektrum.");
    }
    m_output = output;
    m_stream = stream;
    m_stereo = stereo;
    m_hasSample[0] = sample0 != nullptr;
    m_hasSample[1] = sample1 != nullptr;
    m_outputLatency = output->latency();
    m_phaseMode = phaseCorrMode;
    m_phaseParam = phaseCorrParam;
    m_cyclicPool = cyclicPool;
    if (cyclicPool && cyclicPeriod <= 0)
        return fail("Fehler: Ungültige zyklische Einmischzeit.");
    if (cyclicPool && cyclicVolume < 0)
        return fail("Fehler: Ungültige Lautstärkeskalierung für zyklisches Einmischen.");
    m_cyclicPeriod = cyclicPeriod;
    m_cyclicVolume = cyclicVolume;
    m_sampleRate = spectrum->waveSampleRate();
    // A block is a whole number of frames, so the real step rate can differ from the one asked
    // for: 44100 / 130 gives 339 frames and m_stepRate 130.09. Later timing uses m_stepRate.
    m_blockLen = synthRate > 0 ? roundToInt(m_sampleRate / synthRate) : 0;
    if (synthRate <= 0 || m_blockLen < 1)
        return fail("Fehler: Ungültige Syntheserate.");
    m_stepRate = double(m_sampleRate) / m_blockLen;
    // 0 marks the additive mode for the other methods as well. In FFT mode 2049 frequencies give a
    // transform of 4096 points.
    m_fftSize = fftMode ? 2 * m_numFrqs - 2 : 0;
    if (fftMode && m_fftSize < m_blockLen)
        return fail("Fehler: Wave-Blöcke werden durch iFFT nicht vollständig überdeckt.");

    // With a latency of 0.1 s and 100 steps a second this gives 220 slots. The FFT minimum keeps
    // the circular overlap buffer longer than one transform plus the block cleared behind it: 4096
    // points and 441 frames need at least 9 + 3 = 12 slots, or 5292 frames.
    m_ringSlots = roundToInt((m_outputLatency + 2.0) * m_stepRate) + 10;
    if (fftMode)
        m_ringSlots = std::max(m_ringSlots, m_fftSize / m_blockLen + 3);
    m_overlapLen = m_ringSlots * m_blockLen;

    setCurrentSamples(sample0, sample1, *spectrum);
    if (!fftMode)
        m_pendingOvertones = overtones;
    m_overtones.clear();
    m_pendingPools.clear();
    m_pendingVolumes.clear();
    m_mixes.clear();

    m_fft.reset();
    m_window.reset();
    if (fftMode) {
        m_fft = std::make_unique<CFourierTransform>(m_fftSize);
        const std::pair<int, double> w = spectrum->window();
        m_windowMode = w.first;
        // The synthesis window depends on how far the blocks overlap: 441 / 4096 is about 0.11 and
        // takes the triangle, 2048 / 4096 is 0.5 and takes the Gaussian. An unwindowed spectrum is
        // not overlapped at all, see synthesiseFFT.
        if (m_windowMode != 0 && double(m_blockLen) / m_fftSize < 0.3) {
            m_windowKindUsed = CFilterKernel::Triangular;
            m_windowParamUsed = 2.0 * m_blockLen;
        } else if (m_windowMode != 0) {
            m_windowKindUsed = CFilterKernel::Gaussian;
            m_windowParamUsed = 2.5;
        } else {
            m_windowKindUsed = CFilterKernel::Rectangular;
            m_windowParamUsed = w.second;
        }
        m_window = std::make_unique<CFilterKernel>();
        m_window->init(m_fftSize, m_windowKindUsed, m_windowParamUsed);
        // Each transformed block is the analysed signal times the analysis
        // window. The overlap-add divides by the sum of synthesis x analysis
        // weights, so that the analysis window's gain near its centre does
        // not make the sound louder than the recording.
        const CFilterKernel analysis(m_fftSize, w.first, w.second);
        m_olaSynthWeights.resize(static_cast<size_t>(m_fftSize));
        m_olaNormWeights.resize(static_cast<size_t>(m_fftSize));
        for (int i = 0; i < m_fftSize; ++i) {
            const double ws = m_window->weight(i);
            m_olaSynthWeights[static_cast<size_t>(i)] = ws;
            m_olaNormWeights[static_cast<size_t>(i)] = ws * (m_windowMode != 0 ? analysis.weight(i) : 1.0);
        }
    } else {
        m_windowMode = 0;
    }

    for (int c = 0; c < 2; ++c) {
        m_rings[c].reset();
        // Mono works with ring 0 alone. In stereo a channel without a sample gets no ring, which
        // step takes as silence.
        if ((!stereo && c == 0) || (stereo && m_hasSample[c])) {
            auto ring = std::make_unique<CWaveSpectrum>();
            ring->copyFormat(*spectrum);
            ring->setSize(m_ringSlots, m_numFrqs);
            ring->setSampleRate(m_stepRate);
            ring->setWaveSampleRate(m_sampleRate);
            m_rings[c] = std::move(ring);
        }
    }

    m_fftBuf.assign(static_cast<size_t>(m_fftSize), std::complex<double>());
    m_acc.assign(fftMode ? 0 : static_cast<size_t>(m_blockLen), 0.0);
    for (int c = 0; c < 2; ++c) {
        m_block[c].assign(static_cast<size_t>(m_blockLen), 0.0f);
        const bool ola = fftMode && m_rings[c];
        m_olaSum[c].assign(ola ? static_cast<size_t>(m_overlapLen) : 0, 0.0);
        m_olaWeight[c].assign(ola ? static_cast<size_t>(m_overlapLen) : 0, 0.0);
    }

    if (cyclicPool) {
        // The first start with a cyclic pool begins one period before the pool's first sound. A
        // restart with a pool keeps the clock running from where it stood, so the beat is not
        // reset; a start without one forgets it.
        if (m_cyclicClock == DBL_MAX)
            m_cyclicClock = -cyclicPeriod;
        // The factor is 0.99 at 100 steps a second and 0.99 squared, 0.9801, at 50, so the
        // envelope moves equally fast in time at either rate.
        m_envDecay = std::pow(0.99, 100.0 / m_stepRate);
        m_envelope = 0.0;
    } else {
        m_cyclicClock = DBL_MAX;
    }

    // One latency of silence before the first sound.
    m_slot = 0;
    // The first slot has no predecessor to continue from, hence no phase correction. The further
    // silent steps run the whole synthesis, so phases and overlap sums are already under way when
    // sound begins.
    step(false, true);
    while (m_output->needsData(m_stream))
        step(true, true);

    m_stopRequest = false;
    // Must be set before the thread starts. If run set it, a stopEngine called at once could see
    // false, skip the stop request and then wait forever.
    m_running = true;
    QThread::start(QThread::TimeCriticalPriority);
    return true;
}

double CDurSoundSynth::soundOffset(const CWaveSpectrum& spectrum, double synthRate)
{
    const int rate = spectrum.waveSampleRate();
    if (rate <= 0 || synthRate <= 0)
        return 0.0;
    // With a window the sound lies at the middle of the transform: 2049 frequencies at 44100 Hz
    // give 2048 / 44100, about 46 ms. Otherwise it is the middle of a block, 5 ms for 441 frames.
    if (spectrum.window().first != 0)
        return double(spectrum.numFrqs() - 1) / rate;
    return 0.5 * roundToInt(rate / synthRate) / rate;
}

void CDurSoundSynth::run()
{
    while (!m_stopRequest.load()) {
        while (!m_stopRequest.load() && m_output->needsData(m_stream))
            step(true, false);
        QThread::msleep(1);
    }
    {
        // A changeSamples that saw m_running still true may be waiting for this mutex; it then
        // finds no ring and returns. m_running goes false only after the buffers are gone.
        QMutexLocker lock(&m_mutex);
        m_rings[0].reset();
        m_rings[1].reset();
        m_fft.reset();
        m_window.reset();
    }
    m_running = false;
}

void CDurSoundSynth::changeSamples(const CSpecSample* sample0, const OvertoneStructure& overtones,
                                   const CSpecSample* sample1)
{
    if (!m_running.load())
        return;
    const CSpecSample* given[2] = {sample0, sample1};
    // Rings exist only for the channels given to start, so the same channels must be given again,
    // with the same number of frequencies.
    for (int c = 0; c < 2; ++c) {
        if ((given[c] != nullptr) != m_hasSample[c])
            ERR(QStringLiteral("CDurSoundSynth::changeSamples - Inconsistency error with init"));
        if (given[c] && given[c]->size() != m_numFrqs)
            ERR(QStringLiteral("CDurSoundSynth::changeSamples - Invalid sample size"));
    }
    if (!overtones.empty()) {
        if (m_fftSize > 0)
            ERR(QStringLiteral("CDurSoundSynth::changeSamples - Use of overtone vector is only possible in "
                               "none-fft-mode"));
        if (m_stereo || sample1)
            ERR(QStringLiteral("CDurSoundSynth::changeSamples - Use of overtone vector is only possible in "
                               "mono-mode and with one sample"));
        if (static_cast<int>(overtones.size()) != m_numFrqs)
            ERR(QStringLiteral("CDurSoundSynth::changeSamples - Invalid size of overtone vector"));
    }
    QMutexLocker lock(&m_mutex);
    // Either ring will do, as both took their format from the same spectrum; in stereo the first
    // may be missing.
    const CWaveSpectrum* ring = m_rings[0] ? m_rings[0].get() : m_rings[1].get();
    if (!ring)
        return;
    setCurrentSamples(sample0, sample1, *ring);
    if (m_fftSize == 0)
        m_pendingOvertones = overtones;
}

void CDurSoundSynth::playWavePool(CWavePool* pool, double volume)
{
    if (!m_running.load())
        return;
    if (!pool)
        ERR(QStringLiteral("CDurSoundSynth::playWavePool - No wave pool specified"));
    QMutexLocker lock(&m_mutex);
    // Only the pointer is kept, so the pool must live until it has played out or the engine has
    // stopped. Several pools may sound at once.
    m_pendingPools.append(pool);
    m_pendingVolumes.append(volume);
}

void CDurSoundSynth::step(bool correctPhases, bool silent)
{
    const std::int64_t p = m_output->writePosition(m_stream);
    {
        // The lock covers just the hand-over, so callers do not wait for the synthesis below,
        // which works on the ring slot, m_overtones and m_mixes.
        QMutexLocker lock(&m_mutex);
        for (int c = 0; c < 2; ++c)
            if (m_rings[c])
                m_rings[c]->sample(m_slot).copyFrom(m_current[c]);
        if (m_fftSize == 0)
            m_overtones = m_pendingOvertones;
        for (int i = 0; i < m_pendingPools.size(); ++i) {
            ActiveMix mix;
            mix.pool = m_pendingPools[i];
            mix.volume = m_pendingVolumes[i];
            // The pool starts at the middle of the transform now being added. With 4096 points and
            // blocks of 441 frames that is 2048 frames ahead: four blocks pass and it enters at
            // frame 284 of the fifth. In additive mode it starts at once.
            mix.startFrame = p + m_fftSize / 2;
            m_mixes.push_back(mix);
        }
        m_pendingPools.clear();
        m_pendingVolumes.clear();
    }

    if (correctPhases) {
        // Follows the copy into the slot and precedes the synthesis, which reads the phases from
        // there. Two channels are handled together, a single one on its own.
        if (m_rings[0] && m_rings[1]) {
            CWaveSpectrum::propagatePhasesStereo(*m_rings[0], *m_rings[1], m_slot, m_slot, m_phaseMode,
                                                 m_phaseParam);
        } else {
            for (int c = 0; c < 2; ++c)
                if (m_rings[c])
                    m_rings[c]->propagatePhases(m_slot, m_slot, m_phaseMode, m_phaseParam);
        }
    }

    for (int c = 0; c < 2; ++c) {
        if (!m_rings[c]) {
            // The pools below are added to this block too, so without clearing it their sound
            // would pile up from step to step.
            if (m_stereo)
                std::fill(m_block[c].begin(), m_block[c].end(), 0.0f);
            continue;
        }
        if (m_fftSize > 0)
            synthesiseFFT(c);
        else
            synthesiseAdditive(c);
    }
    // Silenced only after the synthesis, so that its running state advances as in an audible step.
    if (silent)
        for (std::vector<float>& b : m_block)
            std::fill(b.begin(), b.end(), 0.0f);

    const int used = m_stereo ? 2 : 1;
    if (m_cyclicPool) {
        // Half the span from lowest to highest value, taken from the louder channel: 0.5 and -0.1
        // give 0.3. It is measured before any pool is mixed in, so the pools do not raise their
        // own volume.
        double peak = 0.0;
        for (int c = 0; c < used; ++c) {
            const auto mm = std::minmax_element(m_block[c].begin(), m_block[c].end());
            peak = std::max(peak, double(*mm.second) - double(*mm.first));
        }
        m_envelope = interpolate(peak / 2.0, m_envelope, m_envDecay);
        mixPool(*m_cyclicPool, m_cyclicClock, m_cyclicVolume * m_envelope, used);
        m_cyclicClock += 1.0 / m_stepRate;
        // Starting again from 0 makes the period a whole number of blocks: 0.255 s at 100 steps a
        // second repeats after 0.26 s. A longer pool is cut off here.
        if (m_cyclicClock >= m_cyclicPeriod)
            m_cyclicClock = 0.0;
    }

    for (size_t i = 0; i < m_mixes.size();) {
        const ActiveMix& mix = m_mixes[i];
        // Time is counted from the stream's write position; it is negative until the start frame
        // is reached.
        const double t0 = double(p - mix.startFrame) / m_sampleRate;
        const double d = mix.pool->samplePeriod();
        const int n = mix.pool->numSamples();
        const std::vector<float>& src = mix.pool->samples();
        bool ended = false;
        for (int l = 0; l < m_blockLen; ++l) {
            const double t = t0 + double(l) / m_sampleRate;
            if (t < 0)
                continue;
            // Picks the nearest pool sample, which also bridges different rates: at 44100 Hz,
            // frame 6 of a pool recorded at 22050 Hz reads sample 3.
            const int k = roundToInt(t / d);
            if (k >= n) {
                ended = true;
                break;
            }
            for (int c = 0; c < used; ++c)
                m_block[c][static_cast<size_t>(l)] += static_cast<float>(src[static_cast<size_t>(k)] * mix.volume);
        }
        // Erasing moves the next mix to index i, so i advances only when this one stays.
        if (ended)
            m_mixes.erase(m_mixes.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }

    // In mono the same block feeds both output channels.
    m_output->writeBufferData(m_stream, &m_block[0], m_stereo ? &m_block[1] : &m_block[0]);
    if (++m_slot >= m_ringSlots)
        m_slot = 0;
}

void CDurSoundSynth::mixPool(const CWavePool& pool, double clock, double scale, int channels)
{
    const double d = pool.samplePeriod();
    const int n = pool.numSamples();
    const std::vector<float>& src = pool.samples();
    for (int l = 0; l < m_blockLen; ++l) {
        // clock is the position in the pool, in seconds, at the block's first frame; a negative
        // one delays the entry, possibly into the middle of the block.
        const double t = double(l) / m_sampleRate + clock;
        if (t < 0)
            continue;
        const int k = roundToInt(t / d);
        if (k >= n)
            break;
        for (int c = 0; c < channels; ++c)
            m_block[c][static_cast<size_t>(l)] += static_cast<float>(src[static_cast<size_t>(k)] * scale);
    }
}

void CDurSoundSynth::synthesiseFFT(int c)
{
    CWaveSpectrum& ring = *m_rings[c];
    ring.sampleToFFT(ring.sample(m_slot), m_fftBuf);
    m_fft->inverse(m_fftBuf);
    std::vector<float>& out = m_block[c];
    // Without a window the start of the transform is the finished block, and neither sums nor
    // weights are used.
    if (m_windowMode == 0) {
        for (int l = 0; l < m_blockLen; ++l)
            out[static_cast<size_t>(l)] = static_cast<float>(m_fftBuf[static_cast<size_t>(l)].real());
        return;
    }
    std::vector<double>& sum = m_olaSum[c];
    std::vector<double>& weight = m_olaWeight[c];
    // The transform is added from this slot's first frame on, wrapping at the buffer's end. Slot 2
    // with 441 frames a block starts at 882 and, with 4096 points, fills up to 4977.
    const int s = m_blockLen * m_slot;
    int q = s;
    const double* ws = m_olaSynthWeights.data();
    const double* wn = m_olaNormWeights.data();
    for (int i = 0; i < m_fftSize; ++i) {
        sum[static_cast<size_t>(q)] += ws[i] * m_fftBuf[static_cast<size_t>(i)].real();
        weight[static_cast<size_t>(q)] += wn[i];
        if (++q == m_overlapLen)
            q = 0;
    }
    // Clears the stretch the next step reaches for the first time, here 4978 to 5418, which may
    // still hold sums from the previous round of the buffer.
    for (int l = 0; l < m_blockLen; ++l) {
        sum[static_cast<size_t>(q)] = 0.0;
        weight[static_cast<size_t>(q)] = 0.0;
        if (++q == m_overlapLen)
            q = 0;
    }
    // These frames are complete, since later transforms start behind them. Dividing by the summed
    // weights evens out the overlap, also at the start when fewer transforms have been added; a
    // weight of 0 leaves the sum undivided.
    for (int l = 0; l < m_blockLen; ++l) {
        const size_t k = static_cast<size_t>(s + l);
        out[static_cast<size_t>(l)] = static_cast<float>(weight[k] > 0 ? sum[k] / weight[k] : sum[k]);
    }
}

void CDurSoundSynth::synthesiseAdditive(int c)
{
    const CWaveSpectrum& ring = *m_rings[c];
    const CSpecSample& sample = ring.sample(m_slot);
    // Both channels share m_acc, so it must be emptied for each.
    std::fill(m_acc.begin(), m_acc.end(), 0.0);
    const double period = 1.0 / m_sampleRate;
    const bool overtoneMode = c == 0 && !m_overtones.empty();
    auto addOsc = [&](double f, double a, double phi) {
        // Oscillators start anew in each block, so a smooth join between blocks depends on the
        // phase stored in the slot.
        CSineOsc osc;
        if (!osc.init(f, a, phi, period))
            return;
        for (int l = 0; l < m_blockLen; ++l)
            m_acc[static_cast<size_t>(l)] += osc.next();
    };
    for (int j = 0; j < m_numFrqs; ++j) {
        const double a = sample.ampl(j);
        if (a == 0.0)
            continue;
        double f = ring.frq(j);
        // Frequency 0 is a constant offset and needs no oscillator.
        if (f == 0.0) {
            for (double& v : m_acc)
                v += a;
            continue;
        }
        f += sample.dev(j);
        const double phi = sample.phase(j);
        if (overtoneMode) {
            const OvertoneRow& row = m_overtones[static_cast<size_t>(j)];
            for (int k = 1; k <= 16; ++k) {
                // The row holds the amplitudes of partials 1 to 16 and replaces a, which then only
                // decides whether the tone sounds. For f = 220 Hz, row[2] = 0.1 adds 660 Hz at 0.1
                // with phase 3 * phi, keeping the partial locked to its fundamental.
                const double h = row[static_cast<size_t>(k - 1)];
                if (h != 0.0)
                    addOsc(k * f, h, k * phi);
            }
        } else {
            addOsc(f, a, phi);
        }
    }
    std::vector<float>& out = m_block[c];
    for (int l = 0; l < m_blockLen; ++l)
        out[static_cast<size_t>(l)] = static_cast<float>(m_acc[static_cast<size_t>(l)]);
}
