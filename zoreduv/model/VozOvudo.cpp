/*
 * Implements a voice as an ordered list of note objects, with its lookups, signatures, times, bar
 * counting, list edits and lyric lines. CalcTimes walks the objects and stores time, clef, key and
 * meter on each; the lookups by time and the signature queries for an index inside the list read
 * those stored values. Inserting, replacing and removing objects do not refresh them, so CalcTimes
 * has to run after an edit before such queries are right. Bar counting shares one stateful counter
 * that must see the objects in order.
 */
#include "model/VozOvudo.h"

#include "base/LibraryContext.h"
#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "fontcache/FontMetrCache.h"
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/ClefObj.h"
#include "model/DurationalObj.h"
#include "model/ExplicitBarline.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TNoteObjIterator.h"
#include "scoredoc/Score.h"

#include <QDebug>
#include <QFont>

VozOvudo::VozOvudo(Stave* owner)
    : stave(owner)
{
    // One default font is there from the start, because VerseRange reads at least entry 0 of the
    // list.
    fonts.resize(1);
}

VozOvudo* VozOvudo::Clone(Stave* owner) const
{
    auto* v = new VozOvudo(owner);
    v->fonts = fonts;
    v->placement = placement;
    v->yPlacement = yPlacement;
    v->centerY = centerY;
    v->firstLine = firstLine;
    v->lineDist = lineDist;
    v->stemDir = stemDir;
    v->endTime = endTime;
    v->firstVerse = firstVerse;
    v->lastVerse = lastVerse;
    v->hasAutoDrawObjs = hasAutoDrawObjs;
    v->receivedMark = receivedMark;
    v->objects.reserve(objects.size());
    // The copy is deep: each object is cloned, and InsertElem points the clone and its linked
    // objects at the new voice. musicEnd and filledTime are not copied; CalcTimes on the new voice
    // fills them.
    for (const NoteObj* o : objects)
        v->InsertElem(o->Clone(), -1);
    return v;
}

void VozOvudo::CopyLyricSettings(const VozOvudo& other)
{
    fonts = other.fonts;
    placement = other.placement;
    yPlacement = other.yPlacement;
    centerY = other.centerY;
    firstLine = other.firstLine;
    lineDist = other.lineDist;
}

// ---- Lookups -------------------------------------------------------------

int VozOvudo::FindIndex() const
{
    const int i = stave ? stave->voices.indexOf(const_cast<VozOvudo*>(this)) : -1;
    if (i < 0)
        qWarning("VozOvudo::FindIndex(): Voice not found in Stave, returning -1");
    return i;
}

bool VozOvudo::IsFiller(int i) const
{
    // The position just behind the last object is a legal argument and counts as no filler.
    if (i == objects.size())
        return false;
    const NoteObj* o = GetNoteObj(i);
    return o && o->IsFiller();
}

// Objects without duration are passed over, and a voice that has no durational object at all
// answers false because any is never set.
bool VozOvudo::OnlySingleRests() const
{
    bool any = false;
    for (const NoteObj* o : objects) {
        if (!o->IsDurational())
            continue;
        if (o->Type() != NoteObj::TypeRest || !static_cast<const Rest*>(o)->onlySingle)
            return false;
        any = true;
    }
    return any;
}

// The walk stops at the first note or real rest, so after a false result signatureAfterStart tells
// only about signatures before that object.
bool VozOvudo::OnlyFillerRests(bool* signatureAfterStart) const
{
    if (signatureAfterStart)
        *signatureAfterStart = false;
    bool any = false;
    for (const NoteObj* o : objects) {
        const int type = o->Type();
        if (type == NoteObj::TypeClef || type == NoteObj::TypeKey || type == NoteObj::TypeMeter) {
            if (signatureAfterStart && int(o->time) > 0)
                *signatureAfterStart = true;
            continue;
        }
        if (!o->IsDurational())
            continue;
        if (type != NoteObj::TypeRest || !o->IsFiller())
            return false;
        any = true;
    }
    return any;
}

DurationalObj* VozOvudo::FirstDurationalObj() const
{
    for (NoteObj* o : objects) {
        if (o->IsDurational())
            return static_cast<DurationalObj*>(o);
    }
    return nullptr;
}

DurationalObj* VozOvudo::LastDurationalObj() const
{
    for (int i = objects.size() - 1; i >= 0; --i) {
        if (objects.at(i)->IsDurational())
            return static_cast<DurationalObj*>(objects.at(i));
    }
    return nullptr;
}

namespace {

// The voice with the same stave layout and voice index in the system at offset
// step from voice's own system; null when any link is missing.
VozOvudo* vozOvudoNeighbourVoice(const VozOvudo* voice, int step)
{
    const Stave* stave = voice->stave;
    const System* system = stave ? stave->system : nullptr;
    const Score* score = system ? system->score : nullptr;
    if (!score)
        return nullptr;
    const int s = score->systems.indexOf(const_cast<System*>(system)) + step;
    if (s < 0 || s >= score->systems.size() || s == score->systems.indexOf(const_cast<System*>(system)))
        return nullptr;
    const int v = stave->voices.indexOf(const_cast<VozOvudo*>(voice));
    for (const Stave* other : qAsConst(score->systems.at(s)->staves)) {
        // Staves are matched by layout and not by their place in the system. The first match
        // decides: when it has too few voices the answer is null, and no further stave is tried.
        if (other->layoutIndex == stave->layoutIndex)
            return (v >= 0 && v < other->voices.size()) ? other->voices.at(v) : nullptr;
    }
    return nullptr;
}

bool vozOvudoIsSign(const NoteObj* o)
{
    const int t = o->Type();
    return t == NoteObj::TypeClef || t == NoteObj::TypeKey || t == NoteObj::TypeMeter;
}

// Whether the object stands at a bar line for the bar searches: an explicit
// barline, a meter or a key acting as barline.
bool vozOvudoIsBarLike(const NoteObj* o)
{
    switch (o->Type()) {
    case NoteObj::TypeExplicitBarline:
    // A meter counts here whatever its actsAsBarline flag says, while BarStarts tests that flag.
    case NoteObj::TypeMeter:
        return true;
    case NoteObj::TypeKey:
        return static_cast<const KeyObj*>(o)->actsAsBarline;
    default:
        return false;
    }
}

} // namespace

DurationalObj* VozOvudo::LastDurationalInPreviousSystem() const
{
    const VozOvudo* v = vozOvudoNeighbourVoice(this, -1);
    return v ? v->LastDurationalObj() : nullptr;
}

DurationalObj* VozOvudo::firstInNextSystem() const
{
    const VozOvudo* v = vozOvudoNeighbourVoice(this, 1);
    return v ? v->FirstDurationalObj() : nullptr;
}

// Answers i itself when no signature stands there, and the object count when signatures run to the
// end of the voice. i must not be negative.
int VozOvudo::skipSigns(int i) const
{
    while (i < objects.size() && vozOvudoIsSign(objects.at(i)))
        ++i;
    return i;
}

NoteObj* VozOvudo::GetNextNoteObj(NoteObj* obj, int n, int* left) const
{
    NoteObj* result = obj;
    int steps = 0;
    // An INoteObj of -1 makes i start at 0, which the test i > 0 turns away, so obj itself comes
    // back and left equals n. When fewer than n musical objects follow, the last one found is
    // returned and left holds the shortfall.
    for (int i = INoteObj(obj) + 1; i > 0 && i < objects.size() && steps < n; ++i) {
        if (objects.at(i)->IsMusical()) {
            result = objects.at(i);
            ++steps;
        }
    }
    if (left)
        *left = n - steps;
    return result;
}

// Counts b but not a, so two musical neighbours are 1 apart; when b does not come after a the
// result is 0.
int VozOvudo::MusicalDistance(const NoteObj* a, const NoteObj* b) const
{
    const int ia = INoteObj(a);
    const int ib = INoteObj(b);
    if (ia < 0 || ib <= ia)
        return 0;
    int n = 0;
    for (int i = ia + 1; i <= ib; ++i) {
        if (objects.at(i)->IsMusical())
            ++n;
    }
    return n;
}

int VozOvudo::nextBarBoundary(int i, bool forward) const
{
    const int n = objects.size();
    if (forward) {
        // Stops on an object with a linked object, or just before a bar-like one. With notes at 0
        // to 2 and a barline at 3, a start at 0 stops at 2 and the answer is 3.
        while (i < n && !objects.at(i)->LinkedObj() && i + 1 < n && !vozOvudoIsBarLike(objects.at(i + 1)))
            ++i;
        return qMin(i + 1, n);
    }
    while (i > 0 && !(i >= 2 && objects.at(i - 2)->LinkedObj()) && !vozOvudoIsBarLike(objects.at(i - 1)))
        --i;
    return qMax(i, 0);
}

// ---- Signatures in effect ------------------------------------------------

namespace {

Clef vozOvudoStaveClef(const Stave* stave)
{
    const CStaveLayout* layout = stave ? stave->Layout() : nullptr;
    return layout ? layout->defaultClef : Clef::createTreble();
}

} // namespace

Clef VozOvudo::CurrentClef(int i) const
{
    if (i >= 0 && i < objects.size())
        return objects.at(i)->clef;
    if (i >= 1 && !objects.isEmpty()) {
        const NoteObj* last = objects.last();
        // A clef takes effect behind itself, so for a position past the end a closing clef object
        // answers with its own value, not with the clef stored on it.
        return last->Type() == NoteObj::TypeClef ? static_cast<const ClefObj*>(last)->clefValue : last->clef;
    }
    return vozOvudoStaveClef(stave);
}

Key VozOvudo::CurrentKey(int i) const
{
    // Inside the list the stored key is used, which is only as fresh as the last CalcTimes.
    if (i >= 0 && i < objects.size())
        return objects.at(i)->key;
    if (i >= 1 && !objects.isEmpty()) {
        const NoteObj* last = objects.last();
        return last->Type() == NoteObj::TypeKey ? static_cast<const KeyObj*>(last)->keyValue : last->key;
    }
    return stave ? stave->defaultKey : Key();
}

Meter VozOvudo::MeterAtIndex(int i) const
{
    if (i >= 0 && i < objects.size())
        return objects.at(i)->meter;
    if (!objects.isEmpty()) {
        const NoteObj* last = objects.last();
        return last->Type() == NoteObj::TypeMeter ? static_cast<const MeterObj*>(last)->meterValue : last->meter;
    }
    // An empty voice answers a default-constructed meter here, not the stave's default time that
    // GetClefKeyMeter starts from.
    return Meter();
}

void VozOvudo::GetClefKeyMeter(int i, Clef* clef, Key* key, Meter* meter) const
{
    Clef c = vozOvudoStaveClef(stave);
    Key k = stave ? stave->defaultKey : Key();
    Meter m = stave ? stave->defaultTime : Meter();
    // Replays the signatures from the stave's defaults instead of reading the stored values, so
    // the result does not depend on CalcTimes. Object i itself is left out: a clef at i does not
    // count yet.
    for (int j = 0; j < i && j < objects.size(); ++j) {
        const NoteObj* o = objects.at(j);
        if (o->Type() == NoteObj::TypeClef)
            c = static_cast<const ClefObj*>(o)->clefValue;
        else if (o->Type() == NoteObj::TypeKey)
            k = static_cast<const KeyObj*>(o)->keyValue;
        else if (o->Type() == NoteObj::TypeMeter)
            m = static_cast<const MeterObj*>(o)->meterValue;
    }
    if (clef)
        *clef = c;
    if (key)
        *key = k;
    if (meter)
        *meter = m;
}

void VozOvudo::GetSignsBefore(int i, Clef* clef, Key* key, Meter* meter) const
{
    i = qMin(i, objects.size());
    // Backs over everything without duration, so signatures standing directly before i are not
    // counted. For note, barline, clef, note and i = 3 it stops at 1, and the clef at 2 stays out.
    while (i > 0 && !objects.at(i - 1)->IsDurational())
        --i;
    GetClefKeyMeter(i, clef, key, meter);
}

void VozOvudo::GetSigns(int i, Clef* clef, int* clefIndex, Key* key, int* keyIndex, Meter* meter,
                        int* meterIndex) const
{
    int first = qMin(i, objects.size());
    while (first > 0 && !objects.at(first - 1)->IsDurational())
        --first;
    // The run of objects without duration is extended to both sides of i. If object i has a
    // duration, the run ends before it and only the objects in front are looked at.
    int end = qMax(first, i);
    while (end < objects.size() && !objects.at(end)->IsDurational())
        ++end;
    int ci = -1, ki = -1, mi = -1;
    // Later objects overwrite earlier ones, so of two clefs in the run the second is reported.
    for (int j = first; j < end; ++j) {
        const int t = objects.at(j)->Type();
        if (t == NoteObj::TypeClef)
            ci = j;
        else if (t == NoteObj::TypeKey)
            ki = j;
        else if (t == NoteObj::TypeMeter)
            mi = j;
    }
    if (clefIndex)
        *clefIndex = ci;
    if (keyIndex)
        *keyIndex = ki;
    if (meterIndex)
        *meterIndex = mi;
    // A kind that is missing from the run yields a fixed value, not the signature in effect; an
    // index of -1 is what tells the caller so.
    if (clef)
        *clef = ci >= 0 ? static_cast<const ClefObj*>(objects.at(ci))->clefValue : Clef(Clef::FORM(5), Clef::LINE(3), Clef::OCT(1));
    if (key)
        *key = ki >= 0 ? static_cast<const KeyObj*>(objects.at(ki))->keyValue : Key(15);
    if (meter)
        *meter = mi >= 0 ? static_cast<const MeterObj*>(objects.at(mi))->meterValue : Meter::FromWord(0x7FFF);
}

namespace {

// The first object of the type after i that starts later than object i; the count when none.
int vozOvudoNextChangeIndex(const QVector<NoteObj*>& objects, int i, int type)
{
    // An index at or past the end comes back unchanged, so the result can be larger than the
    // object count.
    if (i >= objects.size())
        return i;
    const int t0 = int(objects.at(i)->time);
    for (int j = i + 1; j < objects.size(); ++j) {
        // A signature at the same time as object i belongs to the same moment and is no later
        // change, hence the strict comparison of times.
        if (objects.at(j)->Type() == type && int(objects.at(j)->time) > t0)
            return j;
    }
    return objects.size();
}

} // namespace

int VozOvudo::NextClefChangeIndex(int i) const
{
    return vozOvudoNextChangeIndex(objects, i, NoteObj::TypeClef);
}

int VozOvudo::NextKeyChangeIndex(int i) const
{
    return vozOvudoNextChangeIndex(objects, i, NoteObj::TypeKey);
}

// ---- Times and bars --------------------------------------------------------

TTime VozOvudo::TimeAt(int i, int* order) const
{
    // Any index outside the list, a negative one too, is taken as the end of the voice and gets
    // the fixed order 7 instead of an object's own.
    if (i >= objects.size() || i < 0) {
        if (order)
            *order = 7;
        return endTime;
    }
    if (order)
        *order = objects.at(i)->Order();
    return objects.at(i)->time;
}

TTime VozOvudo::TimeAtEx(int i, int positionIndex) const
{
    // For a filler, a valid position index gives the time of that system position instead of the
    // filler's own start. In all other cases the index is ignored.
    if (i >= 0 && i < objects.size() && objects.at(i)->IsFiller() && stave && stave->system
        && positionIndex >= 0 && positionIndex < stave->system->_systemPositions.size())
        return stave->system->_systemPositions.at(positionIndex).time;
    return TimeAt(i);
}

int VozOvudo::INoteObjAt(const TTime& t, int order) const
{
    const int n = objects.size();
    int i = 0;
    // Finds the first object that does not start before t. This relies on the times rising along
    // the list, as CalcTimes leaves them.
    while (i < n && int(objects.at(i)->time) < int(t))
        ++i;
    if (i == n) {
        if (n > 0 && objects.last()->IsFiller()) {
            const NoteObj* last = objects.last();
            // A closing filler still covers times before its end: starting at 100 with duration 50
            // it is the answer for 120, while 150 gives the count n.
            if (int(t) < int(last->time + last->Duration()))
                return n - 1;
        }
        return n;
    }
    if (objects.at(i)->time == t && order >= 0) {
        // Several objects can share one time, and order picks among them: with orders 1 and 3 at
        // t, asking for 2 gives the second. If none ranks high enough, the first object at t is
        // answered, or n when the voice ends there.
        for (int j = i; j < n; ++j) {
            if (int(objects.at(j)->time) > int(t))
                return i;
            if (objects.at(j)->Order() >= order)
                return j;
        }
        return n;
    }
    // A filler in front of i covers the time up to object i, so it is the answer. With a negative
    // order this also holds when object i starts exactly at t.
    if (i > 0 && objects.at(i - 1)->IsFiller())
        return i - 1;
    return i;
}

void VozOvudo::CalcTimes()
{
    endTime = TTime();
    musicEnd = TTime();
    filledTime = TTime();
    // Leaving here keeps the code below from using last while it is still null.
    if (objects.isEmpty())
        return;
    TNoteObjIterator it;
    it.Init(this, 0);
    NoteObj* last = nullptr;
    for (; !it.IsDone(); it.Advance()) {
        NoteObj* o = it.Item();
        o->time = it.time;
        o->clef = it.clef;
        o->key = it.key;
        o->meter = it.meter;
        // filledTime adds up real content only, whereas endTime includes fillers wherever they
        // stand.
        if (!o->IsFiller())
            filledTime += o->Duration();
        last = o;
    }
    endTime = last->time + last->Duration();
    musicEnd = endTime;
    // Only the unbroken run of fillers at the end is taken off: with an endTime of 1000 and two
    // closing fillers of 100 each, musicEnd is 800.
    for (int i = objects.size() - 1; i >= 0 && objects.at(i)->IsFiller(); --i)
        musicEnd -= objects.at(i)->Duration();
}

namespace {

// One step of the bar counting that NBars and BarEndObj share. Returns whether
// the item adds bar lines; added receives how many.
struct VozOvudoBarCounter
{
    TTime barLength;
    // Time of the latest bar-like object seen, so that a barline and a meter at the same moment do
    // not count as two bars.
    int lastBarTime = 0;
    // Holds until a bar has been counted or a bar-like object past time 0 was met; while it holds,
    // a short first bar can be left uncounted.
    bool atStart = true;

    int visit(NoteObj* o)
    {
        const int type = o->Type();
        if (type == NoteObj::TypeRest) {
            const int bars = static_cast<Rest*>(o)->NBars();
            if (bars >= 2) {
                atStart = false;
                // The last bar of the rest is closed by the bar line behind it: a rest of 4 bars
                // adds 3 here and the bar line adds the fourth.
                return bars - 1;
            }
            return 0;
        }
        if (type == NoteObj::TypeImplicitBarline) {
            atStart = false;
            return 1;
        }
        // Only a meter at time 0 matters, because barLength is used solely to judge whether the
        // first bar is short.
        if (type == NoteObj::TypeMeter && int(o->time) == 0)
            barLength = TTime(static_cast<MeterObj*>(o)->meterValue.Word());
        if (!vozOvudoIsBarLike(o))
            return 0;
        int added = 0;
        // With a bar length of 400, a first bar line at 100 ends an upbeat and adds nothing; the
        // next one at 500 adds 1, since atStart has been cleared by then.
        if (int(o->time) > lastBarTime) {
            lastBarTime = int(o->time);
            // An open metre has no short first bar: its first bar line ends bar 1.
            if (int(o->time) >= int(barLength) || !atStart || barLength.IsInfinite())
                added = 1;
        }
        if (int(o->time) != 0)
            atStart = false;
        return added;
    }
};

// A bar counter for a voice of stave: bars of the stave's default meter until a meter at time 0 says otherwise.
VozOvudoBarCounter vozOvudoBarCounter(const Stave* stave)
{
    VozOvudoBarCounter counter;
    counter.barLength = TTime(stave ? stave->defaultTime.Word() : Meter().Word());
    return counter;
}

void vozOvudoSetBarNumber(NoteObj* o, int count)
{
    switch (o->Type()) {
    case NoteObj::TypeMeter:
        static_cast<MeterObj*>(o)->barNumber = quint16(count);
        break;
    case NoteObj::TypeKey:
        static_cast<KeyObj*>(o)->barNumber = quint16(count);
        break;
    case NoteObj::TypeExplicitBarline:
        static_cast<ExplicitBarline*>(o)->barNumber = quint16(count);
        break;
    case NoteObj::TypeImplicitBarline:
        static_cast<ImplicitBarline*>(o)->barNumber = quint16(count);
        break;
    default:
        break;
    }
}

} // namespace

int VozOvudo::NBars(QVector<int>* barStarts, bool noMarks) const
{
    VozOvudoBarCounter counter = vozOvudoBarCounter(stave);
    int count = 0;
    TNoteObjIterator it;
    it.Init(const_cast<VozOvudo*>(this), 1);
    for (; !it.IsDone(); it.Advance()) {
        NoteObj* o = it.Item();
        const bool multiRest = o->Type() == NoteObj::TypeRest && static_cast<Rest*>(o)->NBars() >= 2;
        // When starts are collected without marks, a multi-bar rest adds no bars of its own, but
        // atStart is still cleared as visit would have done.
        if (multiRest && barStarts && noMarks) {
            counter.atStart = false;
            continue;
        }
        const int added = counter.visit(o);
        // Each bar gets its own entry, so a 4-bar rest at index 2 appends the value 3 three times.
        for (int k = 0; k < added; ++k) {
            if (barStarts)
                barStarts->append(it.index + 1);
        }
        count += added;
        // Although the method is const, it writes bar numbers into the objects. Meters are
        // numbered in both modes, barlines and keys only when noMarks is false.
        if (!multiRest && (o->Type() == NoteObj::TypeMeter || (!noMarks && vozOvudoIsBarLike(o))
                           || (!noMarks && o->Type() == NoteObj::TypeImplicitBarline)))
            vozOvudoSetBarNumber(o, count);
    }
    return count;
}

void VozOvudo::BarStarts(QVector<int>& list) const
{
    TNoteObjIterator it;
    it.Init(const_cast<VozOvudo*>(this), 1);
    for (; !it.IsDone(); it.Advance()) {
        const NoteObj* o = it.Item();
        const int type = o->Type();
        if (type == NoteObj::TypeExplicitBarline || type == NoteObj::TypeImplicitBarline
            || (type == NoteObj::TypeKey && static_cast<const KeyObj*>(o)->actsAsBarline)
            || (type == NoteObj::TypeMeter && static_cast<const MeterObj*>(o)->actsAsBarline))
            list.append(it.index + 1);
    }
    // The list always ends with the object count, added once even when a barline closes the voice.
    // Entries the caller already had in it are kept.
    if (list.isEmpty() || list.last() != objects.size())
        list.append(objects.size());
}

NoteObj* VozOvudo::BarEndObj(int n) const
{
    VozOvudoBarCounter counter = vozOvudoBarCounter(stave);
    int count = 0;
    TNoteObjIterator it;
    it.Init(const_cast<VozOvudo*>(this), 1);
    for (; !it.IsDone(); it.Advance()) {
        const int added = counter.visit(it.Item());
        count += added;
        // The test on added passes over objects between bar lines. Count may jump beyond n: a
        // 4-bar rest at the start adds 3, so it is the answer for n = 2.
        if (added > 0 && count >= n)
            return it.Item();
    }
    return nullptr;
}

NoteObj* VozOvudo::BarStartObj(int n) const
{
    // The first object visited once n - 1 bars are complete; a multi-bar rest
    // that covers bar n starts it itself.
    VozOvudoBarCounter counter = vozOvudoBarCounter(stave);
    int count = 0;
    TNoteObjIterator it;
    it.Init(const_cast<VozOvudo*>(this), 1);
    for (; !it.IsDone(); it.Advance()) {
        NoteObj* o = it.Item();
        if (count >= n - 1)
            return o;
        const int added = counter.visit(o);
        // A 4-bar rest met at count 2 covers bars 3 to 6: added is 3, and 2 + 3 + 1 = 6 is the
        // highest n it answers for.
        if (o->Type() == NoteObj::TypeRest && static_cast<Rest*>(o)->NBars() >= 2 && n <= count + added + 1)
            return o;
        count += added;
    }
    return nullptr;
}

// ---- Editing primitives ----------------------------------------------------

void VozOvudo::InsertElem(NoteObj* obj, int i)
{
    // Linked objects hang off obj and have no list entry of their own, so their voice has to be
    // set along the chain.
    for (NoteObj* o = obj; o; o = o->LinkedObj())
        o->voice = this;
    // An index out of range appends, which is why callers pass -1 for the end.
    if (i < 0 || i > objects.size())
        objects.append(obj);
    else
        objects.insert(i, obj);
}

NoteObj* VozOvudo::ReplaceNoteObj(int i, NoteObj* obj)
{
    // On a bad index nothing is taken over and obj stays with the caller; otherwise the old object
    // goes back to the caller, who has to dispose of it.
    if (i < 0 || i >= objects.size())
        return nullptr;
    for (NoteObj* o = obj; o; o = o->LinkedObj())
        o->voice = this;
    NoteObj* old = objects.at(i);
    objects[i] = obj;
    return old;
}

NoteObj* VozOvudo::RemoveNoteObjs(int i, int n)
{
    if (i < 0 || i >= objects.size() || n <= 0)
        return nullptr;
    // A request beyond the end is cut short: 5 objects from index 8 of 10 removes 2.
    n = qMin(n, objects.size() - i);
    NoteObj* first = objects.at(i);
    first->DetachItems();
    // Every further removed object is deleted here; only the first goes back to the caller.
    for (int k = 1; k < n; ++k)
        delete objects.at(i + k);
    objects.remove(i, n);
    return first;
}

bool VozOvudo::RemoveTrailingFillers()
{
    bool removed = false;
    // Going backwards keeps the indexes still to be visited valid while objects are removed.
    // Signatures behind the last note are stepped over and stay.
    for (int i = objects.size() - 1; i >= 0; --i) {
        NoteObj* o = objects.at(i);
        if (o->IsDurational() && !o->IsFiller())
            break;
        if (o->IsFiller() || o->Type() == NoteObj::TypeExplicitBarline) {
            // Explicit barlines behind the last real note are deleted too, but only a deleted
            // filler makes the result true.
            removed = removed || o->IsFiller();
            o->DetachItems();
            objects.remove(i);
            delete o;
        }
    }
    return removed;
}

void VozOvudo::ClearOnlySingle()
{
    for (NoteObj* o : qAsConst(objects)) {
        if (o->Type() == NoteObj::TypeRest)
            static_cast<Rest*>(o)->onlySingle = false;
    }
}

void VozOvudo::FillersToRests()
{
    for (NoteObj* o : qAsConst(objects)) {
        if (o->Type() != NoteObj::TypeRest || !o->IsFiller())
            continue;
        auto* r = static_cast<Rest*>(o);
        r->SetFiller(false);
        r->SetInvisible(false);
    }
}

int VozOvudo::StemDir(bool ask) const
{
    return (ask && StemDirSuppressed()) ? 0 : stemDir;
}

bool VozOvudo::StemDirSuppressed() const
{
    // Suppression needs a stave of several voices with exactly one visible; a voice alone in its
    // stave keeps its stem direction.
    if (!stave || stave->voices.size() <= 1)
        return false;
    const Score* score = stave->system ? stave->system->score : nullptr;
    if (!score || score->layout.NStaveLayouts() == 0)
        return false;
    return stave->NVoicesVisible() == 1;
}

// ---- Layout reset, positions and beam groups ---------------------------------

void VozOvudo::ResetLayout()
{
    // The last verse lies below the first, which marks an empty range that taking minimum and
    // maximum with a real verse can widen.
    firstVerse = 9;
    lastVerse = -1;
    hasAutoDrawObjs = false;
    for (int i = 0; i < objects.size(); ++i) {
        NoteObj* o = objects.at(i);
        o->index = quint16(i);
        for (NoteObj* chain = o; chain; chain = chain->LinkedObj())
            chain->voice = this;
        if (o->IsDurational()) {
            auto* d = static_cast<DurationalObj*>(o);
            d->beamGroupLength = 0;
            d->graceGroupLength = 0;
            d->beamLayout1 = 0;
            d->beamLayout2 = 0;
            d->autoXShift = 0;
            d->beamGeometry[1] = 0;
            if (o->Type() == NoteObj::TypeChord) {
                auto* chord = static_cast<NChord*>(o);
                chord->partner = nullptr;
                for (int h = 0; h < chord->NHeads(); ++h)
                    chord->heads[h].accAutoXShift = 0;
            }
        }
        o->RecalcMetrics();
    }
    for (const NoteObj* o : qAsConst(objects)) {
        const DrawObjList* list = o->IsMusical() ? o->DrawObjs() : nullptr;
        if (!list)
            continue;
        for (const DrawObj* d : *list) {
            // One drawing object that is not placed by hand settles the flag, and the return
            // leaves the whole method, so a step added below would not run in that case.
            if (d->anchorMode.placement != AnchorMode::PlacementManual) {
                hasAutoDrawObjs = true;
                return;
            }
        }
    }
}

void VozOvudo::ComputeLayout()
{
    // Times come first, so that the metrics in ResetLayout are computed on objects that already
    // carry their current clef, key and meter.
    CalcTimes();
    ResetLayout();
}

int VozOvudo::NearestIndexAtX(int x) const
{
    const int n = objects.size();
    // An empty voice also answers 0, so callers have to make sure that an object exists before
    // using the index.
    if (n == 0)
        return 0;
    int b = 0;
    // Expects x positions that rise along the list. For objects at 100 and 200, x = 150 is a tie
    // and gives the left one, 151 the right one.
    while (b < n && objects.at(b)->XPos() <= x)
        ++b;
    if (b == 0)
        return 0;
    if (b == n)
        return n - 1;
    // A tie goes to the left object.
    return objects.at(b)->XPos() - x >= x - objects.at(b - 1)->XPos() ? b - 1 : b;
}

bool VozOvudo::GetGroupBounds(int i, int* first, int* last) const
{
    int f = i;
    int l = -1;
    for (int j = qMin(i, objects.size() - 1); j >= 0 && objects.at(j)->IsDurational(); --j) {
        const auto* d = static_cast<const DurationalObj*>(objects.at(j));
        // A grace sub-group inside a beam group, then the group's first member.
        if (d->graceGroupLength > 0 && j + d->graceGroupLength >= i) {
            f = j;
            l = j + d->graceGroupLength;
            break;
        }
        // A group length counts the members after the first: 3 at index 4 spans 4 to 7. The
        // nearest beam group start decides, even when its group ends before i, while a grace group
        // that ends too early lets the search go on.
        if (d->beamGroupLength > 0) {
            if (j + d->beamGroupLength >= i) {
                f = j;
                l = j + d->beamGroupLength;
            }
            break;
        }
    }
    if (first)
        *first = f;
    if (last)
        *last = l;
    // Without a group around i, first is i, last is -1 and the result is false.
    return l >= i;
}

// ---- Lyric verse flags and lines ---------------------------------------------

int VozOvudo::LyricsFontIndex(int verse) const
{
    // Verses beyond the font list share its last font.
    return verse < fonts.size() ? verse : fonts.size() - 1;
}

int VozOvudo::VerseY(int verse) const
{
    const int d = stave ? stave->LineDist() : 180;
    // Lines are counted in half line distances, rounded up: with 180, firstLine 10 and lineDist 4,
    // verse 1 lies at 90 * 14 = 1260.
    return (d + 1) / 2 * (firstLine + verse * lineDist);
}

void VozOvudo::ClearVerseFlags()
{
    verseFlags.clear();
}

void VozOvudo::SetVerseFlag(int verse, quint8 value)
{
    if (verse < 0)
        return;
    // Verses skipped by the growth get the flag value 0.
    if (verseFlags.size() <= verse)
        verseFlags.resize(verse + 1);
    verseFlags[verse] = value;
}

void VozOvudo::VerseRange(int verse, int* top, int* bottom) const
{
    const QFont font = fonts.at(qMax(0, LyricsFontIndex(verse))).ToQFont();
    const FontMetrCache::Metrics& m = FontMetrCache::instance().metrics(font);
    // For VerseY 1260, ascent 100 and descent 20 the top is 1180 and the bottom 1280.
    const int t = VerseY(verse) + m.descentPx() - m.ascentPx();
    if (top)
        *top = t;
    if (bottom)
        *bottom = t + m.ascentPx();
}

void VozOvudo::VersesRange(int a, int b, int* top, int* bottom) const
{
    int topA = 0, bottomA = 0, topB = 0, bottomB = 0;
    VerseRange(a, &topA, &bottomA);
    VerseRange(b, &topB, &bottomB);
    // Minimum and maximum make the order of a and b irrelevant. Only these two verses are
    // measured, not those between them.
    if (top)
        *top = qMin(topA, topB);
    if (bottom)
        *bottom = qMax(bottomA, bottomB);
}
