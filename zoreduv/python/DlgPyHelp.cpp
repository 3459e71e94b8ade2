/*
 * Shows the page at a URL in a modal-capable dialog whose whole content is built in the
 * constructor, a text browser above an OK button.
 */
#include "python/DlgPyHelp.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

DlgPyHelp::DlgPyHelp(const QUrl& url, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgPyHelp"));
    resize(499, 442);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("textBrowser"));
    layout->addWidget(m_browser);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttons);
    setTabOrder(m_browser, m_buttons);
    setWindowTitle(tr("Hilfe zum Plugin"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Loading by URL instead of passing in text lets the browser resolve the page's relative links
    // and images.
    m_browser->setSource(url);
}
