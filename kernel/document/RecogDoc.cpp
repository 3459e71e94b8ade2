/*
 * Holds the data of one transcription and converts between its samples, seconds and rhythm
 * positions. The constructor sets up a placeholder analysis, so the recognisers, tables and editor
 * have inputs before load reads a project, an fspec file or audio. The recognisers work on raw
 * pointers to the spectra and the tone carpet, which the document owns, so a replaced spectrum
 * calls for reinitToneRecog. The harmony analysis cuts the bars into segments, sums the energy per
 * pitch in each, looks for a bass and leaves the chord itself to m_chordRecog.
 */
#include "document/RecogDoc.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/PitchHelpers.h"
#include "analysis/ToneRecog.h"
#include "app/App.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "basics/Rounding.h"
#include "document/ResolveFileRefPath.h"
#include "edit/RecogEditor.h"
#include "edit/RecogEdits.h"
#include "neural/NeuroRecog.h"
#include "neural/NeuroRecog2.h"
#include "recog/CChordRecog.h"
#include "recog/MelodyRecog.h"
#include "recog/RecogInstrPool.h"
#include "tools/CTrapezoid.h"
#include "tools/Err.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {
// The placeholder spectrum: 1025 frequencies of an FFT of 2048 at 22050 Hz.
constexpr int recogDocPlaceholderWaveRate = 22050;
// Half this window at 22050 Hz makes the time step below about 0.046 s.
constexpr int recogDocPlaceholderFftSize = 2048;
// Spectrum time step of the placeholder: half the FFT window.
constexpr double recogDocPlaceholderStep =
    double(recogDocPlaceholderFftSize) / recogDocPlaceholderWaveRate / 2.0;
} // namespace

RecogDoc::RecogDoc()
{
    // Both spectrum objects are created even for one channel, so spectrum(1) does not return null;
    // the unused one just gets no size.
    for (int c = 0; c < 2; ++c) {
        m_spectra[c] = std::make_unique<CWaveSpectrum>();
        if (c >= m_channelCount)
            continue;
        CWaveSpectrum& s = *m_spectra[c];
        s.setSize(m_sampleCount, recogDocPlaceholderFftSize / 2 + 1);
        s.setFrqsFFT(recogDocPlaceholderWaveRate, recogDocPlaceholderFftSize);
        s.setWaveSampleRate(recogDocPlaceholderWaveRate);
        s.setFFT(true);
        // The window the computed spectra get as well.
        s.setWindow(1, 2.0);
        s.setTimeStep(recogDocPlaceholderStep);
        s.setSampleTimes(0, -1);
    }
    // Needs the time step set in the loop, since the spectrum's sample rate turns the sample count
    // into seconds.
    m_duration = m_sampleCount / m_spectra[0]->sampleRate();
    m_toneCarpet = std::make_unique<CToneCarpet>();
    m_toneCarpet->setNumChan(m_channelCount);
    m_toneCarpet->setNumSamples(m_sampleCount);

    m_toneAreaData.init(m_minPitch, m_maxPitch, m_stdPitch, m_sampleCount);
    m_onsetValues.init(m_contentInfo.instrSet(), m_minPitch, m_maxPitch, m_stdPitch, m_sampleCount);
    m_beatTable.init(m_sampleCount, recogDocPlaceholderStep, m_method, m_contentInfo.instrSet());
    // The layout settles the number of voices, which sizes the result and the voice chords below,
    // so it has to come before them.
    m_voiceTable.setDefaultLayout(instrPool(), 1);
    m_voiceTable.clampPitchRanges(m_minPitch, m_maxPitch);
    m_result.reset(m_voiceTable.voiceCount());
    m_voiceChords.reset(m_voiceTable.voiceCount());
    m_harmonies.reset();

    m_toneRecog = std::make_unique<ToneRecog>();
    m_neuroRecog = std::make_unique<NeuroRecog>();
    m_neuroRecog2 = std::make_unique<NeuroRecog2>();
    m_melodyRecog = std::make_unique<MelodyRecog>();
    m_chordRecog = std::make_unique<CChordRecog>();
    // Binds the recognisers to the spectra and the tone carpet, so all of these must exist by now.
    reinitToneRecog();
    m_chordRecog->init();

    const App* app = App::instance();
    if (app && app->isForschung())
        m_researchData = std::make_unique<std::vector<NeuroResearchRecord>>();

    m_editor = std::make_unique<RecogEditor>(this);
    m_edits = std::make_unique<RecogEdits>(this);
}

void RecogDoc::setKeepResearchData(bool keep)
{
    // The buffer pointer doubles as the on/off state, so a call that changes nothing returns here
    // and is allowed even during a finishing run.
    if (keep == (m_researchData != nullptr))
        return;
    if (m_editor && m_editor->isFinishing())
        ERR(QStringLiteral("RecogDoc::setKeepResearchData - Finishing run busy"));
    if (keep)
        m_researchData = std::make_unique<std::vector<NeuroResearchRecord>>();
    else
        m_researchData.reset();
    // A fresh buffer holds no records yet and a dropped one none any more, so earlier results no
    // longer count.
    m_researchDataValid = false;
}

RecogDoc::~RecogDoc()
{
    // The edit operations and the undo stack first: a finishing run still
    // reads the recognisers and the analysis data.
    m_edits.reset();
    m_editor.reset();
}

QString RecogDoc::contentFilePath() const
{
    // The record's relative folder counts from the project file, so both a project path and a
    // valid record are needed to find the audio.
    if (!hasFilePath() || !m_contentInfo.valid)
        return QString();
    return resolveFileRefPath(m_contentInfo.file, 0, filePath());
}

int RecogDoc::instrPool() const
{
    return m_contentInfo.instrSet().pool();
}

int RecogDoc::instrCount() const
{
    return ::instrCount(instrPool());
}

CWaveSpectrum* RecogDoc::spectrum(int channel) const
{
    if (channel < 0 || channel > 1)
        ERR(QStringLiteral("RecogDoc::spectrum - Invalid channel"));
    return m_spectra[channel].get();
}

void RecogDoc::setSpectrum(int channel, CWaveSpectrum* spectrum)
{
    if (channel < 0 || channel > 1 || !spectrum)
        ERR(QStringLiteral("RecogDoc::setSpectrum - Invalid spectrum"));
    // The document takes ownership and deletes the spectrum it held. m_toneRecog was bound to the
    // old pointer, so reinitToneRecog must run before the recognisers are used again.
    m_spectra[channel].reset(spectrum);
}

bool RecogDoc::reinitToneRecog()
{
    // With one channel the second spectrum is passed as null, although the object exists.
    const bool changed = m_toneRecog->init(m_spectra[0].get(), m_channelCount == 2 ? m_spectra[1].get() : nullptr,
                                           m_toneCarpet.get(), m_minPitch, m_maxPitch, m_stdPitch);
    // false only means "already bound to the same inputs": bind the voice
    // recognisers in both cases.
    m_neuroRecog->init(m_toneRecog.get());
    m_neuroRecog2->init(m_toneRecog.get());
    return changed;
}

bool RecogDoc::load(const QString& path, QString& error)
{
    // The suffix is compared in lower case, and a file with any other suffix or none is taken for
    // audio.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("ondprj") || suffix == QLatin1String("ondpr"))
        return readProject(path, error);
    if (suffix == QLatin1String("fspec"))
        return loadFspec(path, error);
    return createFromAudio(path, error);
}

QString RecogDoc::methodName(int method)
{
    switch (method) {
    case 3:
        return tr("3 (alt)");
    case 4:
        return tr("4 (KI-Verfahren, veraltet)");
    case 5:
        return tr("5 (KI-Verfahren, aktuell)");
    default:
        return QString();
    }
}

double RecogDoc::sampleToTime(double sample) const
{
    if (m_sampleCount <= 0 || m_duration <= 0.0)
        return 0.0;
    // Linear over the whole document and not clamped: with 200 samples in 10 s, sample 50 is at
    // 2.5 s. timeToSampleF is the inverse.
    return sample / m_sampleCount * m_duration;
}

double RecogDoc::timeToSampleF(double time) const
{
    if (m_sampleCount <= 0 || m_duration <= 0.0)
        return 0.0;
    return m_sampleCount * time / m_duration;
}

int RecogDoc::timeToSample(double time) const
{
    // The test time == time fails only for NaN, which must not reach the conversion to int.
    if (m_sampleCount <= 0 || m_duration <= 0.0 || !(time == time))
        return 0;
    const double x = std::round(time / m_duration * m_sampleCount);
    // Clamped while still a double, so a huge time cannot overflow the int. With 200 samples in 10
    // s, the time 10.0 gives 200 and becomes 199, the last valid sample.
    const double clamped = std::max(0.0, std::min(x, double(m_sampleCount - 1)));
    return int(clamped);
}

// Whole semitones from the standard pitch of the analysis data to the current one. Equal
// frequencies give 0, as does a difference of less than half a semitone or a frequency that is not
// positive.
int RecogDoc::stdPitchTranspose() const
{
    const double analysed = m_toneAreaData.stdPitchFrq();
    if (analysed <= 0.0 || m_stdPitch <= 0.0)
        return 0;
    // A frequency near zero gives an infinite ratio; no conversion of a
    // value outside int (it would answer INT_MIN).
    const double semitones = std::round(semitonesFromRatio(m_stdPitch / analysed));
    if (!std::isfinite(semitones))
        return 0;
    return int(std::max(-1200.0, std::min(semitones, 1200.0)));
}

bool RecogDoc::storePlayTime(double& stored, double time, double& old) const
{
    // Negative times and NaN become 0, later ones stop at the duration. The comparison below uses
    // the clamped value, so moving from 10 s to 12 s in a 10 s document counts as no change and no
    // signal is sent.
    const double t = time > 0.0 ? std::min(time, m_duration) : 0.0;
    if (t == stored)
        return false;
    old = stored;
    stored = t;
    return true;
}

void RecogDoc::setPlayCursor(double time)
{
    double old = 0.0;
    if (storePlayTime(m_playCursor, time, old))
        emit si_playCursorChanged(m_playCursor, old);
}

void RecogDoc::setPlayStart(double time)
{
    double old = 0.0;
    if (storePlayTime(m_playStart, time, old))
        emit si_playStartChanged(m_playStart, old);
}

namespace {
// Pitches of the harmony analysis and the corners of their weight trapezoid.
constexpr int recogDocChordLow = 21;
constexpr int recogDocChordHigh = 80;
constexpr int recogDocChordFull = 29;
// The weight rises from pitch 21 to its full value at 29, keeps it up to 75 and falls towards 80,
// so the outermost pitches have little say in the bass and the chord.
constexpr int recogDocChordFullEnd = 75;
// Above this pitch the lowest tenth of the energy names no bass.
constexpr int recogDocChordMaxBass = 60;
constexpr int recogDocChordParts = 5;

} // namespace

bool RecogDoc::recogHarmoniesTrack(QVector<RecogHarmony>& harmonies, CBackgrWorkProt* prot)
{
    return recogHarmoniesTrack(m_harmonies.params, harmonies, prot);
}

// Divides each bar into equal segments and analyses them one by one, for example two segments of
// length 1/2 per bar in 4/4. Returns false when prot asks to stop; the harmonies found up to then
// remain in the list.
bool RecogDoc::recogHarmoniesTrack(const RecogHarmoniesParams& params, QVector<RecogHarmony>& harmonies,
                                   CBackgrWorkProt* prot)
{
    harmonies.clear();
    const CMusicTime& metre = m_beatTable.musicTime;
    const int perBar = params.harmoniesPerBarFor(metre.num);
    const CFraction barLength = metre.toFraction();
    const CFraction segLength = barLength / CFraction(perBar, 1);
    const double end = m_beatTable.timeToRhythmT(m_duration);
    const CFraction zero(0, 1);
    // The bar that contains position 0 may begin before it. Segments that begin below zero are
    // skipped: with a bar from -1/2 and segments of 1/2, the first one analysed begins at 0.
    const CFraction first = m_beatTable.floorToBar(zero);

    const auto finished = [prot]() {
        if (prot)
            prot->setProgress(1.0);
        return true;
    };
    // The negated comparisons also catch a NaN end. A bar length of zero has to be stopped here,
    // because the loops below would never advance.
    if (!params.active || !(first.toDouble() < end) || !(barLength > zero))
        return finished();

    // A first pass counts the segments for the progress. Its bars and its test against zero must
    // match those of the second pass, or done / count would no longer run from 0 to just below 1.
    int count = 0;
    for (CFraction bar = first; bar.toDouble() < end; bar = bar + barLength) {
        for (int k = 0; k < perBar; ++k) {
            if (bar + segLength * CFraction(k, 1) >= zero)
                ++count;
        }
    }
    if (count == 0)
        return finished();

    int done = 0;
    for (CFraction bar = first; bar.toDouble() < end; bar = bar + barLength) {
        for (int k = 0; k < perBar; ++k) {
            const CFraction begin = bar + segLength * CFraction(k, 1);
            if (begin < zero)
                continue;
            const CFraction segEnd = begin + segLength;
            CChord chord;
            recogHarmonies(begin, segEnd, chord);
            // An invalid chord leaves a gap in the list. Segments of the last bar that begin after
            // the end of the document drop out this way too.
            if (chord.isValid()) {
                RecogHarmony h;
                h.chord = chord;
                h.begin = begin;
                h.end = segEnd;
                harmonies.append(h);
            }
            if (prot && !prot->setProgress(double(done) / count))
                return false;
            ++done;
        }
    }
    return true;
}

// Turns the rhythm range into samples, sums the energy per pitch over it, once plainly and once
// weighted by pitch and time, picks a bass from the weighted sums and passes the plain ones on to
// the chord analysis. The early exits invalidate the chord, so a value from before the call does
// not survive them.
void RecogDoc::recogHarmonies(CFraction begin, CFraction end, CChord& chord)
{
    if (m_sampleCount <= 0 || !(m_duration > 0.0)) {
        chord.invalidate();
        return;
    }
    const auto toSample = [this](CFraction r) {
        return roundToInt(m_beatTable.rhythmTToTime(r.toDouble()) / m_duration * m_sampleCount);
    };
    // The analysis record read: a record shorter than the document (one
    // filled in from outside for another format) is read only as far as it
    // goes; the samples it lacks are silence.
    const bool pop = m_contentInfo.instrSet().isPop();
    const int held = std::min(m_sampleCount, pop ? int(m_onsetValues.sampleCount) : m_toneAreaData.numSamples());
    const int b = std::max(0, toSample(begin));
    if (b >= held) {
        chord.invalidate();
        return;
    }
    const int e = toSample(end);
    const int lag = roundToInt(0.1 / m_duration * m_sampleCount);
    // The range read ends 0.1 s before the segment does, but keeps at least one sample and stays
    // within the record. At 100 samples per second a segment from 200 to 300 is read from 200 to
    // 290, and one from 200 to 205 shrinks to the single sample 200.
    const int last = std::min(
        held, std::max(b + 1, std::min(e, m_sampleCount) - std::max(0, std::min(lag, m_sampleCount - 1))));

    const auto amplitude = [this, pop](int p, int from, int to) -> double {
        // Both records number their pitches from m_minPitch, while the loops below use absolute
        // pitches.
        const int index = p - m_minPitch;
        if (pop)
            return m_onsetValues.onSum(0, 0, index, from, m_stdPitch, to);
        return m_toneAreaData.backgrSum(index, from, to, m_stdPitch);
    };

    const int pitchCount = recogDocChordHigh - recogDocChordLow + 1;
    const CTrapezoid pitchWeight(recogDocChordLow, recogDocChordFull, recogDocChordFullEnd, recogDocChordHigh);
    const size_t n = static_cast<size_t>(pitchCount);
    std::vector<double> weight(n, 0.0), weighted(n, 0.0), plain(n, 0.0);
    int partFrom[recogDocChordParts + 1];
    // Borders of five equal parts in time, each ending where the next begins: 200 to 290 gives
    // 200, 218, 236, 254, 272, 290.
    for (int k = 0; k <= recogDocChordParts; ++k)
        partFrom[k] = b + roundToInt(double(k) * (last - b) / recogDocChordParts);
    double plainSum = 0.0;
    double weightedSum = 0.0;
    for (int i = 0; i < pitchCount; ++i) {
        const int p = recogDocChordLow + i;
        weight[size_t(i)] = pitchWeight.weight(p);
        for (int k = 0; k < recogDocChordParts; ++k) {
            // The parts count 1.0, 0.8, 0.6, 0.4 and 0.2, so what sounds early in the segment has
            // the most influence on the bass.
            const double partWeight = 1.0 - double(k) / recogDocChordParts;
            // Fewer than five samples leave some parts empty. A single sample falls into the third
            // part alone, because the borders are rounded.
            if (partFrom[k + 1] > partFrom[k])
                weighted[size_t(i)] += weight[size_t(i)] * partWeight * amplitude(p, partFrom[k], partFrom[k + 1]);
        }
        // Kept without the pitch weight, since analyzeChord receives the weights as a separate
        // argument.
        plain[size_t(i)] = amplitude(p, b, last);
        plainSum += plain[size_t(i)];
        weightedSum += weighted[size_t(i)];
    }
    // Too quiet for a harmony.
    if (pop && plainSum < 1.5 * (last - b)) {
        // The limit applies to the pop pool only and grows with the length: 90 samples need a sum
        // of at least 135 over the pitches.
        chord.invalidate();
        return;
    }

    // The bass: the strongest pitch around the lowest tenth of the energy.
    int q = recogDocChordLow;
    // Adds up the weighted energy from the lowest pitch until a tenth of the total is reached; q
    // is the pitch where that happens. With no energy at all the loop stops at the first pitch.
    double acc = 0.0;
    for (int i = 0; i < pitchCount; ++i) {
        acc += weighted[size_t(i)];
        q = recogDocChordLow + i;
        if (acc >= 0.1 * weightedSum)
            break;
    }
    // Stays -1 when q lies too high or when no pitch searched has any energy.
    int bass = -1;
    if (q <= recogDocChordMaxBass) {
        double best = 0.0;
        // The search goes one pitch beyond q, so a stronger neighbour just above can win. On a tie
        // the lower pitch stays, because only a greater value replaces it.
        for (int p = recogDocChordLow; p <= std::min(recogDocChordHigh, q + 1); ++p) {
            const double w = weighted[size_t(p - recogDocChordLow)];
            if (w > best) {
                best = w;
                bass = p;
            }
        }
    }
    m_chordRecog->analyzeChord(recogDocChordLow, plain, weight, bass, chord);
}

void RecogDoc::recalcVoiceChords()
{
    ::recalcVoiceChords(m_voiceChords, m_beatTable, m_voiceTable, m_result, m_harmonies);
}

void RecogDoc::recalcVoiceChords(const QVector<int>& voices)
{
    ::recalcVoiceChords(m_voiceChords, m_beatTable, m_voiceTable, m_result, m_harmonies, voices);
}

// Needs a list already in ascending order and keeps it so. Among equal tones lowerBound puts the
// new one first, otherwise it goes last: for a tone equal to the two middle ones of four, the
// index returned is 1 or 3.
int insertSortedTone(QVector<RecogSelTone>& tones, const RecogSelTone& tone, bool lowerBound)
{
    const auto it = lowerBound ? std::lower_bound(tones.begin(), tones.end(), tone)
                               : std::upper_bound(tones.begin(), tones.end(), tone);
    const int index = int(it - tones.begin());
    tones.insert(index, tone);
    return index;
}

bool RecogDoc::isNotFinishing() const
{
    return !m_editor->isFinishing();
}

// Switching on is allowed at any time; switching off has to wait until no finishing run is going
// on.
bool RecogDoc::canSetHarmoniesActive(const RecogSel& sel, bool on) const
{
    Q_UNUSED(sel)
    return on || isNotFinishing();
}

// The same rule as for the harmonies, but a voice index outside the table is refused in both
// directions.
bool RecogDoc::canSetVoiceActive(const RecogSel& sel, int voice, bool on) const
{
    Q_UNUSED(sel)
    if (voice < 0 || voice >= m_voiceTable.voiceValues().size())
        return false;
    return on || isNotFinishing();
}

// Stores the four values and nothing else. Spectra, tables and play times keep their state, so the
// caller has to bring them in line, while the time conversions use the new count and duration at
// once.
void RecogDoc::setAnalysisFormat(int method, int channelCount, int sampleCount, double duration)
{
    m_method = method;
    m_channelCount = channelCount;
    m_sampleCount = sampleCount;
    m_duration = duration;
}
