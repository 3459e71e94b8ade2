#pragma once

#include <QButtonGroup>
#include <QDialog>

namespace Ui {
class configDlg;
}

// The plug-in's own settings dialog: how often to look for an update, and a
// button that looks at once. The radio buttons' ids are the interval codes
// (0 never, 1 daily, 2 weekly, 3 monthly).
class ConfigDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ConfigDlg(QWidget* parent = nullptr);
    ~ConfigDlg() override;

    // Checks the button of that code; a code outside 0 .. 3 checks none.
    void setInterval(int code);
    // The checked button's code (-1 when none is checked).
    int interval() const;
    // The dialog was closed with "Jetzt &suchen".
    bool searchNow() const { return m_searchNow; }

private slots:
    void on_btSearchNow_clicked();

private:
    Ui::configDlg* m_ui;
    QButtonGroup m_group;
    bool m_searchNow = false;
};
