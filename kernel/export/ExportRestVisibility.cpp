#include "export/ExportRestVisibility.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// The working data of one bar of a two-voice staff, kept between bars so the
// walk over a score allocates only while its bars grow.
//
// Union times are the start times of both voices' chords in the bar, once
// each, ascending, with the start of each voice's first chord after the bar;
// at each of them start0/start1 hold the index (relative to the bar) of the
// voice's chord starting there, or -1 when the voice has no time there. An
// index counts as "starting" a chord only inside 0 .. n-1 and as "ending" one
// (index - 1) only inside 1 .. n.
class ExportRestVisibility_Bar
{
public:
    void setup(const CFraction* times0, int n0, const CFraction* times1, int n1);
    void solve(std::vector<char>& visible0, std::vector<char>& visible1, ExportRestVisibility::Search search);

private:
    struct Lists
    {
        std::vector<char> visible0;
        std::vector<char> visible1;
        int count = 0;
    };

    bool starts0(int k) const { return m_start0[size_t(k)] >= 0 && m_start0[size_t(k)] < m_n0; }
    bool starts1(int k) const { return m_start1[size_t(k)] >= 0 && m_start1[size_t(k)] < m_n1; }
    bool ends0(int k) const { return m_start0[size_t(k)] >= 1 && m_start0[size_t(k)] <= m_n0; }
    bool ends1(int k) const { return m_start1[size_t(k)] >= 1 && m_start1[size_t(k)] <= m_n1; }
    // Something visible starts at union time k / ends there.
    bool visibleFrom(const std::vector<char>& v0, const std::vector<char>& v1, int k) const
    {
        return (starts0(k) && v0[size_t(m_start0[size_t(k)])]) || (starts1(k) && v1[size_t(m_start1[size_t(k)])]);
    }
    bool visibleBefore(const std::vector<char>& v0, const std::vector<char>& v1, int k) const
    {
        return (ends0(k) && v0[size_t(m_start0[size_t(k)] - 1)]) ||
               (ends1(k) && v1[size_t(m_start1[size_t(k)] - 1)]);
    }

    // The plain search: every branch on its own copies.
    void forwardCopies(Lists& s, int from) const;
    void backwardCopies(Lists& s, int from) const;

    // The pruned search on m_vis0/m_vis1 with an undo list; the first result
    // (depth first, the first voice's branch first) with the lowest count is
    // kept in m_best0/m_best1.
    void forwardPruned(int from, int count);
    void backwardPruned(int from, int count);
    void set(int voice, int index)
    {
        (voice == 0 ? m_vis0 : m_vis1)[size_t(index)] = 1;
        m_undo.push_back(voice == 0 ? index : ~index);
    }
    void rollback(size_t mark)
    {
        while (m_undo.size() > mark) {
            const int e = m_undo.back();
            m_undo.pop_back();
            if (e >= 0)
                m_vis0[size_t(e)] = 0;
            else
                m_vis1[size_t(~e)] = 0;
        }
    }

    int m_n0 = 0;
    int m_n1 = 0;
    int m_m = 0;
    std::vector<int> m_start0;
    std::vector<int> m_start1;
    std::vector<char> m_vis0;
    std::vector<char> m_vis1;
    std::vector<char> m_best0;
    std::vector<char> m_best1;
    std::vector<int> m_undo;
    int m_best = INT_MAX;
};

void ExportRestVisibility_Bar::setup(const CFraction* times0, int n0, const CFraction* times1, int n1)
{
    m_n0 = n0;
    m_n1 = n1;
    m_start0.clear();
    m_start1.clear();
    // Merge of the two ascending lists; a time a voice holds twice keeps its
    // later index.
    int i = 0;
    int j = 0;
    while (i <= n0 || j <= n1) {
        CFraction t = i <= n0 ? times0[i] : times1[j];
        if (i <= n0 && j <= n1 && times1[j] < t)
            t = times1[j];
        int s0 = -1;
        int s1 = -1;
        while (i <= n0 && times0[i] == t)
            s0 = i++;
        while (j <= n1 && times1[j] == t)
            s1 = j++;
        m_start0.push_back(s0);
        m_start1.push_back(s1);
    }
    m_m = int(m_start0.size());
}

void ExportRestVisibility_Bar::solve(std::vector<char>& visible0, std::vector<char>& visible1,
                                     ExportRestVisibility::Search search)
{
    if (search == ExportRestVisibility::Search::Exhaustive) {
        Lists s;
        s.visible0 = visible0;
        s.visible1 = visible1;
        forwardCopies(s, 0);
        visible0.swap(s.visible0);
        visible1.swap(s.visible1);
        return;
    }
    m_vis0.assign(visible0.begin(), visible0.end());
    m_vis1.assign(visible1.begin(), visible1.end());
    m_undo.clear();
    m_undo.reserve(size_t(m_n0 + m_n1 + 2));
    m_best = INT_MAX;
    forwardPruned(0, 0);
    visible0.assign(m_best0.begin(), m_best0.end());
    visible1.assign(m_best1.begin(), m_best1.end());
}

// Forward: at each union time (the bar end excluded) where something visible
// ended (not asked at the bar start) and nothing visible starts, the chord
// starting there becomes visible; where both voices start one, both choices
// are tried.
void ExportRestVisibility_Bar::forwardCopies(Lists& s, int from) const
{
    for (int k = from; k <= m_m - 2; ++k) {
        if (k > 0 && !visibleBefore(s.visible0, s.visible1, k))
            continue;
        if (visibleFrom(s.visible0, s.visible1, k))
            continue;
        if (starts0(k) && starts1(k)) {
            Lists a = s;
            a.visible0[size_t(m_start0[size_t(k)])] = 1;
            forwardCopies(a, k + 1);
            Lists b = s;
            b.visible1[size_t(m_start1[size_t(k)])] = 1;
            forwardCopies(b, k + 1);
            s = b.count < a.count ? std::move(b) : std::move(a);
            return;
        }
        if (starts0(k)) {
            s.visible0[size_t(m_start0[size_t(k)])] = 1;
            ++s.count;
        } else if (starts1(k)) {
            s.visible1[size_t(m_start1[size_t(k)])] = 1;
            ++s.count;
        }
    }
    backwardCopies(s, m_m - 1);
}

// Backward: at each union time (the bar start excluded) where something
// visible starts (not asked at the bar end) and nothing visible ends, the
// chord ending there becomes visible; where both voices end one, both
// choices are tried.
void ExportRestVisibility_Bar::backwardCopies(Lists& s, int from) const
{
    for (int n = from; n >= 1; --n) {
        if (n < m_m - 1 && !visibleFrom(s.visible0, s.visible1, n))
            continue;
        if (visibleBefore(s.visible0, s.visible1, n))
            continue;
        if (ends0(n) && ends1(n)) {
            Lists a = s;
            a.visible0[size_t(m_start0[size_t(n)] - 1)] = 1;
            backwardCopies(a, n - 1);
            Lists b = s;
            b.visible1[size_t(m_start1[size_t(n)] - 1)] = 1;
            backwardCopies(b, n - 1);
            s = b.count < a.count ? std::move(b) : std::move(a);
            return;
        }
        if (ends0(n)) {
            s.visible0[size_t(m_start0[size_t(n)] - 1)] = 1;
            ++s.count;
        } else if (ends1(n)) {
            s.visible1[size_t(m_start1[size_t(n)] - 1)] = 1;
            ++s.count;
        }
    }
}

// The same walks as above. A count never falls along a branch and a later
// branch replaces the kept one only with a lower count, so a branch whose
// count reaches the best one found so far cannot change the result.
void ExportRestVisibility_Bar::forwardPruned(int from, int count)
{
    if (count >= m_best)
        return;
    const size_t mark = m_undo.size();
    for (int k = from; k <= m_m - 2; ++k) {
        if (k > 0 && !visibleBefore(m_vis0, m_vis1, k))
            continue;
        if (visibleFrom(m_vis0, m_vis1, k))
            continue;
        if (starts0(k) && starts1(k)) {
            const size_t branch = m_undo.size();
            set(0, m_start0[size_t(k)]);
            forwardPruned(k + 1, count);
            rollback(branch);
            set(1, m_start1[size_t(k)]);
            forwardPruned(k + 1, count);
            rollback(mark);
            return;
        }
        if (starts0(k))
            set(0, m_start0[size_t(k)]);
        else if (starts1(k))
            set(1, m_start1[size_t(k)]);
        else
            continue;
        if (++count >= m_best) {
            rollback(mark);
            return;
        }
    }
    backwardPruned(m_m - 1, count);
    rollback(mark);
}

void ExportRestVisibility_Bar::backwardPruned(int from, int count)
{
    if (count >= m_best)
        return;
    const size_t mark = m_undo.size();
    for (int n = from; n >= 1; --n) {
        if (n < m_m - 1 && !visibleFrom(m_vis0, m_vis1, n))
            continue;
        if (visibleBefore(m_vis0, m_vis1, n))
            continue;
        if (ends0(n) && ends1(n)) {
            const size_t branch = m_undo.size();
            set(0, m_start0[size_t(n)] - 1);
            backwardPruned(n - 1, count);
            rollback(branch);
            set(1, m_start1[size_t(n)] - 1);
            backwardPruned(n - 1, count);
            rollback(mark);
            return;
        }
        if (ends0(n))
            set(0, m_start0[size_t(n)] - 1);
        else if (ends1(n))
            set(1, m_start1[size_t(n)] - 1);
        else
            continue;
        if (++count >= m_best) {
            rollback(mark);
            return;
        }
    }
    m_best = count;
    m_best0.assign(m_vis0.begin(), m_vis0.end());
    m_best1.assign(m_vis1.begin(), m_vis1.end());
    rollback(mark);
}

// The chords of a voice inside [barStart, barEnd): a = start times below the
// bar start, b = start times below the bar end.
void ExportRestVisibility_range(const std::vector<ChordGroup>& chords, const QVector<CFraction>& times,
                                CFraction barStart, CFraction barEnd, int& a, int& b)
{
    const int n = std::max(0, std::min(int(chords.size()), times.size() - 1));
    const CFraction* begin = times.constData();
    a = int(std::lower_bound(begin, begin + n, barStart) - begin);
    b = int(std::lower_bound(begin, begin + n, barEnd) - begin);
}

void ExportRestVisibility_hide(ChordGroup& rest)
{
    if (!(rest.flags & ChordGroup::ExactDuration)) {
        // The hidden bit also selects exactDuration as the chord's duration.
        rest.exactDuration = rest.duration(false);
        rest.flags |= ChordGroup::ExactDuration;
    }
}

} // namespace

void ExportRestVisibility::markHiddenRests(QVector<std::vector<ChordGroup>>& voiceChords,
                                           const QVector<QVector<CFraction>>& voiceTimes,
                                           const QVector<int>& voicesPerStaff, CFraction barLength,
                                           CFraction pickupOffset, CFraction endTime, Search search)
{
    const CFraction zero(0, 1);
    if (barLength <= zero)
        return;
    QVector<int> firstVoices;
    int first = 0;
    for (int count : voicesPerStaff) {
        if (count == 2 && first + 1 < voiceChords.size() && first + 1 < voiceTimes.size() &&
            !voiceTimes.at(first).isEmpty() && !voiceTimes.at(first + 1).isEmpty())
            firstVoices.append(first);
        first += std::max(count, 0);
    }
    if (firstVoices.isEmpty())
        return;

    ExportRestVisibility_Bar bar;
    std::vector<char> visible0;
    std::vector<char> visible1;
    CFraction barStart = zero;
    CFraction barEnd = barLength - pickupOffset;
    if (barEnd <= zero)
        barEnd = barLength;
    while (barEnd <= endTime) {
        for (int v : firstVoices) {
            std::vector<ChordGroup>& chords0 = voiceChords[v];
            std::vector<ChordGroup>& chords1 = voiceChords[v + 1];
            const QVector<CFraction>& times0 = voiceTimes.at(v);
            const QVector<CFraction>& times1 = voiceTimes.at(v + 1);
            int a0 = 0, b0 = 0, a1 = 0, b1 = 0;
            ExportRestVisibility_range(chords0, times0, barStart, barEnd, a0, b0);
            ExportRestVisibility_range(chords1, times1, barStart, barEnd, a1, b1);
            visible0.resize(size_t(b0 - a0));
            visible1.resize(size_t(b1 - a1));
            for (int i = a0; i < b0; ++i)
                visible0[size_t(i - a0)] = !chords0[size_t(i)].isRest();
            for (int i = a1; i < b1; ++i)
                visible1[size_t(i - a1)] = !chords1[size_t(i)].isRest();
            bar.setup(times0.constData() + a0, b0 - a0, times1.constData() + a1, b1 - a1);
            bar.solve(visible0, visible1, search);
            for (int i = a0; i < b0; ++i)
                if (!visible0[size_t(i - a0)])
                    ExportRestVisibility_hide(chords0[size_t(i)]);
            for (int i = a1; i < b1; ++i)
                if (!visible1[size_t(i - a1)])
                    ExportRestVisibility_hide(chords1[size_t(i)]);
        }
        barStart = barEnd;
        barEnd = barStart + barLength;
    }
}

void ExportRestVisibility::chooseVisible(const CFraction* times0, int n0, const CFraction* times1, int n1,
                                         std::vector<char>& visible0, std::vector<char>& visible1, Search search)
{
    visible0.resize(size_t(std::max(n0, 0)));
    visible1.resize(size_t(std::max(n1, 0)));
    ExportRestVisibility_Bar bar;
    bar.setup(times0, std::max(n0, 0), times1, std::max(n1, 0));
    bar.solve(visible0, visible1, search);
}
