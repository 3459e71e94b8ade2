/*
 * Builds a score document from a transcription in a fixed sequence of steps and caches it with the
 * settings it was built from. updateExportDoc returns the cached document while needsUpdate finds
 * no relevant difference; otherwise build copies the voice chords, adds chord symbols and hidden
 * rests, inserts the music into a new library document and then sets tempo, systems and page
 * texts. The static functions work out values for single steps from their arguments alone. A built
 * document stays in m_docs until closeOlderDocs or the destructor closes it, while m_exportDoc
 * merely points to the current one.
 */
#include "export/RecogExport.h"
#include "export/RecogExportViewSteps.h"

#include "api/Zoreduv.h"
#include "app/Kernel.h"
#include "base/ScoreDivisionParams.h"
#include "base/ScoreLayoutTemplateParams.h"
#include "base/ScoreTempoRecord.h"
#include "basics/Rounding.h"
#include "document/RecogDoc.h"
#include "document/VoiceTable.h"
#include "export/ExportChordSymbols.h"
#include "export/ExportRestVisibility.h"
#include "export/RecogExportScoreSteps.h"
#include "export/VoiceChordModel.h"
#include "layout/ZoreduvLayout.h"
#include "model/ScoreChord.h"
#include "music/CMusicTime.h"
#include "music/CTempoMap.h"
#include "recog/BeatTable.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/props/ScorePropsChordsTupletsMeta.h"
#include "scoreedit/props/ScorePropsFixedBarline.h"
#include "tools/Err.h"
#include "tools/Tools.h"

#include <QColor>
#include <QDebug>

#include <algorithm>
#include <vector>

namespace {

// The number of a voice's chord start times below t (chords 0 .. n-1 begin
// before t); the final entry of the time list is the end of the last chord
// and never counts as a start.
int RecogExport_startsBelow(const QVector<CFraction>& times, CFraction t)
{
    // One entry is only an end time, so there is no chord to count.
    if (times.size() < 2)
        return 0;
    const auto last = times.cend() - 1;
    // The binary search needs ascending times. With times 0, 1/4, 1/2, 1 and t = 1/2 the result is
    // 2: the chord that starts exactly at t is not counted. With t = 1 it is 3, because the end
    // entry is left out of the search.
    return int(std::lower_bound(times.cbegin(), last, t) - times.cbegin());
}

} // namespace

RecogExport::RecogExport()
    : RecogExport(Kernel::instance() ? Kernel::instance()->zoreduv() : nullptr)
{
}

RecogExport::RecogExport(Zoreduv* library)
    : m_library(library)
{
    if (!m_library)
        ERR(QStringLiteral("RecogExport::RecogExport - no score library"));
}

RecogExport::~RecogExport()
{
    // Documents dropped by invalidate are still in this list, so they are closed here too.
    for (ZoreduvDoc* doc : qAsConst(m_docs))
        m_library->closeDoc(doc);
}

void RecogExport::setSettings(const RecogExportSettings& settings)
{
    m_settings = settings;
}

void RecogExport::setPreviewMode(bool on)
{
    m_previewMode = on;
}

bool RecogExport::needsUpdate() const
{
    return !m_exportDoc || !m_builtSettings.sameScore(m_settings, m_previewMode);
}

void RecogExport::invalidate()
{
    // Only the pointer is cleared; m_docs keeps the document, so a later build or the destructor
    // still closes it.
    m_exportDoc = nullptr;
}

ZoreduvDoc* RecogExport::updateExportDoc(RecogDoc* doc)
{
    qDebug() << "RecogExport::updateExportDoc";
    if (!needsUpdate())
        return m_exportDoc;
    return build(doc);
}

void RecogExport::closeOlderDocs()
{
    // The list is in creation order, so the newest document remains. build calls this before it
    // appends its own: at the third build the list holds documents 1 and 2, 1 is closed, and 2
    // stays open beside the new 3.
    while (m_docs.size() > 1) {
        ZoreduvDoc* old = m_docs.takeFirst();
        if (old == m_exportDoc)
            m_exportDoc = nullptr;
        m_library->closeDoc(old);
    }
}

CFraction RecogExport::pickupLength(const BeatTable& beats)
{
    // In 4/4 an upbeat value of 3/4 gives a pickup bar of 1/4. Zero needs its own branch, since
    // the subtraction would turn it into a whole bar of pickup.
    if (beats.upbeat > CFraction(0, 1))
        return beats.musicTime.toFraction() - beats.upbeat;
    return CFraction(0, 1);
}

ScoreLayoutTemplateParams RecogExport::templateParams(const RecogDoc& doc, const RecogExportSettings& settings,
                                                      int harmStaff)
{
    const VoiceTable& voices = doc.voiceTable();
    const int staffCount = voices.staffCount();
    ScoreLayoutTemplateParams params;
    params.numSystems = 1;
    params.insertSignatures = true;
    params.keys.reserve(staffCount);
    for (int s = 0; s < staffCount; ++s)
        params.keys.append(voices.staffKey(s, doc.result().key).fifths);
    params.meter = doc.beatTable().musicTime.toMeter();
    params.voices = voices.voicesPerStaff();
    params.paperSize = QSize(roundToInt(settings.pageWidth), roundToInt(settings.pageHeight));
    params.landscape = settings.landscape;
    const QMargins margins = settings.clampedMargins();
    params.margins[0] = margins.left();
    params.margins[1] = margins.top();
    params.margins[2] = margins.right();
    params.margins[3] = margins.bottom();
    params.justifyMinPerc = 1;
    // The settings are added to the voice table's own distances and may be negative, so the sum is
    // held at 0 or above.
    params.systemsTop = std::max(0, voices.systemsTop() + settings.sysDistTop);
    params.systemsBetween = std::max(0, voices.systemsBetween() + settings.sysDistBetween);
    // Both lists get one zero per staff and only the chord-symbol staff receives the extra
    // distance: above it for harmDir 1, below it for any other value. With harmStaff -1 the lists
    // stay untouched.
    if (harmStaff >= 0 && harmStaff < staffCount) {
        params.staffTopDeltas = QVector<int>(staffCount, 0);
        params.staffBottomDeltas = QVector<int>(staffCount, 0);
        if (settings.harmDir == 1)
            params.staffTopDeltas[harmStaff] = settings.harmAddDist;
        else
            params.staffBottomDeltas[harmStaff] = settings.harmAddDist;
    }
    return params;
}

int RecogExport::uniformTempo(const CTempoMap& map, CFraction endTime)
{
    const double wholes = endTime.toDouble();
    if (wholes <= 0.0)
        return 0;
    const double seconds = map.rhythmTToTime(wholes);
    // Written as a negation so that a NaN is caught as well as zero and negative times. The result
    // is the upper limit of the tempo range.
    if (!(seconds > 0.0))
        return 720;
    // Music of 4 whole notes lasting 8 seconds takes 2 seconds per whole note, and 240 / 2 gives
    // 120 quarter notes per minute. The 240 is 60 seconds times 4 quarters.
    const double tempo = 240.0 / (seconds / wholes);
    return std::min(720, std::max(10, roundToInt(tempo)));
}

QVector<ScoreTempoRecord> RecogExport::tempoRecords(const CTempoMap& map, const CMusicTime& time, CFraction endTime)
{
    QVector<ScoreTempoRecord> records;
    // A denominator of zero or less would give no usable step for the loop below.
    if (time.den <= 0)
        return records;
    const CFraction step(1, time.den);
    // Counting in fractions keeps the beat positions exact over a long score. In 3/4 the records
    // stand at 0, 384, 768 ticks and so on; a beat at endTime itself gets none.
    for (CFraction t(0, 1); t < endTime; t = t + step) {
        ScoreTempoRecord r;
        r.system = 0;
        r.time = roundToInt(t.toDouble() * 1536.0);
        r.slot = 0;
        r.tempo = 240.0 / map.tempoAt(t.toDouble());
        records.append(r);
    }
    return records;
}

QPointF RecogExport::titlePosition(const RecogExportSettings& settings)
{
    const QMargins m = settings.clampedMargins();
    // The origin is the corner inside the margins. A page 21000 wide with side margins of 1500
    // each has 18000 between them, so x is 9000.
    return QPointF((settings.effectivePageWidth() - m.left() - m.right()) * 0.5, 600.0);
}

QPointF RecogExport::pageNumberPosition(const RecogExportSettings& settings)
{
    const QMargins m = settings.clampedMargins();
    // With a height of 29700 and margins of 1500 above and below, y is 26700 + 600 = 27300, which
    // lies within the bottom margin.
    return QPointF((settings.effectivePageWidth() - m.left() - m.right()) * 0.5,
                   settings.effectivePageHeight() - m.top() - m.bottom() + 600.0);
}

void RecogExport::finishScore(ZoreduvDoc* score, const RecogExportSettings& settings)
{
    // 10. Systems.
    ScoreDivisionParams division;
    division.mode = settings.fillUniform ? 1 : 0;
    division.nBars = settings.barsPerSystem;
    division.mergeRests = false;
    division.justify = true;
    TSelection all;
    score->divideScore(all, division, false);

    // 11. to 13. Title, page numbers, bar numbers.
    if (!settings.title.isEmpty())
        RecogExportScoreSteps::insertPageText(score, settings.title, 15, true, titlePosition(settings), true);
    if (settings.pageNumbers)
        RecogExportScoreSteps::insertPageText(score, QStringLiteral("#"), 11, false, pageNumberPosition(settings),
                                              false);
    if (settings.barNumbers)
        RecogExportScoreSteps::setBarNumbersAtSystemStarts(score);

    // Room for what stands above and below the staves: chord symbols over
    // high notes must not reach into the system above or the title.
    recogExportMakeRoomBetweenStaves(score);
}

ZoreduvDoc* RecogExport::build(RecogDoc* doc)
{
    const double t0 = getTime();
    qDebug() << "RecogExport::updateExportDoc ... start";
    const VoiceTable& voiceTable = doc->voiceTable();
    const BeatTable& beats = doc->beatTable();
    const VoiceChordModel& model = doc->voiceChords();

    // 1. Counts and copies of the notation of every voice.
    const int voiceCount = voiceTable.voiceCount();
    QVector<std::vector<ChordGroup>> chords(voiceCount);
    // A voice the model does not contain keeps this single 0 and an empty chord list;
    // RecogExport_startsBelow then returns 0 for it and nothing is inserted.
    QVector<QVector<CFraction>> times(voiceCount, QVector<CFraction>(1, CFraction(0, 1)));
    for (int v = 0; v < voiceCount && v < model.voiceCount(); ++v) {
        // Steps 2 and 3 work on these copies, so the transcription's own model stays as it is.
        chords[v] = model.voiceChords.at(v);
        times[v] = model.voiceTimes.at(v);
    }
    const CFraction endTime = model.endTime;

    // 2. The chord-symbol voice and its objects.
    int harmVoice = -1;
    int harmStaff = -1;
    QVector<ZoreduvDrawObj*> harmObjs;
    if (m_settings.harmonies && voiceCount > 0) {
        // The stored voice number may exceed the voices of this document, so the clamped one is
        // used here and for the staff lookup.
        harmVoice = m_settings.clampedHarmVoice(*doc);
        int n = 0;
        voiceTable.staffOfVoice(harmVoice, harmStaff, n);
        // The model's lists go in as the source and the copies as the lists to work on. The
        // returned objects are matched by index with the chords of the copy when insertPart builds
        // the score chords.
        if (harmVoice < model.voiceCount())
            harmObjs = ExportChordSymbols::apply(model.voiceChords.at(harmVoice), model.voiceTimes.at(harmVoice),
                                                 chords[harmVoice], times[harmVoice], doc->harmonies(),
                                                 doc->result().key, beats.musicTime, beats.upbeat, endTime,
                                                 m_settings, m_previewMode);
    }

    // 3. Hidden rests of the two-voice staves.
    ExportRestVisibility::markHiddenRests(chords, times, voiceTable.voicesPerStaff(), beats.musicTime.toFraction(),
                                          beats.upbeat, endTime);

    // 4. The document; the documents of builds before the previous one go.
    closeOlderDocs();
    ZoreduvDoc* score = m_library->createEmptyDoc(QStringLiteral("doc"));
    m_exportDoc = score;
    m_docs.append(score);

    // 5. One system with every staff, clef, key and time signature.
    score->layout()->createEmptyTemplate(templateParams(*doc, m_settings, harmStaff), voiceTable.layoutXml().toUtf8());

    // 6. and 7. The pickup bar, closed by a barline, then the rest of the music.
    const CFraction pickup = pickupLength(beats);
    const ScorePropsChordsTupletsMeta meta;
    // Inserts one stretch of music for all voices in a single call. The bounds are functions of
    // the voice because the same moment has a different chord index in each voice; the end index
    // is exclusive.
    auto insertPart = [&](auto firstChord, auto endChord, bool closeWithBarline) {
        QVector<TPos> positions(voiceCount);
        QVector<QVector<ScoreChord>> parts(voiceCount);
        for (int v = 0; v < voiceCount; ++v) {
            int s = 0;
            int n = 0;
            voiceTable.staffOfVoice(v, s, n);
            TPos pos(0, s, n, 0, 0, 0, 0);
            // The object index is the number of note objects already there, so the second call
            // continues behind the pickup bar.
            pos.object = score->numNoteObjs(pos);
            positions[v] = pos;
            const int first = firstChord(v);
            // The end comes from the time list, so it is also limited by the number of chords. It
            // may lie below first, which leaves the part empty.
            const int end = std::min(endChord(v), int(chords.at(v).size()));
            QVector<ScoreChord>& part = parts[v];
            part.reserve(std::max(0, end - first));
            for (int i = first; i < end; ++i) {
                ScoreChord sc;
                VoiceChordModel::chordToScoreChord(chords.at(v), times.at(v), i, beats, sc);
                if (v == harmVoice && i < harmObjs.size() && harmObjs.at(i))
                    sc.drawObjects.append(harmObjs.at(i));
                part.append(std::move(sc));
            }
        }
        score->insertChordSequence(positions, parts, meta, QVector<QColor>(), QString(), false, closeWithBarline);
    };
    // A chord belongs to the part in which it starts. With a pickup of 1/4 and starts at 0, 1/8,
    // 1/4, 1/2, this part takes chords 0 and 1 and the next begins at chord 2. Both use the same
    // bound, so no chord is lost or inserted twice.
    if (pickup > CFraction(0, 1)) {
        insertPart([](int) { return 0; }, [&](int v) { return RecogExport_startsBelow(times.at(v), pickup); }, true);
    }
    insertPart([&](int v) { return RecogExport_startsBelow(times.at(v), pickup); },
               [&](int v) { return RecogExport_startsBelow(times.at(v), endTime); }, false);

    // 8. The final barline.
    if (endTime > CFraction(0, 1)) {
        TSelection sel;
        // The cursor goes behind the note objects counted at its default position, which puts the
        // barline at the end of the music.
        sel.cursor.object = score->numNoteObjs(sel.cursor);
        sel.Reset();
        ScorePropsFixedBarline barline;
        barline.barType = 2;
        barline.barMode = 0;
        score->insertFixedBarline(sel, barline, true);
    }
    qDebug() << "RecogExport::updateExportDoc ... finished notes - time:" << getTime() - t0;

    // 9. Tempo.
    if (endTime > CFraction(0, 1)) {
        if (m_settings.tempoDynamic)
            score->setTempoRecords(tempoRecords(beats.tempoMap, beats.musicTime, endTime), QString());
        else
            RecogExportScoreSteps::setUniformTempo(score, uniformTempo(beats.tempoMap, endTime));
    }
    qDebug() << "RecogExport::updateExportDoc ... finished tempo - time:" << getTime() - t0;

    // 10. to 13. and the room between the staves.
    finishScore(score, m_settings);
    qDebug() << "RecogExport::updateExportDoc ... finished systems and page texts - time:" << getTime() - t0;

    // 14. What was built.
    m_builtSettings = m_settings;
    // A preview with chord symbols is recorded as untransposed. While preview mode lasts,
    // needsUpdate ignores this field; once it is off, settings that ask for transposed symbols
    // differ from this record and force a new build, whereas untransposed ones can reuse the
    // preview's document.
    if (m_settings.harmonies && m_previewMode)
        m_builtSettings.harmTransposed = false;
    qDebug() << "RecogExport::updateExportDoc ... finished - time:" << getTime() - t0;
    return m_exportDoc;
}
