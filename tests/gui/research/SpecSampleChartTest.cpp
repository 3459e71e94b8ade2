// The research chart of a spectrum frequency around a sample: its series,
// their points and axes, and one window whose chart each call replaces.
#include "analysis/CSpecSample.h"
#include "analysis/CWaveSpectrum.h"
#include "research/SpecSampleChart.h"

#include <QPointer>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <gtest/gtest.h>

namespace specsamplecharttest {

// Keeps the order of chart->series(), so a comparison with a list checks the order of the series
// as well as their names.
QStringList seriesNames(QtCharts::QChart* chart)
{
    QStringList names;
    for (QtCharts::QAbstractSeries* s : chart->series())
        names.append(s->name());
    return names;
}

TEST(SpecSampleChart, FourSeriesAroundTheSampleInOneWindow)
{
    CWaveSpectrum spectrum;
    spectrum.setSize(30, 64);
    spectrum.setFrqsFFT(8000, 128);
    spectrum.setFFT(true);
    spectrum.setSampleRate(100.0);
    spectrum.setTimeStep(0.001);
    // Gives index 10 an amplitude in every sample, so the curve drawn for that index cannot be
    // flat zero.
    for (int s = 0; s < spectrum.numSamples(); ++s)
        spectrum.sample(s).values[10].ampl = 200;

    forsch_showSpecSampleChart(spectrum, 5, 10, true, true);
    QtCharts::QChartView* view = forsch_specSampleChartView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->size(), QSize(640, 400));
    // A QPointer turns null once its object is deleted, which lets the second call below prove
    // that the old chart was destroyed and not merely taken out of the view.
    QPointer<QtCharts::QChart> first = view->chart();
    ASSERT_TRUE(first);
    EXPECT_EQ(seriesNames(first),
              (QStringList{QStringLiteral("Ampl"), QStringLiteral("Frq-Offset"), QStringLiteral("Ampl (R)"),
                           QStringLiteral("Frq-Offset (R)")}));
    // Samples -5 .. 20 around sample 5 exist: 26 points from x = -5 on.
    auto* ampl = qobject_cast<QtCharts::QLineSeries*>(first->series().at(0));
    ASSERT_NE(ampl, nullptr);
    ASSERT_EQ(ampl->count(), 26);
    EXPECT_EQ(ampl->at(0).x(), -5.0);
    EXPECT_EQ(ampl->at(25).x(), 20.0);
    EXPECT_DOUBLE_EQ(ampl->at(0).y(), spectrum.sample(0).ampl(10));
    EXPECT_GT(ampl->at(0).y(), 0.0);
    EXPECT_TRUE(ampl->pointsVisible());
    const auto vertical = first->axes(Qt::Vertical);
    ASSERT_EQ(vertical.size(), 2);
    // Asks for the axis attached to the second series, Frq-Offset; value(0) yields null on an
    // empty list, so a series without a vertical axis fails the next check instead of crashing.
    auto* right = qobject_cast<QtCharts::QValueAxis*>(first->axes(Qt::Vertical, first->series().at(1)).value(0));
    ASSERT_NE(right, nullptr);
    EXPECT_DOUBLE_EQ(right->max(), 50.0);
    EXPECT_DOUBLE_EQ(right->min(), -50.0);

    // The next chart replaces the first in the same window.
    forsch_showSpecSampleChart(spectrum, 28, 10, true, false);
    EXPECT_EQ(forsch_specSampleChartView(), view);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(seriesNames(view->chart()), (QStringList{QStringLiteral("Ampl"), QStringLiteral("Frq-Offset")}));
    // The chart reaches at most 20 samples to each side. Around sample 28 of 30 that leaves
    // samples 8 to 29, which are 22 points; around sample 5 it was 0 to 25.
    EXPECT_EQ(qobject_cast<QtCharts::QLineSeries*>(view->chart()->series().at(0))->count(), 22);
}

} // namespace specsamplecharttest
