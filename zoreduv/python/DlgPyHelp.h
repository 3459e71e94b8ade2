#pragma once

#include "zoreduv_global.h"

#include <QDialog>
#include <QUrl>

class QDialogButtonBox;
class QTextBrowser;

// Shows an HTML help file of a script in a text browser with an OK button.
class ZOREDUV_EXPORT DlgPyHelp : public QDialog
{
    Q_OBJECT

public:
    explicit DlgPyHelp(const QUrl& url, QWidget* parent = nullptr);

    QTextBrowser* browser() const { return m_browser; }

private:
    QTextBrowser* m_browser = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};
