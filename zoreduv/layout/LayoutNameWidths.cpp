// Placeholder until the instrument-name widths and single-part flags of the
// layout are built: the name widths stay 0. That issue replaces this file.
#include "layout/CScoreLayout.h"

void CScoreLayout::CalcNameWidths()
{
    maxNameWidth = 0;
    maxAbbrevWidth = 0;
    descriptionWidth = 0;
}
