// Grouping a triplet selection into brackets of equal length, and where the
// brackets of a tuplet selection go.
#include "scoredoc/TupletGrouping.h"

#include "model/DurationalObj.h"
#include "model/NoteObj.h"
#include "model/VozOvudo.h"

namespace {

// Units per duration step 0 (whole) to 8 (256th), before the dot factor.
const int kTupletGroupingStepUnits[9] = {256, 128, 64, 32, 16, 8, 4, 2, 1};
// Dot factor for 0 to 3 dots; three dots count nothing.
const int kTupletGroupingDotFactor[4] = {4, 6, 7, 0};

const DurationalObj* tupletGroupingDurational(const VozOvudo* voice, int i)
{
    const NoteObj* obj = voice->GetNoteObj(i);
    return obj && obj->IsDurational() ? static_cast<const DurationalObj*>(obj) : nullptr;
}

// Musical objects at the indexes after..last.
int tupletGroupingMusicalAfter(const VozOvudo* voice, int after, int last)
{
    int n = 0;
    for (int i = after + 1; i <= last; ++i) {
        const NoteObj* obj = voice->GetNoteObj(i);
        if (obj && obj->IsMusical())
            ++n;
    }
    return n;
}

// Whether n groups of equal length fit: every boundary ends an object, every group holds two objects.
bool tupletGroupingFits(const QVector<int>& units, int total, int smallest, int n)
{
    if (total % (3 * smallest * n) != 0)
        return false;
    const int length = total / n;
    int sum = 0;
    int inGroup = 0;
    int boundary = length;
    for (int u : units) {
        sum += u;
        ++inGroup;
        if (sum > boundary)
            return false;   // the boundary falls inside this object
        if (sum == boundary) {
            if (inGroup < 2)
                return false;
            inGroup = 0;
            boundary += length;
        }
    }
    return true;
}

} // namespace

int tupletGroupingUnits(const DurationalObj* obj)
{
    const int step = obj->Step();
    const int dots = obj->NDots();
    if (step < 0 || step > 8 || dots < 0 || dots > 3)
        return 0;
    return kTupletGroupingStepUnits[step] * kTupletGroupingDotFactor[dots];
}

int tupletGroupCount(const VozOvudo* voice, int first, int end)
{
    QVector<int> units;
    int total = 0;
    int smallest = 0;
    for (int i = qMax(0, first); voice && i < end && i < voice->NNoteObjs(); ++i) {
        const DurationalObj* obj = tupletGroupingDurational(voice, i);
        if (!obj)
            continue;
        const int u = tupletGroupingUnits(obj);
        units << u;
        total += u;
        smallest = units.size() == 1 ? u : qMin(smallest, u);
    }
    // An object without units (three dots, a breve) leaves one bracket over the whole selection.
    if (smallest <= 0)
        return 1;
    for (int n = total / smallest / 3; n > 1; --n) {
        if (tupletGroupingFits(units, total, smallest, n))
            return n;
    }
    return 1;
}

QVector<TupletBracketPlan> tupletBracketPlans(const VozOvudo* voice, int first, int end, const Tuplet& tuplet,
                                              const bool show[2], bool headSelection)
{
    QVector<TupletBracketPlan> plans;
    if (!voice || (!show[0] && !show[1]))
        return plans;
    first = qMax(0, first);
    end = qMin(end, voice->NNoteObjs());
    QVector<int> durationals;
    for (int i = first; i < end; ++i) {
        if (tupletGroupingDurational(voice, i))
            durationals << i;
    }
    const bool several = durationals.size() > 1;

    if (tuplet.IsTriplet() && several) {
        if (headSelection)
            return plans;
        const int n = tupletGroupCount(voice, first, end);
        QVector<int> units;
        int total = 0;
        for (int i : qAsConst(durationals)) {
            units << tupletGroupingUnits(tupletGroupingDurational(voice, i));
            total += units.last();
        }
        // Objects per group: the running sum passes a multiple of the group length (one group when n is 1).
        const int length = n > 1 ? total / n : 0;
        int k = 0;
        for (int g = 0; g < n && k < durationals.size(); ++g) {
            const int start = k;
            if (n == 1 || g == n - 1) {
                k = durationals.size();
            } else {
                int sum = 0;
                for (int j = 0; j < start; ++j)
                    sum += units.at(j);
                while (k < durationals.size() && sum < length * (g + 1))
                    sum += units.at(k++);
            }
            TupletBracketPlan plan;
            plan.index = durationals.at(start);
            plan.noteRange = tupletGroupingMusicalAfter(voice, plan.index, durationals.at(k - 1));
            plan.number = show[1] ? 3 : 1;
            plan.orientation = show[0] ? 0 : 2;
            plans << plan;
        }
        return plans;
    }

    if (tuplet.Count() != 0 && tupletGroupingDurational(voice, first) && (several || show[1])) {
        TupletBracketPlan plan;
        plan.index = first;
        plan.noteRange = tupletGroupingMusicalAfter(voice, first, end - 1);
        plan.number = show[1] ? tuplet.Count() : 1;
        plan.orientation = (!show[0] || !several) ? 2 : 0;
        plans << plan;
    }
    return plans;
}
