#pragma once

#include "zoreduv_global.h"

#include <QString>
#include <QStringList>

#include <climits>

// The shape of a slur or tie line: line width at the ends and in the middle,
// and a dash pattern. Three presets exist: 0 "normal", 1 "dashed",
// 2 "dotted". Merging shapes with operator<< marks differing values with
// INT_TRISTATE.
class ZOREDUV_EXPORT SlurTieShape
{
public:
    static constexpr int INT_TRISTATE = INT_MIN;
    static constexpr int _MIN_END = 0;
    static constexpr int _MAX_END = 255;
    static constexpr int _MIN_MID = 1;
    static constexpr int _MAX_MID = 255;
    static constexpr int _MIN_DOT_DIST = 0;
    static constexpr int _MAX_DOT_DIST = 255;
    static constexpr int _MIN_DOT_WIDTH = 0;
    static constexpr int _MAX_DOT_WIDTH = 100;
    static constexpr int NPRESETS = 3;

    int endWidth = 0;    // line width at the ends
    int midWidth = 6;    // line width in the middle
    int dotDist = 0;     // dash or dot period; 0 for a solid line
    int dotWidth = 100;  // percentage of each period that is drawn

    SlurTieShape() = default;
    SlurTieShape(int endWidth, int midWidth, int dotDist, int dotWidth);

    bool operator==(const SlurTieShape &other) const;
    bool operator!=(const SlurTieShape &other) const { return !(*this == other); }

    // Merge: every value that differs becomes INT_TRISTATE.
    SlurTieShape &operator<<(const SlurTieShape &other);

    void setTriState();
    // Sets preset 0, 1 or 2; any other index changes nothing.
    void setPreset(int index);
    // Equality with preset 1 or 2; any other index compares with preset 0.
    bool isPreset(int index) const;
    // 0 … 2 for the first preset the shape equals, -1 for a custom or mixed shape.
    int presetInd() const;

    static SlurTieShape preset(int index);          // preset 0 for an unknown index
    static QString presetIndToName(int index);      // "normal", "dashed", "dotted"; "" otherwise
    static int presetNameToInd(const QString &name); // -1 for an unknown name
    static QStringList presetUserNames();
    static QString tr(const char *sourceText, const char *disambiguation = nullptr, int n = -1);
};
