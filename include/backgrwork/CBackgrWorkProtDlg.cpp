/*
 * Shows the progress of one computation in a modal dialog that exists as long as this object. The
 * constructor sets an override cursor and the destructor removes it again.
 */
#include "backgrwork/CBackgrWorkProtDlg.h"

#include "tools/Tools.h"

#include <QApplication>
#include <QCursor>
#include <QProgressDialog>

CBackgrWorkProtDlg::CBackgrWorkProtDlg(QWidget* parent, const QString& text)
{
    m_dialog = new QProgressDialog(parent);
    m_dialog->setModal(true);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setWindowTitle(tr("Bitte warten"));
    m_dialog->setLabelText(text.isEmpty() ? tr("In Arbeit...") : text);
    m_dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_dialog->setRange(m_minimum, m_maximum);
    // Shows the dialog without Qt's usual delay for short operations.
    m_dialog->setMinimumDuration(0);
    m_dialog->setValue(m_minimum);
    // The dialog must stay usable while a wait cursor is active.
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
}

CBackgrWorkProtDlg::~CBackgrWorkProtDlg()
{
    if (m_dialog) {
        delete m_dialog;
        m_dialog = nullptr;
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
    }
}

bool CBackgrWorkProtDlg::progress(double x)
{
    // For a modal dialog setValue also processes events, so a click on Cancel is already visible
    // to the next line.
    m_dialog->setValue(getAreaInd(m_minimum, m_maximum, x));
    return !m_dialog->wasCanceled();
}
