/*
 * Turns per-tick onset and distance measures plus the user's markers into a numbered list of
 * beats, and from that list derives a tempo map linking seconds to rhythm time. Tracking builds
 * the inputs, runs BeatRecog3 and numbers the returned ticks by bar and beat; calcTempoMap then
 * sets startTick, upbeat and tempoMap, on which the conversion and bar functions rely. It
 * therefore has to run after beats, tickLength or musicTime change. Rhythm time 0 is the first
 * beat, so bar lines lie at whole bars minus upbeat. Records hold the beats but not the derived
 * values, which are rebuilt on reading.
 */
#include "recog/BeatTable.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

#include "analysis/ToneAreaData.h"
#include "music/RhythmRaster.h"
#include "recog/BeatRecog3.h"
#include "recog/OnsetValues2.h"
#include "recog/RecogInstrSet.h"
#include "serializer/CSerializer.h"

namespace {

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
int BeatTable_roundHalfUp(double x)
{
    return int(std::floor(x + 0.5));
}

// The nearest raster point to the rhythm time x (a double), as the table
// snaps it.
CFraction BeatTable_snap(const BeatTable& table, double x, const RhythmRaster& raster)
{
    // The raster is counted from the bar line, not from rhythm time 0, hence upbeat is added
    // before rounding and taken off again. With upbeat 1/4, step 1/8 and x = 0.3, k is floor(4.4 +
    // 0.5) = 4 and the result 4/8 - 1/4 = 1/4.
    const double up = table.upbeat.toDouble();
    const auto nearest = [&](CFraction step) {
        const double k = std::floor((up + x) / step.toDouble() + 0.5);
        return CFraction(int(k), 1) * step - table.upbeat;
    };
    CFraction result = nearest(raster.step(table.musicTime, false));
    if (raster.triplet) {
        const CFraction t = nearest(raster.step(table.musicTime, true));
        // The strict comparison lets the straight raster win a tie against the triplet one.
        if (std::fabs(t.toDouble() - x) < std::fabs(result.toDouble() - x))
            result = t;
    }
    // With an upbeat the nearest point can lie before the first beat: upbeat 1/8, step 1/2 and x =
    // 0 give k = 0, thus -1/8, which is raised to 0.
    if (result < CFraction(0, 1))
        result = CFraction(0, 1);
    return result;
}

// Binary search for an exact position; the list must be in ascending order of position. Gives -1
// when no element sits on the tick.
template <typename T>
int BeatTable_indexAt(const QVector<T>& v, int tick)
{
    const auto it = std::lower_bound(v.begin(), v.end(), tick,
                                     [](const T& e, int value) { return e.position < value; });
    if (it == v.end() || it->position != tick)
        return -1;
    return int(it - v.begin());
}

} // namespace

// Empties markers and beats and puts the derived values back to those of a table without beats.
// The upper tempo limit depends on the method first: method 3 gets 300 even for a pop set, other
// methods 210 for pop and 200 otherwise.
void BeatTable::init(int sampleCount_, double tickLength_, int method, const RecogInstrSet& instrSet)
{
    sampleCount = sampleCount_;
    tickLength = tickLength_;
    musicTime = CMusicTime();
    minTempo = 50;
    maxTempo = method == 3 ? 300 : (instrSet.isPop() ? 210 : 200);
    markers.clear();
    beats.clear();
    startTick = 0;
    tempoMap = CTempoMap();
    upbeat = CFraction(0, 1);
    beatState = 0;
}

// Fills O, and D if given, with one value per tick; ticks beyond the source data stay 0. Method 3
// takes both from the tone areas, the other methods take O from the onset networks and scale it to
// the distance measure.
void BeatTable::onsetMeasure(ToneAreaData* toneAreas, OnsetValues2* onsets, int method,
                             const RecogInstrSet& instrSet, std::vector<double>& O, std::vector<double>* D) const
{
    const int n = std::max(0, int(sampleCount));
    O.assign(size_t(n), 0.0);
    if (D)
        D->assign(size_t(n), 0.0);
    const int areaSamples = toneAreas ? toneAreas->numSamples() : 0;
    if (method == 3) {
        // The tone areas' curves in document time: sample i of the record
        // sounds at i + its window centre.
        const int c = toneAreas ? toneAreas->windowCentre() : 0;
        // The curves are shifted by c ticks, so the loop may run c past the sample count. With c =
        // 2, tick 5 reads sample 3, while ticks 0 and 1 keep O at 0 and take D from sample 0.
        const int end = areaSamples > 0 ? std::min(n, areaSamples + c) : 0;
        for (int i = 0; i < end; ++i) {
            const int j = i - c;
            if (j >= 0)
                O[size_t(i)] = toneAreas->sampleValue(j);
            if (D)
                (*D)[size_t(i)] = toneAreas->amplBase(std::max(j, 0));
        }
        return;
    }
    const double factor = instrSet.isPop() ? 5.0 : 1.0;
    const int withBase = std::min(n, areaSamples);
    // Summed even when D is null, because the calibration below needs the mean; O thus comes out
    // the same with or without D. An amplitude base of 4 contributes 1.2, or 6 for pop.
    double distanceSum = 0.0;
    for (int i = 0; i < withBase; ++i) {
        const double d = 0.6 * std::sqrt(double(toneAreas->amplBase(i))) * factor;
        distanceSum += d;
        if (D)
            (*D)[size_t(i)] = d;
    }
    if (onsets) {
        const int m = std::min(n, int(onsets->intensity.size()));
        for (int i = 0; i < m; ++i)
            O[size_t(i)] = onsets->intensity[size_t(i)];
        // The mean is taken over n ticks, so ticks without an amplitude base count as zero.
        calibrateNetworkOnsets(O, n > 0 ? distanceSum / n : 0.0);
    }
}

// Maps the strongest peak to networkOnsetPeak * distanceMean and the rest below it by a power law,
// which makes the result independent of the scale of the incoming values.
void BeatTable::calibrateNetworkOnsets(std::vector<double>& O, double distanceMean)
{
    // The intensity sums the networks' values over every note, so its scale
    // follows the networks and the note lengths, not the recording: between
    // networks it differs by orders of magnitude against the distance
    // measure. Far below it the tracker loses the onsets and lays its beats
    // by the distance measure alone. The measure is therefore taken relative
    // to its strongest peak (raised to networkOnsetExponent) and scaled to the
    // distance measure, where the tracker keeps to the onsets.
    const double peak = O.empty() ? 0.0 : *std::max_element(O.begin(), O.end());
    // Written as negated comparisons so that NaN also ends here; a zero peak would otherwise be a
    // divisor below.
    if (!(peak > 0.0) || !(distanceMean > 0.0)) {
        std::fill(O.begin(), O.end(), 0.0);
        return;
    }
    // Negative values are cut to 0 first, as pow of a negative base with a fractional exponent
    // yields NaN.
    for (double& o : O)
        o = networkOnsetPeak * distanceMean * std::pow(std::max(0.0, o) / peak, networkOnsetExponent);
}

// Assembles the tracker's settings and its four per-tick inputs from the table and markerList.
// With metre set, the tracker works on four-beat bars without favouring any beat of the bar, so
// that the metre can be judged from the beats afterwards.
void BeatTable::beatRecogInput(const QVector<BeatMarker>& markerList, ToneAreaData* toneAreas,
                               OnsetValues2* onsets, int method, const RecogInstrSet& instrSet, bool metre,
                               double& trackTickLength, BeatRecogParams& params, std::vector<double>& O,
                               std::vector<double>& D, std::vector<int>& C, std::vector<int>& Bc) const
{
    const int n = std::max(0, int(sampleCount));
    const int num = musicTime.num;
    const bool pop = instrSet.isPop();
    // This is the coarser grid for trackBeatEff; params.tickLength below remains the table's own
    // tick, in which O, D, C and Bc are laid out.
    trackTickLength = pop ? 0.01 : 0.03;

    // Has to come first, since it fills the whole settings and the lines below replace some of
    // them.
    BeatRecog3::setDefaults(params, method < 4 ? 1 : 2);
    params.sampleCount = n;
    params.tickLength = tickLength;
    params.timeNum = num;
    // Sorts the two limits, so a table whose minimum exceeds its maximum still yields a proper
    // range.
    params.tempoMin = std::min(minTempo, maxTempo);
    params.tempoMax = std::max(minTempo, maxTempo);
    if (pop) {
        params.beatMidWeight = 0.4;
        params.subBeatWeight = 0.1;
        params.minDistRel = 1.0 / 1.3;
        params.maxDistRel = 1.3;
    }
    if (metre) {
        params.timeNum = 4;
        params.beat1Weight = 1.0;
        params.midBarWeight = 1.0;
    }

    onsetMeasure(toneAreas, onsets, method, instrSet, O, &D);

    C.assign(size_t(n), BeatRecog3::freeTick);
    std::vector<int> barLines;
    for (const BeatMarker& m : markerList) {
        if (m.position < 0 || m.position >= n)
            continue; // markers outside the ticks are ignored
        // A type 0 marker demands a downbeat; another type demands a beat and leaves its index
        // open, which the value num expresses.
        C[size_t(m.position)] = m.type != 0 ? num : 0;
        if (m.type == 0)
            barLines.push_back(m.position);
    }
    // The length of one bar at 50 beats per minute: 4 beats at 0.01 s per tick give 480 ticks. Bar
    // line markers closer than this are taken as neighbouring bar lines; a wider gap may hold
    // further bars and stays open.
    const int limit = std::max(1, BeatTable_roundHalfUp(num * 60.0 / 50.0 / tickLength));
    for (size_t i = 1; i < barLines.size(); ++i) {
        const int a = barLines[i - 1];
        const int b = barLines[i];
        if (b - a >= limit || a + 1 >= b)
            continue;
        for (int t = a + 1; t < b; ++t) {
            // Between neighbouring bar lines a free tick may still carry a beat but no downbeat,
            // and a marked beat of open index is narrowed to a non-downbeat.
            int& c = C[size_t(t)];
            if (c == BeatRecog3::freeTick)
                c = -2;
            else if (c >= 0)
                c = num + 1;
        }
    }
    Bc.assign(size_t(n), -1);
}

// Replaces beats and beatState with a fresh tracking run. It leaves the tempo map alone, so the
// caller has to run calcTempoMap before converting times.
void BeatTable::trackBeats(ToneAreaData* toneAreas, OnsetValues2* onsets, int method,
                           const RecogInstrSet& instrSet, bool metre)
{
    double trackTickLength = 0.03;
    BeatRecogParams params;
    std::vector<double> O, D;
    std::vector<int> C, Bc;
    beatRecogInput(markers, toneAreas, onsets, method, instrSet, metre, trackTickLength, params, O, D, C, Bc);
    int firstIndex = 0;
    std::vector<int> ticks;
    int state = 0;
    BeatRecog3::trackBeatEff(trackTickLength, params, O, D, C, Bc, firstIndex, ticks, &state);
    beatState = state;

    const int num = params.timeNum;
    beats.clear();
    int j = firstIndex;
    int bar = 0;
    // Numbers the ticks from firstIndex on, with bar rising at each index 0. With firstIndex 2 in
    // 4/4 the first three beats are bar 0 beat 2, bar 0 beat 3 and bar 1 beat 0. A negative tick
    // is not stored but still advances the count, which keeps later beats in phase.
    for (int tick : ticks) {
        if (j == 0)
            ++bar;
        if (tick >= 0)
            beats.append(BeatInfo{tick, bar, j});
        j = (j + 1) % num;
    }
}

void BeatTable::recogBeats(ToneAreaData* toneAreas, OnsetValues2* onsets, int method,
                           const RecogInstrSet& instrSet)
{
    trackBeats(toneAreas, onsets, method, instrSet, false);
    calcTempoMap();
}

// Tracks beats as 4/4, then compares how well groups of three and of four fit the onsets at those
// beats. The beats left behind carry the numbering of the four-beat run.
void BeatTable::recogMusicTime(ToneAreaData* toneAreas, OnsetValues2* onsets, int method,
                               const RecogInstrSet& instrSet)
{
    // Must precede tracking: the marker constraints are written with musicTime.num, which has to
    // agree with the four beats set for the metre run.
    musicTime = CMusicTime(4, 4);
    trackBeats(toneAreas, onsets, method, instrSet, true);
    std::vector<double> O;
    onsetMeasure(toneAreas, onsets, method, instrSet, O, nullptr);
    const int count = beats.size();
    // The window shrinks in steps of 12 to stay a multiple of both 3 and 4, as getBarMeasure
    // demands. 30 beats give 48, 36, then 24.
    int w = 48;
    while (count < w && w > 12)
        w -= 12;
    if (count < w)
        return; // too few beats to judge the metre: 4/4 stays
    std::vector<int> ticks;
    ticks.reserve(size_t(count));
    for (const BeatInfo& b : qAsConst(beats))
        ticks.push_back(b.position);
    const double m3 = BeatRecog3::getBarMeasure(3, w, ticks, O);
    const double m4 = BeatRecog3::getBarMeasure(4, w, ticks, O);
    qDebug() << "BeatTable::recogMusicTime dMeas3 =" << m3 << "dMeas4 =" << m4;
    // 3/4 needs a strictly larger measure; a tie stays 4/4.
    musicTime = m3 > m4 ? CMusicTime(3, 4) : CMusicTime(4, 4);
}

// Derives the time conversion from the beats, treating each interval as one beat of length 1/den.
// Positions must rise strictly, because the interval is a divisor.
void BeatTable::calcTempoMap()
{
    const int c = beats.size();
    const int den = musicTime.den;
    if (c < 2) {
        startTick = 0;
        tempoMap = CTempoMap();
        upbeat = CFraction(0, 1);
        return;
    }
    startTick = beats[0].position;
    std::vector<double> rhythm, tempi, x, y;
    rhythm.reserve(size_t(c - 1));
    tempi.reserve(size_t(c - 1));
    for (int i = 0; i + 1 < c; ++i) {
        const int dt = beats[i + 1].position - beats[i].position;
        rhythm.push_back(double(i) / den);
        // Seconds per whole note, in contrast to y, which holds beats per minute: 50 ticks of 0.01
        // s with den 4 give 2 s here and 120 there.
        tempi.push_back(dt * tickLength * den);
        x.push_back((beats[i].position + beats[i + 1].position) / 2.0 * tickLength);
        y.push_back(60.0 / (dt * tickLength));
    }
    tempoMap.setFromRhythmT(rhythm, tempi);
    // The part of the bar that precedes the first beat, not the length of the pickup: a first beat
    // of index 3 in 4/4 gives 3/4.
    upbeat = CFraction(beats[0].beat, den);
    tempoSpline.init(x, y);
}

// The tempo map counts seconds from the first beat, so its start time is added back. Negative
// rhythm times are treated as 0.
double BeatTable::rhythmTToTime(double r) const
{
    return tempoMap.rhythmTToTime(std::max(r, 0.0)) + startTick * tickLength;
}

// Gives -1 for a time before the first beat, so callers must check for it before using the result
// as a position.
double BeatTable::timeToRhythmT(double t) const
{
    const double t1 = t - startTick * tickLength;
    return t1 < 0.0 ? -1.0 : tempoMap.timeToRhythmT(t1);
}

// The result can be negative when the first bar is incomplete: upbeat 3/4 and p = 0 give -3/4.
CFraction BeatTable::floorToBar(CFraction p) const
{
    const CFraction p1 = std::max(p, CFraction(0, 1));
    return CFraction::floorToMultiple(p1 + upbeat, musicTime.toFraction()) - upbeat;
}

// A position already on a bar line is returned itself, not the next one. With upbeat 3/4 in 4/4, p
// = 0 gives -3/4 + 1 = 1/4.
CFraction BeatTable::ceilToBar(CFraction p) const
{
    const CFraction p1 = std::max(p, CFraction(0, 1));
    const CFraction bar = musicTime.toFraction();
    if (CFraction::modulo(p1 + upbeat, bar) == CFraction(0, 1))
        return p1;
    return floorToBar(p1) + bar;
}

CFraction BeatTable::posInBar(CFraction p) const
{
    return CFraction::modulo(p + upbeat, musicTime.toFraction());
}

// The upbeat can be left out because it is a whole number of beats. In 4/4, 3/8 divided by 1/4 is
// 3/2, whose denominator 2 means off the beat.
bool BeatTable::isOnBeat(CFraction p) const
{
    return (p / CFraction(1, musicTime.den)).den() == 1;
}

int BeatTable::beatIndexAt(int tick) const
{
    return BeatTable_indexAt(beats, tick);
}

int BeatTable::markerIndexAt(int tick) const
{
    return BeatTable_indexAt(markers, tick);
}

// The length of a bar at 400 beats per minute, at least one tick: 4/4 at 0.01 s per tick gives 60.
int BeatTable::minBarTicks() const
{
    return std::max(1, BeatTable_roundHalfUp(musicTime.num * 60.0 / 400.0 / tickLength));
}

int BeatTable::minMarkerDistTicks() const
{
    return std::max(1, BeatTable_roundHalfUp(0.15 / tickLength));
}

// Yields one point per pair of successive downbeats, placed midway between them, and takes the
// pair to span musicTime.num beats. Two downbeats 200 ticks of 0.01 s apart in 4/4 give 120.
void BeatTable::barTempoCurve(std::vector<double>& times, std::vector<double>& tempi) const
{
    times.clear();
    tempi.clear();
    int prev = -1;
    for (const BeatInfo& b : beats) {
        if (b.beat != 0)
            continue;
        if (prev >= 0) {
            times.push_back((prev + b.position) / 2.0 * tickLength);
            tempi.push_back(musicTime.num * 60.0 / ((b.position - prev) * tickLength));
        }
        prev = b.position;
    }
}

CFraction BeatTable::snapToRaster(CFraction x, const RhythmRaster& raster) const
{
    return BeatTable_snap(*this, x.toDouble(), raster);
}

// The order and widths of the fields must match between the storing and reading halves. A new
// field needs a higher version and a default for older records.
void BeatTable::serialize(CSerializer& ser)
{
    int version = 3;
    ser.serVersion(version);
    if (ser.isStoring()) {
        ser.serInt32(sampleCount);
        ser.serDouble(tickLength);
        musicTime.serialize(ser);
        ser.serInt32(minTempo);
        ser.serInt32(maxTempo);
        ser.serInt32O(markers.size());
        for (const BeatMarker& m : qAsConst(markers)) {
            unsigned char v = 1;
            ser.serVersion8(v);
            ser.serInt32O(m.position);
            ser.serBYTEO(m.type & 0xff);
        }
        ser.serInt32O(beats.size());
        for (const BeatInfo& b : qAsConst(beats)) {
            unsigned char v = 1;
            ser.serVersion8(v);
            ser.serInt32O(b.position);
            ser.serInt32O(b.bar);
            ser.serInt32O(b.beat);
        }
        ser.serInt32(beatState);
        return;
    }

    // Reading into locals; the table changes only when the record is sound.
    const auto refuse = [&ser] { ser.setReadCorrupt(); };
    int rSamples = 0;
    double rTick = 0.0;
    ser.serInt32(rSamples);
    ser.serDouble(rTick);
    CMusicTime rTime = musicTime;
    rTime.serialize(ser);
    int rMin = 50, rMax = 300;
    if (version >= 2) {
        ser.serInt32(rMin);
        ser.serInt32(rMax);
    }
    // The negated comparison rejects NaN as well as zero and negative tick lengths.
    if (!ser.isStreamOk() || rSamples < 0 || !(rTick > 0.0) || !std::isfinite(rTick) || rMin <= 0 ||
        rMax <= 0) {
        refuse();
        return;
    }
    int count = 0;
    ser.serInt32(count);
    // 6 is the size of one marker record: version byte, four-byte position and type byte. The
    // check stands before reserve so that a damaged count does not drive the allocation; for the
    // beats below the size is 1 + 3 * 4 = 13.
    if (!ser.canReadCount(count, 6)) {
        refuse();
        return;
    }
    QVector<BeatMarker> rMarkers;
    rMarkers.reserve(count);
    for (int i = 0; i < count; ++i) {
        unsigned char v = 1;
        ser.serVersion8(v);
        BeatMarker m;
        ser.serInt32(m.position);
        unsigned char type = 0;
        ser.serBYTE(type);
        m.type = type;
        // Strictly rising positions are required by the binary search, and for the beats also by
        // the division in calcTempoMap.
        if (m.position < 0 || m.position >= rSamples || (i > 0 && m.position <= rMarkers.last().position)) {
            refuse();
            return;
        }
        rMarkers.append(m);
    }
    ser.serInt32(count);
    if (!ser.canReadCount(count, 13)) {
        refuse();
        return;
    }
    QVector<BeatInfo> rBeats;
    rBeats.reserve(count);
    for (int i = 0; i < count; ++i) {
        unsigned char v = 1;
        ser.serVersion8(v);
        BeatInfo b;
        ser.serInt32(b.position);
        ser.serInt32(b.bar);
        ser.serInt32(b.beat);
        if (b.position < 0 || b.position >= rSamples || (i > 0 && b.position <= rBeats.last().position) ||
            b.beat < 0 || b.beat >= rTime.num) {
            refuse();
            return;
        }
        rBeats.append(b);
    }
    int rState = 0;
    if (version >= 3) {
        ser.serInt32(rState);
    } else {
        // Records before version 3 hold just a yes or no, which maps to the two outer states 2 and
        // 0.
        bool fit = false;
        ser.serBool(fit);
        rState = fit ? 2 : 0;
    }
    if (!ser.isStreamOk()) {
        refuse();
        return;
    }
    // calcTempoMap comes last because it reads the beats, tick length and metre assigned here.
    sampleCount = rSamples;
    tickLength = rTick;
    musicTime = rTime;
    minTempo = rMin;
    maxTempo = rMax;
    markers = rMarkers;
    beats = rBeats;
    beatState = rState;
    calcTempoMap();
}

// Carries rhythm positions from table a to table b through the time at which they sound, then
// snaps them to b's raster. The result is strictly increasing, which is reached by refining the
// rasters where two positions fall together.
std::vector<CFraction> transferRhythmTimes(const BeatTable& a, const BeatTable& b,
                                           const std::vector<CFraction>& positions)
{
    const int n = int(positions.size());
    std::vector<double> r(static_cast<size_t>(n));
    std::vector<RhythmRaster> rasters(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const CFraction p = positions[size_t(i)];
        // Seconds after b's first beat. A moment before that beat ends up at rhythm time 0.
        const double t = a.tempoMap.rhythmTToTime(std::max(p.toDouble(), 0.0)) + a.startTick * a.tickLength -
                         b.startTick * b.tickLength;
        double ri = t >= 0.0 ? b.tempoMap.timeToRhythmT(t) : -1.0;
        r[size_t(i)] = std::max(ri, 0.0);
        RhythmRaster& raster = rasters[size_t(i)];
        raster.setFromOffset(p - a.floorToBar(p));
        // Scales the raster to b's beat unit: denominator 8 going from den 4 to den 8 becomes 16.
        // It is held to at most 32 but not coarser than b's beat.
        int den = std::max(raster.denominator, a.musicTime.den);
        den = BeatTable_roundHalfUp(double(den) * b.musicTime.den / a.musicTime.den);
        den = std::clamp(den, 1, 32);
        raster.denominator = std::max(den, b.musicTime.den);
    }
    std::vector<CFraction> q(size_t(n), CFraction(0, 1));
    int i = 0;
    while (i < n) {
        q[size_t(i)] = BeatTable_snap(b, r[size_t(i)], rasters[size_t(i)]);
        if (i > 0 && q[size_t(i)] <= q[size_t(i - 1)]) {
            // On a collision both rasters get at least twice the coarser denominator, and the loop
            // steps back to snap the earlier position again, which may now clash with its own
            // predecessor. Denominators 8 and 16 become 16 and 16. The doubling ends once both
            // reach 32; from there the later position is set 1/48 after the earlier, so the loop
            // terminates.
            const int m = std::min(rasters[size_t(i)].denominator, rasters[size_t(i - 1)].denominator);
            if (m >= 32) {
                q[size_t(i)] = q[size_t(i - 1)] + CFraction(1, 48);
            } else {
                rasters[size_t(i)].denominator = std::max(rasters[size_t(i)].denominator, 2 * m);
                rasters[size_t(i - 1)].denominator = std::max(rasters[size_t(i - 1)].denominator, 2 * m);
                --i;
                continue;
            }
        }
        ++i;
    }
    return q;
}
