/*
 * Plots how amplitude and frequency offset of one spectrum bin develop over the samples around a
 * given position. A chart is built from scratch on each call: series first, then the points, then
 * the axes, and finally it replaces the previous chart in a window that is kept between calls. The
 * values come from the sample's own tables, from a calculation over neighbouring bins, or both.
 */
#include "research/SpecSampleChart.h"

#include "analysis/CSpecSample.h"
#include "analysis/CWaveRealValuesCalc.h"
#include "analysis/CWaveSpectrum.h"

#include <QPointer>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Returns a reference so that the caller can store a new window in the static pointer. QPointer
// turns null when the window is destroyed, and the next chart then creates another one.
QPointer<QtCharts::QChartView>& specSampleChartWindow()
{
    static QPointer<QtCharts::QChartView> window;
    return window;
}

QtCharts::QLineSeries* specSampleChartSeries(QtCharts::QChart* chart, const QString& name)
{
    auto* series = new QtCharts::QLineSeries;
    series->setName(name);
    series->setPointsVisible(true);
    // The chart takes ownership of the series, so deleting the chart frees it as well.
    chart->addSeries(series);
    return series;
}

} // namespace

QtCharts::QChartView* forsch_specSampleChartView()
{
    return specSampleChartWindow();
}

void forsch_showSpecSampleChart(const CWaveSpectrum& spectrum, int s0, int f, bool showTable, bool showReal)
{
    QPointer<QtCharts::QChartView>& window = specSampleChartWindow();
    if (!window) {
        window = new QtCharts::QChartView;
        window->setRenderHint(QPainter::Antialiasing);
        window->resize(640, 400);
    }
    window->show();

    auto* chart = new QtCharts::QChart;
    QtCharts::QLineSeries* ampl = showTable ? specSampleChartSeries(chart, QStringLiteral("Ampl")) : nullptr;
    QtCharts::QLineSeries* offset = showTable ? specSampleChartSeries(chart, QStringLiteral("Frq-Offset")) : nullptr;
    QtCharts::QLineSeries* amplReal = showReal ? specSampleChartSeries(chart, QStringLiteral("Ampl (R)")) : nullptr;
    QtCharts::QLineSeries* offsetReal = showReal ? specSampleChartSeries(chart, QStringLiteral("Frq-Offset (R)")) : nullptr;

    const int frqCount = spectrum.numFrqs();
    std::unique_ptr<CWaveRealValuesCalc> real;
    // Without an FFT spectrum or with a single bin no calculator is made, and the "(R)" series
    // then repeat the table values.
    if (showReal && spectrum.isFFT() && frqCount > 1) {
        real = std::make_unique<CWaveRealValuesCalc>();
        real->init(&spectrum, std::vector<double>{0.0});
    }
    // A bin index out of range leaves the series empty, but the chart with its axes is still
    // shown.
    if (f >= 0 && f < frqCount) {
        for (int i = -20; i <= 20; ++i) {
            const int s = s0 + i;
            // Positions outside the spectrum are left out, not drawn as zero. With s0 = 5 the
            // curve starts at i = -5, and since x is the relative position the other points keep
            // their places.
            if (s < 0 || s >= spectrum.numSamples())
                continue;
            const CSpecSample& sample = spectrum.sample(s);
            const double a = sample.ampl(f);
            const double o = sample.dev(f);
            double ar = a;
            double orr = o;
            if (f >= 1 && real) {
                double frq = spectrum.frq(f);
                // Uses up to five bins on either side, limited to 1 .. frqCount - 1: with 100
                // bins, f = 3 gives 1 to 8 and f = 98 gives 93 to 99. Bin 0 is never part of the
                // range, which is why f = 0 keeps its table values.
                real->calcRealValues(sample, std::max(1, f - 5), std::min(frqCount - 1, f + 5), 0, &ar, nullptr,
                                     &frq);
                // The calculation works with an absolute frequency, while the chart shows the
                // distance from the bin's own frequency.
                orr = frq - spectrum.frq(f);
            }
            if (ampl) {
                // ampl and offset are created under the same condition, so one test covers both;
                // the same holds for the real pair.
                ampl->append(i, a);
                offset->append(i, o);
            }
            if (amplReal) {
                amplReal->append(i, ar);
                offsetReal->append(i, orr);
            }
        }
    }

    auto* axisX = new QtCharts::QValueAxis;
    axisX->setRange(-20, 20);
    auto* axisAmpl = new QtCharts::QValueAxis;
    axisAmpl->setRange(0.0, 0.1);
    auto* axisOffset = new QtCharts::QValueAxis;
    const double h = spectrum.sampleRate() / 2.0;
    // Symmetric around zero, half the sample rate each way: a rate of 100 gives -50 to 50.
    axisOffset->setRange(-h, h);
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisAmpl, Qt::AlignLeft);
    chart->addAxis(axisOffset, Qt::AlignRight);
    // Series can only be attached to axes the chart already has, so this follows addAxis.
    // Amplitudes use the left scale and offsets the right one.
    for (QtCharts::QLineSeries* series : {ampl, amplReal}) {
        if (series) {
            series->attachAxis(axisX);
            series->attachAxis(axisAmpl);
        }
    }
    for (QtCharts::QLineSeries* series : {offset, offsetReal}) {
        if (series) {
            series->attachAxis(axisX);
            series->attachAxis(axisOffset);
        }
    }

    // setChart hands the previous chart back to the caller, who has to delete it. It must be
    // replaced first, so that the view never holds a deleted chart.
    QtCharts::QChart* old = window->chart();
    window->setChart(chart);
    delete old;
}
