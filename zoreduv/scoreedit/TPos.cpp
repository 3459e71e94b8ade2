/*
 * Sets and compares score positions and resolves their indexes against a document's score for
 * pages, times, validity and attached graphic objects. The queries for layout, signatures and
 * times go through tposVoice or tposStave, which give null for background positions and for a
 * document without a score, so they answer with a neutral value. NDrawObjs and DrawObj ask the
 * score directly, without that background test. A position holds indexes and no pointers, so after
 * an edit of the score it has to be checked with IsValid or corrected with MakeValid.
 */
#include "scoreedit/TPos.h"

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "layout/ZoreduvLayout.h"
#include "model/KeyObj.h"
#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/TSysTimeCursor.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"

#include <tuple>

namespace {

// The voice a normal position addresses; null for a background position or indexes outside the score.
VozOvudo* tposVoice(const ZoreduvDoc* doc, const TPos& pos)
{
    const Score* score = ZoreduvDoc::score(doc);
    if (!score || pos.IsBackgr())
        return nullptr;
    return score->VoiceAt(pos);
}

const Stave* tposStave(const ZoreduvDoc* doc, const TPos& pos)
{
    const Score* score = ZoreduvDoc::score(doc);
    if (!score || pos.IsBackgr())
        return nullptr;
    const System* sys = score->System(pos.system);
    return sys && pos.stave >= 0 && pos.stave < sys->NStaves() ? sys->GetStave(pos.stave) : nullptr;
}

// Whether the object after obj opens a bar.
bool tposOpensBar(const NoteObj* obj)
{
    switch (obj->Type()) {
    case NoteObj::TypeExplicitBarline:
    case NoteObj::TypeMeter:
        return true;
    case NoteObj::TypeKey:
        return static_cast<const KeyObj*>(obj)->actsAsBarline;
    default:
        return obj->LinkedObj() && obj->LinkedObj()->Type() == NoteObj::TypeImplicitBarline;
    }
}

int tposLastPage(const Score* score)
{
    // With no pages the result is 0, which keeps the clamp in GetPage from getting an upper bound
    // below its lower one.
    return qMax(0, score->pageCount - 1);
}

} // namespace

void TPos::SetNull()
{
    SetPos(0, 0, 0, 0, 0, 0, 0);
}

void TPos::SetPos(int sys, int stv, int vc, int obj, int col, int ext, int pg)
{
    system = sys;
    stave = stv;
    voice = vc;
    object = obj;
    column = col;
    extra = ext;
    page = pg;
}

void TPos::SetBackgr(int pg)
{
    // -1 marks the background; stave, voice and object must be 0, as IsValid demands for such a
    // position.
    SetPos(-1, 0, 0, 0, 0, 0, pg);
}

bool TPos::isEqualWeak(const TPos& other) const
{
    // Column, page and head mask are ignored, so two background positions on different pages count
    // as equal here.
    return system == other.system && stave == other.stave && voice == other.voice && object == other.object;
}

bool TPos::isLowerThan(const TPos& other) const
{
    // Orders whole voices: object is left out, so of two places in the same voice neither is
    // lower.
    return std::tie(system, stave, voice) < std::tie(other.system, other.stave, other.voice);
}

bool isEqualWithoutHeadMask(const TPos& a, const TPos& b)
{
    // Page counts only on the background; for a normal position the system determines the page.
    return a.system == b.system && a.stave == b.stave && a.voice == b.voice && a.object == b.object
           && a.column == b.column && (a.system >= 0 || a.page == b.page);
}

bool operator==(const TPos& a, const TPos& b)
{
    return isEqualWithoutHeadMask(a, b) && a.headMask == b.headMask;
}

bool operator!=(const TPos& a, const TPos& b)
{
    return !(a == b);
}

bool operator<(const TPos& a, const TPos& b)
{
    // Page and head mask take no part, so two positions can differ under == while neither is lower
    // than the other.
    return std::tie(a.system, a.stave, a.voice, a.object, a.column)
           < std::tie(b.system, b.stave, b.voice, b.object, b.column);
}

bool TPos::isLayoutLowerThan(const ZoreduvDoc* doc, const TPos& other) const
{
    if (doc) {
        // Compares stave layouts instead of stave indexes. An unresolved stave gives -1 and sorts
        // before the others; equal layouts are decided by voice.
        const int mine = GetILayout(doc);
        const int theirs = other.GetILayout(doc);
        if (mine != theirs)
            return mine < theirs;
    }
    return voice < other.voice;
}

int TPos::GetPage(const ZoreduvDoc* doc) const
{
    const Score* score = ZoreduvDoc::score(doc);
    if (!score)
        return -1;
    if (IsBackgr())
        return qBound(0, page, tposLastPage(score));
    const System* sys = score->System(system);
    return sys ? sys->page : -1;
}

int TPos::GetILayout(const ZoreduvDoc* doc) const
{
    const Stave* stave = tposStave(doc, *this);
    return stave ? int(stave->layoutIndex) : -1;
}

int TPos::GetSignEnd(const ZoreduvDoc* doc) const
{
    const VozOvudo* v = tposVoice(doc, *this);
    if (!v)
        return 0;
    int i = 0;
    // Stops at the first object that is no clef, key or meter: clef, key, meter, chord gives 3,
    // the first slot behind the leading signatures.
    while (i < v->NNoteObjs()) {
        const int type = v->GetNoteObj(i)->Type();
        if (type != NoteObj::TypeClef && type != NoteObj::TypeKey && type != NoteObj::TypeMeter)
            break;
        ++i;
    }
    return i;
}

bool TPos::IsNotRight(const ZoreduvDoc* doc) const
{
    const VozOvudo* v = tposVoice(doc, *this);
    return v && object >= 0 && object < v->NNoteObjs();
}

bool TPos::IsValid(const ZoreduvDoc* doc) const
{
    const Score* score = ZoreduvDoc::score(doc);
    if (!score)
        return false;
    // Without systems only the zero position is valid, and page is not looked at.
    if (score->NSystems() == 0)
        return system == 0 && stave == 0 && voice == 0 && object == 0;
    if (system == -1)
        return stave == 0 && voice == 0 && object == 0 && page >= 0 && page < score->pageCount;
    if (system < 0 || system >= score->NSystems())
        return false;
    const System* sys = score->System(system);
    if (stave < 0 || stave >= sys->NStaves())
        return false;
    const Stave* stv = sys->GetStave(stave);
    if (voice < 0 || voice >= stv->NVoices())
        return false;
    // The object count itself is allowed: in a voice of 4 objects, 4 is the slot behind the last
    // one. Code that needs an object there must test further, as IsNotRight does.
    return object >= 0 && object <= stv->GetVoice(voice)->NNoteObjs();
}

int TPos::NDrawObjs(const ZoreduvDoc* doc) const
{
    const Score* score = ZoreduvDoc::score(doc);
    if (!score)
        return 0;
    const VozOvudo* v = score->VoiceAt(*this);
    const NoteObj* obj = v ? v->GetNoteObj(object) : nullptr;
    return obj && obj->DrawObjs() ? obj->DrawObjs()->size() : 0;
}

void TPos::CursorDown(const ZoreduvDoc* doc, int n)
{
    if (Score* score = ZoreduvDoc::score(doc))
        score->CursorMove(*this, n, 0, false);
}

void TPos::MakeValid(const ZoreduvDoc* doc)
{
    if (const Score* score = ZoreduvDoc::score(doc))
        score->MakeValid(*this);
}

int TPos::GetSysTime(const ZoreduvDoc* doc, bool columnTime) const
{
    const VozOvudo* v = tposVoice(doc, *this);
    if (!v)
        return 0;
    const System* sys = ZoreduvDoc::score(doc)->System(system);
    // The column time is taken only if column lies inside the position table; otherwise the time
    // at the object index is used.
    const TTime t = columnTime && column >= 0 && column < sys->_systemPositions.size()
                        ? sys->_systemPositions.at(column).time
                        : v->TimeAt(object);
    return int(t.ToDouble(1536));
}

bool TPos::IsValidInputPos(const ZoreduvDoc* doc, InputType type) const
{
    const Score* score = ZoreduvDoc::score(doc);
    if (!score || IsBackgr())
        return false;
    const ZoreduvDoc::EditConstraints constraints = doc->editConstraints();
    // Only slots before the end of the signatures are refused; input at that end slot itself is
    // allowed.
    if (constraints.testFlag(ZoreduvDoc::ProtectLeadingSignatures) && object < GetSignEnd(doc))
        return false;
    const bool harmonicNoNotes = constraints.testFlag(ZoreduvDoc::HarmonicStaffNoNotes) && type == InputNotes;
    const bool harmonicNoHarmonies =
        constraints.testFlag(ZoreduvDoc::HarmonicStaffNoHarmonies) && type == InputHarmonies;
    if ((harmonicNoNotes || harmonicNoHarmonies) && score->zoreduvLayout
        && score->zoreduvLayout->isStaffHarmonic(GetILayout(doc)))
        return false;
    return true;
}

int TPos::GetBarTime(const ZoreduvDoc* doc) const
{
    const VozOvudo* v = tposVoice(doc, *this);
    if (!v)
        return 0;
    // Right behind an implicit barline the position opens a bar.
    const NoteObj* before = object > 0 ? v->GetNoteObj(object - 1) : nullptr;
    if (before && before->LinkedObj() && before->LinkedObj()->Type() == NoteObj::TypeImplicitBarline)
        return 0;
    // The first object of the bar: back over objects until the one before carries an implicit
    // barline or is bar-like (an explicit barline, a meter, a key acting as barline).
    int start = qBound(0, object, v->NNoteObjs());
    // With a barline at index 2, the position at 5 and nothing bar-like between, the walk stops at
    // 3.
    while (start > 0 && !tposOpensBar(v->GetNoteObj(start - 1)))
        --start;
    // A bar that began before the system starts at the negated bar phase of the system.
    const TTime barStart = start >= 1 ? v->TimeAt(start) : TTime() - ZoreduvDoc::score(doc)->System(system)->startTime;
    // With start at 0, a system phase of 1/4 and the position at 1/8, this is 1/8 + 1/4 = 3/8 of a
    // whole note.
    return int((v->TimeAt(object) - barStart).ToDouble(TTime::TICKS_PER_WHOLE));
}

ZoreduvDrawObj* TPos::DrawObj(const ZoreduvDoc* doc, int i) const
{
    const Score* score = ZoreduvDoc::score(doc);
    const VozOvudo* v = score ? score->VoiceAt(*this) : nullptr;
    const NoteObj* obj = v ? v->GetNoteObj(object) : nullptr;
    // The leading :: is needed because inside the class the plain name means the method DrawObj.
    const ::DrawObj* drawObj = obj ? obj->GetDrawObj(i) : nullptr;
    return drawObj ? drawObj->Wrapper() : nullptr;
}

QVector<ZoreduvDrawObj*> TPos::DrawObjs(const ZoreduvDoc* doc) const
{
    QVector<ZoreduvDrawObj*> result;
    const int n = NDrawObjs(doc);
    for (int i = 0; i < n; ++i)
        result.append(DrawObj(doc, i));
    return result;
}

void TPos::SetFromSysTime(const ZoreduvDoc* doc, int systemIndex, int ticks, int staveLayout, int voiceIndex)
{
    Score* score = ZoreduvDoc::score(doc);
    // A missing score or an index outside the systems leaves the position unchanged.
    if (!score || systemIndex < 0 || systemIndex >= score->NSystems())
        return;
    TSysTimeCursor timeCursor(score, systemIndex, staveLayout, voiceIndex);
    timeCursor.SeekTime(TTime::FromTicks(qMax(0, ticks)));
    *this = timeCursor.GetPos();
    headMask = -1;
}
