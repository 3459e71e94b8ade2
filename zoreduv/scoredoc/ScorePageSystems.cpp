// The systems of a page and what lies under a point of a page: system,
// position and note object, and the neighbouring visible stave.
#include "scoredoc/Score.h"

#include "model/NoteObj.h"
#include "model/Stave.h"
#include "model/System.h"
#include "model/VozOvudo.h"
#include "scoreedit/TPos.h"

#include <cstdlib>

// The first object of the first voice on the page-objects system's first stave stands for the
// background; null when any of these is absent.
NoteObj* Score::PageBackground() const
{
    if (!pageObjectsSystem || pageObjectsSystem->NStaves() == 0)
        return nullptr;
    const Stave* stave = pageObjectsSystem->GetStave(0);
    if (stave->NVoices() == 0)
        return nullptr;
    return stave->GetVoice(0)->GetNoteObj(0);
}

// Returns the system that contains the point, else the nearest one. A page without systems gives
// 0, so callers must still check the index against the number of systems.
int Score::SystemAtPoint(int page, const QPoint& point) const
{
    int first = 0;
    int last = -1;
    GetPageSystems(page, first, last);
    int best = 0;
    qint64 bestDistance = -1;
    for (int i = last; i >= first; --i) {
        const ::System* system = systems.at(i);
        const qint64 x = system->x;
        const qint64 y = system->y;
        const qint64 w = system->finalWidth;
        const qint64 h = system->Height();
        // The left and top edges are outside, the right and bottom ones inside, so a point on the
        // edge shared by two touching systems belongs to just one.
        if (x < point.x() && point.x() <= x + w && y < point.y() && point.y() <= y + h)
            return i;
        // Distances go to the nearer edge even when the point lies between both. For a system at y
        // 100 with height 50, a point at y 120 has dy 20. On equal sums the strict comparison
        // keeps the system lower on the list, which the loop meets first.
        const qint64 dy = qMin(std::llabs(point.y() - (y + h)), std::llabs(point.y() - y));
        const qint64 dx = qMin(std::llabs(point.x() - (x + w)), std::llabs(point.x() - x));
        if (bestDistance < 0 || dx + dy < bestDistance) {
            bestDistance = dx + dy;
            best = i;
        }
    }
    return best;
}

namespace {

// Steps 1 to 3 of the point lookup: system, stave and voice of pos; the voice
// found, null when the system has no stave or the stave no voice.
VozOvudo* scorePageVoiceAtPoint(const Score& score, int page, TPos& pos, const QPoint& point)
{
    // pos is filled step by step, so when a later step fails it still names the system or stave
    // found.
    pos.system = score.SystemAtPoint(page, point);
    if (pos.system < 0 || pos.system >= score.NSystems())
        return nullptr;
    const ::System* system = score.systems.at(pos.system);
    const int dy = point.y() - system->y;
    pos.stave = system->StaveAt(dy);
    if (pos.stave < 0 || pos.stave >= system->NStaves())
        return nullptr;
    const Stave* stave = system->GetStave(pos.stave);
    pos.voice = stave->IVoiceAt(dy - stave->y);
    if (pos.voice < 0 || pos.voice >= stave->NVoices())
        return nullptr;
    return stave->GetVoice(pos.voice);
}

} // namespace

int Score::PosAtPoint(int page, TPos& pos, const QPoint& point) const
{
    const VozOvudo* voice = scorePageVoiceAtPoint(*this, page, pos, point);
    // Without a voice pos.object keeps the value the caller put there, and that is returned.
    if (!voice)
        return pos.object;
    const int sx = systems.at(pos.system)->x;
    pos.object = voice->CursorIndexAtX(point.x() - sx, &pos.column);
    return pos.object;
}

NoteObj* Score::NoteObjAtPoint(int page, const QPoint& point) const
{
    TPos pos;
    const VozOvudo* voice = scorePageVoiceAtPoint(*this, page, pos, point);
    if (!voice)
        return nullptr;
    const int sx = systems.at(pos.system)->x;
    // Takes the object nearest to the point, where PosAtPoint takes a cursor index; x is relative
    // to the system.
    return voice->GetNoteObj(voice->NearestIndexAtX(point.x() - sx));
}

// Looks below the stave in its own system, then from the top of the following one. It goes no
// further: null when that system shows no stave either.
Stave* Score::NextStave(const Stave* stave) const
{
    const ::System* system = stave ? stave->system : nullptr;
    if (!system)
        return nullptr;
    const int n = system->StaveNotSuppressedNext(stave->FindIndex() + 1);
    if (n >= 0 && n < system->NStaves())
        return system->GetStave(n);
    // The cast only lets the pointer be compared with the list's element type. A system outside
    // the list gives -1 and ends the search.
    const int index = systems.indexOf(const_cast<::System*>(system));
    if (index < 0 || index + 1 >= systems.size())
        return nullptr;
    const ::System* next = systems.at(index + 1);
    const int f = next->StaveNotSuppressedNext(0);
    return f >= 0 && f < next->NStaves() ? next->GetStave(f) : nullptr;
}

Stave* Score::PrevStave(const Stave* stave) const
{
    const ::System* system = stave ? stave->system : nullptr;
    if (!system)
        return nullptr;
    const int n = system->StaveNotSuppressedPrev(stave->FindIndex() - 1);
    if (n >= 0 && n < system->NStaves())
        return system->GetStave(n);
    const int index = systems.indexOf(const_cast<::System*>(system));
    // Covers both the first system and one that is not in the list.
    if (index <= 0)
        return nullptr;
    const ::System* prev = systems.at(index - 1);
    // Starts from the bottom stave, so the result is the visible stave directly above in reading
    // order.
    const int l = prev->StaveNotSuppressedPrev(prev->NStaves() - 1);
    return l >= 0 && l < prev->NStaves() ? prev->GetStave(l) : nullptr;
}
