// The finishing run of RecogEditor: started after every change of its
// inputs, computed on the global thread pool from copies of the settings,
// filed into the document on the GUI thread.

#include "edit/RecogEditor.h"

#include "analysis/PitchHelpers.h"
#include "backgrwork/CBackgrWorkProtWorker.h"
#include "document/RecogDoc.h"
#include "neural/NeuroRecog.h"
#include "neural/NeuroRecog2.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

// Takes the copies on the GUI thread before the pool task exists, so the task never sees a
// half-written setting. A call during a busy run does nothing; updateOp and setIndex therefore
// cancel before they change an input.
void RecogEditor::startFinishing()
{
    if (m_finishing)
        return;
    m_doc->setResearchDataValid(false);
    if (m_progress != 0.0) {
        m_progress = 0.0;
        emit si_finishingProgressChanged(0.0);
    }
    m_finishing = true;
    emit si_finishingChanged(true);

    // Everything the run reads that the GUI thread may rewrite meanwhile.
    m_in.method = m_doc->recogMethod();
    m_in.stdPitch = m_doc->stdPitch();
    m_in.instrSet = m_doc->contentInfo().instrSet();
    m_in.instrPool = m_doc->instrPool();
    m_in.research = m_doc->researchData() != nullptr;
    m_in.params = m_doc->result().params;
    m_in.key = m_doc->result().key;
    m_in.voices = m_doc->voiceTable();
    m_in.beats = m_doc->beatTable();
    m_in.harmonyParams = m_doc->harmonies().params;
    m_res = FinishingResult();

    CBackgrWorkProtWorker* prot = new CBackgrWorkProtWorker;
    m_prot = prot;
    // A report still queued from an ended run is dropped.
    connect(prot, &CBackgrWorkProtWorker::si_progressChanged, this, [this, prot](double progress) {
        if (prot == m_prot)
            on_finishingProgressChanged(progress);
    });
    m_future = QtConcurrent::run(QThreadPool::globalInstance(), [this] { calcFinishing(); });
    m_watcher = new QFutureWatcher<void>(this);
    // Connected before the future is set, so that a run that ends at once is not missed.
    connect(m_watcher, &QFutureWatcher<void>::finished, this, &RecogEditor::on_finished);
    m_watcher->setFuture(m_future);
}

// Runs the four steps one after another on the pool thread, reading the settings from m_in and
// collecting in m_res; the results reach the document only in fileResult. A step that returns
// false, or a cancel, ends it early with m_res partly filled.
void RecogEditor::calcFinishing()
{
    CBackgrWorkProt* prot = m_prot;
    if (m_prot->wasCanceled())
        return;
    double from = 0.0;
    double to = 1.0;
    prot->getRange(from, to);
    // The steps in order. A switch, not a table of member-function pointers:
    // the compiler's bounds check takes the pointer's upper bits for the
    // table index and stops the sanitizer run.
    const auto step = [this, prot](int i) {
        switch (i) {
        case 0:
            return calcSegments(prot);
        case 1:
            return calcEnsemble(prot);
        case 2:
            return calcSinging(prot);
        default:
            return calcHarmonies(prot);
        }
    };
    for (int i = 0; i < 4; ++i) {
        prot->setStepRange(i, 4, from, to);
        if (!step(i))
            return;
        if (m_stepHook)
            m_stepHook(i, prot, m_res);
        if (m_prot->wasCanceled())
            return;
    }
    prot->setRange(from, to);
    // The bar ends full (a report of 1.0 always passes the throttle).
    prot->setProgress(1.0);
}

// New segment data is needed only for methods above 3 and when the parameters differ from the
// document's. It goes to m_res, because the GUI thread may read the document's data meanwhile;
// m_ownSegments tells calcEnsemble which of the two to use.
bool RecogEditor::calcSegments(CBackgrWorkProt* prot)
{
    m_res.segParams = m_in.params.onsetParams(m_in.stdPitch, m_in.instrSet);
    m_ownSegments = false;
    OnsetValues2& onsets = m_doc->onsetValues();
    if (m_in.method > 3 && m_res.segParams != onsets.segParams) {
        m_ownSegments = true;
        return onsets.calcSegmentData(m_res.segParams, m_res.segData, &m_doc->toneAreaData(), prot);
    }
    return prot->setProgress(1.0);
}

bool RecogEditor::calcEnsemble(CBackgrWorkProt* prot)
{
    const QVector<EnsRecogValues> ensemble = m_in.voices.ensRecogValues();
    // One list per ensemble voice exists even when no recogniser is ready; fileResult then files
    // empty lists and so clears the tones of the active ensemble voices.
    m_res.ensemble.assign(size_t(ensemble.size()), std::vector<ToneSeg>());
    if (ensemble.isEmpty())
        return prot->setProgress(1.0);
    const int startTicks = m_in.beats.startTick;
    const int key = m_in.key.fifths;
    if (m_in.method > 3) {
        const NeuroRecog2* recog = m_doc->neuroRecog2();
        // Without a bound tone recogniser nothing is recognised.
        if (!recog || !recog->isInit())
            return prot->setProgress(1.0);
        const OnsetSegmentData& data = m_ownSegments ? m_res.segData : m_doc->onsetValues().segData;
        return recog->doRecog(m_in.instrPool, data, m_in.params, ensemble, m_in.voices.ensemblePartners(),
                             startTicks, m_in.beats.tempoMap, key, m_res.ensemble, prot);
    }
    const NeuroRecog* recog = m_doc->neuroRecog();
    if (!recog || !recog->isInit())
        return prot->setProgress(1.0);
    return recog->doRecog(&m_doc->toneAreaData(), m_in.params, ensemble, startTicks, m_in.beats.tempoMap, key,
                         m_res.ensemble, prot, m_in.research ? &m_res.research : nullptr);
}

bool RecogEditor::calcSinging(CBackgrWorkProt* prot)
{
    const QVector<VoiceValues>& values = m_in.voices.voiceValues();
    const int n = values.size();
    m_res.singing.resize(n);
    ToneAreaData& areas = m_doc->toneAreaData();
    for (int i = 0; i < n; ++i) {
        const VoiceValues& voice = values[i];
        if (voice.type == VoiceValues::Singing && voice.active) {
            const VoiceSingingRecog& own = voice.singingRecog;
            MelodyParams params;
            // A voice's own threshold counts from 0 up; a negative one means the common parameter.
            // A threshold of 0.5 gives a minimum of 0.0015 of the full amplitude.
            params.minAmpl = areas.fullAmpl() * (own.volThreshF >= 0.0 ? own.volThreshF : m_in.params.volThreshF) *
                             0.003;
            // Linear from 0.15 to 0.05 over details 0 to 40: a value of 20 gives t = 0.5 and
            // minDur 0.10. More detail lets shorter tones through.
            const double t = (own.details >= 0 ? own.details : m_in.params.sharpness) / 40.0;
            params.minDur = 0.15 + (0.05 - 0.15) * t;
            params.pitchMotion = true;
            m_doc->melodyRecog()->calcMelTones(&areas, m_in.beats.tickLength, voice.minPitch, voice.maxPitch,
                                       m_in.stdPitch, params, m_res.singing[i]);
        }
        // False means the run is to stop. Reported after voice i as i / n, so three voices give 0,
        // 1/3 and 2/3.
        if (!prot->setProgress(double(i) / n))
            return false;
    }
    return true;
}

bool RecogEditor::calcHarmonies(CBackgrWorkProt* prot)
{
    // Filed only while the recognition is on, which no operation can switch
    // during a run.
    if (!m_in.harmonyParams.active)
        return prot->setProgress(1.0);
    return m_doc->recogHarmoniesTrack(m_in.harmonyParams, m_res.harmonies, prot);
}

void RecogEditor::on_finishingProgressChanged(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit si_finishingProgressChanged(progress);
}

// Blocks until the pool task has returned, then ends the run directly instead of waiting for the
// watcher's signal. Afterwards the task no longer reads the document or writes m_res, and an
// operation can change the inputs.
void RecogEditor::cancelFinishing()
{
    if (!m_finishing)
        return;
    m_prot->cancel();
    m_future.waitForFinished();
    on_finished();
}

void RecogEditor::stopFinishing()
{
    cancelFinishing();
}

void RecogEditor::finishNow()
{
    startFinishing();
    // on_finished clears the flag, and sets it again at once through startFinishing when a result
    // was discarded, so the loop also waits for the repeated run.
    while (m_finishing) {
        QThread::msleep(10);
        // Without it the watcher's signal could not arrive during this loop, and the loop would
        // not end.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// Reached from the watcher or from cancelFinishing, whichever is first; the flag turns the second
// call away.
void RecogEditor::on_finished()
{
    if (!m_finishing)
        return;
    m_future.waitForFinished();
    // A cancelled run is neither filed nor repeated here; the canceller decides on a new one.
    const bool discarded = !m_prot->wasCanceled() && !fileResult();
    m_finishing = false;
    emit si_finishingChanged(false);
    delete m_prot;
    m_prot = nullptr;
    // The watcher may be the sender; it is silenced and deleted later.
    m_watcher->disconnect(this);
    m_watcher->deleteLater();
    m_watcher = nullptr;
    m_res = FinishingResult();
    // Last, since startFinishing returns while m_finishing is set and puts a new protocol and
    // watcher in the members cleared above.
    if (discarded)
        startFinishing();
}

// Files in order of dependence: segments, recognised tones, harmonies, then the accompaniments
// made from the harmonies, and reports the changes once at the end. The pitch, method and
// instrument settings come from m_in, while activity and voice options are read from the document
// as it is now.
bool RecogEditor::fileResult()
{
    const VoiceTable& voices = m_doc->voiceTable();
    const QVector<VoiceValues>& values = voices.voiceValues();
    const QVector<VoiceValues>& ran = m_in.voices.voiceValues();
    if (values.size() != ran.size())
        return false;
    for (int v = 0; v < values.size(); ++v)
        if (values[v].type != ran[v].type)
            return false;

    int mask = RecogDoc::ChangedTones | RecogDoc::ChangedVoiceChords;
    OnsetValues2& onsets = m_doc->onsetValues();
    RecogResult& result = m_doc->result();
    if (m_in.method > 3 && m_res.segParams != onsets.segParams) {
        // Before any tones, because calcAlter and calcRhythm below are given these onset values.
        onsets.setSegmentData(m_res.segParams, m_res.segData);
        result.invalidateSegmentRhythm();
        mask |= RecogDoc::ChangedOnsetSegments;
    }
    // With a method above 3 the filed list is empty, as calcEnsemble hands it only to the other
    // recogniser.
    if (m_in.research && m_doc->researchData()) {
        *m_doc->researchData() = m_res.research;
        m_doc->setResearchDataValid(true);
    }
    {
        QMutexLocker lock(m_doc->resultLock());
        if (result.tones.size() < values.size()) {
            result.tones.resize(values.size());
            result.updateIndices(-1, true, true);
        }
        size_t ensembleIndex = 0;
        for (int v = 0; v < values.size(); ++v) {
            if (values[v].type != VoiceValues::Ensemble)
                continue;
            // Counts inactive voices too, as the run's lists do: with ensemble voices 0, 2 and 3
            // and voice 2 inactive, voice 3 takes list 2.
            const size_t k = ensembleIndex++;
            if (!values[v].active)
                continue;
            QVector<RecogTone> tones;
            if (k < m_res.ensemble.size()) {
                tones.reserve(int(m_res.ensemble[k].size()));
                for (const ToneSeg& seg : m_res.ensemble[k]) {
                    RecogTone tone;
                    tone.pitch = seg.pitch;
                    tone.alter = seg.alter;
                    tone.beginSample = seg.beginTick;
                    tone.endSample = seg.endTick;
                    tones.append(tone);
                }
            }
            fileVoiceTones(v, std::move(tones));
        }
        for (int v = 0; v < values.size(); ++v) {
            const VoiceValues& voice = values[v];
            if (voice.type != VoiceValues::Singing || !voice.active)
                continue;
            QVector<RecogTone> tones;
            for (const MelTone& seg : m_res.singing.value(v)) {
                RecogTone tone;
                tone.pitch = seg.pitch;
                // An octNums of -1 turns pitch 60 into 48 before it is fitted to the document's
                // range.
                if (voice.singingRecog.oct)
                    tone.pitch = wrapPitchToRange(seg.pitch + 12 * voice.singingRecog.octNums, m_doc->minPitch(),
                                                  m_doc->maxPitch());
                tone.beginSample = seg.begin;
                tone.endSample = seg.end;
                tone.calcAlter(m_in.stdPitch, &m_doc->toneAreaData(), &onsets, result, m_in.method);
                tones.append(tone);
            }
            fileVoiceTones(v, std::move(tones));
        }
    }
    RecogHarmonies& harmonies = m_doc->harmonies();
    if (harmonies.params.active) {
        harmonies.harmonies = m_res.harmonies;
        harmonies.resort();
        mask |= RecogDoc::ChangedHarmonies;
    }
    {
        QMutexLocker lock(m_doc->resultLock());
        for (int v = 0; v < values.size(); ++v) {
            const VoiceValues& voice = values[v];
            if (!voice.active || (voice.type != VoiceValues::Acc && voice.type != VoiceValues::AccForMel))
                continue;
            result.createAccompaniments(v, m_doc->beatTable(), voices, harmonies);
            result.updateIndices(v, true, true);
            result.calcScorePositions(v, m_doc->beatTable());
        }
    }
    m_doc->recalcVoiceChords();
    m_doc->emitChanged(mask);
    return true;
}

// Expects the result lock held and a list for v, both of which fileResult provides. The index
// update is split around calcRhythm: the part of its first flag runs on the new tones beforehand,
// that of the second once the rhythm is known, and the score positions come last.
void RecogEditor::fileVoiceTones(int v, QVector<RecogTone>&& tones)
{
    RecogResult& result = m_doc->result();
    result.tones[v] = std::move(tones);
    result.updateIndices(v, true, false);
    result.calcRhythm(v, &m_doc->onsetValues(), m_doc->beatTable(), m_doc->voiceTable(), m_in.method,
                      m_in.instrPool == 1);
    result.updateIndices(v, false, true);
    result.calcScorePositions(v, m_doc->beatTable());
}
