#pragma once

class CWaveSpectrum;

namespace QtCharts {
class QChartView;
}

// The research chart of one frequency of a spectrum around a sample: the
// amplitude and frequency offset of frequency index f in the samples s0 - 20
// to s0 + 20, from the code tables ("Ampl", "Frq-Offset", with showTable)
// and from the real values of the neighbouring bins ("Ampl (R)",
// "Frq-Offset (R)", with showReal). The first call creates the process-wide
// chart window (640 x 400); every call replaces its chart.
void forsch_showSpecSampleChart(const CWaveSpectrum& spectrum, int s0, int f, bool showTable, bool showReal);

// The chart window; null before the first chart.
QtCharts::QChartView* forsch_specSampleChartView();
