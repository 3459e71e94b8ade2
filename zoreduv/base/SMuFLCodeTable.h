#pragma once

#include "zoreduv_global.h"

#include <QChar>

// The library's music symbols are the characters U+F000 + i of its symbol
// encoding (glyph index i, 0 to 255). This table tells for every glyph index
// the SMuFL code point (or plain character) that shows the same symbol in a
// SMuFL music font. The facade's ondToSMuFL and SMuFLToOndIndex read it.
class ZOREDUV_EXPORT SMuFLCodeTable
{
public:
    static constexpr int glyphCount = 256;

    // The table entry of glyph index 0 to 255; 0 for an index outside.
    static quint16 code(int index);

    // The character whose code is the entry at the low 8 bits of c's code.
    static QChar ondToSMuFL(QChar c);

    // The lowest glyph index whose entry equals c's code; -1 when none does.
    static int SMuFLToOndIndex(QChar c);

private:
    static const quint16 ms_table[glyphCount];
};
