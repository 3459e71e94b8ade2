/*
 * Holds the editable settings of a guitar grid together with their limits, defaults and mixed
 * markers. Flags use -1 for mixed and counts use INT_MIN, while the dot list has its own flag
 * because it has no such value.
 */
#pragma once

#include "zoreduv_global.h"

#include <QVector>

#include <climits>

// Guitar grids.
class ZOREDUV_EXPORT DrawObjPropsGuitar
{
public:
    static constexpr int INT_TRISTATE = INT_MIN;
    static constexpr int _NSTRINGS_TRISTATE = INT_MIN;
    static constexpr int _NFRETS_TRISTATE = INT_MIN;
    static constexpr int _NGAPSTRINGS_TRISTATE = INT_MIN;
    static constexpr int _NGAPFRETS_TRISTATE = INT_MIN;
    // The defaults here repeat the member initialisers below, so a change to one needs the same
    // change to the other.
    static constexpr bool _VERTICAL_DEFAULT = true;
    static constexpr bool _BOLDBAR_DEFAULT = false;
    static constexpr bool _OPENEND_DEFAULT = false;
    static constexpr int _MIN_NSTRINGS = 3;
    static constexpr int _MAX_NSTRINGS = 8;
    static constexpr int _NSTRINGS_DEFAULT = 6;
    static constexpr int _MIN_NFRETS = 3;
    static constexpr int _MAX_NFRETS = 8;
    static constexpr int _NFRETS_DEFAULT = 4;
    static constexpr int _MIN_NGAPSTRINGS = 0;
    static constexpr int _MAX_NGAPSTRINGS = 2;
    static constexpr int _MIN_NGAPFRETS = 0;
    static constexpr int _MAX_NGAPFRETS = 2;
    static constexpr int _MIN_DOT = 0;
    static constexpr int _MAX_DOT = 16;

    int vertical = 1;      // flag
    int boldBar = 0;       // flag: thick nut
    int openEnd = 0;       // flag: open strings
    int nStrings = 6;
    int nFrets = 4;
    // Stored less 2: the allowed 0 to 2 stand for distances of 2 to 4.
    int nGapStrings = 0;   // string distance - 2
    int nGapFrets = 0;     // fret distance - 2
    // The constructor makes all 8 entries, the largest string count, even though nStrings starts
    // at 6.
    QVector<int> dots;     // one entry per string (8), 0 … 16
    int dotsMixed = 0;     // flag: the merged dots differed

    DrawObjPropsGuitar();
    DrawObjPropsGuitar(const DrawObjPropsGuitar &other);
    DrawObjPropsGuitar(DrawObjPropsGuitar &&other) noexcept;
    DrawObjPropsGuitar &operator=(const DrawObjPropsGuitar &other);
    DrawObjPropsGuitar &operator=(DrawObjPropsGuitar &&other) noexcept;
    ~DrawObjPropsGuitar();

    DrawObjPropsGuitar &operator<<(const DrawObjPropsGuitar &other);
};
