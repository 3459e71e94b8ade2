// The recognition pipeline of the transcription document: an audio file
// becomes a complete transcription, and the steps the project reader
// repeats (audio, spectrum, tone carpet).

#include "document/RecogDoc.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/CreateFFTSpectrumFromPool.h"
#include "analysis/ToneAreaCalc.h"
#include "analysis/ToneRecog.h"
#include "app/App.h"
#include "app/Kernel.h"
#include "audio/CAudioFileIO.h"
#include "audio/CWavePool.h"
#include "backgrwork/CBackgrWorkGroup.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "document/DocManager.h"
#include "document/RecogDocProgress.h"
#include "document/RecogDocCom.h"
#include "edit/RecogEditor.h"
#include "music/KeyRecog.h"
#include "neural/TFW_Onsets.h"
#include "recog/CalcOnsetValues.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <QFileInfo>

#include <memory>
#include <vector>

namespace {

// The spectrum window every transcription is analysed with, and the flags
// of the spectrum computation (deviations, regrouping).
constexpr int recogPipeWindowKind = 1;
constexpr double recogPipeWindowParam = 2.0;
// The starting value of the tuning search in createFromAudio and also its fallback when that
// search answers 1.
constexpr double recogPipeStdPitch = 440.0;
// As MIDI pitches, 21 to 108 are the 88 keys of a piano, A0 to C8; both ends are included.
constexpr int recogPipeMinPitch = 21;
constexpr int recogPipeMaxPitch = 108;
// Key suggestions asked of the key search.
constexpr int recogPipeKeyCount = 5;

// The spectrum's mix of the channels: the first channel alone for a mono
// file, half the difference with the special stereo treatment, else the mean.
int recogPipeStereoMode(const CWavePool* pool1, int stereoMode)
{
    // Tested first, so a stereoMode of 1 has no effect on a mono file, where there is no second
    // channel to subtract.
    if (!pool1)
        return 1;
    return stereoMode == 1 ? 3 : 0;
}

} // namespace

// An override wins even while a kernel exists; the null answer is an ordinary result that
// createFromAudio turns into an error message.
TFW_Onsets* RecogDoc::onsetRecog() const
{
    if (m_onsetRecogOverride)
        return m_onsetRecogOverride;
    const Kernel* kernel = Kernel::instance();
    return kernel ? kernel->onsetRecog() : nullptr;
}

bool RecogDoc::readAudioFile(const QString& path, CWavePool*& pool0, CWavePool*& pool1, RecogAudioSource& info,
                             QString& error)
{
    // Cleared before reading, because pool1 staying null is what marks a mono file further down.
    pool0 = nullptr;
    pool1 = nullptr;
    Kernel* kernel = Kernel::instance();
    CBackgrWorkProt* prot = kernel ? kernel->createBackgrWorkProt(tr("Lade Audio-Datei...")) : nullptr;
    const bool read = CAudioFileIO::createWavePoolFromAudioFile(path, true, &pool0, &pool1, &error, prot);
    delete prot;
    if (!read)
        return false;

    // The checksum is taken after decoding, so the pools already exist when it fails; they are
    // freed and nulled here because the caller takes over pools only on success.
    const QString md5 = fileMd5Hex(path);
    if (md5.isEmpty()) {
        delete pool0;
        delete pool1;
        pool0 = pool1 = nullptr;
        error = tr("Fehler beim Ermitteln der Prüfsumme von Datei '%1'.").arg(path);
        return false;
    }
    // Overwritten only once everything has succeeded, so a failed read leaves the caller's info as
    // it was. Everything but the file identity falls back to defaults, which is why
    // createFromAudio reads into a separate record and copies just the file part.
    info = RecogAudioSource();
    RecogAudioSource::setAudioFileRef(info.file, path, QString());
    info.file.checksum = md5;
    info.file.channels = pool1 ? 2 : 1;
    info.file.sampleCount = pool0->numSamples();
    info.file.sampleRate = pool0->sampleRate();
    return true;
}

// Works in two directions: a new transcription records the counts it gets, while a stored one must
// reproduce them. The document's current spectrum is replaced only at the very end, so each false
// return leaves it in place.
bool RecogDoc::calcSpec(CWavePool* pool0, CWavePool* pool1, RecogSpecSettings& spec, bool storeCounts,
                        QString& error, CBackgrWorkProt* prot)
{
    if (!pool0) {
        error = tr("Die Audio-Datei enthält keine Samples.");
        return false;
    }
    const int mode = recogPipeStereoMode(pool1, spec.stereoMode);
    const int fftSize = fftSizeForWindow(spec.windowLength, pool0->sampleRate());
    CWaveSpectrum* spectrum = Wave_createFFTSpectrumFromPool(
        pool0, pool1, mode, spec.firstSample, spec.lastSample, fftSize, spec.specRate, recogPipeWindowKind,
        recogPipeWindowParam, true, true, spec.maxFrequency, &error, prot);
    if (!spectrum)
        return false;
    if (storeCounts) {
        spec.specSampleCount = spectrum->numSamples();
        spec.freqCount = spectrum->numFrqs();
    } else if (spectrum->numSamples() != spec.specSampleCount) {
        // The document does not own the new spectrum yet, so it has to be freed here before the
        // fatal error is raised.
        delete spectrum;
        ERR(QStringLiteral("RecogDoc::calcSpec - Inconsistent sample count"));
        return false;
    } else if (spectrum->numFrqs() != spec.freqCount) {
        delete spectrum;
        ERR(QStringLiteral("RecogDoc::calcSpec - Inconsistent frq count"));
        return false;
    }
    setSpectrum(0, spectrum);
    return true;
}

// The channel and sample counts must already describe the new spectrum. The carpet is sized from
// them first, then the recogniser is bound, since it would otherwise still name the spectrum that
// setSpectrum replaced.
bool RecogDoc::calcCarpet(CBackgrWorkProt* prot)
{
    m_toneCarpet->setNumChan(m_channelCount);
    m_toneCarpet->setNumSamples(m_sampleCount);
    reinitToneRecog();
    // The last argument is an inclusive index: 1000 samples are computed as 0 to 999.
    if (!m_toneRecog->calcCarpet(0, m_sampleCount - 1, prot))
        return false;
    RecogDocProgress::finishStep(prot);
    reinitToneRecog();
    return true;
}

bool RecogDoc::createFromAudio(const QString& path, QString& error)
{
    m_researchDataValid = false;
    CWavePool* read0 = nullptr;
    CWavePool* read1 = nullptr;
    RecogAudioSource identity;
    if (!readAudioFile(path, read0, read1, identity, error))
        return false;
    std::unique_ptr<CWavePool> pool0(read0);
    std::unique_ptr<CWavePool> pool1(read1);

    // The creation record the new-project dialog edits.
    RecogAudioSource record;
    record.valid = true;
    record.file = identity.file;
    record.spec.firstSample = 0;
    // Inclusive, so an empty file gives -1, which lies below firstSample and is refused by the
    // length check after the dialog.
    record.spec.lastSample = identity.file.sampleCount - 1;
    Kernel* kernel = Kernel::instance();
    if (kernel && kernel->recogDocCom())
        emit kernel->recogDocCom()->si_createFromAudioFile(record);
    // The signal's receiver has already run when the emit returns. With no kernel or no receiver
    // the flag is still true and the creation goes on with the record's default settings.
    if (!record.valid) {
        error = QStringLiteral("CANCEL");
        return false;
    }
    if (record.spec.method < 3 || record.spec.method > 5) {
        error = tr("Unbekanntes Erkennungsverfahren %1.").arg(record.spec.method);
        return false;
    }
    if (identity.file.sampleCount < 1 || record.spec.lastSample < record.spec.firstSample) {
        error = tr("Die Audio-Datei '%1' ist zu kurz für eine Analyse.").arg(path);
        return false;
    }
    m_method = record.spec.method;
    // Methods 4 and 5 use the onset networks; method 3 works from the tone areas alone.
    const bool neural = m_method > 3;

    RecogDocProgress steps({{QStringLiteral("SPEC"), tr("Berechne Spektrum...")},
                            {QStringLiteral("CARPET"), tr("Berechne Tonteppich...")},
                            {QStringLiteral("TUNE"), tr("Erkenne Stimmung...")},
                            {QStringLiteral("KEY"), tr("Erkenne Tonart...")},
                            {QStringLiteral("ONSETS"), tr("Erkenne Töne...")}});
    CBackgrWorkProt* const specProt = steps.prot(0);
    CBackgrWorkProt* const carpetProt = steps.prot(1);
    CBackgrWorkProt* const tuneProt = steps.prot(2);
    CBackgrWorkProt* const keyProt = steps.prot(3);
    CBackgrWorkProt* const onsetsProt = steps.prot(4);
    // Shared exit for cancelled steps. Steps that bring their own message close the progress
    // themselves, so that their text is not replaced by "CANCEL".
    const auto cancel = [&error, &steps]() {
        steps.close();
        error = QStringLiteral("CANCEL");
        return false;
    };

    // Spectrum.
    if (!calcSpec(pool0.get(), pool1.get(), record.spec, true, error, specProt)) {
        steps.close();
        return false;
    }
    RecogDocProgress::finishStep(specProt);
    // The audio samples are not needed after the spectrum exists, so their memory is given back
    // before the tone carpet is built.
    pool0.reset();
    pool1.reset();

    // Refers to the object owned by the document, so channel 0 must not get another spectrum while
    // this function runs; the beat table still reads its rate near the end.
    const CWaveSpectrum& spectrum = *m_spectra[0];
    // These fields must be set before calcCarpet, which sizes the carpet from the counts and binds
    // the recogniser to the pitch range and standard pitch.
    m_channelCount = record.spec.specChannels;
    m_sampleCount = spectrum.numSamples();
    // The rate counts spectrum samples per second, not audio samples: 3000 at 100 per second last
    // 30 s.
    m_duration = m_sampleCount / spectrum.sampleRate();
    m_minPitch = recogPipeMinPitch;
    m_maxPitch = recogPipeMaxPitch;
    m_pitchCount = m_maxPitch - m_minPitch + 1;
    m_stdPitch = recogPipeStdPitch;
    const int last = m_sampleCount - 1;

    // Tone carpet.
    if (!calcCarpet(carpetProt))
        return cancel();

    // Tuning.
    double deviation = 0.0;
    double stdPitch = recogPipeStdPitch;
    // An answer of 2 means cancelled and 1 discards the found pitch in favour of 440 Hz; otherwise
    // the value written to stdPitch is kept.
    const int tuning = m_toneRecog->calcStdPitchFrq(-1, 0, last, stdPitch, deviation, tuneProt);
    if (tuning == 2)
        return cancel();
    m_stdPitch = tuning == 1 ? recogPipeStdPitch : stdPitch;
    RecogDocProgress::finishStep(tuneProt);
    // The recogniser holds the standard pitch it was bound with, so it is bound again before the
    // key, tone areas and onsets are computed at the new tuning.
    reinitToneRecog();

    // Key.
    std::vector<KeyCandidate> keys;
    std::vector<double> scores;
    const int keyFound = m_toneRecog->calcKey(-1, 0, last, recogPipeKeyCount, keys, scores, keyProt);
    if (keyFound == 2)
        return cancel();
    // Just the first candidate is used. A search that ends without one is no error: the piece gets
    // a default key and the creation goes on.
    const CMusicKey key = keyFound == 0 && !keys.empty() ? toMusicKey(keys.front()) : CMusicKey();
    RecogDocProgress::finishStep(keyProt);

    // Tone areas, then the onset networks for the neural methods.
    if (onsetsProt && neural)
        onsetsProt->setRange(0.0, 0.1);
    {
        ToneAreaCalc areas;
        if (!areas.calc(m_toneRecog.get(), &m_toneAreaData, !neural, onsetsProt))
            return cancel();
    }
    if (neural) {
        // The tone areas had the first tenth of this step's progress, the networks get the rest.
        // Method 3 never splits the range, as the tone areas are its whole step.
        if (onsetsProt)
            onsetsProt->setRange(0.1, 1.0);
        TFW_Onsets* runner = onsetRecog();
        if (!runner) {
            steps.close();
            error = tr("Die Erkennung der Töne ist nicht verfügbar.");
            return false;
        }
        if (!calcOnsetValues(runner, m_toneRecog.get(), record.file.instrSet, &m_onsetValues, &m_toneAreaData,
                             onsetsProt)) {
            // A false answer covers both a cancel and a failed run; an empty error text in the
            // runner tells that it was a cancel.
            const QString failure = runner->lastError();
            if (failure.isEmpty())
                return cancel();
            steps.close();
            error = failure;
            return false;
        }
    }
    RecogDocProgress::finishStep(onsetsProt);
    steps.close();

    // Filed only after the last step that can cancel or fail, and before the beat and layout
    // steps, which read the instrument set from it.
    m_contentInfo = record;
    m_contentInfo.spec.method = m_method;

    const RecogInstrSet set = m_contentInfo.instrSet();
    // The second argument is the seconds per spectrum sample, 0.01 at 100 per second. The onset
    // values go to the next two calls only for neural methods, because no other method has
    // computed them for this recording.
    m_beatTable.init(m_sampleCount, 1.0 / spectrum.sampleRate(), m_method, set);
    m_beatTable.recogMusicTime(&m_toneAreaData, neural ? &m_onsetValues : nullptr, m_method, set);
    m_beatTable.recogBeats(&m_toneAreaData, neural ? &m_onsetValues : nullptr, m_method, set);

    m_harmonies.reset();
    setNewExportSettings(path);
    // Assigned directly rather than through the setters, so no cursor signal is sent.
    m_playCursor = 0.0;
    m_playStart = 0.0;

    // Has to be in place before the call below, which takes the key from the result and carries it
    // through every layout change.
    m_result.key = key;
    detectVoiceRangeAndLayout();
    return true;
}

// The order matters: the template brings its own pitch ranges, which are then clamped, and its
// voice count sizes the result and voice chords. The key is written after the reset so that it
// stays with the emptied result.
void RecogDoc::applyTemplateLayout(const VoiceTabTemplateIndex& index, const CMusicKey& key)
{
    m_voiceTable.setTemplate(index);
    m_voiceTable.clampPitchRanges(m_minPitch, m_maxPitch);
    m_result.reset(m_voiceTable.voiceCount());
    m_result.key = key;
    m_voiceChords.reset(m_voiceTable.voiceCount());
}

void RecogDoc::detectVoiceRangeAndLayout()
{
    // A copy, because each trial resets m_result; a reference would be passed on to the very
    // object being reset.
    const CMusicKey key = m_result.key;
    RecogInstrSet& stored = m_contentInfo.file.instrSet;
    int best = 0;
    // Starts below the lowest possible count, so mask 0 is chosen even if no trial finds a tone in
    // range.
    int bestScore = -1;
    for (int i = 0; i < 4; ++i) {
        // Singing is forced on in this local copy only; the stored set keeps the user's choice and
        // receives nothing but the winning mask.
        RecogInstrSet set = m_contentInfo.instrSet();
        set.withSinging = true;
        set.mask = i;
        VoiceTabTemplateIndex index;
        index.setDefault(methodInfo(), set);
        if (VoiceTabTemplateIndex::isTonePerTone(index.scheme)) {
            index.variant = 1;
            index.normalize(methodInfo(), set);
        }
        applyTemplateLayout(index, key);
        // The run must be complete on return, since the score is read from its tones right away.
        m_editor->finishNow();
        int low = 0;
        int high = 127;
        VoiceTabTemplateIndex::voiceRangePitches(index.voiceRange, false, low, high);
        // Scores the trial by how many samples of voice 0's tones lie in the range it assumed.
        // Ties keep the earlier mask: scores 120, 300, 300, 80 select mask 1.
        const int score = m_result.toneSamplesInRange(0, low, high);
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    stored.mask = best;

    VoiceTabTemplateIndex index;
    index.setDefault(methodInfo(), m_contentInfo.instrSet());
    applyTemplateLayout(index, key);
    // Set after the layout, which resets the result, and before the final run, which is to work
    // with these parameters.
    if (methodInfo().isNeural())
        m_result.params.setDefaults(m_contentInfo.instrSet());
    m_editor->finishNow();
}

void RecogDoc::setNewExportSettings(const QString& path)
{
    m_exportSettings = RecogExportSettings();
    m_midiExportSettings = MidiExportSettings();
    QString base = fileWithoutSuffix(path);
    QString title = fileWithoutSuffix(QFileInfo(path).fileName());
    const Kernel* kernel = Kernel::instance();
    const DocManager* docs = kernel ? kernel->docManager() : nullptr;
    if (docs) {
        // The document manager's title replaces the plain file name. For an example piece the
        // export base also moves to the user's documents folder, so exports do not land beside the
        // example.
        title = fileWithoutSuffix(docs->docTitle(path, true));
        if (docs->exampleIndex(path) >= 0 && App::instance())
            base = App::instance()->documentsDir() + QLatin1Char('/') + title;
    }
    m_exportSettings.fileName = base;
    m_exportSettings.title = title;
    m_midiExportSettings.fileName = base;
}
