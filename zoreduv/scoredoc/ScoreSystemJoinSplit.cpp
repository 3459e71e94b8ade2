// Joining a system to the one before it, cutting a system in two at a
// position, and splitting systems that hold too many bars.
#include "scoredoc/Score.h"
#include "scoredoc/ScoreOverfullSplit.h"

#include "base/ZoreduvTools.h"
#include "model/DurationalObj.h"
#include "model/ModelLayoutAccess.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/TPos.h"

#include <QDebug>

namespace {

// Every note object of a system re-attaches its drawing objects.
void scoreJoinSplitAdjustDrawObjs(::System* system)
{
    for (Stave* stave : qAsConst(system->staves)) {
        for (VozOvudo* voice : qAsConst(stave->voices)) {
            for (NoteObj* obj : qAsConst(voice->objects))
                obj->AdjustDrawObjs();
        }
    }
}

// The voice a position addresses, clamped into the system's staves and voices.
VozOvudo* scoreJoinSplitVoice(const ::System* system, int stave, int voice)
{
    if (system->NStaves() == 0)
        return nullptr;
    const Stave* s = system->GetStave(qBound(0, stave, system->NStaves() - 1));
    if (s->NVoices() == 0)
        return nullptr;
    return s->GetVoice(qBound(0, voice, s->NVoices() - 1));
}

} // namespace

bool Score::JoinSystems(TPos& pos, bool noRelayout)
{
    if (pos.system <= 0 || pos.system >= systems.size()) {
        qWarning("Score::JoinSystems: no system before system %d", pos.system);
        return false;
    }
    ::System* a = systems.at(pos.system - 1);
    ::System* b = systems.at(pos.system);

    // The merged system's time of pos: behind the end of the corresponding voice of the earlier system.
    TPos before = pos;
    --before.system;
    before.MakeValid(zoreduvDoc);
    const VozOvudo* endVoice = scoreJoinSplitVoice(a, before.stave, before.voice);
    const VozOvudo* posVoice = scoreJoinSplitVoice(b, pos.stave, pos.voice);
    TTime joinTime = endVoice ? endVoice->endTime : TTime();
    if (posVoice)
        joinTime += posVoice->TimeAt(qBound(0, pos.object, posVoice->NNoteObjs()));

    // Both systems get the union of the stave layouts.
    for (Stave* s : qAsConst(b->staves)) {
        if (!a->StaveByLayout(s->layoutIndex))
            a->InsertNewStave(s->layoutIndex, true, true, s, false, true);
        Stave* target = a->StaveByLayout(s->layoutIndex);
        if (!target) {
            qWarning("Score::JoinSystems: StaveFromLayout(%d) returns NULL", int(s->layoutIndex));
            return false;
        }
        while (target->NVoices() < s->NVoices())
            target->InsertVoiceWithSigns(target->NVoices(), true, false);
    }
    for (int k = 0; k < a->NStaves(); ++k) {
        const int layoutIndex = a->GetStave(k)->layoutIndex;
        if (b->StaveByLayout(layoutIndex))
            continue;
        Stave* created = b->InsertNewStave(layoutIndex, true, true, nullptr, false, true);
        if (created && created->FindIndex() <= pos.stave)
            ++pos.stave;
    }

    // The voices of the earlier system that end early are filled up to the latest end.
    TTime latest;
    int modelStave = 0;
    int modelVoice = 0;
    for (int s = 0; s < a->NStaves(); ++s) {
        const Stave* stave = a->GetStave(s);
        for (int v = 0; v < stave->NVoices(); ++v) {
            const int c = ModelLayout::compareTimes(stave->GetVoice(v)->endTime, latest);
            if (c > 0 || (c == 0 && (s > modelStave || v > modelVoice))) {
                latest = stave->GetVoice(v)->endTime;
                modelStave = s;
                modelVoice = v;
            }
        }
    }
    Stave* model = a->GetStave(modelStave);
    for (Stave* stave : qAsConst(a->staves)) {
        for (VozOvudo* voice : qAsConst(stave->voices)) {
            if (ModelLayout::compareTimes(voice->endTime, latest) < 0) {
                const bool own = stave == model;
                voice->FillRests(model, modelVoice, 0, own, own, own, latest);
                voice->CalcTimes();
            }
        }
    }

    // A different tempo list of the later system takes effect at the join.
    if (a->tempo != b->tempo && b->NStaves() > 0 && b->GetStave(0)->NVoices() > 0) {
        if (DurationalObj* first = b->GetStave(0)->GetVoice(0)->FirstDurationalObj())
            first->tempo = b->tempo;
    }

    for (Stave* stave : qAsConst(a->staves)) {
        if (Stave* other = b->StaveByLayout(stave->layoutIndex))
            stave->Join(other);
    }
    delete RemoveSystem(pos.system);
    --pos.system;
    if (noRelayout)
        return true;

    UpdateSystemsFrom(pos.system, false);
    if (const VozOvudo* voice = scoreJoinSplitVoice(a, pos.stave, pos.voice))
        pos.object = voice->INoteObjAt(joinTime, -1);
    ArrangeSystems(false);
    scoreJoinSplitAdjustDrawObjs(a);
    ComputeBarNumbers();
    return true;
}

bool Score::SplitSystem(TPos& pos, bool quick)
{
    if (systems.isEmpty()) {
        auto* system = new ::System(this, ::System::KindNormal);
        InsertSystem(0, system);
        system->SynchVoices(false, false);
        ArrangeSystems(false);
        return true;
    }
    pos.system = qBound(0, pos.system, systems.size() - 1);
    UpdateSystemsFrom(pos.system, false);
    const int ri = pos.system;
    ::System* r = systems.at(ri);
    auto* n = new ::System(*r);
    if (r->IsLinkedToPrev()) {
        n->isCoda = false;
        if (n->NStaves() > 0)
            n->GetStave(0)->extraDistTop = 0;
    }
    if (!quick && ri == 0 && systems.size() > 1) {
        const ::System* format = systems.at(1);
        const quint32 mask = ::System::InstrNotationMask | ::System::JustifiedFlag | ::System::JustifiedSingleFlag;
        n->flags = (n->flags & ~mask) | (format->flags & mask);
        n->leftIndent = format->leftIndent;
        n->leftIndentSingle = format->leftIndentSingle;
    }
    InsertSystem(ri + 1, n);

    // The split time: the object's start, or inside a filler rest the column the cursor stands on.
    TTime time;
    int order = 7;
    const VozOvudo* voice = scoreJoinSplitVoice(r, pos.stave, pos.voice);
    if (voice && pos.object >= 0 && pos.object < voice->NNoteObjs()) {
        const NoteObj* obj = voice->GetNoteObj(pos.object);
        time = obj->time;
        order = qMin(obj->Order(), 6);
        const QVector<SystemPosition>& positions = r->_systemPositions;
        if (obj->IsFiller() && pos.column >= 0 && pos.column < positions.size()
            && ModelLayout::compareTimes(time, positions.at(pos.column).time) < 0) {
            time = positions.at(pos.column).time;
            order = positions.at(pos.column).order;
        }
    } else if (r->NVoices() < 2 || !voice) {
        time.SetInfinite();
    } else {
        time = voice->endTime;
        order = 7;
    }
    for (int i = 0; i < r->NStaves() && i < n->NStaves(); ++i)
        r->GetStave(i)->SplitVoices(time, order, n->GetStave(i));

    if (quick) {
        r->SynchVoices(false, false);
        n->SynchVoices(false, false);
        return true;
    }
    pos.object = 0;
    UpdateSystemsFrom(ri, false);
    UpdateSystemsFrom(ri + 1, false);
    pos.system = ri + 1;
    r->EndTempos(n->tempo);
    if (ri + 1 == 1 && systems.size() > 2 && !r->IsLinkedToPrev() && systems.at(2)->NStaves() > 0) {
        Stave* s = systems.at(2)->GetStave(0);
        s->extraDistTop = qBound(-100, s->ExtraDistTop(), 100);
    }
    if (const VozOvudo* v = scoreJoinSplitVoice(n, pos.stave, pos.voice)) {
        while (pos.object < v->NNoteObjs() && !v->GetNoteObj(pos.object)->IsDurational())
            ++pos.object;
    }
    ArrangeSystems(r->isCoda);
    scoreJoinSplitAdjustDrawObjs(n);
    scoreJoinSplitAdjustDrawObjs(r);
    return true;
}

namespace {

// The reference voice of a system for splitting: of the voices not hidden in
// the single-part view, the one with the latest end.
VozOvudo* scoreJoinSplitReference(const ::System* system, int& stave, int& voice)
{
    stave = 0;
    voice = 0;
    return system->LongestVisibleVoice(&stave, &voice, true, true);
}

} // namespace

namespace {

// One bar start of the reference voice that the system may be split at.
struct SplitCandidate
{
    int index = 0;   // object index in the reference voice
    int edge = 0;    // the x in front of that object
    int x = 0;       // that object's x (the voice's end has none)
};

// Chooses where the piece from first on ends: the index of the bar start the
// piece is split at, or -1 when it stays whole. offset is subtracted from every
// x, candidates holds the bar starts after first, width the room of a system.
int scoreSplitChoose(QVector<SplitCandidate> candidates, int objectCount, int offset, int width, bool force)
{
    auto edge = [offset](const SplitCandidate& c) { return c.edge - offset; };
    while (candidates.size() > 1 && edge(candidates.last()) > mulDivRound(width, 3, 2))
        candidates.removeLast();
    if (!candidates.isEmpty() && edge(candidates.last()) < mulDivRound(width, 1, 2))
        candidates.clear();
    // Content that compresses into the width is not split, unless asked to.
    if (force && candidates.size() > 1 && candidates.last().index >= objectCount)
        candidates.removeLast();
    if (candidates.isEmpty() || candidates.last().index >= objectCount)
        return -1;
    QVector<quint32> scores(candidates.size());
    for (int k = 0; k < candidates.size(); ++k) {
        const int x = candidates.at(k).x - offset;
        scores[k] = quint32(x < width ? mulDivRound(10000, x, width) : mulDivRound(10000, width, x));
    }
    for (int i = 0; i < scores.size(); ++i) {
        for (int j = i + 1; j < scores.size(); ++j) {
            if (scores.at(i) > scores.at(j)) {
                qSwap(scores[i], scores[j]);
                qSwap(candidates[i], candidates[j]);
            }
        }
    }
    return candidates.last().index;
}

// Cuts system ri at (time, order): what follows goes to a new system inserted
// after it. Nothing is laid out.
void scoreSplitOff(Score& score, int ri, const TTime& time, int order)
{
    ::System* r = score.systems.at(ri);
    auto* n = new ::System(*r);
    if (r->IsLinkedToPrev()) {
        n->isCoda = false;
        if (n->NStaves() > 0)
            n->GetStave(0)->extraDistTop = 0;
    }
    score.InsertSystem(ri + 1, n);
    for (int i = 0; i < r->NStaves() && i < n->NStaves(); ++i)
        r->GetStave(i)->SplitVoices(time, order, n->GetStave(i));
}

} // namespace

bool splitOverfullSystem(Score& score, int index, bool evenWhenCompressible)
{
    ::System* system =
        index < 0 ? score.pageObjectsSystem : (index < score.systems.size() ? score.systems.at(index) : nullptr);
    if (!system)
        return false;
    int staveIndex = 0;
    int voiceIndex = 0;
    VozOvudo* voice = index < 0 ? nullptr : scoreJoinSplitReference(system, staveIndex, voiceIndex);
    QVector<int> starts;
    if (voice)
        voice->BarStarts(starts);
    const int count = voice ? voice->NNoteObjs() : 0;
    const int width = score.PageContentWidth(system->page) - system->Left();
    QVector<SplitCandidate> all;
    all.reserve(starts.size());
    for (int k : qAsConst(starts)) {
        SplitCandidate c;
        c.index = k;
        c.edge = voice->EdgeX(k, true);
        c.x = k < count ? voice->GetNoteObj(k)->XPos(false) : c.edge;
        all.append(c);
    }
    // Where a later piece's first bar stands: where the system's first note does.
    int lead = 0;
    for (int k = 0; voice && k < count; ++k) {
        if (voice->GetNoteObj(k)->IsDurational()) {
            lead = voice->GetNoteObj(k)->XPos(false);
            break;
        }
    }
    // The split positions, each piece measured from its own start.
    QVector<int> cuts;
    int first = 0;
    int offset = 0;
    int from = 0;   // first candidate after the piece's start
    while (true) {
        const int cut = scoreSplitChoose(all.mid(from), count, offset, width, evenWhenCompressible && cuts.isEmpty());
        if (cut < 0 || cut <= first)
            break;
        cuts.append(cut);
        first = cut;
        offset = voice->GetNoteObj(cut)->XPos(false) - lead;
        while (from < all.size() && all.at(from).index <= cut)
            ++from;
    }
    if (cuts.isEmpty()) {
        system->SynchVoices(false, false);
        return true;
    }
    // The split times, taken before anything moves.
    const QVector<SystemPosition> positions = system->_systemPositions;
    QVector<QPair<TTime, int>> times;
    for (int cut : qAsConst(cuts)) {
        const NoteObj* obj = voice->GetNoteObj(cut);
        TTime time = obj->time;
        int order = qMin(obj->Order(), 6);
        if (obj->IsFiller() && !positions.isEmpty() && ModelLayout::compareTimes(time, positions.at(0).time) < 0) {
            time = positions.at(0).time;
            order = positions.at(0).order;
        }
        times.append(qMakePair(time, order));
    }
    // From the end backwards: each cut moves only its own piece.
    for (int k = times.size() - 1; k >= 0; --k)
        scoreSplitOff(score, index, times.at(k).first, times.at(k).second);
    for (int k = index; k <= index + times.size(); ++k)
        score.systems.at(k)->SynchVoices(false, false);
    return true;
}

namespace {

// Whether a system goes into its room once it is justified. Within the room
// at full spacing it does; otherwise it is laid out justified for a trial
// (the justification tightens the spacing of the durations, and compresses
// the whole where the score allows it) and then at full spacing again.
bool scoreSplitFitsJustified(Score& score, ::System* system)
{
    const int room = score.PageContentWidth(system->page) - system->Left() - system->rightMargin;
    if (system->naturalWidth <= room)
        return true;
    const quint32 flags = system->flags;
    system->flags |= ::System::JustifiedFlag | ::System::JustifiedSingleFlag;
    system->SynchVoices(false, false);
    const bool fits = system->_systemPositions.isEmpty() || system->_systemPositions.last().x <= system->justifyWidth;
    system->flags = flags;
    system->SynchVoices(false, false);
    return fits;
}

// Splits system index as splitOverfullSystem does, then splits again, at its
// own bar starts, every piece that does not go into its room once justified,
// until each piece fits or has no bar start left to split at.
void scoreSplitUntilPiecesFit(Score& score, int index, bool force)
{
    const int before = score.systems.size();
    splitOverfullSystem(score, index, force);
    const int added = score.systems.size() - before;
    if (force && added == 0)
        return;
    // From the last piece backwards: a split moves only the pieces behind it.
    for (int k = index + added; k >= index; --k) {
        if (!scoreSplitFitsJustified(score, score.systems.at(k)))
            scoreSplitUntilPiecesFit(score, k, true);
    }
}

} // namespace

bool Score::SplitOverfullSystem(int index)
{
    // The split measures its pieces at full spacing and lets one reach half
    // again its room, counting on the justification to take it in. Where the
    // score does not compress systems, the justification only tightens the
    // spacing of the durations, never below what the objects themselves
    // need: bars of dense short notes barely give way and would stand past
    // the margin. Such a piece is split again.
    if (index < 0 || index >= systems.size())
        return splitOverfullSystem(*this, index, false);
    scoreSplitUntilPiecesFit(*this, index, false);
    return true;
}

bool Score::SplitSystemEvery(int index, int bars)
{
    if (index < 0 || index >= systems.size())
        return false;
    int staveIndex = 0;
    int voiceIndex = 0;
    VozOvudo* voice = scoreJoinSplitReference(systems.at(index), staveIndex, voiceIndex);
    if (!voice || bars <= 0)
        return false;
    QVector<int> barEnds;
    const int count = voice->NBars(&barEnds, false);
    if (bars >= count || bars - 1 >= barEnds.size())
        return false;
    TPos pos(index, staveIndex, voiceIndex, barEnds.at(bars - 1), 0, 0, 0);
    SplitSystem(pos, true);
    SplitSystemEvery(index + 1, bars);
    return true;
}
