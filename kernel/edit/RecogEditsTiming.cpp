/*
 * Changes when tones sound, how long they last and how strongly they are struck. Rhythm times are
 * positions in the score's beat grid, while sample positions lie in the recording; the beat table
 * links the two, and flags let the caller decide whether the other side follows. Typed expressions
 * are evaluated once per tone with x standing for that tone's current value, and the results are
 * limited before they are stored. All changes go to a local copy, so an expression that fails on a
 * later tone leaves the document as it was.
 */
#include "edit/RecogEdits.h"

#include "document/RecogDoc.h"
#include "edit/RecogSel.h"
#include "edit/ToneExpression.h"
#include "export/TimeSlotTable.h"
#include "music/RhythmRaster.h"

#include <algorithm>
#include <cmath>

namespace {

// The least duration that a typed duration can produce.
const CFraction RecogEditsTiming_shortest(1, 48);

// The run start of every selected tone (the run its rhythm begin lies in),
// or the tone's own begin when the begin lies in no run: a tone of no length
// marks nothing.
QVector<CFraction> RecogEditsTiming_runStarts(const RecogSel& sel, const QVector<QVector<RecogTone>>& tones)
{
    // The list entries serve only as marks: a slot is covered when its list is not empty. All
    // tones must be marked before the runs are read, since a later tone can close the gap between
    // two earlier ones. The tones are indexed without a check, so the selection must hold valid
    // ones only.
    TimeSlotTable table;
    for (const RecogSelTone& t : sel.selTones) {
        const RecogTone& tone = tones[t.voice][t.index];
        if (!(tone.rhythmBegin < tone.rhythmEnd))
            continue;
        const int a = table.slotAt(tone.rhythmBegin);
        const int b = table.slotAt(tone.rhythmEnd);
        for (int s = a; s < b; ++s) {
            if (table.lists[s].isEmpty())
                table.lists[s].append(1);
        }
    }
    // Start of the run of every slot (-1 for an unmarked slot).
    QVector<int> runStart(table.size(), -1);
    for (int s = 0; s < table.size(); ++s) {
        if (table.lists[s].isEmpty())
            continue;
        // A covered slot inherits the start of the covered slot before it, so tones that merely
        // touch form one run. Tones 0 to 1/4, 1/4 to 1/2 and 3/4 to 1 give the starts 0, 0 and
        // 3/4.
        runStart[s] = s > 0 && runStart[s - 1] >= 0 ? runStart[s - 1] : s;
    }
    QVector<CFraction> starts;
    for (const RecogSelTone& t : sel.selTones) {
        const CFraction begin = tones[t.voice][t.index].rhythmBegin;
        // The last slot starting at or before the tone's begin, or -1 when the begin lies before
        // all slots. One start is appended per selected tone, in selection order, which
        // scaleToneDurations relies on.
        const int slot = int(std::upper_bound(table.times.cbegin(), table.times.cend(), begin) - table.times.cbegin()) - 1;
        starts.append(slot >= 0 && runStart[slot] >= 0 ? table.times[runStart[slot]] : begin);
    }
    return starts;
}

// The selected tones that name tones of the lists.
RecogSel RecogEditsTiming_validOnly(const RecogSel& sel, const RecogDoc& doc)
{
    RecogSel valid = sel;
    valid.removeInvalid(doc);
    // Written back so that the cursor is the caller's, whatever the removal did to it.
    valid.anchorVoice = sel.anchorVoice;
    valid.position = sel.position;
    return valid;
}

} // namespace

// The position in after must still be the old cursor on entry. With tones from 0 to 3/4, a cursor
// at 1 moves to 3/4; with tones from 0 to 1, a cursor at 1/2 is a tie and moves to 0.
void RecogEdits::moveCursorToTones(RecogSel& after, const QVector<QVector<RecogTone>>& tones)
{
    const CFraction lo = after.minToneBeginR(tones);
    const CFraction hi = after.maxToneEndR(tones);
    after.position = (hi - after.position).abs() < (lo - after.position).abs() ? hi : lo;
}

void RecogEdits::quantTones(RecogSel& sel)
{
    if (!canEditTones(sel))
        return;
    // Only the selected tones that still exist are recomputed from the beat table; the lists keep
    // their order, so the selection stays as it is.
    QVector<QVector<RecogTone>> tones = m_doc->result().tones;
    for (const RecogSelTone& t : sel.selTones) {
        if (t.isValid(*m_doc))
            tones[t.voice][t.index].updateSamples(m_doc->beatTable());
    }
    runTones(sel, tones, sel, tr("Töne quantisieren"));
}

// Works on the whole document, not on the selection: in active voices, each tone that differs from
// the score takes over its score times, and these tones become the new selection.
void RecogEdits::alignToneBoxes(RecogSel& sel, bool moveSamples)
{
    if (!canAlignToneBoxes())
        return;
    const QVector<VoiceValues>& values = m_doc->voiceTable().voiceValues();
    QVector<RecogSelTone> list;
    for (const RecogSelTone& t : m_doc->result().tonesDifferingFromScore()) {
        if (t.voice < values.size() && values[t.voice].active && t.isValid(*m_doc))
            list.append(t);
    }
    QVector<QVector<RecogTone>> tones = m_doc->result().tones;
    for (const RecogSelTone& t : list) {
        RecogTone& tone = tones[t.voice][t.index];
        // The rhythm times are set before the samples are updated, so that the samples are
        // computed for the new times.
        tone.rhythmBegin = tone.quantBegin;
        tone.rhythmEnd = tone.quantEnd;
        if (moveSamples)
            tone.updateSamples(m_doc->beatTable());
    }
    RecogSel after = sel;
    // Sorted because the deleting and moving steps walk a selection backwards and need ascending
    // indices. The list is empty when the differing tones all lie in inactive voices; the old
    // selection is then cleared.
    std::sort(list.begin(), list.end());
    after.setTones(list);
    if (list.isEmpty())
        after.selTones.clear();
    after.snapAnchor(*m_doc);
    runTones(sel, tones, after, tr("Tonkästchen angleichen"));
}

void RecogEdits::scaleToneDurations(RecogSel& sel, CFraction factor, bool fromRunStart, bool moveSamples,
                                    const QString& text)
{
    if (!canEditTones(sel))
        return;
    const RecogSel valid = RecogEditsTiming_validOnly(sel, *m_doc);
    QVector<QVector<RecogTone>> tones = m_doc->result().tones;
    // The starts are taken from the unscaled tones. Computing them inside the loop would mix old
    // and new times.
    const QVector<CFraction> starts = RecogEditsTiming_runStarts(valid, tones);
    for (int i = 0; i < valid.selTones.size(); ++i) {
        const RecogSelTone& t = valid.selTones[i];
        RecogTone& tone = tones[t.voice][t.index];
        // Scaling from the run start also moves the begins, so a passage keeps its proportions:
        // with start 0 and factor 2, a tone from 1/4 to 1/2 becomes 1/2 to 1. Otherwise each begin
        // stays and the same tone becomes 1/4 to 3/4, which may overlap its neighbour.
        if (fromRunStart) {
            const CFraction s = starts[i];
            tone.rhythmBegin = s + (tone.rhythmBegin - s) * factor;
            tone.rhythmEnd = s + (tone.rhythmEnd - s) * factor;
        } else {
            tone.rhythmEnd = tone.rhythmBegin + (tone.rhythmEnd - tone.rhythmBegin) * factor;
        }
        if (moveSamples)
            tone.updateSamples(m_doc->beatTable());
    }
    RecogSel after = sel;
    moveCursorToTones(after, tones);
    runTones(sel, tones, after, text.isEmpty() ? tr("Tondauer skalieren") : text);
}

bool RecogEdits::setToneDurationExpr(RecogSel& sel, const QString& expression, bool moveSamples)
{
    if (!canEditTones(sel))
        return false;
    // A typed duration never passes the length of the piece: a huge value
    // would fill millions of bars with rests.
    const double longest = std::max(m_doc->voiceChords().scoreEnd, RecogEditsTiming_shortest).toDouble();
    QVector<QVector<RecogTone>> tones = m_doc->result().tones;
    for (const RecogSelTone& t : sel.selTones) {
        if (!t.isValid(*m_doc))
            continue;
        RecogTone& tone = tones[t.voice][t.index];
        // The parentheses keep a fraction together inside the expression. For a duration written
        // 3/4, the input 1/x becomes 1/(3/4) and not 1/3/4.
        const QString value = QLatin1Char('(') + (tone.rhythmEnd - tone.rhythmBegin).toString(false) + QLatin1Char(')');
        double result = 0.0;
        if (!ToneExpression::evaluate(substituteX(expression, value), result))
            return false;
        // The limits cannot cross, because longest is at least the shortest duration. The lower
        // limit is applied again after the conversion, since the fraction found for the double may
        // be slightly smaller.
        result = std::clamp(result, RecogEditsTiming_shortest.toDouble(), longest);
        CFraction d = CFraction::fromDouble(result);
        d = std::max(d, RecogEditsTiming_shortest);
        tone.rhythmEnd = tone.rhythmBegin + d;
        if (moveSamples)
            tone.updateSamples(m_doc->beatTable());
    }
    RecogSel after = sel;
    moveCursorToTones(after, tones);
    runTones(sel, tones, after, tr("Tondauer %1").arg(expression));
    return true;
}

bool RecogEdits::setToneTimesExpr(RecogSel& sel, const QString& beginExpression, const QString& durationExpression,
                                  bool updateRhythm, const RhythmRaster& raster)
{
    if (!canEditTones(sel))
        return false;
    // With nothing typed there is nothing to do, which counts as success and files no step.
    if (beginExpression.isEmpty() && durationExpression.isEmpty())
        return true;
    const int count = m_doc->sampleCount();
    // Typed seconds are limited as doubles (beyond the end of the recording,
    // which the sample conversion clamps further) before they become sample
    // indices.
    const double latest = m_doc->duration() * 2.0 + 1.0;
    QVector<QVector<RecogTone>> tones = m_doc->result().tones;
    for (const RecogSelTone& t : sel.selTones) {
        if (!t.isValid(*m_doc))
            continue;
        RecogTone& tone = tones[t.voice][t.index];
        // Begin and length start from the tone's present samples, so an empty expression keeps its
        // value. In both expressions x is in seconds and is a plain decimal number, which needs no
        // parentheses.
        double begin = m_doc->sampleToTime(tone.beginSample);
        double length = m_doc->sampleToTime(tone.endSample - tone.beginSample);
        if (!beginExpression.isEmpty()
            && !ToneExpression::evaluate(substituteX(beginExpression, QString::number(begin, 'f', 6)), begin))
            return false;
        if (!durationExpression.isEmpty()
            && !ToneExpression::evaluate(substituteX(durationExpression, QString::number(length, 'f', 6)), length))
            return false;
        begin = std::clamp(begin, 0.0, latest);
        length = std::clamp(length, 0.0, latest);
        int b = m_doc->timeToSample(begin);
        int e = b + m_doc->timeToSample(length);
        // The lower limits are applied last and therefore win: the tone lasts at least one sample.
        // With 1000 samples, a begin of 999 and a length of 0 give 999 to 1000.
        b = std::max(0, std::min(b, count - 1));
        e = std::max(std::min(e, count), b + 1);
        tone.beginSample = b;
        tone.endSample = e;
        if (updateRhythm)
            tone.updateRhythmT(m_doc->beatTable(), raster, false);
    }
    RecogSel after = sel;
    // The cursor follows rhythm times, so it moves only when those were updated.
    if (updateRhythm)
        moveCursorToTones(after, tones);
    const QString text = !beginExpression.isEmpty() ? tr("Tonbeginn %1").arg(beginExpression)
                                                     : tr("Tondauer %1").arg(durationExpression);
    runTones(sel, tones, after, text);
    return true;
}

bool RecogEdits::setToneVelocityExpr(RecogSel& sel, const QString& expression)
{
    if (!canEditTones(sel))
        return false;
    QVector<QVector<RecogTone>> tones = m_doc->result().tones;
    for (const RecogSelTone& t : sel.selTones) {
        if (!t.isValid(*m_doc))
            continue;
        RecogTone& tone = tones[t.voice][t.index];
        double result = 0.0;
        // A relative input keeps the differences between tones: x/2 turns 100 and 60 into 50 and
        // 30. The result is limited before rounding, so x*2 on 100 gives 127.
        if (!ToneExpression::evaluate(substituteX(expression, QString::number(tone.velocity)), result))
            return false;
        tone.velocity = int(std::round(std::clamp(result, 1.0, 127.0)));
    }
    runTones(sel, tones, sel, tr("Tonanschlag %1").arg(expression));
    return true;
}
