/*
 * Builds a small note box and keeps only its fold state itself. m_expanded is that state, and
 * updateExpanded() derives the button icon and the text's visibility from it. What a press means
 * beyond that is left to the owner: the close button only emits a signal and does not hide the
 * box.
 */
#include "assistant/DocHintWidget.h"

#include "assistant/WebLinks.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QIcon docHintIcon(const char* name)
{
    Gui* gui = Gui::instance();
    return gui && gui->iconManager() ? gui->iconManager()->icon(QLatin1String(name)) : QIcon();
}
} // namespace

DocHintWidget::DocHintWidget(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("DocHintWidget"));
    resize(136, 64);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* title = new QLabel(tr("<b>Hinweis</b>"), this);
    title->setObjectName(QStringLiteral("label"));
    row->addWidget(title);
    row->addStretch(1);
    m_buExpand = new QToolButton(this);
    m_buExpand->setObjectName(QStringLiteral("buExpand"));
    m_buClose = new QToolButton(this);
    m_buClose->setObjectName(QStringLiteral("buClose"));
    row->addWidget(m_buExpand);
    row->addWidget(m_buClose);
    layout->addLayout(row);
    m_lbText = new QLabel(QStringLiteral("..."), this);
    m_lbText->setObjectName(QStringLiteral("lbText"));
    m_lbText->setWordWrap(true);
    m_lbText->setTextFormat(Qt::RichText);
    // A QLabel does not open links itself by default; it reports them, and the address goes on to
    // openLink().
    connect(m_lbText, &QLabel::linkActivated, this, [](const QString& link) { openLink(QUrl(link)); });
    layout->addWidget(m_lbText);
    setTabOrder(m_buExpand, m_buClose);
    // Connects the on_..._clicked slots by the object names "buExpand" and "buClose", so the names
    // must be set before this call and must match the slot names.
    QMetaObject::connectSlotsByName(this);

    m_expanded = true;
    m_buClose->setIcon(docHintIcon("close"));
    m_buClose->hide();
    updateExpanded();
}

DocHintWidget::~DocHintWidget() = default;

void DocHintWidget::setText(const QString& text)
{
    m_lbText->setText(text);
}

void DocHintWidget::updateExpanded()
{
    m_buExpand->setIcon(docHintIcon(m_expanded ? "less" : "more"));
    m_lbText->setVisible(m_expanded);
}

void DocHintWidget::on_buExpand_clicked()
{
    m_expanded = !m_expanded;
    // The text is folded or unfolded before the signal goes out, so a receiver that measures the
    // box gets its new size.
    updateExpanded();
    emit si_expand();
}

void DocHintWidget::on_buClose_clicked()
{
    emit si_close();
}
