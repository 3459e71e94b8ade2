#include "edit/ZoreduvDoc.h"

#include "document/Score.h"

ZoreduvDoc::ZoreduvDoc(Score* score)
    : m_score(score)
{
}

ZoreduvDoc::~ZoreduvDoc() = default;

int ZoreduvDoc::numPages() const
{
    return m_score->pageCount;
}
