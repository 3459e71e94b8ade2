// The voice's formatting pass: signature flags, implicit
// barlines where the bars end, filler rests merged and cut at bar lines, beam
// groups by the beat, the bar phase of the next system and the accidentals
// a note shows.
#include "model/VozOvudo.h"

#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/ModelLayoutAccess.h"
#include "model/NChord.h"
#include "model/Rest.h"
#include "model/TNoteObjIterator.h"

#include <cstring>

using ModelLayout::compareTimes;

namespace {

// Lays the derived parts over the objects of one voice: implicit barlines hung on the objects that
// reach a bar end, filler rests merged and cut, beam groups, and the accidentals shown. Prepare
// drives it and repeats the walk of CreateImplicitObjects when fillers were edited, because times
// must be computed anew first. The walk carries bar end, beat end and the open beam group from
// object to object and hands finished groups to MakeBeamGroups. Accidentals come last, since they
// depend on the barlines that the walk has just linked in.
bool implicitObjectsIsFiller(const NoteObj* obj)
{
    return obj && obj->Type() == NoteObj::TypeRest && obj->IsFiller();
}

// Accidental bookkeeping of one walk: per pitch (+128) the current
// alteration, the tie state (0 none, 1 tied on, 2 tied across a bar line)
// and whether the next note must show its accidental.
struct ImplicitObjectsAccidentals
{
    // Alterations are relative to the key signature, so 0 means the note is as the key has it. The
    // key's own alteration is added only when the kind to draw is set.
    qint8 current[256];
    quint8 tie[256];
    quint8 pending[256];

    ImplicitObjectsAccidentals()
    {
        std::memset(current, 0, sizeof current);
        std::memset(tie, 0, sizeof tie);
        std::memset(pending, 0, sizeof pending);
    }

    // Tie states are kept here, so a tie that runs over the signature is still known at the next
    // bar line.
    void signature()
    {
        std::memset(current, 0, sizeof current);
        std::memset(pending, 0, sizeof pending);
    }

    // A bar line ends every alteration except that of a tied pitch, which must last until its tie
    // ends. State 2 records that the tie has crossed, which chord() needs to know when the tie
    // stops.
    void barline()
    {
        std::memset(pending, 0, sizeof pending);
        for (int p = 0; p < 256; ++p) {
            if (tie[p] != 0)
                tie[p] = 2;
            else
                current[p] = 0;
        }
    }

    // Must run in time order, since each head reads the state its predecessors left at the same
    // pitch and then updates it.
    void chord(NChord* c, const Key& key, bool suppressIgnored)
    {
        for (int i = 0; i < c->nHeads; ++i) {
            NoteHead& h = c->heads[i];
            const bool tiedOn = c->HeadTied(i, true);
            const int pitch = h.Pitch();
            const int p = pitch + 128;
            const int a = h.Alter();
            const int display = h.AlterDisplay();
            // Pending forces an accidental even where the alteration equals the current one, which
            // is how a plain note after a tied sharp gets its natural.
            const bool needed = a != current[p] || pending[p];
            // Modes 1 and 3 always show. Mode 0 shows when needed, and mode 2 does so only if
            // suppressIgnored is set. A kind of -4 stands for no accidental.
            const bool shown = display == 3 || display == 1 || (needed && display == 0)
                               || (needed && display == 2 && suppressIgnored);
            h.SetAccidentalKind(shown ? a + key.Alteration(pitch) : -4);
            current[p] = qint8(a);
            // The tie came over a bar line and stops at this note, so its alteration does not hold
            // for the rest of the bar. Example: a sharp tied over the line shows nothing on the
            // second note, as 1 equals current. Then current becomes 0 and pending 1, so the next
            // note of that pitch shows its sign, sharp or natural.
            if (tie[p] == 2 && !tiedOn && a != 0) {
                current[p] = 0;
                pending[p] = 1;
            } else {
                pending[p] = 0;
            }
            if (tiedOn) {
                // State 2 survives further ties, so a chain over several notes still counts as
                // having crossed the bar line when it ends.
                if (tie[p] != 2)
                    tie[p] = 1;
            } else {
                tie[p] = 0;
            }
        }
    }
};

} // namespace

// Returns true only when filler rests were edited. The second pass runs with editing off, so it
// settles barlines and beams on the new times without changing the objects again. LayoutBeams
// comes last because it follows the group marks being set.
bool VozOvudo::Prepare(bool editFillers, bool adjustNextSystem)
{
    ResetLayout();
    const bool changed = CreateImplicitObjects(editFillers, adjustNextSystem);
    if (changed) {
        CalcTimes();
        ResetLayout();
        CreateImplicitObjects(false, adjustNextSystem);
    }
    LayoutBeams(true);
    return changed;
}

bool VozOvudo::CreateImplicitObjects(bool editFillers, bool adjustNextSystem)
{
    System* system = stave ? stave->system : nullptr;
    const TTime systemStart = system ? system->startTime : TTime();
    const CStaveLayout* staveLayout = stave ? stave->Layout() : nullptr;

    // Phase 1: signature flags; the implicit barlines are rebuilt.
    for (int j = 0; j < objects.size(); ++j) {
        NoteObj* obj = objects.at(j);
        obj->index = quint16(j);
        // Barlines linked by an earlier pass go first, so that a repeated call does not meet its
        // own old results.
        obj->DeleteLinkedChain();
        switch (obj->Type()) {
        case NoteObj::TypeClef: {
            auto* c = static_cast<ClefObj*>(obj);
            // Bit 0 is cleared on the object at index 0 and set on every later clef; the other
            // flag bits stay as they are.
            c->flags = quint8(j >= 1 ? (c->flags | 1) : (c->flags & ~1));
            break;
        }
        case NoteObj::TypeKey:
            static_cast<KeyObj*>(obj)->actsAsBarline = j >= 1 && !obj->time.IsNull()
                                                       && objects.at(j - 1)->Type() != NoteObj::TypeExplicitBarline
                                                       && !(staveLayout && staveLayout->type == 1);
            break;
        case NoteObj::TypeMeter: {
            const int prev = j >= 1 ? objects.at(j - 1)->Type() : -1;
            static_cast<MeterObj*>(obj)->actsAsBarline = j >= 1 && !obj->time.IsNull()
                                                         && prev != NoteObj::TypeKey
                                                         && prev != NoteObj::TypeExplicitBarline;
            break;
        }
        default:
            break;
        }
    }

    // Phase 2: bars, fillers and beam groups.
    const bool legacy = ModelLayout::options(ModelLayout::scoreOf(this)).legacyNoteSpacing;
    const bool externalOnly = stave && !(ModelLayout::barlineMode(stave) & 1) && stave->ExternalBarsToNext();
    const int beamGrouping = system ? system->beamGrouping : 3;
    Meter meter = stave ? stave->defaultTime : Meter();
    TTime barLength(meter.Word());
    // Bar ends count from the start of the bar that the system begins in, not from the system
    // itself. With a start time of 1/4 in 4/4, the first bar end at 1 is reached after 3/4 of
    // music.
    TTime barEnd = barLength;
    TTime beatLength = TTime::BeamUnit(meter.Word(), beamGrouping, false);
    TTime beatEnd = beatLength;
    int groupStart = -1;
    int groupLast = -1;
    bool changed = false;
    TTime e;
    bool breakAfter = false;

    // A group of a single object is dropped without marks, since a beam needs at least two.
    auto closeGroup = [&](bool force) {
        if (groupStart >= 0 && (breakAfter || force)) {
            if (groupLast > groupStart)
                MakeBeamGroups(groupStart, groupLast);
            groupStart = -1;
        }
    };
    // Marks of an earlier pass are wiped on each member, because MakeBeamGroups writes only to the
    // first object of a run.
    auto clearGroupBytes = [](DurationalObj* d) {
        d->beamGroupLength = 0;
        d->graceGroupLength = 0;
        d->beamLayout1 = 0;
    };
    // Moves barEnd past e and returns the number of bar ends reached. In 4/4 with barEnd 1 and e
    // at 9/4, barEnd becomes 3 and the result is 2. The guard keeps a zero or endless bar length
    // from looping forever.
    auto advanceBars = [&]() {
        int n = 0;
        if (!barLength.IsPositive() || barLength.IsInfinite())
            return n;
        // The bar end stops at the open-ended time, where an end can be too.
        while (compareTimes(e, barEnd) >= 0 && !barEnd.IsInfinite()) {
            barEnd += barLength;
            ++n;
        }
        return n;
    };

    for (int r = 0; r < objects.size(); ++r) {
        NoteObj* obj = objects.at(r);
        obj->index = quint16(r);
        // e is the end of the object on the bar scale, so the system's start time is included.
        // Object times leave it out, which is why it is subtracted again wherever a time is
        // stored.
        e = systemStart + obj->time + obj->Duration();
        const NoteObj* next = r + 1 < objects.size() ? objects.at(r + 1) : nullptr;
        // A grace note without duration that belongs after this object holds the bar end back, so
        // the barline lands behind the grace note and not before it.
        const bool postGraceFollows = next && next->IsDurational()
                                      && static_cast<const DurationalObj*>(next)->IsPostGrace()
                                      && static_cast<const DurationalObj*>(next)->HasNoDuration();
        const int type = obj->Type();

        if (type == NoteObj::TypeMeter) {
            meter = static_cast<MeterObj*>(obj)->meterValue;
            barLength = TTime(meter.Word());
            beatLength = TTime::BeamUnit(meter.Word(), beamGrouping, false);
        }

        // Two filler rests of one bar become one.
        if (editFillers && implicitObjectsIsFiller(obj) && implicitObjectsIsFiller(next)) {
            auto* a = static_cast<Rest*>(obj);
            const auto* b = static_cast<const Rest*>(next);
            const TTime second = b->Duration();
            // Fillers join only with equal tuplets and when the sum still ends within the bar. In
            // 4/4, a quarter ending at 1/2 and the next quarter become one half ending at 3/4.
            if (a->Duration().IsPositive() && second.IsPositive() && a->GetTuplet() == b->GetTuplet()
                && compareTimes(e + second, barEnd) <= 0) {
                changed = true;
                const TTime sum = a->Duration() + second;
                delete RemoveNoteObjs(r + 1, 1);
                const int before = objects.size();
                if (EditFillers(r, sum, a->time)) {
                    // The new length may take several rests. The walk goes on from the last of
                    // them, and the indexes it skips are set here.
                    const int added = objects.size() - before;
                    for (int k = r; k <= r + added; ++k)
                        objects.at(k)->index = quint16(k);
                    r += added;
                    obj = objects.at(r);
                } else {
                    qWarning("VozOvudo::CreateImplicitObjects(): EditFillers() returns 0");
                }
                e += second;
                next = r + 1 < objects.size() ? objects.at(r + 1) : nullptr;
            }
        }

        const bool actsAsBarline = type == NoteObj::TypeExplicitBarline || type == NoteObj::TypeMeter
                                   || (type == NoteObj::TypeKey && static_cast<KeyObj*>(obj)->actsAsBarline);
        // Bar and beat counting restart at this object's end, whatever the old bar still lacked.
        // An explicit barline at 1/4 in 4/4 puts the next bar end at 5/4, which is how a pickup
        // bar works. A meter restarts it even when its own actsAsBarline flag is false.
        if (actsAsBarline) {
            barEnd = e + barLength;
            beatEnd = e + beatLength;
            breakAfter = true;
        } else if (compareTimes(e, barEnd) < 0 || postGraceFollows) {
            if (compareTimes(e, beatEnd) < 0) {
                breakAfter = false;
            } else {
                breakAfter = true;
                // Moves the beat end beyond e, over several beats if need be: a beat of 1/4 and an
                // object ending at 1/2 take it from 1/4 to 3/4.
                if (beatLength.IsPositive() && !beatLength.IsInfinite()) {
                    while (compareTimes(beatEnd, e) <= 0)
                        beatEnd += beatLength;
                }
            }
        } else {
            int clefIndex = -1, keyIndex = -1, meterIndex = -1;
            GetSigns(r + 1, nullptr, &clefIndex, nullptr, &keyIndex, nullptr, &meterIndex);
            const int lastSign = qMax(clefIndex, qMax(keyIndex, meterIndex));
            // The last signature at this place closes the bar. A lone clef gets the implicit
            // barline itself; with a key or meter present, only the bar count moves on.
            if (lastSign == r && (type == NoteObj::TypeKey || type == NoteObj::TypeClef)) {
                const TTime over = e - barEnd;
                advanceBars();
                if (type == NoteObj::TypeClef && keyIndex < 0 && meterIndex < 0) {
                    auto* bar = new ImplicitBarline(over.IsPositive() ? over : TTime());
                    bar->time = e - systemStart;
                    obj->SetLinkedObj(bar);
                    bar->voice = this;
                }
            } else {
                bool crossing = compareTimes(barEnd, e) < 0;
                TTime overhang = crossing ? e - barEnd : TTime();
                if (type == NoteObj::TypeRest && static_cast<Rest*>(obj)->NBars() > 0 && barLength.IsPositive()) {
                    // A multi-bar rest crosses only if it does not end on a bar line. Three bars
                    // of 4/4 from 0 leave 2, then 1, then 0, so nothing crosses.
                    TTime reduced = e - barEnd;
                    // An end at the open-ended time stays there whatever is taken away.
                    while (reduced.IsPositive() && !reduced.IsInfinite())
                        reduced -= barLength;
                    crossing = !reduced.IsNull();
                    overhang = reduced.IsPositive() ? reduced : TTime();
                }
                if (editFillers && crossing && implicitObjectsIsFiller(obj)) {
                    // The filler is shortened to end at the bar line and the rest of it follows as
                    // new filler. In 4/4, a filler of 3/2 from 0 becomes 1 plus 1/2. The walk
                    // meets the new part next, so one still longer than a bar is cut again.
                    const TTime remainder = e - barEnd;
                    auto* f = static_cast<Rest*>(obj);
                    const int before = objects.size();
                    if (EditFillers(r, f->Duration() - remainder, f->time)) {
                        changed = true;
                        r += objects.size() - before;
                        obj = objects.at(r);
                        InsertFillers(r + 1, remainder, barEnd - systemStart, 1);
                        e -= remainder;
                        crossing = compareTimes(barEnd, e) < 0;
                        overhang = crossing ? e - barEnd : TTime();
                    }
                }
                // Asked again because cutting a filler may have moved r and the indexes behind it.
                GetSigns(r + 1, nullptr, &clefIndex, nullptr, &keyIndex, nullptr, &meterIndex);
                // When a signature stands here, no barline is made and barEnd stays, so the
                // signature meets the same bar end on its own turn.
                if (clefIndex < 0 && keyIndex < 0 && meterIndex < 0) {
                    auto* bar = new ImplicitBarline(overhang);
                    bar->time = e - systemStart;
                    bar->voice = this;
                    NoteObj* chain = bar;
                    const int crossed = advanceBars();
                    // An object that runs over several bar ends gets one barline for each, all at
                    // the same time. Three crossed ends give a chain of three, with the newest at
                    // its head.
                    for (int k = 1; k < crossed && crossing && externalOnly; ++k) {
                        auto* further = new ImplicitBarline(overhang);
                        further->time = bar->time;
                        further->voice = this;
                        further->linkedObj = chain;
                        chain = further;
                    }
                    obj->SetLinkedObj(chain);
                }
            }
            beatEnd = e + beatLength;
            breakAfter = true;
        }

        // Beam breaks between two durational objects.
        if (obj->IsDurational()) {
            const auto* d = static_cast<const DurationalObj*>(obj);
            if (next && next->IsDurational()) {
                const auto* n = static_cast<const DurationalObj*>(next);
                // Small and normal notes are not beamed together. Without legacy spacing, a note
                // with duration beside one without is no break, as MakeBeamGroups separates those
                // itself.
                if (d->IsSmall() != n->IsSmall()) {
                    if (legacy || d->HasNoDuration() == n->HasNoDuration())
                        breakAfter = true;
                }
            }
            // An explicit beam mode overrides everything decided above, even a bar end: split
            // breaks, any other mode but auto holds the beam together.
            if (d->Beam() != DurationalObj::BeamAuto)
                breakAfter = d->Beam() == DurationalObj::BeamSplit;
        }

        // The explicit barline takes the place of implicit ones that the object before it received
        // for the same bar end.
        if (type == NoteObj::TypeExplicitBarline && r > 0)
            objects.at(r - 1)->DeleteLinkedChain();

        // Group bookkeeping.
        if (type == NoteObj::TypeChord) {
            auto* c = static_cast<NChord*>(obj);
            // A step below 3 carries no beam, so the chord ends the open group and stays outside
            // it.
            if (c->Step() < 3) {
                closeGroup(true);
            } else {
                clearGroupBytes(c);
                groupLast = r;
                if (groupStart < 0)
                    groupStart = r;
            }
            closeGroup(false);
        } else if (type == NoteObj::TypeRest) {
            auto* rest = static_cast<Rest*>(obj);
            if (rest->Step() < 3) {
                closeGroup(true);
            } else {
                clearGroupBytes(rest);
                const NoteObj* prev = r > 0 ? objects.at(r - 1) : nullptr;
                if (prev && prev->IsDurational()) {
                    const int prevMode = static_cast<const DurationalObj*>(prev)->Beam();
                    // Legacy spacing keeps rests out of beams. Otherwise a rest joins the open
                    // group if the object before it forces or divides the beam, and stays in or
                    // starts one if it does so itself. An automatic rest after a forced chord is
                    // thus the last member.
                    if (legacy) {
                        closeGroup(true);
                    } else if (prevMode == DurationalObj::BeamForce || prevMode == DurationalObj::BeamDivide) {
                        if (groupStart >= 0)
                            groupLast = r;
                    } else {
                        closeGroup(true);
                    }
                }
                if (!legacy) {
                    if (rest->Beam() == DurationalObj::BeamForce || rest->Beam() == DurationalObj::BeamDivide) {
                        groupLast = r;
                        if (groupStart < 0)
                            groupStart = r;
                    } else {
                        closeGroup(true);
                    }
                }
            }
        } else {
            closeGroup(true);
        }
    }
    if (groupStart >= 0 && groupLast > groupStart)
        MakeBeamGroups(groupStart, groupLast);

    // Phase 3: the bar phase at which the next system begins.
    if (adjustNextSystem && !objects.isEmpty() && system && system->score && barLength.IsPositive()
        && !barLength.IsInfinite() && compareTimes(e + barLength, barEnd) > 0) {
        const QVector<::System*>& systems = system->score->systems;
        const int si = systems.indexOf(system);
        if (si >= 0 && si + 1 < systems.size()) {
            ::System* nextSystem = systems.at(si + 1);
            // The part of the open bar already filled. In 4/4, with e at 5/4 and barEnd at 2, x is
            // 1/4, so the next system's first bar lacks 3/4.
            const TTime x = e + barLength - barEnd;
            bool longest = true;
            for (const Stave* s : qAsConst(system->staves)) {
                for (const VozOvudo* v : qAsConst(s->voices)) {
                    if (v != this && compareTimes(v->endTime, endTime) > 0)
                        longest = false;
                }
            }
            // Only the longest voice of the system decides, and it can raise the next start time
            // but not lower it.
            if (longest && compareTimes(nextSystem->startTime, x) < 0)
                nextSystem->startTime = x;
        }
    }

    // Phase 4: the accidentals a note shows.
    ImplicitObjectsAccidentals acc;
    const bool suppressIgnored = StemDirSuppressed();
    TNoteObjIterator it;
    it.Init(this, 1);
    for (; !it.IsDone(); it.Advance()) {
        NoteObj* obj = it.Item();
        switch (obj->Type()) {
        case NoteObj::TypeChord: {
            auto* c = static_cast<NChord*>(obj);
            c->clef = it.clef;
            c->key = it.key;
            acc.chord(c, it.key, suppressIgnored);
            // Runs after clef, key and accidentals are set, so the metrics are taken from the
            // chord's final state.
            c->RecalcMetrics();
            break;
        }
        case NoteObj::TypeKey:
        case NoteObj::TypeMeter:
            acc.signature();
            break;
        case NoteObj::TypeExplicitBarline:
        case NoteObj::TypeImplicitBarline:
            acc.barline();
            break;
        default:
            break;
        }
    }
    return changed;
}

// Every object from first to last must be durational, which the caller ensures by closing the
// group at anything else. The range is split into leading grace notes, a main run and trailing
// grace notes, each with its own length. A length counts the objects after the first, so a run of
// three stores 2.
void VozOvudo::MakeBeamGroups(int first, int last)
{
    auto zero = [this](int i) { return !objects.at(i)->Duration().IsPositive(); };
    auto dur = [this](int i) { return static_cast<DurationalObj*>(objects.at(i)); };
    const bool startsWithGrace = zero(first);
    bool inGrace = startsWithGrace;
    int mainStart = -1;
    int graceStart = -1;
    for (int i = first + 1; i <= last; ++i) {
        if (zero(i) == inGrace)
            continue;
        if (startsWithGrace && mainStart < 0) {
            mainStart = i;
            inGrace = false;
        } else if (graceStart < 0) {
            graceStart = i;
            inGrace = true;
        } else {
            // Grace notes inside the main run get a length of their own and still count in the
            // main one. For two notes, two graces and a note, index 2 stores 1 and index 0 stores
            // 4.
            if (i - graceStart > 1)
                dur(graceStart)->graceGroupLength = quint8(i - graceStart - 1);
            graceStart = -1;
            inGrace = false;
        }
    }
    // A range of grace notes alone has no mainStart and is marked as one ordinary run.
    int mainFirst = first;
    int mainLast = last;
    if (startsWithGrace && mainStart >= 0) {
        if (mainStart - first >= 2)
            dur(first)->beamGroupLength = quint8(mainStart - first - 1);
        mainFirst = mainStart;
    }
    if (graceStart >= 0) {
        if (last - graceStart >= 1)
            dur(graceStart)->beamGroupLength = quint8(last - graceStart);
        mainLast = graceStart - 1;
    }
    if (mainLast - mainFirst > 0)
        dur(mainFirst)->beamGroupLength = quint8(mainLast - mainFirst);
}

// The accidental pass starts only when all chords have been through the first one. Each chord is
// updated even after a change was found, because the call does not depend on changed.
bool VozOvudo::UpdateVoiceCollisions()
{
    bool changed = false;
    for (NoteObj* obj : qAsConst(objects)) {
        if (obj->Type() == NoteObj::TypeChord && static_cast<NChord*>(obj)->UpdateVoiceCollision())
            changed = true;
    }
    for (NoteObj* obj : qAsConst(objects)) {
        if (obj->Type() == NoteObj::TypeChord && static_cast<NChord*>(obj)->UpdateAccidentalCollision())
            changed = true;
    }
    return changed;
}
