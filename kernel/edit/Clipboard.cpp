/*
 * Copies the selected tones or harmonies of a document into the clipboard's own lists, with times
 * counted from the earliest selected begin so that they fit any place in a target. The selection
 * holds only references and list indexes, so the data is looked up in the document at copy time
 * and invalid references are skipped. Either copy sets the content kind and ends with si_changed;
 * a selection of the other sort changes nothing.
 */
#include "edit/Clipboard.h"

#include "document/RecogDoc.h"
#include "edit/RecogSel.h"

#include <algorithm>

Clipboard::Clipboard(QPointer<Clipboard>* owner)
    : QObject(nullptr)
{
    if (owner)
        *owner = this;
}

Clipboard::~Clipboard() = default;

void Clipboard::copyTones(const RecogDoc& doc, const RecogSel& sel)
{
    if (!sel.isTones())
        return;
    m_contentKind = ContentTones;
    const VoiceTable& table = doc.voiceTable();
    const QVector<QVector<RecogTone>>& tones = doc.result().tones;

    // Clipboard voice of every document voice that holds a selected tone.
    QVector<int> clipVoice(tones.size(), -1);
    for (const RecogSelTone& t : sel.selTones) {
        if (t.isValid(doc))
            clipVoice[t.voice] = 0;
    }
    m_voiceCount = 0;
    m_staffNames.clear();
    m_voiceInStaff.clear();
    // The marked voices get consecutive numbers in document order, whatever the order of the
    // selection: tones selected in voices 3 and 1 of four give {-1, 0, -1, 1}. The staff lists
    // grow in the same order and share this index.
    for (int v = 0; v < clipVoice.size(); ++v) {
        if (clipVoice[v] < 0)
            continue;
        clipVoice[v] = m_voiceCount++;
        int staff = 0;
        int n = 0;
        table.staffOfVoice(v, staff, n);
        m_staffNames.append(table.staffDescrs().value(staff));
        m_voiceInStaff.append(n);
    }

    const CFraction base = sel.minToneBeginR(doc);
    const double baseD = base.toDouble();
    const BeatTable& beats = doc.beatTable();
    m_tones = QVector<QVector<ClipboardTone>>(m_voiceCount);
    for (const RecogSelTone& t : sel.selTones) {
        if (!t.isValid(doc))
            continue;
        const RecogTone& tone = t.tone(doc);
        ClipboardTone c;
        c.pitch = tone.pitch;
        c.velocity = tone.velocity;
        c.alter = tone.alter;
        c.rhythmBegin = tone.rhythmBegin - base;
        c.rhythmEnd = tone.rhythmEnd - base;
        // The clamp to 0 works on the absolute time, so the relative value can still be negative,
        // down to -baseD.
        c.sampleBeginRhythm = std::max(0.0, beats.timeToRhythmT(doc.sampleToTime(tone.beginSample))) - baseD;
        c.sampleEndRhythm = std::max(0.0, beats.timeToRhythmT(doc.sampleToTime(tone.endSample))) - baseD;
        c.sampleEndRhythm = std::max(c.sampleEndRhythm, c.sampleBeginRhythm + 1.0 / 48.0);
        m_tones[clipVoice[t.voice]].append(c);
    }
    emit si_changed();
}

void Clipboard::copyHarmonies(const RecogDoc& doc, const RecogSel& sel)
{
    if (!sel.isHarmonies())
        return;
    m_contentKind = ContentHarmonies;
    const CFraction base = sel.minHarmonyBegin(doc);
    const QVector<RecogHarmony>& list = doc.harmonies().harmonies;
    m_harmonies.clear();
    for (int i : sel.harmonies) {
        if (i < 0 || i >= list.size())
            continue;
        RecogHarmony h = list[i];
        h.begin = h.begin - base;
        h.end = h.end - base;
        m_harmonies.append(h);
    }
    emit si_changed();
}
