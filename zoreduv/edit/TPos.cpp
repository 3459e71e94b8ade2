/*
 * Sets score positions and compares them at several strengths, from a weak match that skips the
 * column up to a full one with the head mask. Ordering runs from system down to column; page and
 * headMask take no part, so two unequal positions may both fail operator<.
 */
#include "edit/TPos.h"

#include <tuple>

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
    SetPos(-1, 0, 0, 0, 0, 0, pg);
}

bool TPos::isEqualWeak(const TPos& other) const
{
    return system == other.system && stave == other.stave && voice == other.voice && object == other.object;
}

bool TPos::isLowerThan(const TPos& other) const
{
    return std::tie(system, stave, voice) < std::tie(other.system, other.stave, other.voice);
}

bool isEqualWithoutHeadMask(const TPos& a, const TPos& b)
{
    // The page counts only at a negative system, as SetBackgr sets it: pages 1 and 2 then differ,
    // while at system 0 they match.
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
    return std::tie(a.system, a.stave, a.voice, a.object, a.column)
           < std::tie(b.system, b.stave, b.voice, b.object, b.column);
}
