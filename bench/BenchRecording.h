#pragma once

// The synthesised recording and the memory read-outs that the analysis
// benchmarks share (header only: every .cpp of bench/ is a program of its own).

#include "audio/CWavePool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace benchrec {

constexpr int kRate = 44100;
constexpr int kSeconds = 600;

struct Pools
{
    std::unique_ptr<CWavePool> left;
    std::unique_ptr<CWavePool> right;
};

// Ten minutes of stereo at 44.1 kHz: chords changing every half second,
// slightly different per channel, plus a little noise: enough structure for
// the regrouping, the deviations and the tone carpet. Built once.
inline const Pools& tenMinuteStereo()
{
    static Pools pools = [] {
        Pools p;
        const int n = kRate * kSeconds;
        p.left.reset(new CWavePool(n));
        p.right.reset(new CWavePool(n));
        p.left->setSampleRate(kRate);
        p.right->setSampleRate(kRate);
        float* l = p.left->samples().data();
        float* r = p.right->samples().data();
        const double twoPi = 2.0 * 3.141592653589793;
        const int chord = kRate / 2;
        double phase[3] = {0.0, 0.0, 0.0};
        unsigned noise = 12345u;
        for (int i = 0; i < n; ++i) {
            const int c = i / chord;
            const double base = 110.0 * std::pow(2.0, (c * 7 % 24) / 12.0);
            const double frq[3] = {base, base * 1.25, base * 1.5};
            double a = 0.0;
            double b = 0.0;
            for (int k = 0; k < 3; ++k) {
                phase[k] += twoPi * frq[k] / kRate;
                if (phase[k] > twoPi)
                    phase[k] -= twoPi;
                const double s = std::sin(phase[k]);
                a += (0.25 - 0.05 * k) * s;
                b += (0.15 + 0.05 * k) * s;
            }
            noise = noise * 1664525u + 1013904223u;
            const double white = (double(noise >> 8) / double(1u << 24) - 0.5) * 0.02;
            l[i] = float(a + white);
            r[i] = float(b - white);
        }
        return p;
    }();
    return pools;
}

// A mono recording of `seconds` at 44.1 kHz: bass, tenor, alto and soprano
// play harmonic tones (six partials, attack and decay) in different rhythms
// (1, 2, 1 and 3 notes per beat at 100 bpm) over a progression of four-beat
// chords, plus a little noise.
inline std::unique_ptr<CWavePool> fourVoiceRecording(int seconds)
{
    const int rate = kRate;
    const int n = rate * seconds;
    std::unique_ptr<CWavePool> pool(new CWavePool(n));
    pool->setSampleRate(rate);
    float* out = pool->samples().data();
    const double twoPi = 2.0 * 3.141592653589793;
    // Chord roots (MIDI) of the progression; voices take chord tones.
    const int roots[8] = {48, 45, 41, 43, 48, 53, 43, 48};
    const double beat = 0.6;
    const int perBeat[4] = {1, 2, 1, 3};
    const int offset[4] = {0, 12, 16, 24};
    const double level[4] = {0.16, 0.09, 0.08, 0.1};
    for (int v = 0; v < 4; ++v) {
        const double noteLen = beat / perBeat[v];
        const int notes = int(seconds / noteLen);
        for (int k = 0; k < notes; ++k) {
            const double start = k * noteLen;
            const int chord = int(start / (4 * beat)) % 8;
            const int steps[4] = {0, 4, 7, 12};
            const int pitch = roots[chord] + offset[v] + steps[(k * (v + 1)) % 4];
            const double frq = 440.0 * std::pow(2.0, (pitch - 69) / 12.0);
            const int s0 = int(start * rate);
            const int len = int(noteLen * 0.95 * rate);
            for (int i = 0; i < len && s0 + i < n; ++i) {
                const double t = double(i) / rate;
                const double env =
                    std::min(1.0, t / 0.01) * std::exp(-2.0 * t) * std::min(1.0, (len - i) / (0.02 * rate));
                double s = 0.0;
                for (int h = 1; h <= 6; ++h)
                    s += std::sin(twoPi * frq * h * t) / h;
                out[s0 + i] += float(level[v] * env * s);
            }
        }
    }
    unsigned noise = 4711u;
    for (int i = 0; i < n; ++i) {
        noise = noise * 1664525u + 1013904223u;
        out[i] += float((double(noise >> 8) / double(1u << 24) - 0.5) * 0.004);
    }
    return pool;
}

// A memory figure of /proc/self/status in MB: "VmHWM:" the peak resident
// memory since the last reset, "VmRSS:" the current one.
inline double statusMb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix(key);
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0.0;
}

// Resets the peak resident memory (VmHWM) to the current one.
inline void resetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// Runs the registered benchmarks; false when the arguments were not understood.
inline bool runBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

// Prints each core count's time and its speed-up over one core (nothing
// without a one-core run). `title` ends with a colon.
inline void printSpeedUps(const std::string& title, const std::map<int, double>& seconds)
{
    const auto one = seconds.find(1);
    if (one == seconds.end() || one->second <= 0.0)
        return;
    std::printf("\n%s\n", title.c_str());
    for (const auto& entry : seconds)
        std::printf("  %2d cores: %7.2f s  %5.2fx\n", entry.first, entry.second, one->second / entry.second);
}

} // namespace benchrec
