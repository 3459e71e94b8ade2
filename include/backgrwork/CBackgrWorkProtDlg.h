#pragma once

#include "backgrwork/CBackgrWorkProt.h"

class QProgressDialog;
class QWidget;

// Progress protocol shown as one modal progress dialog with a cancel button.
// Lives on the GUI thread for one computation that runs there.
class CBackgrWorkProtDlg : public CBackgrWorkProt
{
    Q_OBJECT
public:
    CBackgrWorkProtDlg(QWidget* parent, const QString& text);
    ~CBackgrWorkProtDlg() override;

    bool progress(double x) override;

    QProgressDialog* dialog() const { return m_dialog; }

private:
    int m_minimum = 0;
    int m_maximum = 10000;
    QProgressDialog* m_dialog = nullptr;
};
