/*
 * Lets the user choose the update interval: the button ids double as the stored codes, so
 * setInterval() and interval() translate nothing, and searching at once leaves through reject()
 * with a flag for the caller to read.
 */
#include "ConfigDlg.h"

#include "ui_configDlg.h"

#include <QAbstractButton>

ConfigDlg::ConfigDlg(QWidget* parent)
    : QDialog(parent)
    , m_ui(new Ui::configDlg)
{
    m_ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_group.setExclusive(true);
    m_group.addButton(m_ui->rbNever, 0);
    m_group.addButton(m_ui->rbDaily, 1);
    m_group.addButton(m_ui->rbWeekly, 2);
    m_group.addButton(m_ui->rbMonthly, 3);
}

ConfigDlg::~ConfigDlg()
{
    delete m_ui;
}

void ConfigDlg::setInterval(int code)
{
    if (QAbstractButton* button = m_group.button(code))
        button->click();
}

int ConfigDlg::interval() const
{
    return m_group.checkedId();
}

void ConfigDlg::on_btSearchNow_clicked()
{
    m_searchNow = true;
    reject();
}
