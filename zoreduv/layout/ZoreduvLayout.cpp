#include "layout/ZoreduvLayout.h"

#include "document/Score.h"
#include "layout/CStaveLayout.h"

ZoreduvLayout::ZoreduvLayout(Score* score)
    : m_score(score)
{
}

ZoreduvLayout::~ZoreduvLayout() = default;

bool ZoreduvLayout::isSinglePartMode() const
{
    return m_score && m_score->layout.singlePart;
}

bool ZoreduvLayout::isStaffHarmonic(int staff) const
{
    if (!m_score || staff < 0 || staff >= m_score->layout.NStaveLayouts())
        return false;
    return m_score->layout.StaveLayout(staff)->type == 1;
}

QStringList ZoreduvLayout::staffDescrs() const
{
    QStringList descrs;
    if (!m_score)
        return descrs;
    for (int i = 0; i < m_score->layout.NStaveLayouts(); ++i)
        descrs.append(QString::fromStdWString(m_score->layout.StaveLayout(i)->description));
    return descrs;
}
