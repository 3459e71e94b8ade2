#pragma once

#include <climits>
#include <vector>

// Settings of the beat tracker.
struct BeatRecogParams {
    using DistFunc = double (*)(double x, double lo, double hi);

    // 1 or 2: the scoring variant.
    int version = 1;
    // Number of ticks n.
    int sampleCount = 1;
    // Seconds per tick.
    double tickLength = 0.01;
    // Beats per bar.
    int timeNum = 4;
    // Factor on the onset score of a downbeat.
    double beat1Weight = 1.15;
    // Factor on the onset score of the middle beat of an even bar.
    double midBarWeight = 1.0;
    // Weight of the onset measure halfway between a beat and its predecessor.
    double beatMidWeight = 0.5;
    // Weight of the quarter points of the beat interval (used when > 0).
    double subBeatWeight = 0.0;
    // A beat's onset score is multiplied by (d / u)^intervalExponent, d the
    // beat's interval and u intervalUnit seconds (0: one tick), so that the
    // extra beats of twice the tempo do not outscore the slower tempo.
    double intervalExponent = 0.33;
    double intervalUnit = 0.0;
    // A smooth preference for the usual written tempi, added to a beat's onset
    // score: tempoPriorWeight * max(O) * d / u * exp(-(ln(tempo / centre) /
    // width)^2 / 2), tempo = 60 / d seconds. It grows with the interval, so
    // over a piece it sums to the same at every tempo but for the bell, which
    // never rules a tempo out. 0: none.
    double tempoPriorWeight = 0.0;
    double tempoPriorCentre = 95.0;
    double tempoPriorWidth = 0.3;
    // Weight of the ratio between consecutive beat intervals.
    DistFunc distFunc;
    // Tempo range in beats per minute.
    double tempoMin = 50.0;
    double tempoMax = 200.0;
    // Smallest and largest allowed ratio of a beat interval to the one before.
    double minDistRel = 1.0 / 1.3;
    double maxDistRel = 1.3;

    BeatRecogParams();
};

// Beat tracking by a second-order dynamic programme over ticks: a state is a
// beat at a tick with its index in the bar and the distance back to the
// previous beat, so that the score can judge the ratio of consecutive beat
// intervals. Inputs per tick: an onset measure O, a distance measure D, a
// constraint C and a bar constraint Bc.
//
// Constraint values: freeTick (the most negative int), -1 no beat here, -2 no
// downbeat here, 0 .. timeNum-1 a beat of exactly this index, timeNum a beat
// of any index, timeNum + 1 a beat that is not a downbeat. Bar constraint:
// -1 none; v >= 0 demands a downbeat that follows the one with v - 1.
//
// State output: 2 when every constraint was honoured, 1 when the best path
// falls a little short, 0 when it misses constraints.
//
// The ticks run in parallel on the global thread pool (started in increasing
// order; a tick waits for the earlier ticks it reads). Stateless.
class BeatRecog3
{
public:
    static constexpr int freeTick = INT_MIN;

    // exp(-4.5 d^2) with d the ratio's relative position towards the end of
    // [lo, hi] (0 for x = 1); x outside [lo, hi] is fatal.
    static double distFunc1(double x, double lo, double hi);
    // Fills the settings of scoring variant version (tempo 50 .. 200, 4
    // beats, 0.01 s ticks, one tick). Version 1 weights a beat's onset score
    // by its interval in ticks^0.33; version 2 by (its interval / 0.5 s)^0.3,
    // with the tempo preference around 95 beats per minute.
    static void setDefaults(BeatRecogParams& params, int version);

    static void trackBeat(const BeatRecogParams& params, const std::vector<double>& O, const std::vector<double>& D,
                          const std::vector<int>& C, const std::vector<int>& Bc, int& firstIndex,
                          std::vector<int>& beats, int* state);
    // trackBeat on a coarser grid of about newTickLength seconds per tick; the
    // beats are then placed back on the fine ticks.
    static void trackBeatEff(double newTickLength, const BeatRecogParams& params, const std::vector<double>& O,
                             const std::vector<double>& D, const std::vector<int>& C, const std::vector<int>& Bc,
                             int& firstIndex, std::vector<int>& beats, int* state);
    // How strongly the measure at the beats favours bars of m beats: the mean
    // over sliding windows of w beats (a multiple of m, else fatal) of the
    // largest contrast between one beat phase and the others.
    static double getBarMeasure(int m, int w, const std::vector<int>& beats, const std::vector<double>& measure);
};
