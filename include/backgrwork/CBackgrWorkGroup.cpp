/*
 * Deletes the step protocols together with the group that owns them.
 */
#include "backgrwork/CBackgrWorkGroup.h"

#include "backgrwork/CBackgrWorkProt.h"

CBackgrWorkGroup::~CBackgrWorkGroup()
{
    qDeleteAll(m_prots);
    m_prots.clear();
}
