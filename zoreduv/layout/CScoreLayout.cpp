#include "layout/CScoreLayout.h"

#include "layout/CStaveLayout.h"
#include "layout/LayoutBracket.h"

#include <QCoreApplication>

#include <algorithm>

CScoreLayout::CScoreLayout(Score* owner, int staveCount, int staveDistance)
    : score(owner)
{
    for (int i = 0; i < staveCount; ++i)
        staveLayouts.append(new CStaveLayout(staveDistance));
    NumberUnnamedStaves();
    CalcNameWidths();
}

CScoreLayout::~CScoreLayout()
{
    qDeleteAll(brackets);
    brackets.clear();
    qDeleteAll(staveLayouts);
    staveLayouts.clear();
}

void CScoreLayout::NumberUnnamedStaves()
{
    const std::wstring unnamed = QCoreApplication::translate("Zoreduv_layout", "unbenannt").toStdWString();
    for (CStaveLayout* layout : qAsConst(staveLayouts)) {
        if (layout->description != unnamed)
            continue;
        ++unnamedCounter;
        layout->description = unnamed + std::to_wstring(unnamedCounter);
    }
}

int CScoreLayout::MaxGroupDistance(int first, int end) const
{
    if (first < 0 || first >= end || end >= staveLayouts.size())
        return 0;
    int distance = 0;
    for (int i = first; i < end; ++i)
        distance = std::max(distance, staveLayouts.at(i)->group);
    return distance;
}

int CScoreLayout::SystemsTopDistance() const
{
    return multiPartByName ? systemsTop * normalLineDist : systemsTopSingle * normalLineDistSingle;
}

int CScoreLayout::SystemsBetweenDistance() const
{
    return multiPartByName ? systemsBetween * normalLineDist : systemsBetweenSingle * normalLineDistSingle;
}
