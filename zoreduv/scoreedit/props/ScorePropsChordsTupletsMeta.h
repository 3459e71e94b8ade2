#pragma once

#include "zoreduv_global.h"

// How the tuplet brackets of an inserted chord sequence are shown: with their
// bracket line and with their number.
class ZOREDUV_EXPORT ScorePropsChordsTupletsMeta
{
public:
    ScorePropsChordsTupletsMeta() = default;
    ScorePropsChordsTupletsMeta(bool withBracketLine, bool withNumber) : bracketLine(withBracketLine), number(withNumber) {}

    bool bracketLine = true;
    bool number = true;
};
