/*
 * Passes the page count and edit constraints through to the score that holds them; m_score is
 * dereferenced unchecked and must not be null.
 */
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

ZoreduvDoc::EditConstraints ZoreduvDoc::editConstraints() const
{
    return EditConstraints(m_score->editConstraints);
}

void ZoreduvDoc::setEditConstraints(EditConstraints constraints)
{
    m_score->SetEditConstraints(int(constraints));
}
