#include "layout/CStaveLayout.h"

#include <QCoreApplication>

#include <algorithm>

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

void CStaveLayout::UpdateLineRange()
{
    minLine = INT_MAX;
    maxLine = INT_MIN;
    for (int p = Notelines::FIRST; p <= Notelines::LAST; ++p) {
        if (notelines.Line(p) != 0) {
            minLine = std::min(minLine, p);
            maxLine = std::max(maxLine, p);
        }
    }
}

void CStaveLayout::MakeSingleLine()
{
    notelines.SetSingleLine();
    UpdateLineRange();
}
