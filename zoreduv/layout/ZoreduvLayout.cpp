#include "layout/ZoreduvLayout.h"

ZoreduvLayout::ZoreduvLayout(Score* score)
    : m_score(score)
{
}

ZoreduvLayout::~ZoreduvLayout() = default;
