#pragma once

#include "backgrwork/CBackgrWorkGroup.h"
#include "backgrwork/CBackgrWorkProt.h"

#include <QPointer>

class BackgrWorkGroupDlg;
class QWidget;

// One step of a dialog group: reports into its bar of the group's dialog.
class CBackgrWorkGroupDlgProt : public CBackgrWorkProt
{
    Q_OBJECT
public:
    explicit CBackgrWorkGroupDlgProt(int index) : m_index(index) {}

    bool progress(double x) override;

    void setDialog(BackgrWorkGroupDlg* dialog);
    int index() const { return m_index; }

private:
    int m_index;
    QPointer<BackgrWorkGroupDlg> m_dialog;
};

// Background-work group shown in one modal dialog with a bar per step.
class CBackgrWorkGroupDlg : public CBackgrWorkGroup
{
    Q_OBJECT
public:
    CBackgrWorkGroupDlg(QWidget* parent, const QString& headerText);
    ~CBackgrWorkGroupDlg() override;

    CBackgrWorkProt* newProt(const QString& name, const QString& text) override;
    void start() override;
    void finish() override;

    BackgrWorkGroupDlg* dialog() const;

private:
    QPointer<QWidget> m_parent;
    QString m_headerText;
    // Guarded: the dialog is a child of the parent window, which may go first.
    QPointer<BackgrWorkGroupDlg> m_dialog;
    bool m_started = false;
};
