/*
 * Extracts a single melody line from tone amplitudes and cuts it into tones with whole-number
 * pitches. calcMelTones copies amplitudes and fine positions into a grid, rates each pitch at each
 * sample, finds the best path by dynamic programming and keeps the stretches where the amplitude
 * along it is high enough. Each stretch goes to calcMelTonePitch, which splits it where the pitch
 * settles on a new level. That method relies on the toneScale set up by calcMelTones. Fine
 * positions count ten bins to a pitch, starting at minPitch.
 */
#include "recog/MelodyRecog.h"

#include "analysis/CFilterKernel.h"
#include "analysis/ToneAreaData.h"
#include "recog/OnsetValues2.h"
#include "tools/Err.h"

#include <algorithm>
#include <cmath>

namespace {

// Weight of a path step by its size in fine bins.
const float melodyRecog_motion[20] = {0.5f, 0.7f, 3, 4, 4, 4, 4, 4, 4, 4, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1};

// Per sample, amplitude and fine position of every pitch of the voice.
struct MelodyRecog_Grid {
    // P pitches by n samples, stored pitch after pitch: pitch i at sample l sits at i * n + l.
    int P = 0;
    int n = 0;
    std::vector<float> amp;
    std::vector<std::uint8_t> pos;
    float a(int i, int l) const { return amp[size_t(i) * size_t(n) + size_t(l)]; }
    int p(int i, int l) const { return pos[size_t(i) * size_t(n) + size_t(l)]; }
    // Of i, i - 1, i + 1 the index with the largest amplitude (i first, a
    // neighbour only when strictly larger).
    int localPeak(int i, int l) const
    {
        int best = i;
        if (i - 1 >= 0 && a(i - 1, l) > a(best, l))
            best = i - 1;
        if (i + 1 < P && a(i + 1, l) > a(best, l))
            best = i + 1;
        return best;
    }
};

int melodyRecog_round(double x)
{
    return int(std::floor(x + 0.5));
}

// The most frequent value of v[a .. b - 1] (lowest on ties) and its count.
int melodyRecog_mode(const std::vector<int>& v, int a, int b, int& count)
{
    // countValues takes an inclusive last index, hence b - 1. It returns the values in ascending
    // order, so the strict comparison below settles ties in favour of the lowest.
    std::vector<int> values, counts;
    countValues(v, values, counts, a, b - 1);
    int best = 0;
    count = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (counts[i] > count) {
            count = counts[i];
            best = values[i];
        }
    }
    return best;
}

} // namespace

// Histogram of values[first .. last], both ends inclusive and clipped to the vector; INT_MAX as
// last means up to the end. outValues stays sorted and counts runs parallel to it: 5, 3, 5 gives
// values 3, 5 and counts 1, 2.
void countValues(const std::vector<int>& values, std::vector<int>& outValues, std::vector<int>& counts, int first,
                 int last)
{
    outValues.clear();
    counts.clear();
    if (last == INT_MAX)
        last = int(values.size()) - 1;
    for (int i = std::max(0, first); i <= last && i < int(values.size()); ++i) {
        const int v = values[size_t(i)];
        auto it = std::lower_bound(outValues.begin(), outValues.end(), v);
        const size_t at = size_t(it - outValues.begin());
        if (it == outValues.end() || *it != v) {
            outValues.insert(it, v);
            counts.insert(counts.begin() + long(at), 0);
        }
        ++counts[at];
    }
}

void MelodyRecog::calcMelTones(ToneAreaData* T, double sampleDuration, int minPitch_, int maxPitch_,
                               double stdPitch_, const MelodyParams& params, std::vector<MelTone>& tones)
{
    toneAreas = T;
    minPitch = minPitch_;
    maxPitch = maxPitch_;
    pitchCount = std::max(0, maxPitch - minPitch + 1);
    stdPitch = stdPitch_;
    toneScale.initToneScala(minPitch, maxPitch, 10, stdPitch);
    tones.clear();
    const int n = T->numSamples();
    const int P = pitchCount;
    if (n == 0 || P == 0)
        return;
    // Minimum tone length in samples, at least 1: 0.1 s at 0.01 s per sample gives 10.
    const int minLen = std::max(1, melodyRecog_round(params.minDur / sampleDuration));

    MelodyRecog_Grid g;
    g.P = P;
    g.n = n;
    g.amp.resize(size_t(P) * size_t(n));
    g.pos.resize(size_t(P) * size_t(n));
    // Translates a grid row into the row of T, whose pitch range may start elsewhere.
    const int offset = minPitch - T->minPitch();
    for (int i = 0; i < P; ++i) {
        for (int l = 0; l < n; ++l) {
            g.amp[size_t(i) * size_t(n) + size_t(l)] = T->peakAmplAt(i + offset, l, stdPitch);
            g.pos[size_t(i) * size_t(n) + size_t(l)] = std::uint8_t(T->peakPosAt(i + offset, l, stdPitch));
        }
    }

    // Emissions.
    std::vector<float> E(size_t(P) * size_t(n));
    for (int l = 0; l < n; ++l) {
        double h = 0.0;
        const float rms = T->peakRms(l);
        // Goes from the highest pitch down, so that h already holds the decayed amplitudes of the
        // pitches above i.
        for (int i = P - 1; i >= 0; --i) {
            float e;
            if (g.localPeak(i, l) == i) {
                double a = g.a(i, l);
                if (params.subtractHigher)
                    a = std::max(0.0, a - h);
                float w = 1.0f;
                if (params.pitchMotion) {
                    // The first sample has no predecessor to measure a step from.
                    if (l == 0) {
                        w = 0.0f;
                    } else {
                        // The step is measured from the local peak around the same pitch one
                        // sample earlier. From bin 208 to bin 212 it is 4, with weight 4, while a
                        // motionless pitch gets 0.5; this favours a gliding or vibrating voice
                        // over steady tones. Steps above 19 use the last weight.
                        const int k = g.localPeak(i, l - 1);
                        const int d = (i * 10 + g.p(i, l)) - (k * 10 + g.p(k, l - 1));
                        w = melodyRecog_motion[std::min(19, std::abs(d))];
                    }
                }
                e = float(a * w);
            } else {
                // A pitch that is not a local peak costs the path something in proportion to the
                // sample's overall level, so leaving the ridge hurts more in loud places.
                e = rms * -0.8f;
            }
            E[size_t(i) * size_t(n) + size_t(l)] = e;
            // Each pitch further down weakens the contribution by 0.95: an amplitude of 1
            // subtracts 0.95 from the next pitch and 0.9025 from the one after.
            if (params.subtractHigher)
                h = 0.95 * g.a(i, l) + 0.95 * h;
        }
    }

    // Best path: moves of at most one semitone per sample.
    std::vector<float> S(size_t(P) * size_t(n), 0.0f);
    std::vector<std::int16_t> choice(size_t(P) * size_t(n), 0);
    auto at = [n](int i, int l) { return size_t(i) * size_t(n) + size_t(l); };
    for (int l = 1; l < n; ++l) {
        for (int i = 0; i < P; ++i) {
            // Staying on the pitch wins ties, since a neighbour has to be strictly better.
            int best = i;
            if (i - 1 >= 0 && S[at(i - 1, l - 1)] > S[at(best, l - 1)])
                best = i - 1;
            if (i + 1 < P && S[at(i + 1, l - 1)] > S[at(best, l - 1)])
                best = i + 1;
            S[at(i, l)] = E[at(i, l)] + S[at(best, l - 1)];
            // Remembers the pitch at l - 1 from which pitch i at l was reached; the backtracking
            // depends on it.
            choice[at(i, l)] = std::int16_t(best);
        }
    }
    std::vector<int> path(static_cast<size_t>(n));
    int end = 0;
    for (int i = 1; i < P; ++i) {
        if (S[at(i, n - 1)] > S[at(end, n - 1)])
            end = i;
    }
    path[size_t(n - 1)] = end;
    // Walks backwards because choice at sample l names the pitch at l - 1.
    for (int l = n - 1; l > 0; --l)
        path[size_t(l - 1)] = choice[at(path[size_t(l)], l)];

    std::vector<std::int16_t> fine(static_cast<size_t>(n));
    std::vector<double> amp(static_cast<size_t>(n));
    for (int l = 0; l < n; ++l) {
        // Pitch index and position in one number: index 12 with position 4 gives 124.
        fine[size_t(l)] = std::int16_t(path[size_t(l)] * 10 + g.p(path[size_t(l)], l));
        amp[size_t(l)] = g.a(path[size_t(l)], l);
    }

    if (params.pitchMotion) {
        // Stability: a pitch steadier than 0.3 semitone is weakened.
        double traj[29];
        for (int l = 0; l < n; ++l) {
            traj[14] = fine[size_t(l)];
            // Follows the local peak outwards from the path for 14 samples each way, independently
            // of the path itself. Beyond the ends of the recording the last value is repeated, so
            // traj is always filled.
            for (int dir = -1; dir <= 1; dir += 2) {
                int cur = path[size_t(l)];
                double value = fine[size_t(l)];
                for (int step = 1; step <= 14; ++step) {
                    const int sample = l + dir * step;
                    if (sample >= 0 && sample < n) {
                        cur = g.localPeak(cur, sample);
                        value = cur * 10 + g.p(cur, sample);
                    }
                    traj[14 + dir * step] = value;
                }
            }
            double smallest = -1.0;
            // Three windows of 15 samples, starting at 0, 7 and 14, each contain the centre sample
            // 14. Taking the smallest spread lets a steady tone count as steady even right beside
            // a jump.
            for (int start = 0; start <= 14; start += 7) {
                double mean = 0.0;
                for (int k = 0; k < 15; ++k)
                    mean += traj[start + k];
                mean /= 15.0;
                double sum = 0.0;
                for (int k = 0; k < 15; ++k)
                    sum += (traj[start + k] - mean) * (traj[start + k] - mean);
                if (smallest < 0.0 || sum < smallest)
                    smallest = sum;
            }
            // Standard deviation in bins; dividing by 10 gives semitones. A deviation of 1.5 bins
            // is 0.15 semitone, so f is 0.5 and the amplitude drops to a quarter.
            const double s = std::sqrt(smallest / 15.0);
            const double f = std::min(1.0, s / 10.0 / 0.3);
            amp[size_t(l)] *= f * f;
        }
        // Voicing hysteresis.
        std::vector<double> F(static_cast<size_t>(n)), B(static_cast<size_t>(n));
        double f = 0.0;
        for (int l = 0; l < n; ++l) {
            // The level climbs by 0.002 per sample above minAmpl and falls by 0.005 otherwise, so
            // it takes about 500 loud samples to reach 1 and about 200 quiet ones to lose it.
            // Brief bursts therefore stay weak.
            f = std::clamp(f + (amp[size_t(l)] > params.minAmpl ? 0.002 : -0.005), 0.0, 1.0);
            F[size_t(l)] = f;
        }
        f = 0.0;
        for (int l = n - 1; l >= 0; --l) {
            f = std::clamp(f + (amp[size_t(l)] > params.minAmpl ? 0.002 : -0.005), 0.0, 1.0);
            B[size_t(l)] = f;
        }
        // The larger of both directions spares the beginning and end of a long voiced stretch,
        // where one of the passes is still low. Scaling waits until both passes are done, because
        // they compare the unscaled amplitudes with the threshold.
        for (int l = 0; l < n; ++l)
            amp[size_t(l)] *= std::max(F[size_t(l)], B[size_t(l)]);
    }

    // Tone cutting.
    std::vector<std::pair<int, int>> spans;
    int l = 0;
    while (l < n) {
        if (!(amp[size_t(l)] > params.minAmpl)) {
            ++l;
            continue;
        }
        int c = l;
        while (c + 1 < n && amp[size_t(c) + 1] > params.minAmpl)
            ++c;
        // Shorter runs are dropped, but their samples still lie in the gap that a later run is
        // tested against.
        if (c - l + 1 >= minLen) {
            bool join = false;
            if (!spans.empty()) {
                const int e = spans.back().second;
                // A run is joined to the previous span when the whole gap stays within one
                // semitone, 10 bins, of the midpoint. Between ends at 120 and 126 the midpoint is
                // 123, so gap samples from 113 to 133 pass. Without pitchMotion the gap must also
                // keep at least half of minAmpl.
                const int mid = (fine[size_t(e)] + fine[size_t(l)]) / 2;
                join = true;
                for (int s = e + 1; s < l && join; ++s) {
                    if (std::abs(fine[size_t(s)] - mid) > 10)
                        join = false;
                    else if (!params.pitchMotion && amp[size_t(s)] < params.minAmpl * 0.5)
                        join = false;
                }
            }
            if (join)
                spans.back().second = c;
            else
                spans.emplace_back(l, c);
        }
        l = c + 1;
    }

    std::vector<MelTone> parts;
    for (const auto& span : spans) {
        MelTone tone;
        tone.begin = span.first;
        // Spans include their last sample, tones end one past it.
        tone.end = span.second + 1;
        tone.bins.assign(fine.begin() + span.first, fine.begin() + span.second + 1);
        // Shortens tone to its first part and returns the rest in parts, so tone may be stored
        // only afterwards. Storing tone and then parts keeps the tones in time order.
        calcMelTonePitch(tone, parts, minLen);
        tones.push_back(tone);
        tones.insert(tones.end(), parts.begin(), parts.end());
    }
}

// Gives the tone its pitch and splits it where a new stable pitch begins. It finds stable windows,
// places the cuts, takes the most frequent rounded pitch of each section and merges equal
// neighbours. The tone must have at least minLen samples and one bin per sample.
void MelodyRecog::calcMelTonePitch(MelTone& tone, std::vector<MelTone>& parts, int minLen)
{
    parts.clear();
    const int m = tone.end - tone.begin;
    if (m < minLen)
        ERR(QStringLiteral("MelodyRecog::calcMelTonePitch - Invalid tone length"));
    if (int(tone.bins.size()) != m)
        ERR(QStringLiteral("MelodyRecog::calcMelTonePitch - Invalid tone wave length"));
    // Window lengths: t for the smoothed curve lies between 15 and 30, u for the raw curve is
    // minLen up to 30. A minLen of 10 gives 15 and 10.
    const int t = std::min(30, std::max(15, minLen));
    const int u = std::min(minLen, 30);

    std::vector<double> raw(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k)
        raw[size_t(k)] = toneScale.binCenter(tone.bins[size_t(k)]);
    std::vector<double> smooth = raw;
    filterVector(CFilterKernel(11, CFilterKernel::Rectangular, 0.0), smooth, false);
    std::vector<int> rawInt(static_cast<size_t>(m)), smoothInt(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k) {
        rawInt[size_t(k)] = melodyRecog_round(raw[size_t(k)]);
        smoothInt[size_t(k)] = melodyRecog_round(smooth[size_t(k)]);
    }

    // Only starts with at least minLen samples left are examined, so a cut cannot leave a last
    // part that is too short. The value -1 marks a start without a stable pitch, which presumes
    // that real pitches are not negative.
    const int W = std::max(0, m - minLen + 1);
    std::vector<double> stable(size_t(W), -1.0);
    auto windowMean = [](const std::vector<double>& v, int a, int len, double maxSpread, double& mean) {
        double lo = v[size_t(a)], hi = v[size_t(a)], sum = 0.0;
        for (int i = a; i < a + len; ++i) {
            lo = std::min(lo, v[size_t(i)]);
            hi = std::max(hi, v[size_t(i)]);
            sum += v[size_t(i)];
        }
        mean = sum / len;
        return hi - lo <= maxSpread;
    };
    // In a tone shorter than t the bound is zero or negative and the loop does not run; the raw
    // windows below then decide alone.
    for (int k = 0; k < std::min(W, m - t + 1); ++k) {
        double mean = 0.0;
        if (windowMean(smooth, k, t, 1.05, mean))
            stable[size_t(k)] = mean;
    }
    for (int k = 0; k < std::min(W, m - u + 1); ++k) {
        double mean = 0.0;
        // Raw windows only fill starts the smoothed curve left open, and with a tighter spread
        // limit because they are not averaged.
        if (stable[size_t(k)] < 0.0 && windowMean(raw, k, u, 0.65, mean))
            stable[size_t(k)] = mean;
    }

    std::vector<int> starts{0};
    int current = -1;
    int partStart = 0;
    for (int k = 0; k < W; ++k) {
        const int rounded = stable[size_t(k)] >= 0.0 ? int(stable[size_t(k)] + 0.5) : -1;
        if (rounded < 0 || rounded == current)
            continue;
        // The first stable pitch makes no cut, so an unsettled beginning stays with the first
        // part.
        if (current < 0) {
            current = rounded;
            continue;
        }
        if (k - partStart < minLen)
            continue;
        bool moved = false;
        // A new rounded value alone is not enough: the pitch must be at least 0.55 away from some
        // stable value of the current part. Going from 60.4 to 60.6 changes the rounding but does
        // not cut; going from 60.4 to 61.0 does.
        for (int j = partStart; j < k && !moved; ++j)
            moved = stable[size_t(j)] >= 0.0 && std::abs(stable[size_t(k)] - stable[size_t(j)]) >= 0.55;
        if (moved) {
            starts.push_back(k);
            partStart = k;
            current = rounded;
        }
    }
    // The closing bound gives starts one entry more than pitches, so part i spans starts[i] to
    // starts[i + 1].
    starts.push_back(m);

    std::vector<int> pitches;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        int cs = 0, cr = 0;
        const int smoothMode = melodyRecog_mode(smoothInt, starts[i], starts[i + 1], cs);
        const int rawMode = melodyRecog_mode(rawInt, starts[i], starts[i + 1], cr);
        // The smoothed curve decides unless the raw one agrees with itself on strictly more
        // samples.
        pitches.push_back(cr > cs ? rawMode : smoothMode);
    }
    for (size_t i = 1; i < pitches.size();) {
        if (pitches[i] == pitches[i - 1]) {
            pitches.erase(pitches.begin() + long(i));
            // Removing the start extends the previous part over this one. The index stays put so
            // that the following part is compared with the same predecessor.
            starts.erase(starts.begin() + long(i));
        } else {
            ++i;
        }
    }

    // The later parts copy their bins before the tone's own bins are cut to the first part below.
    for (size_t i = 1; i < pitches.size(); ++i) {
        MelTone part;
        part.pitch = pitches[i];
        part.begin = tone.begin + starts[i];
        part.end = tone.begin + starts[i + 1];
        part.bins.assign(tone.bins.begin() + starts[i], tone.bins.begin() + starts[i + 1]);
        parts.push_back(part);
    }
    tone.pitch = pitches.empty() ? tone.pitch : pitches[0];
    if (pitches.size() > 1) {
        tone.end = tone.begin + starts[1];
        tone.bins.resize(size_t(starts[1]));
    }
}
