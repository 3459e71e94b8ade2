#pragma once

#include "scoreedit/TPos.h"

// One selected graphic object: the position of the object that carries it and its index there.
struct SelDrawObjEntry
{
    TPos pos;
    int index = 0;
};

inline bool operator==(const SelDrawObjEntry& a, const SelDrawObjEntry& b)
{
    return a.pos == b.pos && a.index == b.index;
}
