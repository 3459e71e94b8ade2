// Transposing all heads of a chord by semitones, staff steps or an interval,
// the names of head shapes and the placement of augmentation dots.
#include "model/NChord.h"

#include "base/DiatonicNote.h"
#include "base/Interval.h"

#include <QVector>

bool NChord::CanTransposeChromatic(int semitones) const
{
    // The cast is sound because a test run writes no head and skips the sorting; the other two Can
    // methods rest on the same rule.
    return const_cast<NChord*>(this)->TransposeChromatic(semitones, true);
}

// Heads are changed one after the other and the first that does not fit ends the run, so a test
// run beforehand tells whether the whole chord fits.
bool NChord::TransposeChromatic(int semitones, bool testOnly)
{
    for (int i = 0; i < nHeads; ++i) {
        NoteHead& h = heads[i];
        const int c = Clef::ChromaticAtLine(clef, key.Code(), h.Pitch(), h.Alter()) + semitones;
        if (c < 0 || c > 127)
            return false;
        int position = 0;
        int sign = 0;
        // Position and sign are both derived anew from the semitone number, so a head need not
        // keep its former alteration.
        Clef::ChromaticToLine(c, clef, key.Code(), position, sign);
        if (position < -64 || position > 63)
            return false;
        if (!testOnly) {
            h.SetPitch(position);
            h.SetAlter(sign);
        }
    }
    if (!testOnly)
        OrderHeads();
    return true;
}

bool NChord::CanTransposeDiatonic(int steps) const
{
    return const_cast<NChord*>(this)->TransposeDiatonic(steps, true);
}

// Moves along the staff and keeps each alteration, which is relative to the key. The distance in
// semitones therefore depends on the degree, and both the field range and the chromatic range are
// tested.
bool NChord::TransposeDiatonic(int steps, bool testOnly)
{
    for (int i = 0; i < nHeads; ++i) {
        NoteHead& h = heads[i];
        const int p = h.Pitch() + steps;
        if (p < -64 || p > 63)
            return false;
        const int c = Clef::ChromaticAtLine(clef, key.Code(), p, h.Alter());
        if (c < 0 || c > 127)
            return false;
        if (!testOnly)
            h.SetPitch(p);
    }
    if (!testOnly)
        OrderHeads();
    return true;
}

bool NChord::CanTransposeInterval(const Interval& interval) const
{
    return const_cast<NChord*>(this)->TransposeInterval(interval, true);
}

// The interval gives the new step and alteration together, so the spelling follows the interval.
// Only the range of the pitch field is tested here, not the chromatic one.
bool NChord::TransposeInterval(const Interval& interval, bool testOnly)
{
    for (int i = 0; i < nHeads; ++i) {
        NoteHead& h = heads[i];
        const DiatonicNote moved = interval.Transpose(DiatonicNote(h.Pitch(), h.Alter()), true);
        if (moved.Step() < -64 || moved.Step() > 63)
            return false;
        if (!testOnly) {
            h.SetPitch(moved.Step());
            h.SetAlter(moved.Alteration());
        }
    }
    if (!testOnly)
        OrderHeads();
    return true;
}

// ---- head shapes -----------------------------------------------------------------------

const char* noteHeadShapeName(int shape)
{
    // Indexed by NoteHead::Shape, so names and enum must stay in the same order.
    static const char* const names[18] = {
        nullptr, "diamond", "crossCircle", "crossDiamond", "triangle", "square", "none", "openDiamond",
        "crossCircle2", "openTriangle", "openSquare", "thickCross", "thickCrossCircle", "slash", "filledNote",
        "filledDiamond", "filledTriangle", "filledSquare"};
    return (shape >= 0 && shape < 18) ? names[shape] : nullptr;
}

int legacyHeadShapeCode(int shape)
{
    // Later shapes fold onto the older code of their family: openDiamond (7) and filledDiamond
    // (15) both give 1, slash (13) gives 0.
    static const int codes[18] = {0, 1, 2, 3, 4, 5, 6, 1, 2, 4, 5, 2, 2, 0, 0, 1, 4, 5};
    return (shape >= 0 && shape < 18) ? codes[shape] : 0;
}

// ---- augmentation dots ----------------------------------------------------------------

namespace {
// A group of neighbouring heads whose dots are stacked without gaps: the lowest and highest head
// position, the number of heads, and the position of the lowest dot. Positions carry an offset of
// 256.
struct SpreadDotCluster
{
    int first;
    int last;
    int count;
    int start;
};

void spreadDotClusterStart(SpreadDotCluster& c, bool upBias)
{
    int s = c.first + c.last + 1 + (upBias ? 1 : 0);
    if (c.count % 2 != 0)
        s -= 2;
    // Centres the dots on the group, and the odd result puts them in spaces. A single head at 0
    // (256) gives s = 511 and start 255, a dot at -1; with upBias s = 512 gives 257, a dot at 1. A
    // head at 1 keeps its dot at 1 either way.
    c.start = 2 * (s / 4 - c.count / 2) + 1;
}
} // namespace

void spreadDotPositions(qint8* positions, int n, bool upBias)
{
    if (n <= 0)
        return;
    QVector<SpreadDotCluster> clusters;
    for (int i = 0; i < n; ++i) {
        // The offset keeps the sums positive, so that the integer division by 4 rounds down for
        // positions below zero as well.
        const int p = positions[i] + 256;
        if (!clusters.isEmpty() && p - clusters.last().last <= 2) {
            clusters.last().last = p;
            ++clusters.last().count;
        } else {
            clusters.append(SpreadDotCluster{p, p, 1, 0});
        }
    }
    // Dots of adjacent groups may still meet, so such groups are merged and all starts computed
    // again until none overlap. Each round removes one group, which ends the loop. Heads 0, 1, 2,
    // 3 and 6 give dots up to 5 and another at 5; merged they become -1, 1, 3, 5, 7.
    for (;;) {
        for (SpreadDotCluster& c : clusters)
            spreadDotClusterStart(c, upBias);
        int overlap = -1;
        for (int k = 1; k < clusters.size(); ++k) {
            const SpreadDotCluster& a = clusters.at(k - 1);
            if (a.start + 2 * (a.count - 1) >= clusters.at(k).start) {
                overlap = k;
                break;
            }
        }
        if (overlap < 0)
            break;
        clusters[overlap - 1].last = clusters.at(overlap).last;
        clusters[overlap - 1].count += clusters.at(overlap).count;
        clusters.remove(overlap);
    }
    int i = 0;
    for (const SpreadDotCluster& c : qAsConst(clusters)) {
        // Masking to eight bits drops the offset of 256 again: 255 becomes -1 and 257 becomes 1.
        for (int j = 0; j < c.count && i < n; ++j)
            positions[i++] = qint8(quint8((c.start + 2 * j) & 0xFF));
    }
}
