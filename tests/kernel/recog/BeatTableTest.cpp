#include "recog/BeatTable.h"

#include "analysis/ToneAreaData.h"
#include "music/RhythmRaster.h"
#include "recog/BeatRecog3.h"
#include "recog/OnsetValues2.h"
#include "recog/RecogInstrSet.h"

#include "SerializerTestUtil.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace {

constexpr int BeatTableTest_method = 3; // tone-area input

// A tone-area record whose per-tick area amplitude holds clicks of the given
// strengths at the given ticks and whose base amplitude is a low constant.
void BeatTableTest_clicks(ToneAreaData& d, int n, const std::vector<int>& ticks, const std::vector<double>& accents)
{
    d.init(21, 108, 440.0, n);
    std::fill(d.m_amplBase.begin(), d.m_amplBase.end(), 0.01f);
    for (size_t i = 0; i < ticks.size(); ++i)
        if (ticks[i] < n)
            d.m_areaAmpl[size_t(ticks[i])] = float(accents.empty() ? 1.0 : accents[i % accents.size()]);
}

// Onset values whose intensity curve holds, at the given ticks, bumps of the
// given strengths times scale, shaped like the networks' curve (a note's sum
// at its onset sample, smoothed over about 70 ms).
void BeatTableTest_networkOnsets(OnsetValues2& v, const RecogInstrSet& set, int n, const std::vector<int>& ticks,
                                 const std::vector<double>& strengths, double scale)
{
    v.init(set, 21, 108, 440.0, n);
    std::fill(v.intensity.begin(), v.intensity.end(), 0.0f);
    const double shape[] = { 0.05, 0.25, 0.6, 1.0, 0.6, 0.25, 0.05 };
    for (size_t i = 0; i < ticks.size(); ++i)
        for (int k = 0; k < 7; ++k) {
            const int t = ticks[i] + k - 3;
            if (t >= 0 && t < n)
                v.intensity[size_t(t)] += float(scale * strengths[i % strengths.size()] * shape[k]);
        }
    v.intensityMax = *std::max_element(v.intensity.begin(), v.intensity.end());
}

std::vector<int> BeatTableTest_regular(int first, int period, int n)
{
    std::vector<int> t;
    for (int x = first; x < n; x += period)
        t.push_back(x);
    return t;
}

BeatTable BeatTableTest_withBeats(const std::vector<int>& ticks, int firstIndex)
{
    BeatTable t;
    t.init(1000, 0.01, 3, RecogInstrSet());
    int j = firstIndex, bar = 0;
    for (int tick : ticks) {
        if (j == 0)
            ++bar;
        t.beats.append(BeatInfo{tick, bar, j});
        j = (j + 1) % t.musicTime.num;
    }
    t.calcTempoMap();
    return t;
}

} // namespace

TEST(BeatTable, FreshTable)
{
    BeatTable t;
    EXPECT_EQ(t.sampleCount, 1);
    EXPECT_EQ(t.maxTempo, 300);
    EXPECT_DOUBLE_EQ(t.rhythmTToTime(1.0), 2.0);
    EXPECT_DOUBLE_EQ(t.timeToRhythmT(1.0), 0.5);
    t.init(500, 0.01, 4, RecogInstrSet());
    EXPECT_EQ(t.maxTempo, 200);
    t.init(500, 0.01, 4, RecogInstrSet(2, false, 1));
    EXPECT_EQ(t.maxTempo, 210);
    t.init(500, 0.01, 3, RecogInstrSet(2, false, 1));
    EXPECT_EQ(t.maxTempo, 300);
    EXPECT_EQ(t.minBarTicks(), 60);        // 4 beats at 400 bpm
    EXPECT_EQ(t.minMarkerDistTicks(), 15); // 0.15 s
}

TEST(BeatTable, TempoMapFromBeats)
{
    const BeatTable t = BeatTableTest_withBeats({100, 150, 200, 250}, 1);
    EXPECT_EQ(t.startTick, 100);
    EXPECT_DOUBLE_EQ(t.tempoMap.tempoAt(0.0), 2.0);
    EXPECT_EQ(t.upbeat, CFraction(1, 4));
    EXPECT_DOUBLE_EQ(t.rhythmTToTime(0.0), 1.0);
    EXPECT_DOUBLE_EQ(t.rhythmTToTime(0.5), 2.0);
    EXPECT_DOUBLE_EQ(t.timeToRhythmT(0.5), -1.0);
    EXPECT_EQ(t.floorToBar(CFraction(1, 2)), CFraction(-1, 4));
    EXPECT_EQ(t.ceilToBar(CFraction(1, 2)), CFraction(3, 4));
    EXPECT_EQ(t.ceilToBar(CFraction(3, 4)), CFraction(3, 4));
    EXPECT_EQ(t.floorToBar(CFraction(-5, 4)), CFraction(-1, 4));
    EXPECT_EQ(t.posInBar(CFraction(1, 2)), CFraction(3, 4));
    EXPECT_TRUE(t.isOnBeat(CFraction(3, 4)));
    EXPECT_FALSE(t.isOnBeat(CFraction(3, 8)));
    EXPECT_EQ(t.beatIndexAt(200), 2);
    EXPECT_EQ(t.beatIndexAt(201), -1);
    std::vector<double> times, tempi;
    t.barTempoCurve(times, tempi);
    EXPECT_TRUE(times.empty()); // only one downbeat
    const BeatTable u = BeatTableTest_withBeats({0, 50, 100, 150, 200, 250, 300, 350, 400}, 0);
    u.barTempoCurve(times, tempi);
    ASSERT_EQ(tempi.size(), 2u);
    EXPECT_DOUBLE_EQ(times[0], 1.0);
    EXPECT_DOUBLE_EQ(tempi[0], 120.0);
}

TEST(BeatTable, MarkersBecomeConstraints)
{
    BeatTable t;
    t.init(2000, 0.01, 3, RecogInstrSet());
    t.markers = {{100, 0}, {250, 1}, {400, 0}, {900, 0}, {5000, 0}};
    ToneAreaData d;
    BeatTableTest_clicks(d, 2000, {}, {});
    double trackTick = 0.0;
    BeatRecogParams p;
    std::vector<double> O, D;
    std::vector<int> C, Bc;
    t.beatRecogInput(t.markers, &d, nullptr, 3, RecogInstrSet(), false, trackTick, p, O, D, C, Bc);
    EXPECT_DOUBLE_EQ(trackTick, 0.03);
    EXPECT_EQ(p.version, 1);
    EXPECT_EQ(p.sampleCount, 2000);
    EXPECT_EQ(C[100], 0);
    EXPECT_EQ(C[400], 0);
    EXPECT_EQ(C[101], -2); // 300 ticks between bar lines: no downbeat there
    EXPECT_EQ(C[399], -2);
    EXPECT_EQ(C[250], 5); // a marked beat between them: no downbeat
    EXPECT_EQ(C[401], BeatRecog3::freeTick); // 500 ticks to the next: free
    EXPECT_EQ(C[900], 0);
    EXPECT_EQ(Bc, std::vector<int>(2000, -1));
    // Pop sets track on the fine grid with their own weights.
    t.beatRecogInput({}, &d, nullptr, 5, RecogInstrSet(2, false, 1), true, trackTick, p, O, D, C, Bc);
    EXPECT_DOUBLE_EQ(trackTick, 0.01);
    EXPECT_EQ(p.version, 2);
    EXPECT_DOUBLE_EQ(p.beatMidWeight, 0.4);
    EXPECT_DOUBLE_EQ(p.maxDistRel, 1.3);
    EXPECT_EQ(p.timeNum, 4);
    EXPECT_DOUBLE_EQ(p.beat1Weight, 1.0);
    EXPECT_NEAR(D[0], 0.6 * std::sqrt(0.01) * 5.0, 1e-6);
}

TEST(BeatTable, ClicksAt120Bpm)
{
    const int n = 3000;
    ToneAreaData d;
    BeatTableTest_clicks(d, n, BeatTableTest_regular(23, 50, n), {});
    BeatTable t;
    t.init(n, 0.01, BeatTableTest_method, RecogInstrSet());
    t.recogBeats(&d, nullptr, BeatTableTest_method, RecogInstrSet());
    ASSERT_GE(t.beats.size(), 55);
    for (int i = 1; i < t.beats.size(); ++i)
        EXPECT_NEAR((t.beats[i].position - t.beats[i - 1].position) * t.tickLength, 0.5, 0.0101);
    for (const BeatInfo& b : qAsConst(t.beats))
        EXPECT_EQ((b.position - 23) % 50, 0);
    EXPECT_EQ(t.beatState, 2);
    EXPECT_NEAR(t.tempoMap.tempoAt(1.0), 2.0, 1e-9);
    // Bars count from 1 at the first downbeat; indices cycle through the bar.
    for (int i = 1; i < t.beats.size(); ++i)
        EXPECT_EQ(t.beats[i].beat, (t.beats[i - 1].beat + 1) % 4);
}

TEST(BeatTable, ToneAreaClicksInDocumentTime)
{
    // The clicks of a record whose window centre lies 5 samples after a
    // sample's time sound 5 samples later: the beats are there.
    const int n = 3000;
    ToneAreaData d;
    BeatTableTest_clicks(d, n, BeatTableTest_regular(23, 50, n), {});
    d.m_windowCentre = 5;
    BeatTable t;
    t.init(n, 0.01, BeatTableTest_method, RecogInstrSet());
    t.recogBeats(&d, nullptr, BeatTableTest_method, RecogInstrSet());
    ASSERT_GE(t.beats.size(), 55);
    for (const BeatInfo& b : qAsConst(t.beats))
        EXPECT_EQ((b.position - 28) % 50, 0) << b.position;
}

TEST(BeatTable, NetworkOnsetMeasureKeepsItsShapeAndFollowsTheDistanceMeasure)
{
    // However large the networks' values come out, the onset measure handed
    // to the tracker is the same curve, its strongest peak tied to the mean
    // distance measure.
    const int n = 2000;
    ToneAreaData d;
    BeatTableTest_clicks(d, n, {}, {});
    const std::vector<int> ticks = BeatTableTest_regular(30, 25, n);
    const std::vector<double> strengths = { 1.0, 0.2, 0.5, 0.2, 0.7, 0.2, 0.5, 0.2 };
    for (const RecogInstrSet& set : { RecogInstrSet(), RecogInstrSet(2, false, 1) }) {
        std::vector<double> reference;
        for (double scale : { 1e-4, 1.0, 30.0, 1e4 }) {
            OnsetValues2 v;
            BeatTableTest_networkOnsets(v, set, n, ticks, strengths, scale);
            BeatTable t;
            t.init(n, 0.01, 5, set);
            double trackTick = 0.0;
            BeatRecogParams p;
            std::vector<double> O, D;
            std::vector<int> C, Bc;
            t.beatRecogInput({}, &d, &v, 5, set, false, trackTick, p, O, D, C, Bc);
            ASSERT_EQ(O.size(), size_t(n));
            const double meanD = std::accumulate(D.begin(), D.end(), 0.0) / n;
            const double peak = *std::max_element(O.begin(), O.end());
            EXPECT_NEAR(peak, BeatTable::networkOnsetPeak * meanD, 1e-9 * peak) << scale;
            // Between the bumps the measure stays at 0; the bumps keep their order.
            EXPECT_EQ(O[size_t(30 + 12)], 0.0);
            EXPECT_GT(O[30], O[30 + 50]);
            EXPECT_GT(O[30 + 50], O[30 + 25]);
            if (reference.empty()) {
                reference = O;
                continue;
            }
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(O[size_t(i)], reference[size_t(i)], 1e-5 * peak) << scale << " at " << i;
        }
    }
    // No onset at all, or no distance: no onset measure either.
    std::vector<double> flat(10, 0.0);
    BeatTable::calibrateNetworkOnsets(flat, 0.06);
    EXPECT_EQ(flat, std::vector<double>(10, 0.0));
    std::vector<double> quiet = { 0.0, 5.0, 1.0 };
    BeatTable::calibrateNetworkOnsets(quiet, 0.0);
    EXPECT_EQ(quiet, std::vector<double>(3, 0.0));
}

TEST(BeatTable, NetworkOnsetsOfAnyScaleKeepTheBeats)
{
    // A piece at 120 beats per minute with accented beats and weaker eighths,
    // its onset intensity at the scales different networks give it: the
    // tracker finds the beats on the beat onsets every time.
    const int n = 3000;
    ToneAreaData d;
    BeatTableTest_clicks(d, n, {}, {});
    std::vector<int> ticks;
    std::vector<double> strengths;
    for (int beat = 0; 37 + beat * 50 < n; ++beat) {
        ticks.push_back(37 + beat * 50);
        strengths.push_back(beat % 4 == 0 ? 1.0 : (beat % 2 == 0 ? 0.7 : 0.5));
        ticks.push_back(37 + beat * 50 + 25);
        strengths.push_back(0.2);
    }
    for (const RecogInstrSet& set : { RecogInstrSet(), RecogInstrSet(2, false, 1) }) {
        for (double scale : { 1e-3, 1.0, 1e3 }) {
            OnsetValues2 v;
            BeatTableTest_networkOnsets(v, set, n, ticks, strengths, scale);
            BeatTable t;
            t.init(n, 0.01, 5, set);
            t.recogBeats(&d, &v, 5, set);
            ASSERT_GE(t.beats.size(), 55) << scale;
            int onBeat = 0;
            for (const BeatInfo& b : qAsConst(t.beats))
                if (std::abs((b.position - 37 + 25) % 50 - 25) <= 1)
                    ++onBeat;
            EXPECT_GE(onBeat, t.beats.size() - 1) << "set " << set.isPop() << " scale " << scale;
            const double seconds = (t.beats.last().position - t.beats.first().position) * t.tickLength;
            EXPECT_NEAR(60.0 * (t.beats.size() - 1) / seconds, 120.0, 2.0) << "set " << set.isPop() << " scale " << scale;
        }
    }
}

TEST(BeatTable, NetworkMethodsKeepSlowMiddleAndFastPiecesAtTheirTempo)
{
    // Pieces of 30 s at one tempo each, as the networks' onset measure shows
    // them: accented downbeats, weaker other beats and weaker eighths between
    // them, so that a slow piece has as many onsets per second as a piece at
    // twice its tempo. Methods 4 and 5 recognise the metre and track the beats
    // as a transcription does; each piece keeps its own tempo (within 4 %,
    // not twice or half of it) and the beats lie on the beat onsets.
    // Not yet: a pop piece below about 80 per minute with eighths of a fifth
    // of its beats' strength or more comes out at twice its tempo (the pop
    // set's halfway weight of 0.4 gives the slower path too little of them).
    struct Piece {
        double bpm;
        int set; // 1 classical, 2 pop
        double eighth; // strength of the eighths between the beats
    };
    const Piece pieces[] = {
        { 62.0, 1, 0.35 },  { 70.0, 2, 0.0 },  { 78.0, 1, 0.5 }, { 88.0, 2, 0.25 },  // slow
        { 100.0, 1, 0.35 }, { 112.0, 2, 0.5 },  { 124.0, 1, 0.2 },                   // middle
        { 140.0, 2, 0.2 },  { 156.0, 1, 0.2 },  { 172.0, 2, 0.0 },                   // fast
    };
    const double seconds = 30.0;
    const int n = int(seconds * 100.0);
    for (const Piece& piece : pieces) {
        const RecogInstrSet set(piece.set, false, 1);
        const double beat = 60.0 / piece.bpm;
        std::vector<int> ticks, beatTicks;
        std::vector<double> strengths;
        for (int k = 0; 0.37 + k * beat < seconds - 0.3; ++k) {
            const int tick = int(std::lround((0.37 + k * beat) * 100.0));
            beatTicks.push_back(tick);
            ticks.push_back(tick);
            strengths.push_back(k % 4 == 0 ? 1.0 : (k % 4 == 2 ? 0.75 : 0.6));
            if (piece.eighth > 0.0) {
                ticks.push_back(int(std::lround((0.37 + (k + 0.5) * beat) * 100.0)));
                strengths.push_back(piece.eighth);
            }
        }
        ToneAreaData d;
        BeatTableTest_clicks(d, n, {}, {});
        OnsetValues2 v;
        BeatTableTest_networkOnsets(v, set, n, ticks, strengths, 3.0);
        for (int method : { 4, 5 }) {
            BeatTable t;
            t.init(n, 0.01, method, set);
            t.recogMusicTime(&d, &v, method, set);
            t.recogBeats(&d, &v, method, set);
            const QString what = QStringLiteral("%1 bpm, set %2, method %3").arg(piece.bpm).arg(piece.set).arg(method);
            EXPECT_EQ(t.musicTime, CMusicTime(4, 4)) << qPrintable(what);
            ASSERT_GE(t.beats.size(), 2) << qPrintable(what);
            std::vector<int> intervals;
            for (int i = 1; i < t.beats.size(); ++i)
                intervals.push_back(t.beats[i].position - t.beats[i - 1].position);
            std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
            const double tempo = 60.0 / (intervals[intervals.size() / 2] * t.tickLength);
            EXPECT_NEAR(tempo / piece.bpm, 1.0, 0.04) << qPrintable(what) << ": " << tempo << " bpm";
            int onBeat = 0;
            for (const BeatInfo& b : qAsConst(t.beats))
                if (std::any_of(beatTicks.begin(), beatTicks.end(), [&](int c) { return std::abs(c - b.position) <= 2; }))
                    ++onBeat;
            EXPECT_GE(onBeat, t.beats.size() - 2) << qPrintable(what);
        }
    }
}

TEST(BeatTable, AccentedThreeFourIsToldFromFourFour)
{
    const int n = 3000;
    for (int metre : {3, 4}) {
        ToneAreaData d;
        std::vector<double> accents(size_t(metre), 0.3);
        accents[0] = 1.0;
        BeatTableTest_clicks(d, n, BeatTableTest_regular(40, 50, n), accents);
        BeatTable t;
        t.init(n, 0.01, BeatTableTest_method, RecogInstrSet());
        t.recogMusicTime(&d, nullptr, BeatTableTest_method, RecogInstrSet());
        EXPECT_EQ(t.musicTime, CMusicTime(metre, 4)) << metre;
        // Tracking again in the recognised metre puts the downbeats on the accents.
        t.recogBeats(&d, nullptr, BeatTableTest_method, RecogInstrSet());
        int onAccent = 0, downbeats = 0;
        for (const BeatInfo& b : qAsConst(t.beats)) {
            if (b.beat != 0)
                continue;
            ++downbeats;
            if (((b.position - 40) / 50) % metre == 0)
                ++onAccent;
        }
        EXPECT_GT(downbeats, 10);
        EXPECT_EQ(onAccent, downbeats) << metre;
    }
}

TEST(BeatTable, FewBeatsKeepFourFour)
{
    const int n = 400;
    ToneAreaData d;
    BeatTableTest_clicks(d, n, BeatTableTest_regular(10, 50, n), {1.0, 0.2, 0.2});
    BeatTable t;
    t.init(n, 0.01, BeatTableTest_method, RecogInstrSet());
    t.musicTime = CMusicTime(3, 4);
    t.recogMusicTime(&d, nullptr, BeatTableTest_method, RecogInstrSet());
    EXPECT_EQ(t.musicTime, CMusicTime(4, 4));
}

TEST(BeatTable, FollowsATempoRamp)
{
    // 100 to 130 bpm over 40 s: the tempo grows linearly with time.
    const double T = 40.0;
    std::vector<int> ticks;
    std::vector<double> times;
    for (double time = 0.3; time < T;) {
        ticks.push_back(int(std::lround(time * 100.0)));
        times.push_back(time);
        const double bpm = 100.0 + 30.0 * time / T;
        time += 60.0 / bpm;
    }
    const int n = int(T * 100);
    ToneAreaData d;
    BeatTableTest_clicks(d, n, ticks, {});
    BeatTable t;
    t.init(n, 0.01, BeatTableTest_method, RecogInstrSet());
    t.recogBeats(&d, nullptr, BeatTableTest_method, RecogInstrSet());
    ASSERT_GE(t.beats.size(), int(ticks.size()) - 2);
    int matched = 0;
    for (const BeatInfo& b : qAsConst(t.beats))
        for (int c : ticks)
            if (std::abs(c - b.position) <= 1) {
                ++matched;
                break;
            }
    EXPECT_GE(matched, t.beats.size() - 1);
    // The tempo curve rises from about 100 to about 130 bpm.
    EXPECT_NEAR(t.tempoSpline.getValue(3.0), 100.0 + 30.0 * 3.0 / T, 4.0);
    EXPECT_NEAR(t.tempoSpline.getValue(37.0), 100.0 + 30.0 * 37.0 / T, 4.0);
}

TEST(BeatTable, SnapToRaster)
{
    BeatTable t = BeatTableTest_withBeats({100, 150, 200, 250}, 1); // upbeat 1/4
    EXPECT_EQ(t.snapToRaster(CFraction(5, 16), RhythmRaster(8, false)), CFraction(3, 8));
    EXPECT_EQ(t.snapToRaster(CFraction(1, 3), RhythmRaster(8, true)), CFraction(1, 3));
    EXPECT_EQ(t.snapToRaster(CFraction(1, 3), RhythmRaster(8, false)), CFraction(3, 8));
    EXPECT_EQ(t.snapToRaster(CFraction(-1, 2), RhythmRaster(4, false)), CFraction(0, 1));
}

TEST(BeatTable, TransferRhythmTimes)
{
    BeatTable a;
    BeatTable b;
    // Rasters already at 1/32 that snap together: 1/48 apart.
    std::vector<CFraction> q = transferRhythmTimes(a, b, {CFraction(1, 32), CFraction(33, 1024)});
    EXPECT_EQ(q, (std::vector<CFraction>{CFraction(1, 32), CFraction(1, 32) + CFraction(1, 48)}));
    // A table half as fast: coarse rasters collide and are refined first.
    b.tempoMap = CTempoMap(4.0);
    q = transferRhythmTimes(a, b, {CFraction(1, 4), CFraction(3, 8)});
    EXPECT_EQ(q, (std::vector<CFraction>{CFraction(1, 8), CFraction(1, 4)}));
    // Unchanged tables keep the positions.
    q = transferRhythmTimes(a, a, {CFraction(0, 1), CFraction(3, 8), CFraction(7, 4)});
    EXPECT_EQ(q, (std::vector<CFraction>{CFraction(0, 1), CFraction(3, 8), CFraction(7, 4)}));
}

TEST(BeatTable, RoundTrip)
{
    BeatTable t = BeatTableTest_withBeats({100, 150, 200, 260}, 3);
    t.markers = {{120, 0}, {300, 1}};
    t.minTempo = 70;
    t.maxTempo = 160;
    t.beatState = 1;
    t.musicTime = CMusicTime(4, 4);
    const QByteArray bytes = recogtest::writeRecord(t);
    BeatTable r;
    ASSERT_TRUE(recogtest::readRecord(r, bytes));
    EXPECT_EQ(r.sampleCount, 1000);
    EXPECT_EQ(r.markers, t.markers);
    EXPECT_EQ(r.beats, t.beats);
    EXPECT_EQ(r.minTempo, 70);
    EXPECT_EQ(r.beatState, 1);
    EXPECT_EQ(r.startTick, 100);
    EXPECT_EQ(r.upbeat, CFraction(3, 4));
    EXPECT_TRUE(r.tempoMap == t.tempoMap);
}

TEST(BeatTable, ReadsOlderVersions)
{
    const auto older = [](int version, bool fit) {
        return recogtest::rawBytes([&](QDataStream& out) {
            out.setFloatingPointPrecision(QDataStream::DoublePrecision);
            out << qint32(version) << qint32(500) << 0.01;
            out << qint32(1) << qint32(3) << qint32(4); // CMusicTime 3/4
            if (version >= 2)
                out << qint32(60) << qint32(180);
            out << qint32(1) << quint8(1) << qint32(42) << quint8(1);
            out << qint32(2) << quint8(1) << qint32(10) << qint32(0) << qint32(2) << quint8(1) << qint32(60)
                << qint32(1) << qint32(0);
            out << quint8(fit ? 1 : 0);
        });
    };
    BeatTable t;
    ASSERT_TRUE(recogtest::readRecord(t, older(2, false)));
    EXPECT_EQ(t.beatState, 0);
    EXPECT_EQ(t.minTempo, 60);
    EXPECT_EQ(t.musicTime, CMusicTime(3, 4));
    EXPECT_EQ(t.upbeat, CFraction(2, 4));
    ASSERT_TRUE(recogtest::readRecord(t, older(1, true)));
    EXPECT_EQ(t.beatState, 2);
    EXPECT_EQ(t.minTempo, 50);
    EXPECT_EQ(t.maxTempo, 300);
    EXPECT_EQ(t.markers.size(), 1);
    EXPECT_EQ(t.markers[0].type, 1);
}

TEST(BeatTable, RefusesNewerAndDamagedRecords)
{
    BeatTable t;
    EXPECT_THROW(recogtest::readRecord(t, recogtest::rawBytes([](QDataStream& out) { out << qint32(4); })),
                 WrongVersionException);

    const BeatTable good = BeatTableTest_withBeats({100, 150, 200, 260}, 0);
    struct Case { const char* what; std::function<void(BeatTable&)> damage; };
    const Case cases[] = {
        {"tick length", [](BeatTable& b) { b.tickLength = 0.0; }},
        {"beats not increasing", [](BeatTable& b) { b.beats[2].position = 150; }},
        {"beat outside", [](BeatTable& b) { b.beats[3].position = 1000; }},
        {"marker outside", [](BeatTable& b) { b.markers = {{-1, 0}}; }},
        {"markers not increasing", [](BeatTable& b) { b.markers = {{10, 0}, {10, 1}}; }},
        {"beat index", [](BeatTable& b) { b.beats[0].beat = 4; }},
    };
    for (const Case& c : cases) {
        BeatTable damaged = good;
        c.damage(damaged);
        const QByteArray bytes = recogtest::writeRecord(damaged);
        BeatTable r = BeatTableTest_withBeats({10, 20}, 0);
        EXPECT_FALSE(recogtest::readRecord(r, bytes)) << c.what;
        EXPECT_EQ(r.beats.size(), 2) << c.what;
        EXPECT_DOUBLE_EQ(r.tickLength, 0.01) << c.what;
    }
    // A count larger than the bytes left.
    QByteArray bytes = recogtest::writeRecord(const_cast<BeatTable&>(good));
    bytes.truncate(4 + 4 + 8 + 12 + 8 + 4);
    bytes.append(recogtest::rawBytes([](QDataStream& out) { out << qint32(0x10000000); }));
    BeatTable r;
    EXPECT_FALSE(recogtest::readRecord(r, bytes));
}
