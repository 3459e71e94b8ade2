/*
 * Keeps the harmony list of a transcription together with two derived lookups, a sort index and a
 * slot table. The list itself stays in storage order; sorted refers to it by index, and timeSlots
 * is filled by walking sorted, so the index has to be rebuilt first. Both lookups go stale as soon
 * as harmonies changes and hold again after resort.
 */
#include "document/RecogHarmonies.h"

#include "app/App.h"
#include "export/HarmonyListStorage.h"
#include "serializer/SerializeWhole.h"

#include <algorithm>
#include <numeric>

namespace {

bool recogHarmoniesInternational()
{
    const App* app = App::instance();
    return app && app->language() != QLatin1String("de");
}

} // namespace

RecogHarmonies::RecogHarmonies()
{
    reset();
}

void RecogHarmonies::reset()
{
    params = RecogHarmoniesParams();
    displaySett = RecogHarmoniesDisplaySett();
    displaySett.international = recogHarmoniesInternational();
    harmonies.clear();
    resort();
}

void RecogHarmonies::resort()
{
    sortIndex();
    rebuildSlots();
}

void RecogHarmonies::sortIndex()
{
    sorted.resize(harmonies.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    // Harmonies with the same begin keep their storage order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [this](int a, int b) { return harmonies.at(a).begin < harmonies.at(b).begin; });
}

void RecogHarmonies::rebuildSlots()
{
    timeSlots.clear();
    for (int index : sorted) {
        const RecogHarmony& harmony = harmonies.at(index);
        const int first = timeSlots.slotAt(harmony.begin);
        const int last = timeSlots.slotAt(harmony.end);
        // The slot that starts at end is left out, so two harmonies meeting at 1/2 share no slot.
        for (int s = first; s < last; ++s)
            timeSlots.lists[s].append(index);
    }
}

CFraction RecogHarmonies::lastEnd() const
{
    if (sorted.isEmpty())
        return CFraction(0, 1);
    // With overlaps this need not be the largest end: [0, 1) and [1/4, 1/2) give 1/2.
    return harmonies.at(sorted.last()).end;
}

int RecogHarmoniesParams::harmoniesPerBarFor(int beatsPerBar) const
{
    // With 6 beats and perBar 4, 4 does not divide 6 but 3 does, so the result is 3. With 5 beats
    // and perBar 2 the loop finds nothing and 1 remains.
    for (int d = std::min(perBar, beatsPerBar); d > 1; --d) {
        if (beatsPerBar % d == 0)
            return d;
    }
    return 1;
}

void RecogHarmonies::resolveOverlaps(const QVector<int>& marked, QVector<RecogHarmony>& harmonies,
                                     QVector<int>& markedAfter)
{
    const int n = harmonies.size();
    QVector<bool> isMarked(n, false);
    for (int index : marked) {
        if (index >= 0 && index < n)
            isMarked[index] = true;
    }
    QVector<bool> removed(n, false);
    for (int i = 0; i < n; ++i) {
        if (!isMarked.at(i))
            continue;
        // Taken anew for each marked harmony, so parts split off by an earlier one are cut too.
        // Parts appended in this pass already lie outside the current one.
        const int count = harmonies.size();
        for (int j = 0; j < count; ++j) {
            if (isMarked.at(j) || removed.at(j))
                continue;
            // A copy, because entry j is overwritten below while the second part still needs its
            // chord.
            const RecogHarmony a = harmonies.at(j);
            const RecogHarmony& b = harmonies.at(i);
            CFraction r1Start(0, 1), r1End(0, 1), r2Start(0, 1), r2End(0, 1);
            cutInterval(a.begin, a.end, b.begin, b.end, r1Start, r1End, r2Start, r2End);
            if (r1Start >= r1End) {
                removed[j] = true;
                continue;
            }
            harmonies[j].begin = r1Start;
            harmonies[j].end = r1End;
            if (r2Start < r2End) {
                RecogHarmony second = a;
                second.begin = r2Start;
                second.end = r2End;
                harmonies.append(second);
                isMarked.append(false);
                removed.append(false);
            }
        }
    }
    // Back to front, so a removal does not shift the entries still to be visited.
    for (int k = harmonies.size() - 1; k >= 0; --k) {
        if (removed.at(k)) {
            harmonies.removeAt(k);
            isMarked.removeAt(k);
        }
    }
    markedAfter.clear();
    for (int k = 0; k < isMarked.size(); ++k) {
        if (isMarked.at(k))
            markedAfter.append(k);
    }
}

void RecogHarmonies::serialize(CSerializer& ser)
{
    // The lookups are not part of the record and are rebuilt after a successful read.
    if (serializeWhole(ser, *this, RecogHarmonies(), [](RecogHarmonies& r, CSerializer& s) { r.serializeFields(s); }) &&
        !ser.isStoring())
        resort();
}

void RecogHarmonies::serializeFields(CSerializer& ser)
{
    int version = 2;
    ser.serVersion(version);
    int paramVersion = 2;
    ser.serVersion(paramVersion);
    if (!ser.isStoring())
        params = RecogHarmoniesParams();
    ser.serBool(params.active);
    ser.serInt32(params.perBar);
    // A version 1 record has no display block; displaySett then keeps the values it had.
    if (version > 1) {
        int displayVersion = 1;
        ser.serVersion(displayVersion);
        ser.serBool(displaySett.international);
        ser.serBool(displaySett.correct);
    }
    serializeHarmonyList(ser, harmonies);
}
