// The model runner (TFModel over the engine adapter) on an onset network of
// realistic size next to the same network run directly through libtorch,
// over the windows of a three-minute recording (18000 samples: 6 windows of
// 3500 frames, run as batches of 4 and 2 like the onset runner does), with
// one core and with all cores: time per recording and peak memory.
//
// The network: the input [items, 3500, 88, 16] as 16 channels over time and
// pitch, three convolutions (16-20 5x3, 20-20 5x3, 20-24 3x3, ReLU), then
// per frame two dense layers over all pitches (24 x 88 - 128 - 704, ReLU,
// sigmoid): about 375 000 weights. The weights are fixed pseudo-random numbers.
//
// Direct libtorch runs twice: whole batches in one forward call on the
// calling thread, and window by window on a worker thread as the runner's
// slices run (manifest "slice 1", a task on Qt's pool). After Google
// Benchmark's table the program prints, per core count, the times and the
// ratios runner / direct, which must stay below 1.05.

// The torch headers come before any Qt header (Qt's keyword macros break them).
#include <torch/script.h>

#include <ATen/Parallel.h>

#include "BenchRecording.h"

#include "TfAdapterExt.h"
#include "neural/TFModel.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int onsetNetBench_samples = 18000; // three minutes at 100 samples per second
constexpr int onsetNetBench_step = 3100;
constexpr int onsetNetBench_windows = (onsetNetBench_samples + onsetNetBench_step - 1) / onsetNetBench_step;
constexpr int onsetNetBench_batch = 4;
constexpr size_t onsetNetBench_itemValues = size_t(3500) * 88 * 16;

const char* const onsetNetBench_source = R"JIT(
def forward(self, x):
    n = x.size(0)
    h = x.permute(0, 3, 1, 2)
    h = torch.relu(torch.conv2d(h, self.c1w, self.c1b, [1, 1], [2, 1]))
    h = torch.relu(torch.conv2d(h, self.c2w, self.c2b, [1, 1], [2, 1]))
    h = torch.relu(torch.conv2d(h, self.c3w, self.c3b, [1, 1], [1, 1]))
    h = h.permute(0, 2, 1, 3).reshape(n, 3500, 24 * 88)
    h = torch.relu(torch.matmul(h, self.d1w) + self.d1b)
    h = torch.sigmoid(torch.matmul(h, self.d2w) + self.d2b)
    return h.reshape(n, 3500, 88, 4, 2)
)JIT";

const char* const onsetNetBench_manifest = "ondivo-model-manifest 1\n"
                                           "tag serve\n"
                                           "input serving_default_input_1 float -1 3500 88 16\n"
                                           "outputs 1\n"
                                           "output StatefulPartitionedCall 0 float -1 3500 88 4 2\n";

// A network of the same signature that computes nothing: what runner and
// direct path cost around the network itself.
const char* const onsetNetBench_trivialSource = R"JIT(
def forward(self, x):
    return torch.zeros([x.size(0), 3500, 88, 4, 2], dtype=x.dtype)
)JIT";

// Writes the module as a model folder into the temporary folder (removed at
// exit) and returns its path.
std::string onsetNetBench_writeFolder(const torch::jit::Module& m, const std::string& name)
{
    namespace fs = std::filesystem;
    static std::vector<std::string> written;
    const fs::path d = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::create_directories(d / "variables");
    fs::create_directories(d / "assets");
    m.save((d / "saved_model.pb").string());
    std::ofstream((d / "variables" / "variables.index").string()) << onsetNetBench_manifest;
    std::ofstream((d / "variables" / "variables.data-00000-of-00001").string());
    if (written.empty())
        std::atexit([] {
            for (const std::string& dir : written)
                std::filesystem::remove_all(dir);
        });
    written.push_back(d.string());
    return d.string();
}

// The model folder of the trivial network, written once.
const std::string& onsetNetBench_trivialFolder()
{
    static const std::string dir = [] {
        torch::jit::Module m("OnsetBenchTrivial");
        m.define(onsetNetBench_trivialSource);
        return onsetNetBench_writeFolder(m, "ondivo-onset-bench-trivial");
    }();
    return dir;
}

// The model folder of the network, written once.
const std::string& onsetNetBench_folder()
{
    static const std::string dir = [] {
        torch::manual_seed(7);
        torch::jit::Module m("OnsetBenchNet");
        auto param = [&m](const char* name, std::vector<int64_t> dims, double scale) {
            m.register_parameter(name, torch::randn(dims) * scale, false);
        };
        param("c1w", {20, 16, 5, 3}, 0.1);
        param("c1b", {20}, 0.01);
        param("c2w", {20, 20, 5, 3}, 0.1);
        param("c2b", {20}, 0.01);
        param("c3w", {24, 20, 3, 3}, 0.1);
        param("c3b", {24}, 0.01);
        param("d1w", {24 * 88, 128}, 0.02);
        param("d1b", {128}, 0.01);
        param("d2w", {128, 704}, 0.05);
        param("d2b", {704}, 0.01);
        m.define(onsetNetBench_source);
        return onsetNetBench_writeFolder(m, "ondivo-onset-bench");
    }();
    return dir;
}

// The network input of the recording's windows (any values will do).
const std::vector<float>& onsetNetBench_input()
{
    static const std::vector<float> input = [] {
        std::vector<float> v(onsetNetBench_itemValues * onsetNetBench_windows);
        unsigned r = 1u;
        for (float& x : v) {
            r = r * 1664525u + 1013904223u;
            x = float(r >> 9) / float(1u << 23);
        }
        return v;
    }();
    return input;
}

int onsetNetBench_cores(const benchmark::State& state)
{
    return state.range(0) > 0 ? int(state.range(0)) : int(std::max(1u, std::thread::hardware_concurrency()));
}

struct OnsetNetBenchFigure
{
    double wall = 1e300; // seconds per recording
    double cpu = 1e300;  // processor seconds of the whole process per recording
};
std::map<int, OnsetNetBenchFigure> onsetNetBench_runner, onsetNetBench_direct, onsetNetBench_directWorker,
    onsetNetBench_runnerTrivial, onsetNetBench_directTrivial;

double onsetNetBench_processCpu()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Time, peak memory and figures of one recording per iteration.
template <typename RunBatch>
void onsetNetBench_measure(benchmark::State& state, std::map<int, OnsetNetBenchFigure>& table, RunBatch runBatch)
{
    const std::vector<float>& input = onsetNetBench_input();
    OnsetNetBenchFigure best;
    double peakMb = 0.0, baseMb = 0.0;
    float check = 0.0f;
    // Two untimed single windows first: the first two runs of a TorchScript
    // module profile and optimise it.
    check += runBatch(input.data(), 1);
    check += runBatch(input.data(), 1);
    for (auto _ : state) {
        benchrec::resetPeakRss();
        baseMb = benchrec::statusMb("VmRSS:");
        const double cpuStart = onsetNetBench_processCpu();
        const auto start = std::chrono::steady_clock::now();
        for (int first = 0; first < onsetNetBench_windows; first += onsetNetBench_batch) {
            const int n = std::min(onsetNetBench_batch, onsetNetBench_windows - first);
            check += runBatch(input.data() + size_t(first) * onsetNetBench_itemValues, n);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        best.wall = std::min(best.wall, seconds);
        best.cpu = std::min(best.cpu, onsetNetBench_processCpu() - cpuStart);
        peakMb = std::max(peakMb, benchrec::statusMb("VmHWM:"));
    }
    benchmark::DoNotOptimize(check);
    table[onsetNetBench_cores(state)] = best;
    state.counters["cores"] = onsetNetBench_cores(state);
    state.counters["process_cpu_s"] = best.cpu;
    state.counters["base_RSS_MB"] = baseMb;
    state.counters["peak_RSS_MB"] = peakMb;
}

template <bool trivial>
void BM_OnsetNetRunner(benchmark::State& state)
{
    TFModel model(trivial ? onsetNetBench_trivialFolder() : onsetNetBench_folder());
    TFA_SetRunThreads(model.session(), onsetNetBench_cores(state));
    onsetNetBench_measure(state, trivial ? onsetNetBench_runnerTrivial : onsetNetBench_runner, [&model](const float* data, int n) {
        const TFTensor in(TF_FLOAT, data, onsetNetBench_itemValues * size_t(n) * sizeof(float), {n, 3500, 88, 16});
        const std::vector<float> out = model.runDefault(in, 50.0, nullptr).get_data();
        return out[out.size() / 2];
    });
}

template <bool trivial>
void BM_OnsetNetDirect(benchmark::State& state)
{
    torch::jit::Module module =
        torch::jit::load((trivial ? onsetNetBench_trivialFolder() : onsetNetBench_folder()) + "/saved_model.pb");
    module.eval();
    at::set_num_threads(onsetNetBench_cores(state));
    onsetNetBench_measure(state, trivial ? onsetNetBench_directTrivial : onsetNetBench_direct, [&module](const float* data, int n) {
        c10::InferenceMode guard;
        const at::Tensor in = torch::from_blob(const_cast<float*>(data), {n, 3500, 88, 16});
        const at::Tensor r = module.forward({in}).toTensor().contiguous();
        const std::vector<float> out(r.data_ptr<float>(), r.data_ptr<float>() + r.numel());
        return out[out.size() / 2];
    });
}

// The same window by window on a worker thread of its own, as the runner's
// slices run on a worker of Qt's pool: libtorch itself runs this network
// markedly slower on a thread other than the program's first one, so this is
// the case that shows what the adapter adds.
void BM_OnsetNetDirectWorker(benchmark::State& state)
{
    torch::jit::Module module = torch::jit::load(onsetNetBench_folder() + "/saved_model.pb");
    module.eval();
    std::thread worker([&] {
        at::set_num_threads(onsetNetBench_cores(state));
        onsetNetBench_measure(state, onsetNetBench_directWorker, [&module](const float* data, int n) {
            c10::InferenceMode guard;
            std::vector<float> out(size_t(n) * 3500 * 704);
            for (int i = 0; i < n; ++i) {
                const at::Tensor in = torch::from_blob(const_cast<float*>(data) + size_t(i) * onsetNetBench_itemValues,
                                                       {1, 3500, 88, 16});
                const at::Tensor r = module.forward({in}).toTensor().contiguous();
                std::copy(r.data_ptr<float>(), r.data_ptr<float>() + r.numel(), out.begin() + size_t(i) * 3500 * 704);
            }
            return out[out.size() / 2];
        });
    });
    worker.join();
}

} // namespace

// 0 cores: all the machine has. One timed recording per case (more with
// --benchmark_min_time or BENCH_ARGS); the table below takes the fastest.
BENCHMARK_TEMPLATE(BM_OnsetNetRunner, false)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_TEMPLATE(BM_OnsetNetDirect, false)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_OnsetNetDirectWorker)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
// The cost around the network: both paths on the trivial network, all cores, three recordings.
BENCHMARK_TEMPLATE(BM_OnsetNetRunner, true)->Arg(0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_OnsetNetDirect, true)->Arg(0)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (!benchrec::runBenchmarks(argc, argv))
        return 1;
    std::printf("\nOnset network, one three-minute recording (%d windows), seconds of wall time (of processor\n"
                "time of the process); runner / direct libtorch in batches of 4 on the calling thread, and window by window on a worker:\n",
                onsetNetBench_windows);
    for (const auto& entry : onsetNetBench_runner) {
        const auto direct = onsetNetBench_direct.find(entry.first);
        const auto items = onsetNetBench_directWorker.find(entry.first);
        if (direct == onsetNetBench_direct.end() || items == onsetNetBench_directWorker.end())
            continue;
        const OnsetNetBenchFigure& r = entry.second;
        const OnsetNetBenchFigure& d = direct->second;
        const OnsetNetBenchFigure& w = items->second;
        std::printf("  %2d cores: runner %6.2f (%6.2f)  direct %6.2f (%6.2f) ratio %5.3f (%5.3f)  on a worker "
                    "%6.2f (%6.2f) ratio %5.3f (%5.3f)\n",
                    entry.first, r.wall, r.cpu, d.wall, d.cpu, r.wall / d.wall, r.cpu / d.cpu, w.wall, w.cpu,
                    r.wall / w.wall, r.cpu / w.cpu);
    }
    for (const auto& entry : onsetNetBench_runnerTrivial) {
        const auto direct = onsetNetBench_directTrivial.find(entry.first);
        const auto net = onsetNetBench_direct.find(entry.first);
        if (direct == onsetNetBench_directTrivial.end() || net == onsetNetBench_direct.end())
            continue;
        const double extra = entry.second.wall - direct->second.wall;
        std::printf("Around a network that computes nothing (%d cores): runner %6.3f s, direct %6.3f s; the runner's "
                    "extra %6.3f s is %5.2f %% of the network's direct time\n",
                    entry.first, entry.second.wall, direct->second.wall, extra, 100.0 * extra / net->second.wall);
    }
    return 0;
}
