// Cursor positions in a voice: edges of objects, the columns of the system's
// position table that runs of filler rests span, the cursor index for an x
// and the hit test that places the input cursor at a point.
#include "model/VozOvudo.h"

#include "model/DurationalObj.h"
#include "model/ModelLayoutAccess.h"
#include "model/NChord.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"

namespace {

// Entries of the position table with an order code of 7 or more are note columns.
constexpr int voiceCursorNoteOrder = 7;

const QVector<SystemPosition>* voiceCursorPositions(const VozOvudo* voice)
{
    return voice->stave && voice->stave->system ? &voice->stave->system->_systemPositions : nullptr;
}

// The first entry at or right of x that is a note column, else the last entry.
int voiceCursorPositionAtX(const QVector<SystemPosition>& positions, int x)
{
    for (int i = 0; i < positions.size(); ++i) {
        if (positions.at(i).x >= x && positions.at(i).order >= voiceCursorNoteOrder)
            return i;
    }
    return positions.size() - 1;
}

// The outputs of the hit test.
struct VoiceCursorHit
{
    bool between = false;
    int index = 0;
    int positionIndex = -1;
    int cursorX = 0;
};

} // namespace

int VozOvudo::EdgeX(int i, bool withShift) const
{
    const int n = objects.size();
    if (n == 0)
        return 0;
    if (i < n) {
        const NoteObj* o = objects.at(qMax(0, i));
        return o->XPos(withShift) - o->DxLeft();
    }
    const NoteObj* last = objects.at(n - 1);
    return last->XPos(withShift) + last->DxRightSpace();
}

int VozOvudo::GetPosColumn(int i) const
{
    const System* system = stave ? stave->system : nullptr;
    if (!system)
        return 0;
    if (i >= 0 && i < objects.size())
        return system->PositionIndexOf(objects.at(i));
    return system->PositionIndexAtEnd(this);
}

int VozOvudo::CursorIndexAtX(int x, int* positionIndex) const
{
    const int n = objects.size();
    int skippedFiller = -1;
    int i = 0;
    for (; i < n && objects.at(i)->XPos() < x; ++i)
        skippedFiller = objects.at(i)->IsFiller() ? i : -1;

    const QVector<SystemPosition>* positions = voiceCursorPositions(this);
    const bool atFiller = skippedFiller >= 0 || (i < n && objects.at(i)->IsFiller());
    if (!atFiller || !positions || positions->isEmpty())
        return i;
    const int p = voiceCursorPositionAtX(*positions, x);
    if (positionIndex)
        *positionIndex = p;
    if (i < n) {
        const int filler = skippedFiller >= 0 ? skippedFiller : i;
        return p < GetPosColumn(i) ? filler : i;
    }
    // Behind the last object: stay on a last filler that covers the column, unless the column is the
    // last entry (the voice's end).
    const NoteObj* last = objects.at(n - 1);
    const TTime& t = positions->at(p).time;
    if (last->IsFiller() && p != positions->size() - 1 && ModelLayout::compareTimes(last->time, t) <= 0
        && ModelLayout::compareTimes(t, last->time + last->Duration()) < 0)
        return n - 1;
    return n;
}

bool VozOvudo::GetHitObj(const QPoint& point, bool strict, bool missOutside, bool skipRests, bool* between,
                         int* index, int* positionIndex, int* cursorX) const
{
    VoiceCursorHit hit;
    const auto done = [&](bool result) {
        if (between)
            *between = hit.between;
        if (index)
            *index = hit.index;
        if (positionIndex)
            *positionIndex = hit.positionIndex;
        if (cursorX)
            *cursorX = hit.cursorX;
        return result;
    };
    const int n = objects.size();
    if (n == 0)
        return done(false);
    const int ld = stave ? stave->LineDist() : 180;
    const auto skipped = [&](int k) { return skipRests ? objects.at(k)->IsRest() : objects.at(k)->IsFiller(); };
    const auto xAt = [&](int k) { return objects.at(k)->XPos(); };
    const auto at = [&](int k, bool isBetween, int cx) {
        hit.index = k;
        hit.between = isBetween;
        hit.cursorX = cx;
        return done(true);
    };

    // 1. A head of a chord.
    for (int k = 0; k < n; ++k) {
        if (!objects.at(k)->IsChord())
            continue;
        const auto* chord = static_cast<const NChord*>(objects.at(k));
        if (chord->HeadAt(QPoint(point.x() - chord->XPos(), point.y())) >= 0)
            return at(k, false, chord->XPos());
    }

    // 2. The last object left of the point that is not skipped, measured half a line distance to the left.
    const int e = point.x() - ld / 2;
    int j = n - 1;
    while (j >= 0 && (xAt(j) > e || skipped(j)))
        --j;

    // 3. Left of everything.
    if (j < 0) {
        if (!skipped(0)) {
            if (missOutside && e < xAt(0) - ld)
                return done(false);
            return at(0, false, xAt(0));
        }
        if (missOutside)
            return done(false);
    }

    // 4. Right of the last object.
    if (j == n - 1) {
        const int d = e - xAt(j);
        if (missOutside && d >= 10 * ld)
            return done(false);
        if (d >= 2 * ld)
            return at(n, true, xAt(j) + 3 * ld);
        if (strict && d >= ld)
            return done(false);
        return at(j, false, xAt(j));
    }

    // 5. Between two objects that are not skipped.
    if (!skipped(j + 1)) {
        const int o = j >= 0 ? xAt(j) : 0;
        const int u = xAt(j + 1);
        const int m = strict ? 6 : 4;
        const int w = u - o;
        if (e < o + w / m)
            return at(j, false, o);
        if (e >= u - w / m)
            return at(j + 1, false, u);
        if (strict && (e < o + 2 * w / m || e >= u - 2 * w / m))
            return done(false);
        if (missOutside && j + 1 < skipSigns(0))
            return done(false);
        return at(j + 1, true, (o + u) / 2);
    }

    // 6. A run of skipped objects: the cursor stands on the columns of the position table.
    const QVector<SystemPosition>* positions = voiceCursorPositions(this);
    if (!positions || positions->isEmpty())
        return done(false);
    const int s = strict ? 1 : 0;
    const int t = j >= 0 ? xAt(j) : 0;
    const int v = GetPosColumn(j + 1);
    const int bx = positions->at(v).x;
    int d = j + 1;
    while (d < n && skipped(d))
        ++d;
    const int dCol = GetPosColumn(d);
    const int dx = d < n ? xAt(d) : positions->at(dCol).x;
    const auto column = [&](int l, int k) {
        if (l < 0 || l >= positions->size() || positions->at(l).order < voiceCursorNoteOrder)
            return done(false);
        // The skipped object that holds the column.
        while (k > j + 1 && ModelLayout::compareTimes(objects.at(k)->time, positions->at(l).time) > 0)
            --k;
        hit.positionIndex = l;
        return at(k, true, positions->at(l).x);
    };

    if (e < bx) {
        if (j >= 0 && e < t + 2 * (bx - t) / (s + 4))
            return at(j, false, t);
        if (strict && e < t + 3 * (bx - t) / (s + 4))
            return done(false);
        if (positions->at(v).order < voiceCursorNoteOrder)
            return done(false);
        hit.positionIndex = v;
        return at(j + 1, true, bx);
    }
    if (e >= dx) {
        if (missOutside && e >= dx + 10 * ld)
            return done(false);
        return at(d, true, dx);
    }

    const int lastCol = qMax(v, dCol - 1);
    int l = lastCol;
    while (l > v && positions->at(l).x > e)
        --l;
    const int g = positions->at(l).x;
    const int ix = l + 1 < positions->size() ? positions->at(l + 1).x : dx;
    const int w = ix - g;
    if (l < lastCol) {
        if (e >= g + 2 * w / (s + 4)) {
            if (e < ix - 2 * w / (s + 4))
                return done(false);
            ++l;
        }
        return column(l, d - 1);
    }
    if (d >= n) {
        if (missOutside && e >= g + 2 * w / (s + 2))
            return done(false);
        return column(lastCol, d - 1);
    }
    const int m = 2 * s + 4;
    if (e < g + w / m)
        return column(lastCol, d - 1);
    if (e < ix - w / m) {
        if (strict && (e < g + 2 * w / m || e >= ix - 2 * w / m))
            return done(false);
        return at(d, true, (g + ix) / 2);
    }
    return at(d, false, xAt(d));
}
