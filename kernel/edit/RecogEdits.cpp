/*
 * Performs the tone edits and holds the frame for running edit steps. Each edit asks its
 * availability check first, changes a copy of the document's tone lists, and passes that copy with
 * the follow-up selection to a run function, which wraps both in an operation for the editor to
 * execute. A selected tone is a pair of voice and list index, so code that removes tones works
 * from the highest index down, and code that moves or joins them builds the new selection from the
 * final indices.
 */
#include "edit/RecogEdits.h"

#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpBeatTabDrag.h"
#include "edit/RecogOpHarmoniesDrag.h"
#include "edit/RecogOpTonesDrag.h"
#include "edit/RecogSel.h"

#include <algorithm>
#include <cmath>

// The document pointer is kept without ownership, so the document must outlive this object.
RecogEdits::RecogEdits(RecogDoc* doc)
    : m_doc(doc)
{
}

RecogEdits::~RecogEdits() = default;

// --- Frame ---------------------------------------------------------------

bool RecogEdits::isFinishing() const
{
    // A document without an editor counts as not finishing.
    return m_doc->editor() && m_doc->editor()->isFinishing();
}

// The operation is built from the selection before the edit and then given the new lists with the
// selection after it. The flag from setNew travels on to execOp, which also receives the caller's
// selection by pointer so that it can be updated.
void RecogEdits::runTones(RecogSel& sel, const QVector<QVector<RecogTone>>& tones, const RecogSel& after,
                          const QString& text)
{
    auto* op = new RecogOpTonesDrag(m_doc, sel);
    const bool changed = op->setNew(tones, &after);
    m_doc->editor()->execOp(op, text, changed, &sel);
}

void RecogEdits::runHarmonies(RecogSel& sel, const QVector<RecogHarmony>& harmonies, const RecogSel& after,
                              const QString& text)
{
    auto* op = new RecogOpHarmoniesDrag(m_doc, sel);
    const bool changed = op->setNew(harmonies, &after);
    m_doc->editor()->execOp(op, text, changed, &sel);
}

// Here the follow-up selection is a pointer handed on as it is, unlike the references in the tone
// and harmony variants.
void RecogEdits::runMarkers(RecogSel& sel, const QVector<BeatMarker>& markers, const RecogSel* after,
                            const QString& text)
{
    auto* op = new RecogOpBeatTabDrag(m_doc, sel);
    const bool changed = op->setNew(nullptr, -1, -1, &markers, after);
    m_doc->editor()->execOp(op, text, changed, &sel);
}

// --- Availability --------------------------------------------------------

bool RecogEdits::canEditTones(const RecogSel& sel) const
{
    return !isFinishing() && sel.isTones();
}

bool RecogEdits::canEditHarmonies(const RecogSel& sel) const
{
    return !isFinishing() && sel.isHarmonies();
}

// The anchor voice is checked against the tone lists before it is used as an index. The match is
// exact: a tone that merely sounds across the cursor does not count.
bool RecogEdits::canDeleteToneAtCursor(const RecogSel& sel, bool backwards) const
{
    if (isFinishing() || !sel.isEmpty())
        return false;
    const QVector<QVector<RecogTone>>& tones = m_doc->result().tones;
    if (sel.anchorVoice < 0 || sel.anchorVoice >= tones.size())
        return false;
    for (const RecogTone& t : tones[sel.anchorVoice]) {
        if ((backwards ? t.quantEnd : t.quantBegin) == sel.position)
            return true;
    }
    return false;
}

bool RecogEdits::canJoinTones(const RecogSel& sel) const
{
    if (!canEditTones(sel))
        return false;
    // Pitches are grouped per voice, so two tones of equal pitch in different voices do not make a
    // pair.
    for (int v : sel.toneVoices(*m_doc)) {
        const QMap<int, QSet<int>> groups = sel.tonesByPitch(*m_doc, v);
        for (const QSet<int>& g : groups) {
            if (g.size() >= 2)
                return true;
        }
    }
    return false;
}

bool RecogEdits::canTransposeTones(const RecogSel& sel, int semitones) const
{
    if (!canEditTones(sel))
        return false;
    // One tone leaving the range refuses the whole step, so a chord is never transposed in part.
    // With a range of 21 to 108, pitch 100 moved by 12 gives 112 and the answer is false.
    for (const RecogSelTone& t : sel.selTones) {
        if (!t.isValid(*m_doc))
            continue;
        const int p = t.tone(*m_doc).pitch + semitones;
        if (p < m_doc->minPitch() || p > m_doc->maxPitch())
            return false;
    }
    return true;
}

bool RecogEdits::canSetToneAlter(const RecogSel& sel) const
{
    return canEditTones(sel) && sel.commonAlter(*m_doc) != -2;
}

bool RecogEdits::canAlignToneBoxes() const
{
    return !isFinishing() && m_doc->result().differsFromScore();
}

// --- Tones ---------------------------------------------------------------

void RecogEdits::deleteTones(RecogSel& sel, const QString& text)
{
    if (!canEditTones(sel))
        return;
    QVector<QVector<RecogTone>> tones = m_doc->result().tones;
    RecogSel after = sel;
    after.position = sel.minToneBeginQ(*m_doc);
    // Removing from the back keeps the remaining indices right, provided the selection lists the
    // tones of a voice in ascending order. With tones 2 and 5 selected, removing 2 first would
    // turn 5 into 4.
    for (int i = sel.selTones.size() - 1; i >= 0; --i) {
        const RecogSelTone& t = sel.selTones[i];
        if (t.isValid(*m_doc))
            tones[t.voice].removeAt(t.index);
    }
    after.clear();
    runTones(sel, tones, after, text.isEmpty() ? tr("Töne löschen") : text);
}

// Removes every tone of the anchor voice that touches the cursor, not just one. The comparison
// uses the old selection's position, so moving the cursor in the copy does not disturb the search.
void RecogEdits::deleteToneAtCursor(RecogSel& sel, bool backwards)
{
    if (!canDeleteToneAtCursor(sel, backwards))
        return;
    QVector<QVector<RecogTone>> tones = m_doc->result().tones;
    QVector<RecogTone>& list = tones[sel.anchorVoice];
    RecogSel after = sel;
    for (int i = list.size() - 1; i >= 0; --i) {
        const RecogTone& t = list[i];
        if ((backwards ? t.quantEnd : t.quantBegin) != sel.position)
            continue;
        // Read before the removal, because t refers into the list. Deleting backwards from 3/4
        // over a tone from 2/4 to 3/4 puts the cursor at 2/4; deleting forwards leaves it where it
        // is.
        if (backwards)
            after.position = t.quantBegin;
        list.removeAt(i);
    }
    runTones(sel, tones, after, tr("Töne löschen"));
}

// Replaces each group of selected tones with equal voice and pitch by one tone that spans them
// all. Groups of a single tone are left alone and drop out of the selection.
void RecogEdits::joinTones(RecogSel& sel)
{
    if (!canJoinTones(sel))
        return;
    QVector<QVector<RecogTone>> tones = m_doc->result().tones;
    RecogSel after = sel;
    QVector<RecogSelTone> selected;
    for (int v = 0; v < tones.size(); ++v) {
        const QMap<int, QSet<int>> groups = sel.tonesByPitch(*m_doc, v);
        QVector<int> members;
        QVector<RecogTone> joined;
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            if (it->size() < 2)
                continue;
            QVector<int> indices(it->cbegin(), it->cend());
            std::sort(indices.begin(), indices.end());
            // The member with the lowest index is the template: whatever is not merged below keeps
            // its value.
            RecogTone tone = tones[v][indices.first()];
            int velocitySum = tone.velocity;
            int alterSum = tone.alter;
            for (int k = 1; k < indices.size(); ++k) {
                const RecogTone& m = tones[v][indices[k]];
                velocitySum += m.velocity;
                alterSum += m.alter;
                tone.beginSample = std::min(tone.beginSample, m.beginSample);
                tone.endSample = std::max(tone.endSample, m.endSample);
                tone.rhythmBegin = std::min(tone.rhythmBegin, m.rhythmBegin);
                tone.rhythmEnd = std::max(tone.rhythmEnd, m.rhythmEnd);
            }
            // Velocity becomes the rounded mean, so 80 and 91 give 85.5 and then 86. The sign of
            // the summed alter values decides the notation, and a sum of zero counts as 1.
            const double mean = std::round(double(velocitySum) / double(indices.size()));
            tone.velocity = int(std::clamp(mean, 1.0, 127.0));
            tone.alter = alterSum < 0 ? -1 : 1;
            members += indices;
            joined.append(tone);
        }
        if (joined.isEmpty())
            continue;
        // The members of different pitches interleave in the list, so they are sorted together
        // before being removed from the back. The joined tones are appended only afterwards;
        // otherwise the removals would shift the indices recorded for the selection.
        std::sort(members.begin(), members.end());
        for (int k = members.size() - 1; k >= 0; --k)
            tones[v].removeAt(members[k]);
        for (const RecogTone& tone : joined) {
            tones[v].append(tone);
            selected.append(RecogSelTone(v, tones[v].size() - 1));
        }
    }
    after.selTones.clear();
    after.setTones(selected);
    runTones(sel, tones, after, tr("Töne verbinden"));
}

void RecogEdits::moveTonesToVoice(RecogSel& sel, int voice)
{
    // A voice outside the voice table would index past the tone lists.
    if (!canEditTones(sel) || voice < 0 || voice >= m_doc->voiceTable().voiceCount()
        || voice >= m_doc->result().tones.size())
        return;
    QVector<QVector<RecogTone>> tones = m_doc->result().tones;
    RecogSel after = sel;
    after.selTones.clear();
    after.anchorVoice = voice;
    QVector<RecogSelTone> moved;
    // Backwards again, since each move removes a tone from its old list. Nothing is removed from
    // the target list, so indices there stay valid. Moving tones 2 and 5 into a voice holding four
    // tones makes tone 5 index 4 and tone 2 index 5.
    for (int i = sel.selTones.size() - 1; i >= 0; --i) {
        const RecogSelTone& t = sel.selTones[i];
        if (!t.isValid(*m_doc))
            continue;
        int index = t.index;
        if (t.voice != voice) {
            tones[voice].append(tones[t.voice][t.index]);
            tones[t.voice].removeAt(t.index);
            index = tones[voice].size() - 1;
        }
        // The new indices arise out of order, so each one is inserted at its sorted place; tones
        // already in the target voice stay selected with their old index.
        insertSortedTone(moved, RecogSelTone(voice, index), true);
    }
    after.setTones(moved);
    runTones(sel, tones, after, tr("Töne in andere Stimme verschieben"));
}

void RecogEdits::transposeTones(RecogSel& sel, int semitones, const QString& text)
{
    if (!canTransposeTones(sel, semitones))
        return;
    QVector<QVector<RecogTone>> tones = m_doc->result().tones;
    // Whole octaves keep the note name and therefore the accidental. This holds downwards too, as
    // -12 % 12 is 0 while -7 % 12 is -7.
    const bool recomputeAlter = semitones % 12 != 0;
    for (const RecogSelTone& t : sel.selTones) {
        if (!t.isValid(*m_doc))
            continue;
        RecogTone& tone = tones[t.voice][t.index];
        tone.pitch += semitones;
        // The pitch must be changed first, as the alter value is computed for the new one. The
        // result passed in is still the document's state before the step.
        if (recomputeAlter)
            tone.calcAlter(m_doc->stdPitch(), &m_doc->toneAreaData(), &m_doc->onsetValues(), m_doc->result(),
                           m_doc->recogMethod());
    }
    // No tone is added or removed, so the old indices still fit and the same selection serves as
    // the one after.
    runTones(sel, tones, sel, text.isEmpty() ? tr("Tonhöhe verschieben") : text);
}

void RecogEdits::setToneAlter(RecogSel& sel, int alter)
{
    if (!canSetToneAlter(sel))
        return;
    QVector<QVector<RecogTone>> tones = m_doc->result().tones;
    for (const RecogSelTone& t : sel.selTones) {
        if (!t.isValid(*m_doc))
            continue;
        RecogTone& tone = tones[t.voice][t.index];
        // Tones that need no accidental in the key keep their value, so a mixed selection can be
        // edited as a whole.
        if (m_doc->result().needsAccidental(tone.pitch))
            tone.alter = alter;
    }
    runTones(sel, tones, sel,
             alter == 1 ? tr("Notation als Erhöhung") : tr("Notation als Erniedrigung"));
}
