/*
 * Turns edits of harmonies, beat marks and the voice table into undoable operations. The harmony
 * and mark methods copy the document's list, change the copy at the indices held by the selection
 * and pass it to runHarmonies or runMarkers. setRecordedBeats and setVoiceTable build their
 * operation themselves and hand it to the editor, copying the selection for undo before they alter
 * the caller's. Selected indices are checked against the list size first, so stale ones are
 * skipped.
 */
#include "edit/RecogEdits.h"

#include "document/RecogDoc.h"
#include "document/VoiceTable.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpBeatTabDrag.h"
#include "edit/RecogOpVoiceTab.h"
#include "edit/RecogSel.h"
#include "recog/BeatRecog3.h"
#include "tools/Err.h"

#include <algorithm>
#include <cmath>
#include <vector>

// --- Harmonies -----------------------------------------------------------

void RecogEdits::deleteHarmonies(RecogSel& sel, const QString& text)
{
    if (!canEditHarmonies(sel))
        return;
    QVector<RecogHarmony> harmonies = m_doc->harmonies().harmonies;
    RecogSel after = sel;
    after.position = sel.minHarmonyBegin(*m_doc);
    // Goes from the back so that a removal doesn't shift the indices still to come; this needs
    // sel.harmonies in ascending order. With {1, 3}, entry 3 goes first and entry 1 is still in
    // its place.
    for (int i = sel.harmonies.size() - 1; i >= 0; --i) {
        const int h = sel.harmonies[i];
        if (h >= 0 && h < harmonies.size())
            harmonies.removeAt(h);
    }
    after.clear();
    runHarmonies(sel, harmonies, after, text.isEmpty() ? tr("Harmonien löschen") : text);
}

void RecogEdits::setHarmonyChord(RecogSel& sel, const CChord& chord)
{
    if (!canEditHarmonies(sel))
        return;
    QVector<RecogHarmony> harmonies = m_doc->harmonies().harmonies;
    for (int h : sel.harmonies) {
        if (h >= 0 && h < harmonies.size())
            harmonies[h].chord = chord;
    }
    runHarmonies(sel, harmonies, sel, tr("Harmonie(n) bearbeiten"));
}

void RecogEdits::recogSelHarmonies(RecogSel& sel)
{
    if (!canEditHarmonies(sel))
        return;
    QVector<RecogHarmony> harmonies = m_doc->harmonies().harmonies;
    // Works on one harmony at a time within its own begin and end. The list keeps its length, so
    // sel also serves as the selection afterwards.
    for (int h : sel.harmonies) {
        if (h >= 0 && h < harmonies.size())
            m_doc->recogHarmonies(harmonies[h].begin, harmonies[h].end, harmonies[h].chord);
    }
    runHarmonies(sel, harmonies, sel, tr("Harmonien aus Tonteppich erkennen"));
}

// --- Beat markers --------------------------------------------------------

void RecogEdits::deleteBeatMarkers(RecogSel& sel)
{
    QVector<BeatMarker> markers = m_doc->beatTable().markers;
    if (sel.isBeats()) {
        for (int i = sel.beats.size() - 1; i >= 0; --i) {
            const int m = sel.beats[i];
            if (m >= 0 && m < markers.size())
                markers.removeAt(m);
        }
    }
    RecogSel after = sel;
    after.clear();
    runMarkers(sel, markers, &after, tr("Schlagmarke(n) löschen"));
}

void RecogEdits::setBeatMarkerType(RecogSel& sel, int type)
{
    QVector<BeatMarker> markers = m_doc->beatTable().markers;
    if (sel.isBeats()) {
        for (int m : sel.beats) {
            if (m >= 0 && m < markers.size())
                markers[m].type = type;
        }
    }
    // A change of type moves no mark, so the selected indices stay right and no selection after is
    // given.
    runMarkers(sel, markers, nullptr, tr("Schlagmarke (Eigenschaften)"));
}

// Clears the old marks around the taps, tracks the beats with the tap windows entered in Bc, and
// sets a mark at each bar start found inside a window. barTimes must be ascending, since its first
// and last entries bound the range.
bool RecogEdits::setRecordedBeats(RecogSel& sel, const QVector<double>& barTimes, double windowScale)
{
    if (barTimes.isEmpty())
        ERR(QStringLiteral("RecogEdits::setRecordedBeats - Invalid beat-times vector length"));
    const BeatTable& beats = m_doc->beatTable();
    const int count = std::max(1, int(beats.sampleCount));
    const int taps = barTimes.size();
    std::vector<int> p(size_t(taps), 0);
    for (int i = 0; i < taps; ++i)
        p[size_t(i)] = std::min(m_doc->timeToSample(barTimes[i]), count - 1);
    // Half the width of a tap window in ticks: windowScale 1 and a tickLength of 0.01 give 0.1 /
    // 0.01 = 10, so a tap at 100 covers 90 to 110. Clamping comes before rounding so that a huge
    // scale can't overflow the int.
    const double scaled = std::clamp(0.1 * windowScale / beats.tickLength, 0.0, double(count));
    const int w = int(std::round(scaled));
    // Being at least w, the margin makes the cleared range enclose the tap windows, so no old mark
    // is left inside one.
    const int margin = std::max(w, beats.minBarTicks());
    const int from = std::max(0, p.front() - margin);
    const int to = std::min(count - 1, p.back() + margin);

    QVector<BeatMarker> markers = beats.markers;
    markers.erase(std::remove_if(markers.begin(), markers.end(),
                                 [from, to](const BeatMarker& m) { return m.position >= from && m.position <= to; }),
                  markers.end());

    double trackTickLength = 0.03;
    BeatRecogParams params;
    std::vector<double> O;
    std::vector<double> D;
    std::vector<int> C;
    std::vector<int> Bc;
    beats.beatRecogInput(markers, &m_doc->toneAreaData(), &m_doc->onsetValues(), m_doc->recogMethod(),
                         m_doc->contentInfo().instrSet(), false, trackTickLength, params, O, D, C, Bc);
    // Must follow beatRecogInput, which is given params too, so that these bounds are the ones the
    // tracker sees.
    params.tempoMin = 50.0;
    params.tempoMax = 400.0;
    const int n = int(C.size());
    for (int t = from; t <= to && t < n; ++t) {
        if (C[size_t(t)] == -2)
            C[size_t(t)] = BeatRecog3::freeTick;
    }
    const auto windowOf = [&](int i, int& a, int& b) {
        a = std::max(0, p[size_t(i)] - w);
        b = std::min(count - 1, p[size_t(i)] + w);
    };
    for (int i = 0; i < taps; ++i) {
        int a = 0;
        int b = 0;
        windowOf(i, a, b);
        // Where windows overlap, the later tap wins: with w = 10, taps at 100 and 115 share 105 to
        // 110, and those ticks get index 1.
        for (int t = a; t <= b && t < int(Bc.size()); ++t)
            Bc[size_t(t)] = i;
    }

    int firstIndex = 0;
    std::vector<int> ticks;
    int state = 0;
    BeatRecog3::trackBeatEff(trackTickLength, params, O, D, C, Bc, firstIndex, ticks, &state);

    const int num = std::max(1, params.timeNum);
    QVector<int> added;
    for (size_t k = 0; k < ticks.size(); ++k) {
        const int tick = ticks[k];
        // Keeps bar starts: with firstIndex 2 and num 4, k = 2, 6, 10 pass. The taps stand for
        // bars, so beats in between get no mark.
        if (tick < 0 || (int(k) + firstIndex) % num != 0)
            continue;
        for (int i = 0; i < taps; ++i) {
            int a = 0;
            int b = 0;
            windowOf(i, a, b);
            if (tick < a || tick > b)
                continue;
            // Inserting here keeps the marks sorted by position, which the search for the next
            // tick relies on.
            const auto at = std::lower_bound(markers.begin(), markers.end(), tick,
                                             [](const BeatMarker& m, int s) { return m.position < s; });
            const int index = int(at - markers.begin());
            markers.insert(index, BeatMarker{tick, 0});
            // Indices noted earlier move up when the new mark lands at or before them: {3, 5} with
            // an insertion at 4 becomes {3, 6}, then 4 is added.
            for (int& j : added) {
                if (j >= index)
                    ++j;
            }
            added.append(index);
            break;
        }
    }
    std::sort(added.begin(), added.end());
    const RecogSel before = sel;
    RecogSel after = sel;
    after.setBeats(added);
    if (added.isEmpty())
        after.beats.clear();
    sel = after;
    // Must be built while the document still has the old beats, as the constructor takes the state
    // before from there. Null and -1 leave the time signature and tempo bounds alone.
    auto* op = new RecogOpBeatTabDrag(m_doc, before);
    const bool changed = op->setNew(nullptr, -1, -1, &markers, &after);
    m_doc->editor()->execOp(op, tr("Taktschläge klopfen"), changed, &sel);
    return state >= 1;
}

// --- Voice table ---------------------------------------------------------

void RecogEdits::setVoiceTable(RecogSel& sel, const VoiceTable& table, const QString& text, int instrValue)
{
    VoiceTable next = table;
    next.clampPitchRanges(m_doc->minPitch(), m_doc->maxPitch());
    const QVector<VoiceValues>& old = m_doc->voiceTable().voiceValues();
    QVector<VoiceValues>& values = next.voiceValues();
    // userData comes from the current voice at the same index, not from the passed table; voices
    // beyond the old count keep what the table brought.
    for (int v = 0; v < values.size() && v < old.size(); ++v)
        values[v].userData = old[v].userData;
    const RecogSel before = sel;
    sel.clear();
    const QVector<QVector<RecogTone>> tones(next.voiceCount());
    auto* op = new RecogOpVoiceTab(m_doc, before, sel, next.layoutXml(), values, tones, instrValue);
    m_doc->editor()->execOpChanged(op, text, &sel);
}
