// The project file of the transcription document: writing and reading the
// body, and finding the project's audio file again.

#include "document/RecogDoc.h"

#include "analysis/CToneCarpet.h"
#include "analysis/CWaveSpectrum.h"
#include "analysis/ToneAreaCalc.h"
#include "analysis/ToneRecog.h"
#include "app/App.h"
#include "app/Kernel.h"
#include "audio/CWavePool.h"
#include "backgrwork/CBackgrWorkGroup.h"
#include "backgrwork/CBackgrWorkProt.h"
#include "document/DocManager.h"
#include "document/RecogDocCom.h"
#include "document/RecogDocProgress.h"
#include "document/ResolveFileRefPath.h"
#include "edit/RecogEditor.h"
#include "serializer/CSerializer.h"
#include "tools/Tools.h"
#include "utility/SystemErrorText.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <memory>

namespace {

// The first four bytes of every project file: "ONDP".
constexpr int recogProjMagic = 0x50444E4F;
// The newest body version this code writes and reads.
constexpr int recogProjBodyVersion = 4;
// The stream format of the project file.
constexpr int recogProjStreamVersion = 17;
// The newest recognition method a project may name.
constexpr int recogProjMaxMethod = 5;

// Needed beside the sign tests of the consistency check: NaN fails x > 0.0, but infinity passes
// it.
bool recogProjFinite(double x)
{
    return std::isfinite(x);
}

} // namespace

// Refuses while the editor is still finishing; otherwise writeProject() does the work. The error
// text is set on each path that returns false.
bool RecogDoc::save(const QString& path, QString& error)
{
    if (m_editor->isFinishing()) {
        error = tr("Erkennung läuft - Speichern nicht möglich");
        return false;
    }
    return writeProject(path, error);
}

// One routine serves both directions: each ser call either writes the member or overwrites it, so
// the order of the calls is the file format. A new field needs a higher body version, a test of
// that version and a default for older files. readProject() also uses it for its copy in memory.
void RecogDoc::serializeBody(CSerializer& ser)
{
    const bool reading = !ser.isStoring();
    // The version to write; on reading it is replaced by the one in the stream, which the tests
    // below depend on.
    int version = recogProjBodyVersion;
    ser.serVersion(version);
    m_contentInfo.serialize(ser);
    if (version > 3) {
        ser.serInt32(m_method);
        // An unknown higher method is treated like a newer file: readProjectBody() catches the
        // exception and reports a newer program version. The lower limit is checked there, after
        // the body.
        if (reading && m_method > recogProjMaxMethod)
            throw WrongVersionException();
    } else if (reading) {
        // Bodies up to version 3 name no method. With 3 the onset values below are not looked for
        // in the stream.
        m_method = 3;
    }
    ser.serInt32(m_channelCount);
    ser.serInt32(m_sampleCount);
    ser.serDouble(m_duration);
    ser.serInt32(m_minPitch);
    ser.serInt32(m_maxPitch);
    ser.serInt32(m_pitchCount);
    ser.serDouble(m_stdPitch);
    m_toneAreaData.serialize(ser);
    // Depends on the method settled above; a wrong value here would shift all later reads.
    if (m_method > 3)
        m_onsetValues.serialize(ser);
    m_beatTable.serialize(ser);
    m_voiceTable.serialize(ser);
    m_result.serialize(ser);
    // Example: a version 2 body holds harmonies but no MIDI settings, so the former are read and
    // the latter get their defaults further down.
    if (version > 1)
        m_harmonies.serialize(ser);
    else if (reading)
        m_harmonies.reset();
    // The voice chords of a read project are rebuilt by the reader once the
    // whole body has been checked.
    m_exportSettings.serialize(ser);
    if (version > 2)
        m_midiExportSettings.serialize(ser);
    else if (reading)
        m_midiExportSettings = MidiExportSettings();
    ser.serDouble(m_playCursor);
    ser.serDouble(m_playStart);
    // The variant passes through a local in both directions: filled from the document for writing,
    // overwritten by the stream and handed back when reading.
    QVariant gui = guiData();
    ser.serVariant(gui);
    if (reading)
        setGuiData(gui);
}

// QSaveFile collects the data in a temporary file and replaces the target only in commit(), so a
// failed save leaves an existing project file as it was.
bool RecogDoc::writeProject(const QString& path, QString& error)
{
    if (!m_contentInfo.valid) {
        error = tr("Es liegt eine spezielle (alte) Datei vor, die nicht gespeichert werden kann.");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = tr("Fehler beim Speichern von Datei '%1': %2").arg(path, VezEdaviv::systemErrorText(file));
        return false;
    }
    // The file reference is anchored at the new project location; a failed
    // save keeps the old one.
    const RecogAudioFile oldFile = m_contentInfo.file;
    // Resolved from the copy, since the first argument is the reference being changed. It must
    // come before serializeBody(), which writes m_contentInfo into the file.
    RecogAudioSource::setAudioFileRef(m_contentInfo.file, resolveFileRefPath(oldFile, 2, path), path);

    QDataStream stream(&file);
    stream.setVersion(recogProjStreamVersion);
    CSerializer ser(stream, true, true);
    // The magic number belongs to the file and not to serializeBody(), so the copy in memory does
    // without it.
    ser.serInt32O(recogProjMagic);
    serializeBody(ser);
    // The tests are evaluated from left to right: commit() is reached only when the stream and the
    // file report no error, so a partly written body never replaces the target.
    if (stream.status() != QDataStream::Ok || file.error() != QFileDevice::NoError || !file.commit()) {
        // Fetched before cancelWriting(), so that the text describes the failure itself.
        const QString reason = file.errorString().isEmpty() ? tr("Schreibfehler") : VezEdaviv::systemErrorText(file);
        file.cancelWriting();
        m_contentInfo.file = oldFile;
        error = tr("Fehler beim Speichern von Datei '%1': %2").arg(path, reason);
        return false;
    }
    return true;
}

// Works like a transaction: the present body is serialized into memory, the file is read straight
// into the members, and on failure the copy is read back. The error text set by readProjectBody()
// survives the restoring.
bool RecogDoc::readProject(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = tr("Fehler beim Öffnen von Datei '%1': %2").arg(path, VezEdaviv::systemErrorText(file));
        return false;
    }
    QDataStream stream(&file);
    stream.setVersion(recogProjStreamVersion);

    // What the document held before: put back when the file is refused.
    const CWaveSpectrum spectrumBefore = *m_spectra[0];
    // Holds the body only. The spectrum is not part of serializeBody(), which is why it is copied
    // separately above.
    QByteArray before;
    {
        QBuffer buffer(&before);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out.setVersion(recogProjStreamVersion);
        CSerializer ser(out, true, true);
        serializeBody(ser);
    }
    if (readProjectBody(path, stream, error))
        return true;
    QDataStream in(before);
    in.setVersion(recogProjStreamVersion);
    CSerializer ser(in, false, true);
    // The copy was written with body version 4, so the version-dependent parts come back from it
    // instead of falling to their defaults.
    serializeBody(ser);
    // A new heap object, because setSpectrum() takes over the pointer.
    setSpectrum(0, new CWaveSpectrum(spectrumBefore));
    m_toneCarpet->setNumChan(m_channelCount);
    m_toneCarpet->setNumSamples(m_sampleCount);
    // Comes last, so that the recogniser is set up from the restored tuning and counts and not
    // from those of the refused file.
    reinitToneRecog();
    return false;
}

// Goes from cheap to costly: magic number, body, consistency, audio file, then spectrum, carpet
// and amplitude tables, which the project does not store and which are computed again. Members are
// changed on the way, and undoing that is left to readProject(). The error "CANCEL" is a marker
// for an abandoned load, not a message.
bool RecogDoc::readProjectBody(const QString& path, QDataStream& stream, QString& error)
{
    const QString damaged = tr("Fehler beim Öffnen von Datei '%1': Die Datei ist beschädigt.").arg(path);
    CSerializer ser(stream, false, true);
    int magic = 0;
    ser.serInt32(magic);
    // Tested before the body is read, so a foreign file changes no member.
    if (stream.status() != QDataStream::Ok || magic != recogProjMagic) {
        error = tr("Fehler beim Öffnen von Datei '%1': Unbekanntes Dateiformat.").arg(path);
        return false;
    }
    try {
        // A stream that ends early is not caught here; it shows in stream.status() in the check
        // below.
        serializeBody(ser);
    } catch (const WrongVersionException&) {
        error = tr("Fehler beim Öffnen von Datei '%1': Die Datei wurde mit einer neueren Programmversion erstellt. "
                   "Aktualisieren Sie das Programm, um die Datei laden zu können.")
                    .arg(path);
        return false;
    }
    // Every count was bounded by the bytes left; what was read must also fit
    // together before anything is computed from it.
    const RecogSpecSettings& spec = m_contentInfo.spec;
    // The stream status comes first, as the other values mean nothing after a failed read. The
    // pitch range is inclusive: 21 to 108 requires a pitch count of 88. Onset values are compared
    // only for methods above 3, because for method 3 none were read. The result needs exactly one
    // tone list per voice, and at least one voice.
    const bool consistent =
        stream.status() == QDataStream::Ok && m_contentInfo.valid && m_method >= 3 && m_channelCount == 1 &&
        spec.specChannels == 1 && m_sampleCount >= 1 && spec.specSampleCount == m_sampleCount &&
        spec.firstSample >= 0 && spec.lastSample >= spec.firstSample && spec.specRate > 0.0 &&
        spec.windowLength > 0.0 && recogProjFinite(spec.specRate) && recogProjFinite(spec.windowLength) &&
        recogProjFinite(spec.maxFrequency) && m_duration > 0.0 && recogProjFinite(m_duration) && m_minPitch >= 0 &&
        m_maxPitch <= 127 && m_minPitch <= m_maxPitch && m_pitchCount == m_maxPitch - m_minPitch + 1 &&
        m_stdPitch > 0.0 && recogProjFinite(m_stdPitch) && m_toneAreaData.numSamples() == m_sampleCount &&
        m_toneAreaData.minPitch() == m_minPitch && m_toneAreaData.maxPitch() == m_maxPitch &&
        (m_method == 3 || m_onsetValues.sampleCount == m_sampleCount) &&
        m_result.tones.size() == m_voiceTable.voiceCount() && m_voiceTable.voiceCount() > 0 &&
        recogProjFinite(m_playCursor) && recogProjFinite(m_playStart);
    if (!consistent) {
        error = damaged;
        return false;
    }
    recalcVoiceChords();

    CWavePool* found0 = nullptr;
    CWavePool* found1 = nullptr;
    // False means that the user cancelled or that no file was chosen, so it is reported as a
    // cancellation.
    if (!findAudioFile(path, found0, found1)) {
        error = QStringLiteral("CANCEL");
        return false;
    }
    // The raw pointers are owned from here on, so each later return frees the pools.
    std::unique_ptr<CWavePool> pool0(found0);
    std::unique_ptr<CWavePool> pool1(found1);

    RecogDocProgress steps({{QStringLiteral("SPEC"), tr("Rekonstruiere Spektrum...")},
                            {QStringLiteral("CARPET"), tr("Rekonstruiere Tonteppich...")},
                            {QStringLiteral("ONSET"), tr("Rekonstruiere Töne...")}});

    // The spectrum again; counts other than the stored ones mean that the
    // stored settings do not belong to this audio file.
    const int storedSamples = spec.specSampleCount;
    // Both counts are copied before the call, because spec refers to the same settings that
    // calcSpec() is given.
    const int storedFrqs = spec.freqCount;
    if (!calcSpec(pool0.get(), pool1.get(), m_contentInfo.spec, true, error, steps.prot(0)))
        return false;
    if (m_contentInfo.spec.specSampleCount != storedSamples || m_contentInfo.spec.freqCount != storedFrqs) {
        error = damaged;
        return false;
    }
    RecogDocProgress::finishStep(steps.prot(0));
    // The audio samples are not needed after the spectrum, so their memory is released before the
    // carpet is computed.
    pool0.reset();
    pool1.reset();

    if (!calcCarpet(steps.prot(1))) {
        error = QStringLiteral("CANCEL");
        return false;
    }
    RecogDocProgress::finishStep(steps.prot(1));

    // The amplitude tables at the standard pitch of the analysis.
    const double stdPitch = m_stdPitch;
    // The tuning is exchanged only for this computation. The recogniser has to be set up again
    // after each change of m_stdPitch, here and once more when the document's own value returns.
    m_stdPitch = m_toneAreaData.stdPitchFrq();
    reinitToneRecog();
    {
        ToneAreaCalc calc;
        if (!calc.calcCarpetMatrices(m_toneRecog.get(), &m_toneAreaData, steps.prot(2))) {
            // Only the value is put back; readProject() sets up the recogniser again after
            // restoring the body.
            m_stdPitch = stdPitch;
            error = QStringLiteral("CANCEL");
            return false;
        }
    }
    if (m_method > 3) {
        OnsetSegmentParams params = m_onsetValues.segParams;
        // The stored parameters are kept apart from this flag, which is forced on in the copy and
        // then stored with the new data. The calculation gets m_toneAreaData, so it follows
        // calcCarpetMatrices().
        params.m_bCalcIntens = true;
        OnsetSegmentData data;
        m_onsetValues.calcSegmentData(params, data, &m_toneAreaData, nullptr);
        m_onsetValues.setSegmentData(params, data);
    }
    steps.close();
    // Back to the document's tuning before harmonies are tracked.
    m_stdPitch = stdPitch;
    reinitToneRecog();
    m_researchDataValid = false;

    // Active harmonies without entries are tracked now. The voice chords were computed before
    // these harmonies existed, so they are computed a second time.
    if (m_harmonies.params.active && m_harmonies.harmonies.isEmpty()) {
        QVector<RecogHarmony> harmonies;
        recogHarmoniesTrack(harmonies, nullptr);
        m_harmonies.harmonies = harmonies;
        m_harmonies.resort();
        recalcVoiceChords();
    }

    // An example document gets export names in the user's documents directory, made from its
    // title. Without a kernel, document manager or application the stored names stay.
    const Kernel* kernel = Kernel::instance();
    const DocManager* docs = kernel ? kernel->docManager() : nullptr;
    if (docs && docs->exampleIndex(path) >= 0 && App::instance()) {
        const QString base =
            App::instance()->documentsDir() + QLatin1Char('/') + fileWithoutSuffix(docs->docTitle(path, true));
        m_exportSettings.fileName = base;
        m_midiExportSettings.fileName = base;
    }
    return true;
}

// Tries the stored reference first, then asks the user until a file is accepted or the search is
// given up. On success the caller owns both pools and m_contentInfo.file describes the accepted
// file; on failure both pointers are null and the reference is unchanged.
bool RecogDoc::findAudioFile(const QString& projectPath, CWavePool*& pool0, CWavePool*& pool1)
{
    pool0 = nullptr;
    pool1 = nullptr;
    const RecogAudioFile& stored = m_contentInfo.file;
    QString candidate;
    // The first mode that leads to a regular file wins, so mode 0 goes before 1 and 1 before 2.
    for (int mode = 0; mode <= 2 && candidate.isEmpty(); ++mode) {
        const QString path = resolveFileRefPath(stored, mode, projectPath);
        if (QFileInfo(path).isFile())
            candidate = path;
    }
    RecogDocCom* com = Kernel::instance() ? Kernel::instance()->recogDocCom() : nullptr;
    // The answer is read from the query directly after the emit, so the receiver has to fill it in
    // before the signal returns.
    const auto ask = [com](RecogDocComQueryAudioFile& query) {
        if (com)
            emit com->si_queryAudioFile(query);
    };
    // The receiver replaces the start path by the chosen one. Without a communication object the
    // path is cleared, which the callers take as giving up, so the loop below cannot run on
    // without a user.
    const auto select = [com](const QString& start) {
        QString chosen = start;
        if (com)
            emit com->si_selectAudioFile(chosen);
        else
            chosen.clear();
        return chosen;
    };

    if (candidate.isEmpty()) {
        RecogDocComQueryAudioFile query;
        query.title = tr("Die zum Projekt gehörige Audio-Datei <b>%1</b> konnte nicht gefunden werden.")
                          .arg(stored.fileName.toHtmlEscaped());
        query.text = tr("<p>An folgenden Stellen wurde gesucht:</p><ul style='margin-left: 1em; "
                        "-qt-list-indent:0'><li>Im Verzeichnis der Projektdatei</li>");
        if (!stored.relFolder.isEmpty())
            query.text += tr("<li>Im relativen Pfad zur Projektdatei: '%1'</li>").arg(stored.relFolder.toHtmlEscaped());
        query.text += tr("<li>Im absoluten Pfad: '%2'</li>").arg(stored.folder.toHtmlEscaped());
        query.text += QStringLiteral("</ul>");
        query.buttonText = tr("Datei von Hand wählen...");
        query.acceptAllowed = false;
        ask(query);
        if (query.answer == QLatin1String("CANCEL"))
            return false;
        // The dialog starts at the path of mode 2, even though no file was found there.
        candidate = select(resolveFileRefPath(stored, 2, projectPath));
        if (candidate.isEmpty())
            return false;
    }

    // Each pass judges one candidate and ends in acceptance, in giving up, or with another
    // candidate for the next pass.
    for (;;) {
        RecogAudioSource found;
        QString error;
        CWavePool* read0 = nullptr;
        CWavePool* read1 = nullptr;
        bool read = false;
        if (QFileInfo(candidate).isFile()) {
            read = readAudioFile(candidate, read0, read1, found, error);
            if (!read && error == QLatin1String("CANCEL"))
                return false;
        } else {
            error = tr("Die Datei ist keine reguläre Datei.");
        }
        // Owned per pass: the pools of a rejected candidate are freed before the next file is
        // read.
        std::unique_ptr<CWavePool> own0(read0);
        std::unique_ptr<CWavePool> own1(read1);
        const RecogAudioFile& got = found.file;
        // Example: with 44100 Hz stored and 48000 Hz found, the file cannot be forced. With equal
        // format but another checksum the user may still take it. A different length is only
        // listed in the query.
        const bool sameFormat = got.channels == stored.channels && got.sampleRate == stored.sampleRate;
        bool accept = read && sameFormat && got.checksum == stored.checksum;

        if (!accept) {
            RecogDocComQueryAudioFile query;
            const QString name = QFileInfo(candidate).fileName().toHtmlEscaped();
            query.buttonText = tr("Andere Datei wählen...");
            if (read) {
                query.title = tr("Die vorgefundene Audio-Datei <b>%1</b> hat Abweichungen gegenüber dem Original.")
                                  .arg(name);
                query.text = tr("<p><b>Pfad der Audio-Datei:</b></p><p>%1</p><p><b>Abweichungen:</b></p><ul "
                                "style='margin-left: 1em; -qt-list-indent:0'>")
                                 .arg(candidate.toHtmlEscaped());
                if (got.channels != stored.channels)
                    query.text += tr("<li>Anzahl Stereokanäle (erwartet: %1, gefunden: %2)</li>")
                                      .arg(stored.channels)
                                      .arg(got.channels);
                if (got.sampleRate != stored.sampleRate)
                    query.text += tr("<li>Sample-Rate (erwartet: %1 Hz, gefunden: %2 Hz)</li>")
                                      .arg(stored.sampleRate)
                                      .arg(got.sampleRate);
                if (got.sampleCount != stored.sampleCount)
                    query.text += tr("<li>Länge (erwartet: %1 Samples, gefunden: %2 Samples)</li>")
                                      .arg(stored.sampleCount)
                                      .arg(got.sampleCount);
                if (got.checksum != stored.checksum)
                    query.text += tr("<li>Inhaltliche Unterschiede (Prüfsumme)</li>");
                query.text += QStringLiteral("</ul>");
                query.acceptAllowed = sameFormat;
            } else {
                query.title = tr("Fehler beim Laden der zum Projekt gehörigen Audio-Datei <b>%1</b>.").arg(name);
                query.text = tr("<p><b>Pfad der Audio-Datei:</b></p><p>%1</p><p><b>Fehler:</b></p><p>%2</p>")
                                 .arg(candidate.toHtmlEscaped(), error.toHtmlEscaped());
                query.acceptAllowed = false;
            }
            ask(query);
            // Only a file that could be read and has the stored format can be
            // taken despite its differences.
            if (query.answer == QLatin1String("FORCE") && query.acceptAllowed) {
                accept = true;
            } else {
                // An answer other than a permitted FORCE or CANCEL leads to choosing another file,
                // starting from the present one.
                if (query.answer == QLatin1String("CANCEL"))
                    return false;
                candidate = select(candidate);
                if (candidate.isEmpty())
                    return false;
                continue;
            }
        }

        // Channels and sample rate need no update, as acceptance requires them to be equal.
        // Checksum and length are taken from the file, so a project saved afterwards accepts it
        // without asking again.
        RecogAudioSource::setAudioFileRef(m_contentInfo.file, candidate, projectPath);
        m_contentInfo.file.checksum = got.checksum;
        m_contentInfo.file.sampleCount = got.sampleCount;
        pool0 = own0.release();
        pool1 = own1.release();
        return true;
    }
}
