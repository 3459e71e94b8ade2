/*
 * Ties the step protocols of a group to one dialog that exists between start and finish. Steps are
 * added first, because start creates the bars from the texts collected so far; each protocol then
 * forwards its values to the bar with its index.
 */
#include "backgrwork/CBackgrWorkGroupDlg.h"

#include "backgrwork/BackgrWorkGroupDlg.h"

#include <QApplication>
#include <QCursor>

bool CBackgrWorkGroupDlgProt::progress(double x)
{
    // Without a dialog the step counts as not cancelled, so the computation simply goes on.
    if (!m_dialog)
        return true;
    return m_dialog->setProgress(m_index, x);
}

void CBackgrWorkGroupDlgProt::setDialog(BackgrWorkGroupDlg* dialog)
{
    m_dialog = dialog;
}

CBackgrWorkGroupDlg::CBackgrWorkGroupDlg(QWidget* parent, const QString& headerText)
    : m_parent(parent)
    , m_headerText(headerText)
{
}

CBackgrWorkGroupDlg::~CBackgrWorkGroupDlg()
{
    finish();
}

CBackgrWorkProt* CBackgrWorkGroupDlg::newProt(const QString& name, const QString& text)
{
    // The size before appending is the index of this step's text and bar.
    auto* prot = new CBackgrWorkGroupDlgProt(m_prots.size());
    m_names.append(name);
    m_texts.append(text);
    m_prots.append(prot);
    return prot;
}

void CBackgrWorkGroupDlg::start()
{
    if (m_prots.isEmpty() || m_started)
        return;
    m_started = true;
    m_dialog = new BackgrWorkGroupDlg(m_texts, m_headerText, m_parent.data());
    m_dialog->setModal(true);
    for (CBackgrWorkProt* prot : qAsConst(m_prots))
        static_cast<CBackgrWorkGroupDlgProt*>(prot)->setDialog(m_dialog.data());
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    m_dialog->show();
    QCoreApplication::processEvents();
}

void CBackgrWorkGroupDlg::finish()
{
    // Makes a second call, such as the destructor's, harmless and keeps the override cursor calls
    // paired.
    if (!m_started)
        return;
    m_started = false;
    for (CBackgrWorkProt* prot : qAsConst(m_prots))
        static_cast<CBackgrWorkGroupDlgProt*>(prot)->setDialog(nullptr);
    if (m_dialog) {
        m_dialog->hide();
        delete m_dialog.data();
    }
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
}

BackgrWorkGroupDlg* CBackgrWorkGroupDlg::dialog() const
{
    return m_dialog.data();
}
