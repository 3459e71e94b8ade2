/*
 * Turns a list of step titles into one background-work group with a protocol per list entry, so
 * the list position is the step number used later.
 */
#include "document/RecogDocProgress.h"

#include "app/Kernel.h"
#include "backgrwork/CBackgrWorkGroup.h"
#include "backgrwork/CBackgrWorkProt.h"

RecogDocProgress::RecogDocProgress(const QVector<QPair<QString, QString>>& steps)
{
    Kernel* kernel = Kernel::instance();
    m_group = kernel ? kernel->createBackgrWorkGroup(QString()) : nullptr;
    if (!m_group)
        return;
    for (const QPair<QString, QString>& step : steps)
        m_prots.append(m_group->newProt(step.first, step.second));
    m_group->start();
}

RecogDocProgress::~RecogDocProgress()
{
    close();
}

CBackgrWorkProt* RecogDocProgress::prot(int i) const
{
    return i >= 0 && i < m_prots.size() ? m_prots.at(i) : nullptr;
}

void RecogDocProgress::close()
{
    if (m_group)
        m_group->finish();
    delete m_group;
    // Makes a second call harmless, so the destructor may follow an explicit close().
    m_group = nullptr;
    m_prots.clear();
}

void RecogDocProgress::finishStep(CBackgrWorkProt* prot)
{
    if (prot) {
        // Widens a narrowed range, such as 0.1 to 1.0, before the end is set.
        prot->setRange(0.0, 1.0);
        prot->setProgress(1.0);
    }
}
