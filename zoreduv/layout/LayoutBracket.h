#pragma once

#include "zoreduv_global.h"

class XmlNode;

// A bracket, brace or line joining a range of stave layouts.
struct ZOREDUV_EXPORT LayoutBracket
{
    int from = 0;         // first stave layout
    int to = 0;           // last stave layout
    bool curly = false;   // a brace
    bool line = false;    // a plain line; neither flag is a square bracket

    // 1 square bracket, 2 brace, 3 line.
    int kind() const { return curly ? 2 : (line ? 3 : 1); }
    // Appends one bracket element.
    int WriteZRDX(XmlNode brackets) const;
};
