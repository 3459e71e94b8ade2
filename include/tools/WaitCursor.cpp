/*
 * Pushes the wait cursor onto the application's override stack and pops it once, m_active turning
 * later restore() calls into no-ops.
 */
#include "tools/WaitCursor.h"

#include <QApplication>
#include <QCursor>

WaitCursor::WaitCursor(bool processEvents)
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    if (processEvents)
        QCoreApplication::processEvents();
}

void WaitCursor::restore()
{
    if (!m_active)
        return;
    QApplication::restoreOverrideCursor();
    m_active = false;
}
