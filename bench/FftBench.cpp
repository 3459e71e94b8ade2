// Speed of the Fourier transform next to FFTW (double precision, complex,
// single thread) at the sizes the spectrum uses. Prints Google Benchmark's
// table and then one line per size with both times and their ratio.
//
// Both sides run one transform per iteration and allocate nothing while
// timed:
//   - ours transforms in place (its interface), alternating forward and
//     inverse so that the values neither grow nor shrink;
//   - FFTW runs its out-of-place plan (FFTW_MEASURE) from an unchanged input
//     into an output buffer, which is FFTW's fastest form and keeps its
//     unnormalised values from growing.

#include "analysis/CFourierTransform.h"

#include <benchmark/benchmark.h>

#ifdef ONDIVO_BENCH_HAVE_FFTW
#include <fftw3.h>
#endif

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

const int fftBenchMinSize = 512;
const int fftBenchMaxSize = 8192;
// Our transform must not take more than this many times FFTW's time.
const double fftBenchAllowedRatio = 2.0;

std::vector<std::complex<double>> fftBenchInput(int n)
{
    std::vector<std::complex<double>> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = std::complex<double>(std::sin(0.37 * i) + 0.1 * std::cos(1.9 * i), std::cos(0.11 * i));
    return v;
}

void BM_OndivoFft(benchmark::State& state)
{
    const int n = int(state.range(0));
    CFourierTransform ft(n);
    std::vector<std::complex<double>> data = fftBenchInput(n);
    ft.forward(data); // first use on this thread: the scratch buffer is made here
    ft.inverse(data);
    bool forward = true;
    for (auto _ : state) {
        if (forward)
            ft.forward(data);
        else
            ft.inverse(data);
        forward = !forward;
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

#ifdef ONDIVO_BENCH_HAVE_FFTW
void BM_Fftw(benchmark::State& state)
{
    const int n = int(state.range(0));
    fftw_complex* in = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * size_t(n)));
    fftw_complex* out = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * size_t(n)));
    fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE | FFTW_PRESERVE_INPUT);
    const std::vector<std::complex<double>> input = fftBenchInput(n);
    for (int i = 0; i < n; ++i) {
        in[i][0] = input[size_t(i)].real();
        in[i][1] = input[size_t(i)].imag();
    }
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}
#endif

// The console reporter, which also keeps the time per iteration of every run
// for the comparison printed at the end.
class FftBenchReporter : public benchmark::ConsoleReporter
{
public:
    explicit FftBenchReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the median counts; without, the single run.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median))
                continue;
            // Benchmark names look like "BM_OndivoFft/1024" (possibly with
            // repetition suffixes); the last run of a name wins.
            const std::string name = run.benchmark_name();
            const size_t slash = name.find('/');
            if (slash == std::string::npos)
                continue;
            const std::string family = name.substr(0, slash);
            const int size = std::atoi(name.c_str() + slash + 1);
            const double nsPerIteration =
                run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond)
                / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (median)
                m_medians[family][size] = nsPerIteration;
            else
                m_times[family][size] = nsPerIteration;
        }
    }

    // Nanoseconds per transform (the median of repetitions when there were
    // some); -1 when the benchmark did not run.
    double time(const std::string& family, int size) const
    {
        for (const auto* table : {&m_medians, &m_times}) {
            auto f = table->find(family);
            if (f == table->end())
                continue;
            auto s = f->second.find(size);
            if (s != f->second.end())
                return s->second;
        }
        return -1.0;
    }

private:
    std::map<std::string, std::map<int, double>> m_times;
    std::map<std::string, std::map<int, double>> m_medians;
};

} // namespace

BENCHMARK(BM_OndivoFft)->RangeMultiplier(2)->Range(fftBenchMinSize, fftBenchMaxSize);
#ifdef ONDIVO_BENCH_HAVE_FFTW
BENCHMARK(BM_Fftw)->RangeMultiplier(2)->Range(fftBenchMinSize, fftBenchMaxSize);
#endif

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bool colour = false;
#ifndef _WIN32
    colour = isatty(fileno(stdout)) != 0;
#endif
    FftBenchReporter reporter(colour ? benchmark::ConsoleReporter::OO_ColorTabular
                                     : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::fflush(stdout);
    std::printf("\nFFT of complex doubles, one thread: time per transform\n");
    std::printf("%8s %14s %14s %8s  %s\n", "size", "ours [us]", "FFTW [us]", "ratio",
                "(ours / FFTW, must be <= 2.0)");
    bool allWithin = true;
    bool anyCompared = false;
    for (int n = fftBenchMinSize; n <= fftBenchMaxSize; n *= 2) {
        const double ours = reporter.time("BM_OndivoFft", n);
        const double fftw = reporter.time("BM_Fftw", n);
        if (ours < 0.0)
            continue;
        if (fftw <= 0.0) {
            std::printf("%8d %14.3f %14s %8s\n", n, ours / 1000.0, "-", "-");
            continue;
        }
        const double ratio = ours / fftw;
        const bool within = ratio <= fftBenchAllowedRatio;
        allWithin = allWithin && within;
        anyCompared = true;
        std::printf("%8d %14.3f %14.3f %8.2f  %s\n", n, ours / 1000.0, fftw / 1000.0, ratio,
                    within ? "ok" : "SLOWER THAN ALLOWED");
    }
    if (!anyCompared)
        std::printf("(no comparison: built without FFTW, or the filter left one side out)\n");
    else
        std::printf("%s\n", allWithin ? "All sizes within 2x of FFTW." : "Some sizes are more than 2x slower than FFTW.");
    benchmark::Shutdown();
    return 0;
}
