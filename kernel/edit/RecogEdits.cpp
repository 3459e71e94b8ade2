#include "edit/RecogEdits.h"

RecogEdits::RecogEdits(RecogDoc* doc)
    : m_doc(doc)
{
}

RecogEdits::~RecogEdits() = default;
