/*
 * Writes changed beat inputs into the document, recognises the beats again and brings tones,
 * harmonies and selection into line with them. A full apply starts from the lists saved in the
 * constructor, not from the document's current ones, so undo and redo can alternate without
 * conversions adding up. Positions are converted from the old table m_beats to the newly
 * recognised one, so recognition has to come first. The operation must be constructed before the
 * beat table is altered.
 */
#include "edit/RecogOpBeatTabDrag.h"

#include "document/RecogDoc.h"

#include <QMutexLocker>

#include <algorithm>
#include <vector>

namespace {

// Carries rhythm positions from one beat table into another: the distinct
// positions are collected, converted once in ascending order and looked up.
class BeatTabDragCarrier
{
public:
    // Holds references, so both tables must outlive the carrier. The order of calls is add,
    // convert, map.
    BeatTabDragCarrier(const BeatTable& from, const BeatTable& to) : m_from(from), m_to(to) {}

    void add(CFraction p) { m_in.push_back(p); }

    void convert()
    {
        std::sort(m_in.begin(), m_in.end());
        // Equality is tested through < alone, the same order that the lookup in map uses. Adding
        // 1/2, 1/4, 1/2 leaves 1/4, 1/2.
        m_in.erase(std::unique(m_in.begin(), m_in.end(),
                               [](CFraction a, CFraction b) { return !(a < b) && !(b < a); }),
                   m_in.end());
        m_out = transferRhythmTimes(m_from, m_to, m_in);
    }

    CFraction map(CFraction p) const
    {
        const auto it = std::lower_bound(m_in.begin(), m_in.end(), p);
        // A position that was not added comes back unchanged. For the others m_out is read at the
        // same index, so it must be as long as m_in.
        if (it == m_in.end() || p < *it)
            return p;
        return m_out[size_t(it - m_in.begin())];
    }

private:
    const BeatTable& m_from;
    const BeatTable& m_to;
    std::vector<CFraction> m_in;
    std::vector<CFraction> m_out;
};

// Carries the begin and end positions of every item (tones, harmonies).
template <typename T>
void beatTabDragCarry(const BeatTable& from, const BeatTable& to, QVector<T>& items, CFraction T::*begin,
                      CFraction T::*end)
{
    BeatTabDragCarrier carrier(from, to);
    for (const T& item : qAsConst(items)) {
        carrier.add(item.*begin);
        carrier.add(item.*end);
    }
    carrier.convert();
    for (T& item : items) {
        item.*begin = carrier.map(item.*begin);
        item.*end = carrier.map(item.*end);
    }
}

} // namespace

RecogOpBeatTabDrag::RecogOpBeatTabDrag(RecogDoc* doc, const RecogSel& selBefore)
    : RecogOp(doc, selBefore)
    , m_beats(doc->beatTable())
    , m_tones(doc->result().tones)
    , m_harmonies(doc->harmonies().harmonies)
    , m_selAfterGiven(selBefore)
{
    m_before.musicTime = m_beats.musicTime;
    m_before.minTempo = m_beats.minTempo;
    m_before.maxTempo = m_beats.maxTempo;
    m_before.markers = m_beats.markers;
    m_after = m_before;
    m_selAfter = selBefore;
}

// Parts not given keep the value from the last call, not the state before, so they can be set one
// by one.
bool RecogOpBeatTabDrag::setNew(const CMusicTime* musicTime, int minTempo, int maxTempo,
                                const QVector<BeatMarker>* markers, const RecogSel* selAfter)
{
    if (musicTime)
        m_after.musicTime = *musicTime;
    if (minTempo != -1)
        m_after.minTempo = minTempo;
    if (maxTempo != -1)
        m_after.maxTempo = maxTempo;
    if (markers)
        m_after.markers = *markers;
    if (selAfter) {
        m_selAfterGiven = *selAfter;
        m_selAfter = *selAfter;
    }
    return m_after.musicTime != m_before.musicTime || m_after.minTempo != m_before.minTempo ||
           m_after.maxTempo != m_before.maxTempo || m_after.markers != m_before.markers;
}

void RecogOpBeatTabDrag::write(const State& s)
{
    BeatTable& beats = m_doc->beatTable();
    beats.musicTime = s.musicTime;
    beats.minTempo = s.minTempo;
    beats.maxTempo = s.maxTempo;
    beats.markers = s.markers;
}

void RecogOpBeatTabDrag::apply(bool redo)
{
    write(redo ? m_after : m_before);
    // Tones and harmonies fit the marks again once apply has run with dragging off.
    if (m_dragging)
        return;
    {
        QMutexLocker soundLock(m_doc->soundLock());
        QMutexLocker resultLock(m_doc->resultLock());
        BeatTable& beats = m_doc->beatTable();
        // Runs on undo as well: write has put back the inputs, and the beats are derived from them
        // anew.
        beats.recogBeats(&m_doc->toneAreaData(), &m_doc->onsetValues(), m_doc->recogMethod(),
                         m_doc->contentInfo().instrSet());
        RecogResult& result = m_doc->result();
        result.invalidateSegmentRhythm();
        result.tones = m_tones;
        if (redo)
            carryVoices();
        result.updateIndices(-1, true, true);
        result.calcScorePositions(-1, beats);
    }
    RecogHarmonies& harmonies = m_doc->harmonies();
    harmonies.harmonies = m_harmonies;
    if (redo) {
        // With recognition off the list is kept and carried over; with it on the list is emptied,
        // since it belonged to the old beats.
        if (!harmonies.params.active)
            beatTabDragCarry(m_beats, m_doc->beatTable(), harmonies.harmonies, &RecogHarmony::begin,
                             &RecogHarmony::end);
        else
            harmonies.harmonies.clear();
    }
    harmonies.resort();
    m_doc->recalcVoiceChords();
    if (redo) {
        // Starts from the position as given, so a second redo doesn't convert an already converted
        // one. Invalid entries are dropped last, when tones and harmonies are in their new state.
        BeatTabDragCarrier carrier(m_beats, m_doc->beatTable());
        carrier.add(m_selAfterGiven.position);
        carrier.convert();
        m_selAfter = m_selAfterGiven;
        m_selAfter.position = carrier.map(m_selAfterGiven.position);
        m_selAfter.removeInvalid(*m_doc);
    }
}

// Needs the old tones back in the result and the new beats recognised; apply calls it while
// holding both locks. Active ensemble and singing voices get a new rhythm, other active voices are
// emptied, and inactive ones have their begin and end converted.
void RecogOpBeatTabDrag::carryVoices()
{
    RecogResult& result = m_doc->result();
    const VoiceTable& voices = m_doc->voiceTable();
    const QVector<VoiceValues>& values = voices.voiceValues();
    for (int v = 0; v < values.size() && v < result.tones.size(); ++v) {
        const VoiceValues& voice = values[v];
        QVector<RecogTone>& tones = result.tones[v];
        if (voice.active && (voice.type == VoiceValues::Ensemble || voice.type == VoiceValues::Singing)) {
            result.updateIndices(v, true, false);
            result.calcRhythm(v, &m_doc->onsetValues(), m_doc->beatTable(), voices, m_doc->recogMethod(),
                              m_doc->instrPool() == 1);
        } else if (voice.active) {
            tones.clear();
        } else {
            beatTabDragCarry(m_beats, m_doc->beatTable(), tones, &RecogTone::rhythmBegin, &RecogTone::rhythmEnd);
        }
    }
}
