/*
 * Assigns each tone a stripe in its semitone row by walking through the interval indexes step by
 * step. update runs the same computation for sample positions and for rhythm positions, and lookup
 * reads the two results. Within a run, tones enter a group of their pitch when they start, and the
 * group gets its stripe count once none of its members sounds any more. The results hold tone
 * indexes, so they are valid only until the tone lists change and update runs again.
 */
#include "views/ToneStripeLayout.h"

#include "document/IntervalIndex.h"
#include "document/RecogDoc.h"
#include "views/RecogView.h"

#include <QSet>

#include <algorithm>
#include <type_traits>

namespace {

// A sounding tone: its voice and index, packed for the per-pitch lists.
struct Sounding
{
    int voice;
    int tone;
};

// The cast through quint32 keeps a negative tone index from spreading its sign into the upper
// half, which holds the voice.
inline qint64 key(int voice, int tone)
{
    return (qint64(voice) << 32) | quint32(tone);
}

} // namespace

ToneStripeLayout::ToneStripeLayout(RecogView* view)
    : m_view(view)
{
}

ToneStripe ToneStripeLayout::lookup(const QVector<QVector<ToneStripe>>& stripes, int voice, int tone)
{
    if (voice < 0 || voice >= stripes.size() || tone < 0 || tone >= stripes.at(voice).size())
        return ToneStripe();
    return stripes.at(voice).at(tone);
}

void ToneStripeLayout::update()
{
    // Both runs use the same working lists, so they must follow each other; each run empties the
    // lists before it starts.
    computeStripes<int>(false, m_sampleStripes);
    computeStripes<double>(true, m_rhythmStripes);
}

// Example for one pitch: A sounds from 0 to 10, B from 5 to 15, C from 12 to 20. A takes stripe 0
// and B stripe 1; when C starts only B still sounds, so C takes stripe 0 again. All three get
// count 2, although A and C never meet, because B links them.
template <typename Key>
void ToneStripeLayout::computeStripes(bool rhythm, QVector<QVector<ToneStripe>>& stripes)
{
    const RecogDoc* doc = m_view->recogDoc();
    const auto& tones = doc->result().tones;
    const int voiceCount = doc->voiceTable().voiceCount();
    stripes.resize(voiceCount);
    for (int v = 0; v < voiceCount; ++v) {
        const int n = v < tones.size() ? tones.at(v).size() : 0;
        // Each tone is reset to the full row, and one that takes no part below keeps that.
        stripes[v].fill(ToneStripe(), n);
    }

    const RecogViewSettings settings = m_view->viewSettings();
    const RecogSel sel = m_view->selection();
    const bool shownMode = m_view->isRecogDisplayMode() && settings.showTones;
    QVector<bool> shown(voiceCount);
    for (int v = 0; v < voiceCount; ++v)
        shown[v] = shownMode && settings.voiceSel.contains(v, sel.anchorVoice);
    // Selected and lit tones take part even when their voice is not shown.
    QSet<qint64> extra;
    if (sel.isTones()) {
        for (const RecogSelTone& t : sel.selTones)
            extra.insert(key(t.voice, t.index));
    }
    for (const RecogSelTone& t : m_view->lightingTones())
        extra.insert(key(t.voice, t.index));
    const auto takesPart = [&](int v, int i) { return shown.at(v) || extra.contains(key(v, i)); };

    std::vector<const IntervalIndex<Key>*> indexes;
    for (int v = 0; v < voiceCount; ++v) {
        if constexpr (std::is_same<Key, double>::value) {
            // Stopping here instead of skipping keeps the position in indexes equal to the voice
            // number, which the walk below relies on.
            if (v >= doc->result().rhythmIndex.size())
                break;
            indexes.push_back(&doc->result().rhythmIndex.at(v));
        } else {
            if (v >= doc->result().sampleIndex.size())
                break;
            indexes.push_back(&doc->result().sampleIndex.at(v));
        }
    }
    Q_UNUSED(rhythm);

    const int lowest = doc->minPitch();
    // One slot per semitone, both ends included: 21 to 108 gives 88. A reversed range gives none.
    const int pitchSlots = std::max(0, doc->maxPitch() - lowest + 1);
    m_active.resize(pitchSlots);
    m_group.resize(pitchSlots);
    m_still.resize(pitchSlots);
    for (int p = 0; p < pitchSlots; ++p) {
        m_active[p].clear();
        m_group[p].clear();
        m_still[p].clear();
    }
    QVector<int> open;
    QVector<int> filled;
    QVector<Sounding> sounding;
    QVector<bool> used;
    const auto slotOf = [&](int v, int i) { return tones.at(v).at(i).pitch - lowest; };
    const auto stripeOf = [&](int packed) -> ToneStripe& { return stripes[packed >> 20][packed & 0xFFFFF]; };
    // The lower 20 bits hold the tone index, so a voice may have at most 1048576 tones before the
    // packed value runs into the voice number.
    const auto pack = [](int v, int i) { return (v << 20) | i; };

    IntervalIndexWalk<Key> walk(indexes);
    if (walk.finished)
        return;
    for (;;) {
        // a. the tones sounding at this step
        sounding.clear();
        for (size_t v = 0; v < walk.indices.size(); ++v) {
            const std::vector<int>* bucket = walk.bucket(v);
            if (!bucket)
                continue;
            for (int i : *bucket) {
                if (i < 0 || i >= tones.at(int(v)).size() || !takesPart(int(v), i))
                    continue;
                const int slot = slotOf(int(v), i);
                if (slot < 0 || slot >= pitchSlots)
                    continue;
                sounding.append({ int(v), i });
            }
        }
        // b. active lists per pitch (only the rows filled at the step before
        // hold anything to clear)
        for (int p : qAsConst(filled))
            m_active[p].clear();
        filled.clear();
        for (const Sounding& s : qAsConst(sounding)) {
            QVector<int>& active = m_active[slotOf(s.voice, s.tone)];
            if (active.isEmpty())
                filled.append(slotOf(s.voice, s.tone));
            active.append(pack(s.voice, s.tone));
        }
        // c., d. still members; close groups without any
        for (int k = open.size() - 1; k >= 0; --k) {
            // Going from the back keeps the positions still to be visited valid when
            // open.remove(k) takes one out.
            const int p = open.at(k);
            QVector<int>& still = m_still[p];
            still.clear();
            for (int m : qAsConst(m_group[p])) {
                if (m_active[p].contains(m))
                    still.append(m);
            }
            if (!still.isEmpty())
                continue;
            // No member sounds on, so the highest stripe used is final. Members that ended earlier
            // are still in the group and receive the count too.
            int count = 0;
            for (int m : qAsConst(m_group[p]))
                count = std::max(count, stripeOf(m).index + 1);
            for (int m : qAsConst(m_group[p]))
                stripeOf(m).count = count;
            m_group[p].clear();
            open.remove(k);
        }
        // e. place the new tones
        for (const Sounding& s : qAsConst(sounding)) {
            const int p = slotOf(s.voice, s.tone);
            const int m = pack(s.voice, s.tone);
            // A tone that goes on from the step before keeps its stripe.
            if (m_still[p].contains(m))
                continue;
            used.fill(false, 0);
            for (int o : qAsConst(m_still[p])) {
                const int idx = stripeOf(o).index;
                if (idx >= used.size())
                    used.resize(idx + 1);
                used[idx] = true;
            }
            // The first gap is taken: with stripes 0 and 2 in use the new tone gets 1, with 0 and
            // 1 in use it gets 2.
            int index = used.indexOf(false);
            if (index < 0)
                index = used.size();
            stripeOf(m).index = index;
            m_group[p].append(m);
            // Added at once, so that another tone starting in the same step finds this stripe
            // taken.
            m_still[p].append(m);
            if (!open.contains(p))
                open.append(p);
        }
        walk.advance();
        if (walk.finished)
            break;
    }
    // Groups still open at the end (tones reaching past the last bound).
    for (int p : qAsConst(open)) {
        int count = 0;
        for (int m : qAsConst(m_group[p]))
            count = std::max(count, stripeOf(m).index + 1);
        for (int m : qAsConst(m_group[p]))
            stripeOf(m).count = count;
        m_group[p].clear();
        m_still[p].clear();
    }
}
