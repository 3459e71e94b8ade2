#include "edit/RecogOpTonesDrag.h"

#include "analysis/ParallelFor.h"
#include "document/RecogDoc.h"

#include <QMutexLocker>

RecogOpTonesDrag::RecogOpTonesDrag(RecogDoc* doc, const RecogSel& selBefore)
    : RecogOp(doc, selBefore)
    , m_tonesBefore(doc->result().tones)
    , m_tonesAfter(doc->result().tones)
{
    for (const VoiceValues& v : doc->voiceTable().voiceValues())
        m_activeBefore.append(v.active);
    m_activeAfter = m_activeBefore;
    m_selAfter = selBefore;
}

bool RecogOpTonesDrag::setNew(const QVector<QVector<RecogTone>>& tones, const RecogSel* selAfter)
{
    m_tonesAfter = tones;
    if (selAfter)
        m_selAfter = *selAfter;
    m_activeAfter = m_activeBefore;
    bool changed = false;
    const int voices = std::max(m_tonesBefore.size(), m_tonesAfter.size());
    for (int v = 0; v < voices; ++v) {
        if (m_tonesBefore.value(v) == m_tonesAfter.value(v))
            continue;
        changed = true;
        if (v < m_activeAfter.size())
            m_activeAfter[v] = false;
    }
    return changed;
}

void RecogOpTonesDrag::apply(bool redo)
{
    const QVector<bool>& active = redo ? m_activeAfter : m_activeBefore;
    const QVector<QVector<RecogTone>>& target = redo ? m_tonesAfter : m_tonesBefore;
    bool flagChanged = false;
    QVector<int> changed;
    bool full = false;
    {
        QMutexLocker lock(m_doc->resultLock());
        QVector<VoiceValues>& values = m_doc->voiceTable().voiceValues();
        for (int v = 0; v < values.size() && v < active.size(); ++v) {
            if (values[v].active == active[v])
                continue;
            values[v].active = active[v];
            values[v].syncEnsRecog();
            flagChanged = true;
        }
        RecogResult& result = m_doc->result();
        // Only the voices whose lists differ from the document's (a drag
        // changes one or two voices per move) are indexed and set again.
        full = result.tones.size() != target.size();
        for (int v = 0; !full && v < target.size(); ++v) {
            if (result.tones[v] != target[v])
                changed.append(v);
        }
        // The other voices keep the document's lists: equal tones, and score
        // positions that are up to date (the copies in target may hold old
        // ones where a caller changed a tone).
        // The step keeps the document's lists afterwards (equal tones, with
        // their score positions), so that a list is not held twice.
        QVector<QVector<RecogTone>>& kept = redo ? m_tonesAfter : m_tonesBefore;
        if (full) {
            result.tones = target;
            result.updateIndices(-1, true, true);
            result.calcScorePositions(-1, m_doc->beatTable());
            kept = result.tones;
        } else {
            // Each voice's lists are its own: with several voices changed they
            // are set on the thread pool once the outer lists are unshared.
            result.tones.detach();
            result.orderByBegin.detach();
            result.orderByRhythm.detach();
            result.sampleIndex.detach();
            result.rhythmIndex.detach();
            result.scoreDiffers.detach();
            kept.detach();
            const BeatTable& beats = m_doc->beatTable();
            parallelFor(
                0, changed.size() - 1,
                [&](int k) {
                    // The step's list moves into the document and gets its
                    // score positions there (copied only when someone else
                    // still holds it); the step shares it back.
                    const int v = changed[k];
                    result.tones[v] = std::move(kept[v]);
                    result.updateIndices(v, true, true);
                    result.calcScorePositions(v, beats);
                    kept[v] = result.tones.at(v);
                },
                changed.size() < 2);
        }
        if (redo)
            rebuildMelodyAccompaniments(changed);
    }
    if (full)
        m_doc->recalcVoiceChords();
    else if (!changed.isEmpty())
        m_doc->recalcVoiceChords(changed);
    if (redo)
        m_selAfter.removeInvalid(*m_doc);
    m_mask = flagChanged ? 112 : 96;
}

void RecogOpTonesDrag::rebuildMelodyAccompaniments(QVector<int>& changed)
{
    const VoiceTable& voices = m_doc->voiceTable();
    const QVector<VoiceValues>& values = voices.voiceValues();
    RecogResult& result = m_doc->result();
    for (int v = 0; v < values.size() && v < m_activeAfter.size() && v < result.tones.size(); ++v) {
        if (!m_activeAfter[v] || values[v].type != VoiceValues::AccForMel)
            continue;
        int staff = 0;
        int n = 0;
        voices.staffOfVoice(v, staff, n);
        if (staff >= voices.staffCount() || !voices.isMelodyWithAccStaff(staff))
            continue;
        const int melody = voices.voiceIndex(staff, 0);
        if (m_tonesAfter.value(melody) == m_tonesBefore.value(melody))
            continue;
        result.createAccompaniments(v, m_doc->beatTable(), voices, m_doc->harmonies());
        result.updateIndices(v, true, true);
        result.calcScorePositions(v, m_doc->beatTable());
        if (!changed.contains(v))
            changed.append(v);
    }
}
