#pragma once

// Helpers of the merge operators of the drawing-object property groups: a
// value that differs between the merged records becomes its "mixed" value.

#include <QString>

#include <climits>

namespace DrawObjPropsMerge {

constexpr int INT_MIXED = INT_MIN;
constexpr int FLAG_MIXED = -1;

inline void mergeInt(int &a, int b)
{
    if (a != b)
        a = INT_MIXED;
}

inline void mergeFlag(int &a, int b)
{
    if (a != b)
        a = FLAG_MIXED;
}

inline void mergeDouble(double &a, double b, double mixed)
{
    if (a != b)
        a = mixed;
}

inline void mergeString(QString &a, const QString &b, const QString &mixed)
{
    if (a != b)
        a = mixed;
}

} // namespace DrawObjPropsMerge
