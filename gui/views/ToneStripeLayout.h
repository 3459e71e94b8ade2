#pragma once

#include <QVector>

class RecogDoc;
class RecogView;

// The stripe of a tone in its semitone row: the row is cut into count equal
// stripes, index 0 at the top.
struct ToneStripe
{
    int count = 1;
    int index = 0;
    bool operator==(const ToneStripe& o) const { return count == o.count && index == o.index; }
};

// Cuts the semitone row of overlapping same-pitch tones into stripes, so
// that their boxes lie one above the other: within a group of tones of one
// pitch linked by overlaps each tone takes the lowest stripe free when it
// starts, and all share the group's stripe count. Kept twice, for tones
// placed by samples and by rhythm positions. Owned by the view, which
// updates it when tones, shown voices, the selection or lit tones change.
class ToneStripeLayout
{
public:
    explicit ToneStripeLayout(RecogView* view);

    void update();

    // Plain lookups; indices outside the layout give the default stripe.
    ToneStripe sampleStripe(int voice, int tone) const { return lookup(m_sampleStripes, voice, tone); }
    ToneStripe rhythmStripe(int voice, int tone) const { return lookup(m_rhythmStripes, voice, tone); }

private:
    template <typename Key>
    void computeStripes(bool rhythm, QVector<QVector<ToneStripe>>& stripes);
    static ToneStripe lookup(const QVector<QVector<ToneStripe>>& stripes, int voice, int tone);

    RecogView* const m_view;
    QVector<QVector<ToneStripe>> m_sampleStripes;
    QVector<QVector<ToneStripe>> m_rhythmStripes;
    // Working lists, kept between updates so that an update allocates little.
    QVector<QVector<int>> m_active;
    QVector<QVector<int>> m_group;
    QVector<QVector<int>> m_still;
};
