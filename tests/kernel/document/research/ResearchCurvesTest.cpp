/*
 * Checks the shared store of research curves: an alignment is reduced to one curve per layer,
 * notes are reduced to their begin times, and each change is announced by one signal. The store is
 * a single instance for the whole process, so the test empties it before use and again at its end.
 */
#include "document/research/ResearchCurves.h"

#include "document/research/COnsetAlignment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ResearchCurves, TheStoreHoldsTheAlignmentLayersAndTheMarkers)
{
    ResearchCurves& store = ResearchCurves::instance();
    store.clear();
    // Connected after the first clear(), so that its signal is not counted.
    QSignalSpy changed(&store, &ResearchCurves::si_changed);

    COnsetAlignment alignment(200, 21, 88, true);
    alignment.addOnset(0, 50, 60);
    alignment.addOnset(0, 52, 64); // two rows at nearly one place
    alignment.addOnset(1, 120, 67);
    store.setAlignment(alignment);
    EXPECT_EQ(changed.count(), 1);

    const QVector<double>& reference = store.sampleMeasure(0);
    const QVector<double>& recognised = store.sampleMeasure(1);
    ASSERT_EQ(reference.size(), 200);
    ASSERT_EQ(recognised.size(), 200);
    // Each curve value is the sum over all pitch rows of that sample, calculated here cell by
    // cell.
    for (int s = 0; s < 200; ++s) {
        double sum0 = 0.0;
        double sum1 = 0.0;
        for (int r = 0; r < alignment.rowCount(); ++r) {
            sum0 += alignment.cell(0, s, r);
            sum1 += alignment.cell(1, s, r);
        }
        EXPECT_DOUBLE_EQ(reference[s], sum0) << s;
        EXPECT_DOUBLE_EQ(recognised[s], sum1) << s;
    }
    // Sample 51 is one away from both onsets, while 50 lies on one and two away from the other.
    EXPECT_GT(reference[51], reference[50]); // both onsets add up there
    // The recognised onset at 120 reaches only 10 samples to each side.
    EXPECT_EQ(recognised[100], 0.0);
    for (int i = 2; i < ResearchCurves::sampleMeasureCount; ++i)
        EXPECT_TRUE(store.sampleMeasure(i).isEmpty()) << i;
    // Indices outside the range give an empty curve too, so callers need no check of their own.
    EXPECT_TRUE(store.sampleMeasure(-1).isEmpty());
    EXPECT_TRUE(store.sampleMeasure(10).isEmpty());

    store.setMarkers({{1.5, 2.0, 60, 80, 0}, {0.25, 0.5, 62, 80, 0}});
    // Only the begins are kept, in the order given and not sorted.
    EXPECT_EQ(store.markers(), QVector<double>({1.5, 0.25}));
    EXPECT_EQ(store.semitoneSeries(0), nullptr);
    EXPECT_EQ(store.semitoneSeries(99), nullptr);

    store.clear();
    EXPECT_TRUE(store.sampleMeasure(0).isEmpty());
    EXPECT_TRUE(store.markers().isEmpty());
    // One signal each for setAlignment(), setMarkers() and the second clear().
    EXPECT_EQ(changed.count(), 3);
}

} // namespace
