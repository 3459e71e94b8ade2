/*
 * Asks the user how to go on with a project's audio file and leaves the answer as a word in the
 * caller's query record. The constructor fills the widgets from that record once, and each of the
 * three ways out sets the answer before the dialog closes. The record is held by reference, so it
 * must outlive the dialog.
 */
#include "dialogs/QueryAudioFileDlg.h"

#include "bars/HelpField.h"
#include "document/RecogDocCom.h"
#include "tools/GuiTools.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QueryAudioFileDlg::QueryAudioFileDlg(RecogDocComQueryAudioFile& query, QWidget* parent)
    : QDialog(parent)
    , m_query(query)
{
    setObjectName(QStringLiteral("QueryAudioFileDlg"));
    setWindowTitle(tr("Projekt laden"));
    resize(181, 144);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    // The layout now holds the dialog at its size hint, so the user can't resize it and the text
    // and buttons determine its size.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    auto* row = new QHBoxLayout;
    m_lbInfo = new QLabel(this);
    m_lbInfo->setObjectName(QStringLiteral("lbInfo"));
    m_lbInfo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_lbInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lbInfo->setWordWrap(true);
    row->addWidget(m_lbInfo);
    auto* column = new QVBoxLayout;
    m_hfDetails = new HelpField(this);
    m_hfDetails->setObjectName(QStringLiteral("hfDetails"));
    m_hfDetails->setMinimumSize(16, 16);
    column->addWidget(m_hfDetails);
    column->addStretch(1);
    row->addLayout(column);
    outer->addLayout(row);
    m_buSelect = new QPushButton(this);
    m_buSelect->setObjectName(QStringLiteral("buSelect"));
    outer->addWidget(m_buSelect);
    m_buForce = new QPushButton(tr("Datei trotzdem verwenden\n(Abweichungen in Kauf nehmen)"), this);
    m_buForce->setObjectName(QStringLiteral("buForce"));
    outer->addWidget(m_buForce);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    box->setObjectName(QStringLiteral("buttonBox"));
    outer->addWidget(box);
    connect(box, &QDialogButtonBox::rejected, this, &QueryAudioFileDlg::reject);
    setContextHelpButton(this);

    m_lbInfo->setText(m_query.title);
    m_hfDetails->setHelpText(m_query.text);
    m_buSelect->setText(m_query.buttonText);
    m_buForce->setVisible(m_query.acceptAllowed);
    connect(m_buSelect, &QPushButton::clicked, this, &QueryAudioFileDlg::on_buSelect);
    connect(m_buForce, &QPushButton::clicked, this, &QueryAudioFileDlg::on_buForce);

    // Both buttons get one common size, at least 300 wide and 5 higher than the larger hint. Hints
    // of 210 x 24 and 260 x 40 give 300 x 45. A force button that is not offered doesn't count.
    QSize size = m_buSelect->sizeHint();
    if (m_query.acceptAllowed)
        size = size.expandedTo(m_buForce->sizeHint());
    size.setWidth(qMax(size.width(), 300));
    size.setHeight(size.height() + 5);
    m_buSelect->setFixedSize(size);
    m_buForce->setFixedSize(size);
}

QueryAudioFileDlg::~QueryAudioFileDlg() = default;

void QueryAudioFileDlg::on_buSelect()
{
    m_query.answer = QStringLiteral("SELECT");
    accept();
}

void QueryAudioFileDlg::on_buForce()
{
    m_query.answer = QStringLiteral("FORCE");
    accept();
}

// The Cancel button, the Escape key and closing the window all arrive here, so the record gets an
// answer on these paths too.
void QueryAudioFileDlg::reject()
{
    m_query.answer = QStringLiteral("CANCEL");
    QDialog::reject();
}
