/*
 * Creates, copies and edits one system: its staves, tempos, bar queries and part-mode settings.
 * Staves stay sorted by layoutIndex, which ties each to its entry in the score's layout and
 * matches staves between systems. The score decides which staves are hidden and whether the normal
 * or the single-part settings apply. InsertNewStave finishes by recalculating times, stave
 * positions and voice synchronisation, whereas InsertStave, RemoveStave and MoveStaveLayouts
 * change only the list or the indices and leave that work to the caller.
 */
#include "model/System.h"

#include "model/ItemRelease.h"
#include "model/ModelGeneration.h"

#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"
#include "model/ClefObj.h"
#include "model/DurationalObj.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/Stave.h"
#include "model/TempoMarks.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"

#include <QGraphicsItem>
#include <QDebug>

// Only the two kinds tested here get a first stave. KindEmpty leaves the list empty, which Clone
// relies on to append its own staves.
System::System(Score* owner, int systemKind)
    : score(owner), kind(qint8(systemKind))
{
    if (systemKind == KindNormal) {
        staves.append(new Stave(this, true));
        CalcStavePositions();
    } else if (systemKind == KindPageObjects) {
        staves.insert(0, new Stave(this, false));
    }
}

// Makes a new system in the style of the model rather than a duplicate: the staves take over
// settings and voices without their music, while y, start time and bar number keep their defaults.
// Use Clone for a full copy.
System::System(const System& model)
    : bracketColor(model.bracketColor), beamGrouping(model.beamGrouping), tempo(model.tempo), score(model.score),
      leftIndent(model.leftIndent), leftIndentSingle(model.leftIndentSingle), isCoda(model.isCoda), x(model.x),
      rightIndent(model.rightIndent), rightIndentSingle(model.rightIndentSingle), rightMargin(model.rightMargin),
      page(model.page), kind(model.kind), explDuration(model.explDuration)
{
    const quint32 notation = model.flags & InstrNotationMask;
    // Page breaks are not taken over, and notation 0x20 turns into 0x10. Model flags of 0x26
    // therefore give 0x12: 0x2 is kept, 0x4 is dropped and 0x20 is replaced.
    flags = (model.flags & (JustifiedFlag | JustifiedSingleFlag)) | (notation == 0x20 ? 0x10u : notation);
    staves.reserve(model.staves.size());
    for (const Stave* s : model.staves)
        staves.append(new Stave(this, *s));
    CalcStavePositions();
    SynchVoices(false, false);
}

System::~System()
{
    raiseModelGeneration();
    qDeleteAll(staves);
    // The list is emptied before the item groups are released, because systemReleaseItems receives
    // the whole system and must not find deleted staves in it.
    staves.clear();
    systemReleaseItems(*this);
}

// Copies the system with its music. The clone points to the same score but is not entered in its
// systems list, so FindIndex gives -1 until the caller inserts it. Scene items are left out
// because they belong to the original's views.
System* System::Clone() const
{
    auto* c = new System(score, KindEmpty);
    c->nAdd = nAdd;
    c->reset = reset;
    c->firstBarNumber = firstBarNumber;
    c->startTime = startTime;
    c->bracketColor = bracketColor;
    c->beamGrouping = beamGrouping;
    c->tempo = tempo;
    c->_systemPositions = _systemPositions;
    c->leftIndent = leftIndent;
    c->leftIndentSingle = leftIndentSingle;
    c->isCoda = isCoda;
    c->x = x;
    c->rightIndent = rightIndent;
    c->rightIndentSingle = rightIndentSingle;
    c->rightMargin = rightMargin;
    c->y = y;
    c->page = page;
    c->justifyWidth = justifyWidth;
    c->flags = flags;
    c->hasAutoDrawObjs = hasAutoDrawObjs;
    c->hasAutoLyrics = hasAutoLyrics;
    c->explDuration = explDuration;
    c->staves.reserve(staves.size());
    for (const Stave* s : staves) {
        // Filled field by field, since the constructor taking a model stave does not carry over
        // the music. A new field of Stave that must survive cloning has to be added here too.
        auto* n = new Stave(c);
        n->lineColor = s->lineColor;
        n->pageObjStave = s->pageObjStave;
        n->defaultTime = s->defaultTime;
        n->defaultKey = s->defaultKey;
        n->layoutIndex = s->layoutIndex;
        n->y = s->y;
        n->innerBarlineTop = s->innerBarlineTop;
        n->barlineTop = s->barlineTop;
        n->upperBarlineEnd = s->upperBarlineEnd;
        n->outerBarlineBottom = s->outerBarlineBottom;
        n->barlineBottom = s->barlineBottom;
        n->nextBarlineTop = s->nextBarlineTop;
        n->topDist = s->topDist;
        n->bottomDist = s->bottomDist;
        n->extraDistTop = s->extraDistTop;
        n->extraDistBottom = s->extraDistBottom;
        n->onlySingle = s->onlySingle;
        n->activeVoice = s->activeVoice;
        n->voices.reserve(s->voices.size());
        // Each voice is cloned for the new stave n, not for s.
        for (const VozOvudo* v : s->voices)
            n->voices.append(v->Clone(n));
        c->staves.append(n);
    }
    return c;
}

// Page break flags stay as they are in this system; only notation, justification and indents are
// replaced.
void System::CopyFormatFrom(const System& other)
{
    const quint32 mask = InstrNotationMask | JustifiedFlag | JustifiedSingleFlag;
    flags = (flags & ~mask) | (other.flags & mask);
    leftIndent = other.leftIndent;
    leftIndentSingle = other.leftIndentSingle;
    rightIndent = other.rightIndent;
    rightIndentSingle = other.rightIndentSingle;
}

// Takes ownership of the stave. An index outside the list, such as -1, appends. The caller must
// pick a place that keeps the layoutIndex order.
void System::InsertStave(int i, Stave* stave)
{
    stave->system = this;
    if (i < 0 || i > staves.size())
        staves.append(stave);
    else
        staves.insert(i, stave);
}

// The caller becomes the owner and must delete or reinsert the stave, whose system pointer still
// refers to this system. The index must be valid.
Stave* System::RemoveStave(int i)
{
    raiseModelGeneration();
    return staves.takeAt(i);
}

Stave* System::StaveByLayout(int layoutIndex)
{
    for (Stave* s : qAsConst(staves)) {
        if (s->layoutIndex == layoutIndex)
            return s;
    }
    return nullptr;
}

const Stave* System::StaveByLayout(int layoutIndex) const
{
    return const_cast<System*>(this)->StaveByLayout(layoutIndex);
}

// Without a stave of the same layoutIndex the position itself is used, limited to the other
// system's last stave: index 4 against three staves gives 2. An empty other system gives -1.
int System::CorrespondingStave(int i, const System& other) const
{
    const int layout = staves.at(i)->layoutIndex;
    for (int k = 0; k < other.staves.size(); ++k) {
        if (other.staves.at(k)->layoutIndex == layout)
            return k;
    }
    return qMin(i, other.staves.size() - 1);
}

int System::NVoices() const
{
    int n = 0;
    for (const Stave* s : staves)
        n += s->NVoices();
    return n;
}

int System::FindIndex() const
{
    return score ? score->systems.indexOf(const_cast<System*>(this)) : -1;
}

// ---- Tempo -------------------------------------------------------------------

float System::Tempo(int i) const
{
    // Indices past the end repeat the last entry and negative ones read the first: with {120, 90},
    // index 5 gives 90 and -1 gives 120.
    if (tempo.isEmpty())
        return 0.0f;
    return i < tempo.size() ? tempo.at(qMax(i, 0)) : tempo.last();
}

bool System::SetTempo(float value, int i)
{
    return setTempoEntry(tempo, i, value, false);
}

// Position zero sets the system's own tempo. Any other position goes to the note or rest nearest
// at or after num/den, searched over all voices.
void System::SetTempoAt(int num, int den, float value, int i)
{
    if (num == 0) {
        SetTempo(value, i);
        return;
    }
    const double at = double(num) / double(den);
    DurationalObj* winner = nullptr;
    int winnerIndex = 0;
    double best = 0.0;
    for (const Stave* s : qAsConst(staves)) {
        for (const VozOvudo* v : s->voices) {
            for (int k = 0; k < v->objects.size(); ++k) {
                NoteObj* o = v->objects.at(k);
                if (!o->IsDurational())
                    continue;
                const double t = o->time.ToDouble(1);
                if (t < at)
                    continue;
                // The strict comparison keeps the earlier voice when two are equally near.
                if (!winner || t - at < best) {
                    winner = static_cast<DurationalObj*>(o);
                    winnerIndex = k;
                    best = t - at;
                }
                // One candidate per voice is enough, because later objects in the voice lie no
                // nearer.
                break;
            }
        }
    }
    // Nothing is set when no voice reaches the position, or when the nearest object is the first
    // in its voice.
    if (winner && winnerIndex != 0)
        winner->SetTempo(i, value);
}

// Removes the tempos of the system and of its notes and rests; Tempo then returns 0 until a new
// one is set.
void System::ClearTempos()
{
    tempo.clear();
    for (const Stave* s : qAsConst(staves)) {
        for (const VozOvudo* v : s->voices) {
            for (NoteObj* o : v->objects) {
                if (o->IsDurational())
                    static_cast<DurationalObj*>(o)->tempo.clear();
            }
        }
    }
}

// Gives the tempo in force at the end of the system for each index. The system's own values come
// first, and any later change replaces them: 120 at the start, 90 at tick 384 and 60 at tick 768
// give 60, in whatever order the voices are visited.
void System::EndTempos(QVector<float>& out) const
{
    out = tempo;
    QVector<TTime> times(out.size());
    for (const Stave* s : staves) {
        for (const VozOvudo* v : s->voices) {
            for (const NoteObj* o : v->objects) {
                if (!o->IsDurational())
                    continue;
                const auto* d = static_cast<const DurationalObj*>(o);
                for (int k = 0; k < d->NTempos(); ++k) {
                    if (!(d->Tempo(k) > 0.0f))
                        continue;
                    // Grows both lists together, so that times and out can share the index k.
                    while (out.size() < k + 1) {
                        out.append(0.0f);
                        times.append(TTime());
                    }
                    // On equal times the value found first stays.
                    if (int(times.at(k)) < int(o->time)) {
                        times[k] = o->time;
                        out[k] = d->Tempo(k);
                    }
                }
            }
        }
    }
}

// ---- Bars ----------------------------------------------------------------------

namespace {

// The voice with the greatest end time; on equal times the later voice in
// stave-then-voice order.
const VozOvudo* systemLatestEndingVoice(const QVector<Stave*>& staves)
{
    const VozOvudo* best = nullptr;
    for (const Stave* st : staves) {
        for (const VozOvudo* voice : st->voices) {
            if (!best || int(voice->endTime) >= int(best->endTime))
                best = voice;
        }
    }
    return best;
}

} // namespace

// Staves are hidden only in single-part mode; a stave without a layout entry counts as shown.
bool System::IsStaveSuppressed(int i) const
{
    if (!score || !score->layout.singlePart)
        return false;
    const Stave* s = staves.at(i);
    const CStaveLayout* layout = s->Layout();
    return layout && layout->suppressSingle;
}

int System::NBars() const
{
    if (staves.isEmpty())
        return 0;
    // The longest voice is sought among hidden staves as well, so the count does not shrink when a
    // part is shown alone. At least one stave must have a voice.
    const VozOvudo* longest = systemLatestEndingVoice(staves);
    const int nBarsMax = longest->NBars(nullptr, false);
    int first = 0;
    while (first < staves.size() && IsStaveSuppressed(first))
        ++first;
    if (first >= staves.size())
        return 0;
    // The first shown voice of the first shown stave can only raise the result: against a longest
    // voice of 4 bars, 3 bars still give 4, while 5 bars log a warning and give 5.
    const Stave* stave = staves.at(first);
    int v = 0;
    while (v < stave->voices.size() && stave->IsVoiceSuppressed(v))
        ++v;
    if (v >= stave->voices.size())
        return 0;
    const VozOvudo* voice = stave->voices.at(v);
    if (voice == longest)
        return nBarsMax;
    const int nBars = voice->NBars(nullptr, false);
    if (nBars > nBarsMax) {
        qWarning("System::NBars(): nBars > nBarsMax");
        return nBars;
    }
    return nBarsMax;
}

// The first voice of the stave with this layoutIndex supplies the time. A bar without an end
// object gives the end of the voice, and a missing stave gives a default TTime.
TTime System::BarTime(int bar, int layoutIndex) const
{
    for (const Stave* s : staves) {
        if (s->layoutIndex != layoutIndex || s->voices.isEmpty())
            continue;
        const VozOvudo* v = s->voices.first();
        const NoteObj* o = v->BarEndObj(bar);
        return o ? o->time : v->endTime;
    }
    return TTime();
}

// ---- Part modes, identity and coda link ----------------------------------------

namespace {

// A system without a score uses the normal flags and indents, not the single-part ones.
bool systemMultiPart(const Score* score)
{
    return !score || score->layout.SingleFlag(2);
}

} // namespace

bool System::IsJustified() const
{
    return (flags & (systemMultiPart(score) ? JustifiedFlag : JustifiedSingleFlag)) != 0;
}

bool System::IsPageBreak() const
{
    return (flags & (systemMultiPart(score) ? PageBreakFlag : PageBreakSingleFlag)) != 0;
}

int System::RightIndent() const
{
    return systemMultiPart(score) ? rightIndent : rightIndentSingle;
}

bool System::IsPageObjSystem() const
{
    return score && score->pageObjectsSystem == this;
}

bool System::CanLinkToPrev() const
{
    const int i = FindIndex();
    // Testing i > 0 first also covers a missing score, for which FindIndex returns -1.
    return i > 0 && score->systems.at(i - 1)->staves.size() == staves.size();
}

// isCoda may remain set while the stave counts differ, so the flag alone does not prove a link.
bool System::IsLinkedToPrev() const
{
    return isCoda && CanLinkToPrev();
}

// ---- Stave insertion and layout moves -------------------------------------------

Stave* System::InsertNewStave(int layoutIndex, bool withKey, bool withMeter, Stave* model, bool meterFromNeighbour,
                              bool fillRests)
{
    // The reference voice lends fonts, line settings, key and meter. It comes from the model or,
    // when none is given, from the top stave; a model without voices leaves no reference.
    const VozOvudo* reference = nullptr;
    if (model && !model->voices.isEmpty())
        reference = model->voices.first();
    else if (!model && !staves.isEmpty() && !staves.first()->voices.isEmpty())
        reference = staves.first()->voices.first();
    // Finds the place that keeps the staves sorted: with indices 0, 2 and 3, a new index 1 goes to
    // position 1. An index already in use returns null before anything is created.
    int at = 0;
    while (at < staves.size() && staves.at(at)->layoutIndex < layoutIndex)
        ++at;
    if (at < staves.size() && staves.at(at)->layoutIndex == layoutIndex)
        return nullptr;

    // Made without a clef, because the layout's default clef is inserted below.
    auto* stave = new Stave(this, false);
    stave->layoutIndex = quint8(layoutIndex);
    VozOvudo* voice = stave->voices.first();
    if (reference) {
        voice->fonts = reference->fonts;
        voice->firstLine = reference->firstLine;
        voice->lineDist = reference->lineDist;
    }
    const CStaveLayout* layout = stave->Layout();
    const Clef clef = layout ? layout->defaultClef : Clef::createTreble();
    voice->InsertElem(new ClefObj(clef), -1);
    // Percussion and single-line staves get no key signature, even when the caller asks for one.
    if (layout && (layout->percussion || clef.Form() == Clef::FORM_PERCUSSION || layout->notelines.IsSingleLine()))
        withKey = false;

    if (reference && (withKey || withMeter)) {
        const Stave* referenceStave = reference->stave;
        const CStaveLayout* referenceLayout = referenceStave ? referenceStave->Layout() : nullptr;
        if (referenceStave)
            stave->defaultTime = referenceStave->defaultTime;
        const KeyObj* keyObj = nullptr;
        const MeterObj* meterObj = nullptr;
        for (const NoteObj* o : reference->objects) {
            // Only signs ahead of the first note or rest count, and the last key and meter among
            // them win.
            if (o->IsDurational())
                break;
            if (o->Type() == NoteObj::TypeKey)
                keyObj = static_cast<const KeyObj*>(o);
            else if (o->Type() == NoteObj::TypeMeter)
                meterObj = static_cast<const MeterObj*>(o);
        }
        if (withKey) {
            Key key = keyObj ? keyObj->keyValue : Key(7);
            // Sounding key of the reference stave, then written key of the new one.
            if (keyObj && referenceLayout && referenceLayout->transpose != 0)
                key.Transpose(referenceLayout->transpose, true, Key::PREFER_KEEP);
            // If the reference transposes by -2 and the new stave by -9, the key moves by -2 and
            // then by +9.
            if (layout && layout->transpose != 0)
                key.Transpose(-layout->transpose, true, Key::PREFER_KEEP);
            if (key.Code() != Key::NEUTRAL)
                voice->InsertElem(new KeyObj(key), -1);
        }
        if (withMeter && meterObj && !meterObj->meterValue.IsUnchanged()) {
            auto* m = new MeterObj(meterObj->meterValue);
            m->invisible = meterObj->invisible;
            m->space = meterObj->space;
            voice->InsertElem(m, -1);
        }
    }
    // Must come before the rests are filled, since the neighbour lookup below counts the new
    // stave.
    InsertStave(at, stave);

    if (fillRests && staves.size() > 1) {
        // The top stave serves as neighbour, or the second one when the new stave itself is on
        // top.
        Stave* other = staves.at(at == 0 ? 1 : 0);
        if (meterFromNeighbour && !other->voices.isEmpty()) {
            Clef c;
            Key k;
            Meter meter;
            int ci = -1, ki = -1, mi = -1;
            other->voices.first()->GetSigns(0, &c, &ci, &k, &ki, &meter, &mi);
            if (!meter.IsUnchanged()) {
                auto* m = new MeterObj(meter);
                m->invisible = false;
                m->space = -1;
                voice->InsertElem(m, -1);
            }
        }
        voice->CalcTimes();
        voice->FillRests(other, 0, 1, false, false, false, TTime());
    }
    // Times are calculated again because filling rests may have added objects.
    voice->CalcTimes();
    CalcStavePositions();
    SynchVoices(false, false);
    return stave;
}

// Moves a block of layout indices by one, and the index it passes jumps to its other side. Moving
// 1 to 2 down turns 1, 2, 3 into 2, 3, 1. The score's layout entries are not touched here.
int System::MoveStaveLayouts(int first, int last, bool down)
{
    for (Stave* s : qAsConst(staves)) {
        const int index = s->layoutIndex;
        if (down) {
            if (index >= first && index <= last)
                s->layoutIndex = quint8(index + 1);
            else if (index == last + 1)
                s->layoutIndex = quint8(first);
        } else {
            if (index >= first && index <= last)
                s->layoutIndex = quint8(index - 1);
            else if (index == first - 1)
                s->layoutIndex = quint8(last);
        }
    }
    // Restores the order by layoutIndex, swapping pointers only; the staves' y values stay as they
    // were.
    for (int i = 0; i < staves.size(); ++i) {
        for (int k = i + 1; k < staves.size(); ++k) {
            if (staves.at(k)->layoutIndex < staves.at(i)->layoutIndex)
                qSwap(staves[i], staves[k]);
        }
    }
    return staves.size() - 1;
}
