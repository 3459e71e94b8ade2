// Research documents: a transcription built from the files of a research
// item (found by its research name below the research root) or from a
// research spectrum file ("fspec").

#include "document/RecogDoc.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/PitchHelpers.h"
#include "analysis/ToneAreaCalc.h"
#include "analysis/ToneRecog.h"
#include "app/Kernel.h"
#include "audio/CWavePool.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "basics/Rounding.h"
#include "document/RecogDocProgress.h"
#include "document/VoiceColorPalette.h"
#include "document/research/MusicDataset.h"
#include "document/research/MusicNet.h"
#include "document/research/ResearchCurves.h"
#include "document/research/ResearchFailure.h"
#include "document/research/ResearchItem.h"
#include "edit/RecogEditor.h"
#include "music/KeyRecog.h"
#include "neural/TFW_Onsets.h"
#include "notes/NoteLib.h"
#include "recog/CalcOnsetValues.h"
#include "serializer/CSerializer.h"
#include "tools/Tools.h"
#include "utility/SystemErrorText.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Both ends are inclusive, which gives 108 - 21 + 1 = 88 pitches. Reference notes outside this
// range are left out of the result.
constexpr int researchDocMinPitch = 21;
constexpr int researchDocMaxPitch = 108;
// The number of candidates requested from calcKey(); the document takes the first.
constexpr int researchDocKeyCount = 5;

// The instruments of a Pop909 item's tracks, in voice order.
const int researchDocPop909Instruments[3] = {53, 40, 1};

// Reads one record of a research file through a little-endian serializer.
// False when the read was cancelled; corrupt is set when the stream ended
// early or held counts it cannot hold.
template <typename Read>
bool researchDocReadRecord(QDataStream& stream, Read read, bool& corrupt)
{
    CSerializer ser(stream, false, true);
    const bool done = read(ser);
    // Independent of the return value: a read can run to its end and still be corrupt, so callers
    // test for cancellation first and then for this flag.
    corrupt = stream.status() != QDataStream::Ok;
    return done;
}

// A protocol of the kernel for one reading step of an "fspec" file; null
// without a kernel. Deleted by its owner.
std::unique_ptr<CBackgrWorkProt> researchDocProt(const QString& text)
{
    Kernel* kernel = Kernel::instance();
    return std::unique_ptr<CBackgrWorkProt>(kernel ? kernel->createBackgrWorkProt(text) : nullptr);
}

} // namespace

// Loads or computes the spectrum and the carpet, derives key, tone areas, onset values and beats
// from them, and then fills the voices with the item's reference notes instead of recognised
// tones. Rhythm and score positions are computed from those notes. A cancelled run returns false
// with "CANCEL" in error, which may be null. No copy of the former document is kept, so a failure
// after the item is resolved leaves members already changed.
bool RecogDoc::loadForschungDoc(const QString& name, const QString& root, QString* error)
{
    const QString cancelText = QStringLiteral("CANCEL");
    const auto fail = [error](const QString& message) {
        researchFail(error, message);
        return false;
    };
    // Kept apart from fail() because callers compare the text with "CANCEL" and must find nothing
    // else in it.
    const auto cancelled = [error, &cancelText]() {
        if (error)
            *error = cancelText;
        return false;
    };

    ResearchItem item;
    QString itemError;
    if (!ResearchItem::resolve(name, root, item, itemError))
        return fail(itemError);
    const QString base = item.basePath();

    const QSettings ini(base + QStringLiteral(".ini"), QSettings::IniFormat);
    setDataPath(base);
    m_researchDataValid = false;
    m_contentInfo = RecogAudioSource();
    m_method = 5;
    // Read from the source that was just reset, so these are the default instruments; the same set
    // goes into onsets, beats and result parameters.
    const RecogInstrSet set = m_contentInfo.instrSet();

    const QString specPath = base + QStringLiteral(".spec");
    const QString carpetPath = base + QStringLiteral(".carpet");
    // Determined once, because the step titles announce loading or computing and the branches
    // below must do what was announced.
    const bool hasSpec = QFileInfo(specPath).isFile();
    const bool hasCarpet = QFileInfo(carpetPath).isFile();

    RecogDocProgress steps(
        {{QStringLiteral("SPEC"), hasSpec ? tr("Lade Spektrum...") : tr("Berechne Spektrum...")},
         {QStringLiteral("CARPET"), hasCarpet ? tr("Lade Tonteppich...") : tr("Berechne Tonteppich...")},
         {QStringLiteral("KEY"), tr("Erkenne Tonart...")},
         {QStringLiteral("ONSETS"), tr("Erkenne Töne...")}});
    // The indices follow the order of the list above; inserting a step there shifts them.
    CBackgrWorkProt* const specProt = steps.prot(0);
    CBackgrWorkProt* const carpetProt = steps.prot(1);
    CBackgrWorkProt* const keyProt = steps.prot(2);
    CBackgrWorkProt* const onsetsProt = steps.prot(3);
    // Ends the progress display before the error is handed on.
    const auto stop = [&steps, &fail](const QString& message) {
        steps.close();
        return fail(message);
    };
    const auto stopCancelled = [&steps, &cancelled]() {
        steps.close();
        return cancelled();
    };
    const auto readFailure = [](const QString& path, const QString& why) {
        return QStringLiteral("RecogDoc::loadForschungDoc - Error reading file '%1': %2").arg(path, why);
    };

    // Spectrum: read, or computed from the item's recording.
    if (hasSpec) {
        QFile file(specPath);
        if (!file.open(QIODevice::ReadOnly))
            return stop(readFailure(specPath, file.errorString()));
        QDataStream stream(&file);
        auto spectrum = std::make_unique<CWaveSpectrum>();
        bool corrupt = false;
        if (!researchDocReadRecord(stream, [&](CSerializer& ser) { return spectrum->serialize(ser, true, specProt); },
                                   corrupt))
            return stopCancelled();
        // At least one sample is required, since later steps address the range from 0 to
        // m_sampleCount - 1.
        if (corrupt || spectrum->numSamples() < 1)
            return stop(readFailure(specPath, QStringLiteral("Invalid data")));
        setSpectrum(0, spectrum.release());
    } else {
        // An MP3 recording is preferred; the research roots we write hold WAV.
        QString audioPath = base + QStringLiteral(".mp3");
        if (!QFileInfo(audioPath).isFile())
            audioPath = base + QStringLiteral(".wav");
        CWavePool* read0 = nullptr;
        CWavePool* read1 = nullptr;
        RecogAudioSource identity;
        QString audioError;
        if (!readAudioFile(audioPath, read0, read1, identity, audioError)) {
            if (audioError == cancelText)
                return stopCancelled();
            return stop(QStringLiteral("RecogDoc::loadForschungDoc - Error loading audio file '%1': %2")
                            .arg(audioPath, audioError));
        }
        std::unique_ptr<CWavePool> pool0(read0);
        std::unique_ptr<CWavePool> pool1(read1);
        RecogSpecSettings spec = m_contentInfo.spec;
        spec.firstSample = 0;
        // The last sample is inclusive: 1000 samples give 999. An empty recording gives -1, so
        // calcSpec() is skipped, specError stays empty and the message about missing samples is
        // used below.
        spec.lastSample = pool0->numSamples() - 1;
        QString specError;
        const bool computed = spec.lastSample >= 0
                              && calcSpec(pool0.get(), pool1.get(), spec, true, specError, specProt);
        // The recording is released before the later, longer calculations; only the spectrum is
        // needed from here on.
        pool0.reset();
        pool1.reset();
        if (!computed) {
            if (specError == cancelText)
                return stopCancelled();
            if (specError.isEmpty())
                specError = tr("Die Audio-Datei enthält keine Samples.");
            return stop(QStringLiteral("RecogDoc::loadForschungDoc - Error calcing spec: %1").arg(specError));
        }
    }
    RecogDocProgress::finishStep(specProt);

    const CWaveSpectrum& spectrum = *m_spectra[0];
    m_channelCount = 1;
    // Samples of the document are spectrum frames, not audio samples. At 100 frames per second,
    // 1000 of them last 10 seconds.
    m_sampleCount = spectrum.numSamples();
    m_duration = m_sampleCount / spectrum.sampleRate();
    m_minPitch = researchDocMinPitch;
    m_maxPitch = researchDocMaxPitch;
    m_pitchCount = m_maxPitch - m_minPitch + 1;
    bool pitchRead = false;
    // A missing entry or one that is not a number clears pitchRead; then, as for zero or a
    // negative value, 440 Hz is used.
    const double storedPitch = ini.value(QStringLiteral("info/stdPitchFrq")).toDouble(&pitchRead);
    m_stdPitch = pitchRead && storedPitch > 0.0 ? storedPitch : 440.0;

    // Tone carpet: read, or computed from the spectrum.
    if (hasCarpet) {
        QFile file(carpetPath);
        if (!file.open(QIODevice::ReadOnly))
            return stop(readFailure(carpetPath, file.errorString()));
        QDataStream stream(&file);
        auto carpet = std::make_unique<CToneCarpet>();
        bool corrupt = false;
        if (!researchDocReadRecord(stream, [&](CSerializer& ser) { return carpet->serialize(ser, carpetProt); },
                                   corrupt))
            return stopCancelled();
        // Carpet and spectrum are addressed with the same sample numbers, so a carpet of another
        // length or with a second channel cannot be used with this spectrum.
        if (corrupt || carpet->numChan() != 1 || carpet->numSamples() != m_sampleCount)
            return stop(readFailure(carpetPath, QStringLiteral("Invalid data")));
        // The document's carpet is replaced only after the new one has passed the check.
        m_toneCarpet = std::move(carpet);
        RecogDocProgress::finishStep(carpetProt);
    } else if (!calcCarpet(carpetProt)) {
        return stopCancelled();
    }
    // Needs spectrum, carpet and tuning in place, and must come before the key, the tone areas and
    // the onsets, which all use m_toneRecog.
    reinitToneRecog();

    // Key.
    const int last = m_sampleCount - 1;
    std::vector<KeyCandidate> keys;
    std::vector<double> scores;
    // Result 2 is a cancellation. Result 0 with at least one candidate yields the first one;
    // otherwise the key stays at its default and loading goes on.
    const int keyFound = m_toneRecog->calcKey(-1, 0, last, researchDocKeyCount, keys, scores, keyProt);
    if (keyFound == 2)
        return stopCancelled();
    const CMusicKey key = keyFound == 0 && !keys.empty() ? toMusicKey(keys.front()) : CMusicKey();
    RecogDocProgress::finishStep(keyProt);

    // Tone areas, then the onset networks.
    if (onsetsProt)
        onsetsProt->setRange(0.0, 0.1);
    {
        // Shares the last progress step with the networks: the tone areas get the range up to 0.1,
        // the networks the rest.
        ToneAreaCalc areas;
        if (!areas.calc(m_toneRecog.get(), &m_toneAreaData, false, onsetsProt))
            return stopCancelled();
    }
    if (onsetsProt)
        onsetsProt->setRange(0.1, 1.0);
    TFW_Onsets* runner = onsetRecog();
    if (!runner)
        return stop(tr("Die Erkennung der Töne ist nicht verfügbar."));
    if (!calcOnsetValues(runner, m_toneRecog.get(), set, &m_onsetValues, &m_toneAreaData, onsetsProt)) {
        // False stands for both failure and cancellation; an empty lastError() tells that it was a
        // cancellation.
        const QString failure = runner->lastError();
        if (failure.isEmpty())
            return stopCancelled();
        return stop(failure);
    }
    RecogDocProgress::finishStep(onsetsProt);
    steps.close();

    // The second argument is the length of one sample in seconds, 0.01 at 100 samples per second.
    m_beatTable.init(m_sampleCount, 1.0 / spectrum.sampleRate(), m_method, set);
    m_beatTable.recogBeats(&m_toneAreaData, &m_onsetValues, m_method, set);
    m_exportSettings = RecogExportSettings();
    m_midiExportSettings = MidiExportSettings();

    // Reference notes.
    QVector<MusicDatasetNote> notes;
    // The item's own note file goes first; the MusicNet reader is used only when there is none. An
    // item without either is no error and ends up with empty default voices.
    const QString tonesPath = item.tonesPath();
    QString notesError;
    if (QFileInfo(tonesPath).isFile())
        notes = MusicDataset::loadNoteFile(tonesPath, error ? &notesError : nullptr);
    else if (item.dataset == ResearchItem::MusicNetSet)
        notes = MusicNet(ResearchItem::musicNetDir(root)).readNotes(item.id, error ? &notesError : nullptr);
    if (!notesError.isEmpty())
        return fail(notesError);

    const int pool = set.isPop() ? 1 : 0;
    int voiceCount = 1;
    if (!notes.isEmpty()) {
        // Each distinct instrument becomes one voice. Sorting makes the order independent of the
        // order of the notes: instruments 40, 1, 40 give voice 0 with instrument 1 and voice 1
        // with instrument 40.
        QVector<int> instruments;
        for (const MusicDatasetNote& n : notes)
            if (!instruments.contains(n.instrument))
                instruments.append(n.instrument);
        std::sort(instruments.begin(), instruments.end());
        // Holds only if every instrument found is one of the three known tracks; a single other
        // one leads to the general layout.
        bool pop909 = item.dataset == ResearchItem::DivSet && item.subDir.startsWith(QLatin1String("Pop909"));
        for (int instrument : instruments)
            pop909 = pop909
                     && std::find(std::begin(researchDocPop909Instruments), std::end(researchDocPop909Instruments),
                                  instrument) != std::end(researchDocPop909Instruments);
        // The fixed list replaces the sorted one even if only some of the tracks have notes, so
        // voices 0, 1 and 2 keep the meaning that the names and colours below rely on.
        if (pop909)
            instruments = QVector<int>(std::begin(researchDocPop909Instruments), std::end(researchDocPop909Instruments));
        voiceCount = instruments.size();

        m_voiceTable.setDefaultLayout(pool, voiceCount);
        m_voiceTable.clampPitchRanges(m_minPitch, m_maxPitch);
        QStringList descriptions;
        for (int instrument : instruments)
            descriptions.append(VezEdaviv::NoteLib::instrumentName(instrument));
        m_voiceTable.setStaffDescriptions(descriptions);
        for (int i = 0; i < voiceCount; ++i) {
            ScoreSoundSound sound;
            sound.instr = instruments.at(i);
            m_voiceTable.setSound(i, sound);
        }
        // Track names replace the instrument names set above, and the three colours match the
        // three voices.
        if (pop909) {
            m_voiceTable.setStaffDescriptions(
                {QStringLiteral("MELODY"), QStringLiteral("BRIDGE"), QStringLiteral("PIANO")});
            const QVector<QColor>& palette = voiceColorPalette();
            m_voiceTable.setColors({palette.at(4), palette.at(0), palette.at(3)});
        }
        // Creates the tone list of each voice, which must exist before the notes are appended.
        m_result.reset(voiceCount);

        const double perSecond = spectrum.sampleRate();
        for (const MusicDatasetNote& n : notes) {
            if (n.pitch < researchDocMinPitch || n.pitch > researchDocMaxPitch)
                continue;
            // Converts seconds to spectrum samples: at 100 per second, 1.234 s becomes 123.4 and
            // is rounded to 123. Notes that begin outside the recording are skipped.
            const int b = roundHalfUp(n.begin * perSecond);
            if (b < 0 || b >= m_sampleCount)
                continue;
            const int e = roundHalfUp(n.end * perSecond);
            const int voice = instruments.indexOf(n.instrument);
            if (voice < 0)
                continue;
            RecogTone tone;
            tone.pitch = n.pitch;
            tone.velocity = n.velocity;
            tone.alter = 1;
            tone.beginSample = b;
            // The end is exclusive, at least one sample after the beginning and at most
            // m_sampleCount. With 1000 samples, a note from 123 to 123 ends at 124 and one
            // reaching 1010 ends at 1000. As b is below m_sampleCount, b + 1 cannot exceed the
            // limit.
            tone.endSample = std::max(b + 1, std::min(m_sampleCount, e));
            m_result.tones[voice].append(tone);
        }
    } else {
        // Without reference notes the document gets one default voice and no tones.
        m_voiceTable.setDefaultLayout(pool, 1);
        m_voiceTable.clampPitchRanges(m_minPitch, m_maxPitch);
        voiceCount = m_voiceTable.voiceCount();
        m_result.reset(voiceCount);
    }
    // The voice table decides the count. The result must have one tone list per voice, which
    // readProjectBody() also demands; if the counts differ, it is emptied to the right size.
    voiceCount = m_voiceTable.voiceCount();
    if (m_result.tones.size() != voiceCount)
        m_result.reset(voiceCount);

    // Set after the last possible reset of the result. From here the order matters: indices,
    // rhythm, indices again, then score positions, each step working on what the one before left
    // in the tones.
    m_result.params.setDefaults(set);
    m_result.key = key;
    m_result.updateIndices(-1, true, false);
    m_result.calcRhythm(-1, &m_onsetValues, m_beatTable, m_voiceTable, m_method, set.isPop());
    m_result.updateIndices(-1, false, true);
    m_result.calcScorePositions(-1, m_beatTable);

    m_harmonies.reset();
    // Sized to the voices before the chords are filled.
    m_voiceChords.reset(voiceCount);
    recalcVoiceChords();
    // The voices are switched to inactive, and syncEnsRecog() has to follow the change of the
    // flag.
    for (VoiceValues& values : m_voiceTable.voiceValues()) {
        values.active = false;
        values.syncEnsRecog();
    }
    // Also keeps readProjectBody() from tracking harmonies when this document is saved and opened
    // again.
    m_harmonies.params.active = false;
    m_playCursor = 0.0;
    m_playStart = 0.0;
    // Called once the members are complete, as at the end of loadFspec().
    m_editor->finishNow();

    // Receives the full list, including notes left out of the result because of their pitch or
    // beginning.
    ResearchCurves::instance().setMarkers(notes);
    return true;
}

// Reads tuning, spectra and carpet from a single stream, then computes tone areas, onset values
// and beats. Spectra and carpet stay in locals until all of them have been read and compared, and
// only then move into the document. No tones are entered: the voices come from the default
// template and the result is empty.
bool RecogDoc::loadFspec(const QString& path, QString& error)
{
    const QString cancelText = QStringLiteral("CANCEL");
    m_researchDataValid = false;
    m_contentInfo = RecogAudioSource();
    m_method = 5;
    const RecogInstrSet set = m_contentInfo.instrSet();

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = tr("Fehler beim Öffnen von Datei '%1': %2").arg(path, VezEdaviv::systemErrorText(file));
        return false;
    }
    const auto invalid = [&]() {
        error = tr("Fehler beim Öffnen von Datei '%1': %2").arg(path, tr("Ungültige Daten."));
        return false;
    };
    QDataStream stream(&file);
    CSerializer ser(stream, false, true);
    int header = 0;
    int channels = 0;
    double storedPitch = 440.0;
    bool flag1 = false;
    bool flag2 = false;
    ser.serInt32(header);
    ser.serInt32(channels);
    ser.serDouble(storedPitch);
    ser.serBool32(flag1);
    ser.serBool32(flag2);
    // One test covers the reads above, because QDataStream keeps an error once it has occurred.
    // The tuning must be positive and finite, since its ratio to 440 Hz is turned into semitones
    // below.
    if (stream.status() != QDataStream::Ok || !std::isfinite(storedPitch) || storedPitch <= 0.0)
        return invalid();
    // Also keeps the channel index within the two entries of the array below.
    if (channels < 1 || channels > 2) {
        error = tr("Fehler beim Öffnen von Datei '%1': Ungültige Kanalzahl.").arg(path);
        return false;
    }

    std::unique_ptr<CWaveSpectrum> spectra[2];
    for (int c = 0; c < channels; ++c) {
        spectra[c] = std::make_unique<CWaveSpectrum>();
        const auto prot = researchDocProt(tr("Lade Spektrum..."));
        if (!spectra[c]->serialize(ser, false, prot.get())) {
            error = cancelText;
            return false;
        }
        if (stream.status() != QDataStream::Ok || spectra[c]->numSamples() < 1)
            return invalid();
    }
    // Both channels share one sample count and one frequency grid in the document, so they have to
    // agree.
    if (channels == 2 && (spectra[1]->numSamples() != spectra[0]->numSamples()
                          || spectra[1]->numFrqs() != spectra[0]->numFrqs()))
        return invalid();
    // Done after the comparison, so a file with unequal channels is refused before this work.
    for (int c = 0; c < channels; ++c)
        spectra[c]->computeDeviations();

    auto carpet = std::make_unique<CToneCarpet>();
    {
        const auto prot = researchDocProt(tr("Lade Tonteppich..."));
        if (!carpet->serialize(ser, prot.get())) {
            error = cancelText;
            return false;
        }
        // The recognisers take only a carpet of the spectra's channels and
        // samples.
        if (stream.status() != QDataStream::Ok || carpet->numChan() != channels
            || carpet->numSamples() != spectra[0]->numSamples())
            return invalid();
    }

    // From here on the document owns the spectra, and the local pointers are empty.
    for (int c = 0; c < channels; ++c)
        setSpectrum(c, spectra[c].release());
    m_toneCarpet = std::move(carpet);
    const CWaveSpectrum& spectrum = *m_spectra[0];
    m_channelCount = channels;
    m_sampleCount = spectrum.numSamples();
    m_duration = m_sampleCount / spectrum.sampleRate();
    m_minPitch = researchDocMinPitch;
    m_maxPitch = researchDocMaxPitch;
    m_pitchCount = m_maxPitch - m_minPitch + 1;

    // The tone areas and onsets are found at the tuning reduced to within
    // half a semitone of 440 Hz; the document keeps the stored one.
    const double semitones = semitonesFromRatio(storedPitch / 440.0);
    // Removes whole semitones and keeps the remainder from -0.5 to below 0.5. 880 Hz is 12
    // semitones up and becomes 440 Hz; 455 Hz is about 0.58 up, is rounded to 1, and the remaining
    // -0.42 gives about 429.5 Hz.
    m_stdPitch = 440.0 * semitonesToRatio(semitones - roundHalfUp(semitones));
    reinitToneRecog();
    {
        const auto prot = researchDocProt(tr("Erkenne Töne (alt)..."));
        ToneAreaCalc areas;
        if (!areas.calc(m_toneRecog.get(), &m_toneAreaData, false, prot.get())) {
            error = cancelText;
            return false;
        }
    }
    {
        const auto prot = researchDocProt(tr("Erkenne Töne (neu)..."));
        TFW_Onsets* runner = onsetRecog();
        if (!runner) {
            error = tr("Die Erkennung der Töne ist nicht verfügbar.");
            return false;
        }
        if (!calcOnsetValues(runner, m_toneRecog.get(), set, &m_onsetValues, &m_toneAreaData, prot.get())) {
            // As in loadForschungDoc(), an empty error text of the runner means that the user
            // cancelled.
            error = runner->lastError().isEmpty() ? cancelText : runner->lastError();
            return false;
        }
    }
    // The stored tuning returns only after areas and onsets are done, and the recogniser is set up
    // again to match it.
    m_stdPitch = storedPitch;
    reinitToneRecog();

    m_beatTable.init(m_sampleCount, 1.0 / spectrum.sampleRate(), m_method, set);
    m_beatTable.recogBeats(&m_toneAreaData, &m_onsetValues, m_method, set);

    VoiceTabTemplateIndex index;
    index.setDefault(methodInfo(), set);
    m_voiceTable.setTemplate(index);
    m_voiceTable.clampPitchRanges(m_minPitch, m_maxPitch);
    // Result and voice chords take their size from the table, so the template has to be set first.
    m_result.reset(m_voiceTable.voiceCount());
    m_result.params.setDefaults(set);
    m_voiceChords.reset(m_voiceTable.voiceCount());
    m_harmonies.reset();

    m_exportSettings = RecogExportSettings();
    // Both export names are the path of the opened file without its suffix. The title drops only
    // the last suffix: "a.b.fspec" becomes "a.b".
    m_exportSettings.fileName = fileWithoutSuffix(path);
    m_exportSettings.title = QFileInfo(path).completeBaseName();
    m_midiExportSettings = MidiExportSettings();
    m_midiExportSettings.fileName = fileWithoutSuffix(path);
    m_playCursor = 0.0;
    m_playStart = 0.0;
    m_editor->finishNow();
    return true;
}
