#pragma once

#include "drawobj/DrawObjFactory.h"

// Takes a kind out of the factories for the guard's lifetime, so that a test
// can show how lists and galleries of a kind the library cannot make are
// read and kept; the kind's maker is given back at the end.
class UnbuiltKindGuard
{
public:
    explicit UnbuiltKindGuard(int type)
        : m_type(type)
        , m_maker(drawObjKindMaker(type))
    {
        registerDrawObjKind(type, nullptr);
    }
    ~UnbuiltKindGuard() { registerDrawObjKind(m_type, m_maker); }
    UnbuiltKindGuard(const UnbuiltKindGuard&) = delete;
    UnbuiltKindGuard& operator=(const UnbuiltKindGuard&) = delete;

private:
    int m_type;
    DrawObjMaker m_maker;
};
