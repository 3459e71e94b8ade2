// The note-object base: kind tests, same-time order, position lookups, the
// linked chain and the list of drawing objects anchored to the object.
#include "model/ModelGeneration.h"
#include "model/NoteObj.h"

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjList.h"
#include "model/ClefObj.h"
#include "model/ExplicitBarline.h"
#include "model/HarmonyObj.h"
#include "model/ImplicitBarline.h"
#include "model/KeyObj.h"
#include "model/MeterObj.h"
#include "model/NChord.h"
#include "model/PageBackgroundObj.h"
#include "model/Rest.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoredoc/Score.h"
#include "scoreedit/TPos.h"

#include <QDebug>

// ---- kind tests ----------------------------------------------------------------

bool NoteObj::IsDurational() const
{
    return false;
}

bool NoteObj::IsChord() const
{
    return false;
}

bool NoteObj::IsRest() const
{
    return false;
}

bool NoteObj::IsHarmony() const
{
    return false;
}

bool NoteObj::IsFiller() const
{
    return false;
}

bool NoteObj::IsNote() const
{
    // Goes through the virtual IsDurational(), so a class that overrides only that test answers
    // true here as well.
    return IsDurational();
}

bool NoteObj::IsMusical() const
{
    return false;
}

bool NoteObj::IsEqual(const NoteObj* /*other*/) const
{
    // The base never reports equality, not even for an object compared with itself; classes that
    // can be compared must override this.
    return false;
}

int NoteObj::GetXLeft() const
{
    return 0;
}

int NoteObj::XPos(bool /*withShift*/, bool /*manualOnly*/) const
{
    // Both switches are ignored here: the stored x is the whole answer unless a class with shifts
    // of its own overrides the method.
    return x;
}

int NoteObj::Order() const
{
    return 0;
}

TTime NoteObj::Duration() const
{
    return TTime();
}

void NoteObj::DoCreateLyricItems(ItemBuildContext& /*context*/)
{
}

void NoteObj::RecalcMetrics()
{
}

bool NoteObj::hasLyrics() const
{
    return false;
}

NoteObj* NoteObj::CreateByType(int type)
{
    // Every ObjType code has a case, and any other number gives null, so callers must test the
    // result. The new object has no voice yet and belongs to the caller.
    switch (type) {
    case TypeRest: return new Rest(2, 0);
    case TypeChord: return new NChord(2, 0, 0, 0, 0);
    case TypeClef: return new ClefObj();
    case TypeKey: return new KeyObj();
    case TypeMeter: return new MeterObj();
    case TypeExplicitBarline: return new ExplicitBarline(ExplicitBarline::Single, ExplicitBarline::RangeStave);
    case TypeImplicitBarline: return new ImplicitBarline(TTime());
    case TypePageBackground: return new PageBackgroundObj();
    case TypeHarmony: return new HarmonyObj(2, 0);
    default: return nullptr;
    }
}

// ---- clone -----------------------------------------------------------------------

void NoteObj::CopyBaseTo(NoteObj* target) const
{
    // The voice has to be copied before SetLinkedObj() runs, because that call stamps the target's
    // voice on the whole cloned chain. The target must be a different object: its own chain and
    // drawing objects are deleted here before the source list is read.
    target->x = x;
    target->voice = voice;
    target->time = time;
    target->clef = clef;
    target->key = key;
    target->meter = meter;
    target->color = color;
    target->SetLinkedObj(linkedObj ? linkedObj->Clone() : nullptr);
    target->DeleteDrawObjs();
    // An empty source list is treated like a missing one, so the target's list pointer stays null
    // when there is nothing to copy.
    if (drawObjects && !drawObjects->isEmpty()) {
        target->drawObjects = new DrawObjList;
        for (const DrawObj* d : qAsConst(*drawObjects)) {
            DrawObj* copy = d->Clone();
            copy->SetOwner(target);
            target->drawObjects->append(copy);
        }
    }
    target->index = index;
}

// ---- transposition of chord symbols ---------------------------------------------

namespace {
// Pitch classes along the circle of fifths.
const int noteObjFifthClasses[12] = {0, 7, 2, 9, 4, 11, 6, 1, 8, 3, 10, 5};
} // namespace

// Turns the variant into a pitch class, adds the semitones and searches the table for the sum.
// Variant 0 moved by 2 gives class 2, found at index 2. Moved by -2 it gives class 10, found at
// index 10 and returned as 10 - 12 = -2. Results therefore run from -4 to 7.
int NoteObj::TransposedVariantIndex(int variant, int semitones)
{
    // The remainder of a negative number is negative in C++, so 12 is added and the remainder
    // taken again: variant -1 becomes 11, a valid table index.
    const int b = ((variant % 12) + 12) % 12;
    const int c = (((semitones + noteObjFifthClasses[b]) % 12) + 12) % 12;
    int j = variant;
    // The table holds each class from 0 to 11 once, so the search finds an entry for any c.
    for (int i = 0; i < 12; ++i) {
        if (noteObjFifthClasses[i] == c) {
            j = i;
            break;
        }
    }
    return j < 8 ? j : j - 12;
}

void NoteObj::Transpose(int semitones)
{
    if (!drawObjects)
        return;
    for (DrawObj* d : qAsConst(*drawObjects)) {
        // A step kind of 0 marks a drawing object that does not follow transposition; its index is
        // left alone.
        if (d->TransposeStepKind() != 0)
            d->SetIndex(TransposedVariantIndex(d->GetIndex(), semitones));
    }
}

// ---- positions -------------------------------------------------------------------

int NoteObj::FindIndex() const
{
    // A linear search through the voice, independent of the stored index field. A failed search
    // also returns 0, so the result alone does not tell a missing object from the first one; only
    // the warning does.
    const int i = voice ? voice->objects.indexOf(const_cast<NoteObj*>(this)) : -1;
    if (i < 0) {
        qWarning("NoteObj::FindIndex(): NoteObj not found in voice");
        return 0;
    }
    return i;
}

int NoteObj::IVoice() const
{
    // Searches the stave's voices and shares the fallback of FindIndex(): without a voice or stave
    // it warns and answers 0.
    const int i = (voice && voice->stave) ? voice->stave->voices.indexOf(voice) : -1;
    if (i < 0) {
        qWarning("NoteObj::IVoice(): Voice not found in Stave");
        return 0;
    }
    return i;
}

// pos is read as well as written: its column and page are carried over in both branches, so the
// caller must have set them beforehand.
void NoteObj::GetPos(TPos& pos, int extra) const
{
    const Stave* stave = voice ? voice->stave : nullptr;
    const ::System* system = stave ? stave->system : nullptr;
    // Objects of the page-objects system get system number -1 and zeros for stave, voice and
    // index. Only this branch uses the extra argument; the other one keeps the extra already in
    // pos.
    if (system && system->score && system == system->score->pageObjectsSystem) {
        pos.SetPos(-1, 0, 0, 0, pos.column, extra, pos.page);
        return;
    }
    const int systemIndex = (system && system->score) ? system->score->systems.indexOf(const_cast<::System*>(system)) : -1;
    const int staveIndex = system ? system->staves.indexOf(const_cast<Stave*>(stave)) : -1;
    // Uses the stored index instead of a search, so the index must be up to date. A system or
    // stave that is not found is passed on as -1.
    pos.SetPos(systemIndex, staveIndex, IVoice(), index, pos.column, pos.extra, pos.page);
}

QPoint NoteObj::Pos() const
{
    const Stave* stave = voice ? voice->stave : nullptr;
    const ::System* system = stave ? stave->system : nullptr;
    // Starts from the virtual XPos() with its default switches and adds the offsets of the system
    // and stave that exist. The height comes from those two alone, and a detached object gets just
    // its own x.
    QPoint p(XPos(), 0);
    if (system)
        p += QPoint(system->x, system->y);
    if (stave)
        p.ry() += stave->y;
    return p;
}

QGraphicsItem* NoteObj::findItem(QObject* viewKey) const
{
    return items.value(viewKey, nullptr);
}

// ---- linked chain ----------------------------------------------------------------

void NoteObj::SetLinkedObj(NoteObj* obj)
{
    // The old chain is deleted first, so obj must not be a member of it. This object then owns obj
    // and everything linked behind it; passing null only clears the chain.
    DeleteLinkedChain();
    linkedObj = obj;
    for (NoteObj* o = obj; o; o = o->linkedObj)
        o->voice = voice;
}

void NoteObj::DeleteLinkedObj()
{
    DeleteLinkedChain();
}

// ---- drawing objects -------------------------------------------------------------

int NoteObj::NDrawObjs() const
{
    return drawObjects ? drawObjects->size() : 0;
}

DrawObj* NoteObj::GetDrawObj(int i) const
{
    if (!drawObjects || i < 0 || i >= drawObjects->size())
        return nullptr;
    return drawObjects->at(i);
}

int NoteObj::DrawObjIndex(const DrawObj* drawObj) const
{
    return drawObjects ? drawObjects->indexOf(const_cast<DrawObj*>(drawObj)) : -1;
}

int NoteObj::DrawObjMatching(const DrawObj* key) const
{
    if (!drawObjects)
        return -1;
    // Asks each drawing object through Contains() instead of comparing pointers as DrawObjIndex()
    // does; the first that agrees wins.
    for (int i = 0; i < drawObjects->size(); ++i) {
        if (drawObjects->at(i)->Contains(key))
            return i;
    }
    return -1;
}

DrawObj* NoteObj::NextDrawObj(const DrawObj* current, bool backwards) const
{
    if (!drawObjects || drawObjects->isEmpty())
        return nullptr;
    if (!current)
        return backwards ? drawObjects->last() : drawObjects->first();
    // A current object that is not in the list ends the walk with null instead of restarting it.
    const int i = drawObjects->indexOf(const_cast<DrawObj*>(current));
    if (i < 0)
        return nullptr;
    // GetDrawObj() checks the range, so stepping past either end gives null: with three objects,
    // index 2 forward asks for 3, and index 0 backwards asks for -1.
    return GetDrawObj(backwards ? i - 1 : i + 1);
}

void NoteObj::CreateDrawObjList()
{
    if (!drawObjects)
        drawObjects = new DrawObjList;
}

void NoteObj::InsertDrawObj(DrawObj* drawObj, const int* pos)
{
    drawObj->SetOwner(this);
    CreateDrawObjList();
    // A position equal to the size is valid and means the end. A null or out-of-range position
    // appends as well, so the object is never refused, and the list owns it from here on.
    if (pos && *pos >= 0 && *pos <= drawObjects->size())
        drawObjects->insert(*pos, drawObj);
    else
        drawObjects->append(drawObj);
}

void NoteObj::ReplaceDrawObj(int i, DrawObj* drawObj)
{
    CreateDrawObjList();
    // An index without an object to replace turns the call into an append, so the new object is
    // kept either way.
    if (i < 0 || i >= drawObjects->size()) {
        InsertDrawObj(drawObj, nullptr);
        return;
    }
    drawObj->SetOwner(this);
    // The new object goes in first and pushes the old one to i + 1, where it is taken out and
    // deleted. Replacing index 0 of A, B gives N, A, B and then N, B, so the neighbours keep their
    // order.
    drawObjects->insert(i, drawObj);
    delete drawObjects->takeAt(i + 1);
}

bool NoteObj::RemoveDrawObj(const DrawObj* drawObj)
{
    const int i = DrawObjIndex(drawObj);
    if (i < 0)
        return false;
    drawObjects->remove(i);
    // The emptied list is freed at once, because a null pointer stands for having no drawing
    // objects.
    if (drawObjects->isEmpty()) {
        delete drawObjects;
        drawObjects = nullptr;
    }
    return true;
}

// ---- clean-up ------------------------------------------------------------------------

bool NoteObj::DeleteDrawObjs()
{
    if (!drawObjects)
        return false;
    // Each object leaves the list before it is deleted, so the list never holds a pointer to a
    // destroyed object. The result tells whether there was a list, even an empty one.
    while (!drawObjects->isEmpty())
        delete drawObjects->takeLast();
    delete drawObjects;
    drawObjects = nullptr;
    return true;
}

void NoteObj::DeleteLinkedChain()
{
    // Every note object's destructor passes here, as does every deletion of
    // a linked barline: handles held by scripts retire.
    raiseModelGeneration();
    // Far end first: each member is unlinked before it dies, so no member
    // deletes the rest of the chain a second time.
    while (linkedObj) {
        // Each round walks from this object to the tail and cuts it off: with A and B linked, B
        // dies first and then A. Each deleted member comes through this method again from its
        // destructor and finds no chain of its own.
        NoteObj* before = this;
        NoteObj* last = linkedObj;
        while (last->linkedObj) {
            before = last;
            last = last->linkedObj;
        }
        before->linkedObj = nullptr;
        delete last;
    }
}

// ---- geometry without a symbol ----------------------------------------------------------

QPoint NoteObj::GetXRefPoint(const DrawObj* /*drawObj*/) const
{
    // The base has no extent, so its reference point, centre and both edges all coincide at 0.
    return QPoint(0, 0);
}

int NoteObj::GetAccidentalsDx() const
{
    return 0;
}

int NoteObj::GetXCenter() const
{
    return 0;
}

int NoteObj::GetXRight() const
{
    return 0;
}
