#pragma once

#include <QVector>

#include <vector>

#include "analysis/CInterSplineExt.h"
#include "music/CFraction.h"
#include "music/CMusicTime.h"
#include "music/CTempoMap.h"

class CSerializer;
class OnsetValues2;
class RecogInstrSet;
class RhythmRaster;
class ToneAreaData;
struct BeatRecogParams;

// One recognised beat: its tick, its bar number and its index in the bar
// (0 = downbeat).
struct BeatInfo {
    std::int32_t position = 0;
    std::int32_t bar = 0;
    std::int32_t beat = 0;

    bool operator==(const BeatInfo& o) const { return position == o.position && bar == o.bar && beat == o.beat; }
};

// A user's fixed point for the beat tracking: type 0 demands a bar line
// (downbeat) at the tick, any other type some beat.
struct BeatMarker {
    std::int32_t position = 0;
    std::int32_t type = 0;

    bool operator==(const BeatMarker& o) const { return position == o.position && type == o.type; }
    bool operator!=(const BeatMarker& o) const { return !(*this == o); }
};

// The beats, bars, metre and tempo of one transcription, and the conversion
// between audio time and rhythm time (whole notes, 0 at the first beat).
// Time is counted in analysis ticks of tickLength seconds. Copyable.
class BeatTable
{
public:
    BeatTable() = default;

    // Sample count and tick length; 4/4; tempo 50 to 300 bpm for method 3,
    // else 200 (210 for a pop set); no markers or beats; default tempo map.
    void init(int sampleCount, double tickLength, int method, const RecogInstrSet& instrSet);

    // trackBeats without metre recognition, then calcTempoMap.
    void recogBeats(ToneAreaData* toneAreas, OnsetValues2* onsets, int method, const RecogInstrSet& instrSet);
    // Tracks the beats with the table's markers and numbers them.
    void trackBeats(ToneAreaData* toneAreas, OnsetValues2* onsets, int method, const RecogInstrSet& instrSet,
                    bool metre);
    // The input of the beat tracker for the given markers (the table's own or
    // tapped ones); markers outside the tick range are ignored.
    void beatRecogInput(const QVector<BeatMarker>& markers, ToneAreaData* toneAreas, OnsetValues2* onsets,
                        int method, const RecogInstrSet& instrSet, bool metre, double& trackTickLength,
                        BeatRecogParams& params, std::vector<double>& O, std::vector<double>& D,
                        std::vector<int>& C, std::vector<int>& Bc) const;
    // Chooses 3/4 or 4/4 from the accents of beats tracked in 4/4 (keeps 4/4
    // with fewer than 12 beats). The caller tracks again with the new metre.
    void recogMusicTime(ToneAreaData* toneAreas, OnsetValues2* onsets, int method, const RecogInstrSet& instrSet);
    // startTick, tempoMap, upbeat and tempoSpline from the beats.
    void calcTempoMap();

    double rhythmTToTime(double r) const;
    // -1 before the first beat.
    double timeToRhythmT(double t) const;
    double duration() const { return sampleCount * tickLength; }

    CFraction floorToBar(CFraction p) const;
    CFraction ceilToBar(CFraction p) const;
    CFraction posInBar(CFraction p) const;
    bool isOnBeat(CFraction p) const;
    int beatIndexAt(int tick) const;
    int markerIndexAt(int tick) const;
    int minBarTicks() const;
    int minMarkerDistTicks() const;
    void barTempoCurve(std::vector<double>& times, std::vector<double>& tempi) const;
    // The nearest raster point to x counted from the bar line (the triplet
    // point when strictly nearer and the raster offers triplets); never
    // negative.
    CFraction snapToRaster(CFraction x, const RhythmRaster& raster) const;

    // Version 3 (newer versions throw WrongVersionException). Reading refuses
    // (marks the stream damaged, keeps this table) a tick length <= 0, a
    // negative sample count, and markers or beats that are not strictly
    // increasing inside the tick range. Reading ends with calcTempoMap.
    void serialize(CSerializer& ser);

    std::int32_t sampleCount = 1;
    double tickLength = 0.01;
    CMusicTime musicTime;
    std::int32_t minTempo = 50;
    std::int32_t maxTempo = 300;
    QVector<BeatMarker> markers;
    QVector<BeatInfo> beats;
    std::int32_t startTick = 0;
    CTempoMap tempoMap;
    CFraction upbeat = CFraction(0, 1);
    CInterSplineExt tempoSpline;
    std::int32_t beatState = 0;

    // The onset measure of the networks' methods: the onset values' intensity
    // relative to its strongest peak, raised to networkOnsetExponent and
    // scaled so that the strongest peak is networkOnsetPeak times the mean
    // distance measure. All zero without a peak or without a distance.
    // The peak factor was chosen on rendered pieces at known tempi: from about
    // 6 to 60 the tracker keeps to the onsets, far above 60 it chases every
    // onset. With the interval weight and the tempo preference of the
    // tracker's version 2, 16 got the most tempi and beats right (4, 8 and 32
    // fewer).
    static void calibrateNetworkOnsets(std::vector<double>& O, double distanceMean);
    static constexpr double networkOnsetPeak = 16.0;
    static constexpr double networkOnsetExponent = 1.0;

private:
    // The onset and distance measures per sample: for method 3 the tone
    // areas' area amplitude and base amplitude, moved into document time by
    // the record's window centre; else the calibrated intensity of the onset
    // values and the scaled root of the base amplitude.
    void onsetMeasure(ToneAreaData* toneAreas, OnsetValues2* onsets, int method, const RecogInstrSet& instrSet,
                      std::vector<double>& O, std::vector<double>* D) const;
};

// The same musical positions in a changed beat table: each position of table
// a is moved through time into table b and snapped to a raster fitting its
// place in the bar, keeping the positions strictly increasing.
std::vector<CFraction> transferRhythmTimes(const BeatTable& a, const BeatTable& b,
                                           const std::vector<CFraction>& positions);
