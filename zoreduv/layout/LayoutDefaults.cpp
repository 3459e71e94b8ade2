// Default values of a new score's layout and of its stave layouts; every
// other operation of these records lives with the records themselves.
#include "layout/CScoreLayout.h"
#include "layout/CStaveLayout.h"

#include <QCoreApplication>

// The field initialisers of CScoreLayout hold the layout's defaults: style
// data and empty glyph boxes, auto placement version 1 with the breath mark
// 2 above and lifted to the next note, staff lines 120/180 (small, normal,
// both single variants) and 180 for page objects, systems 4 on top and 0
// between, no page justification, melisma distance 10, modern key changes
// and breves, the five bracket switches, not in single-part mode.
CScoreLayout::CScoreLayout(Score* owner, int staveCount, int staveDistance)
    : score(owner)
{
    for (int i = 0; i < staveCount; ++i)
        staveLayouts.append(new CStaveLayout(staveDistance));
    NumberUnnamedStaves();
    CalcNameWidths();
}

// The field initialisers of CStaveLayout hold the rest of the defaults: a
// normal stave of five lines with internal barlines from position 3 to 7,
// group distance 0, no names, no transposition, no percussion and no
// suppressed voices.
CStaveLayout::CStaveLayout(int distance)
    : top(distance),
      bottom(distance),
      defaultClef(Clef::createTreble()),
      sounds{StaveSound()},
      description(QCoreApplication::translate("Zoreduv_layout", "unbenannt").toStdWString())
{
    for (int p = 0; p < 128; ++p) {
        entryMap[p] = quint8(p);
        outputMap[p] = quint8(p);
    }
    UpdateLineRange();
}
