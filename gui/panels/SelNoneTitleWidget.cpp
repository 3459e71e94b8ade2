/*
 * Keeps a heading label in step with the view: the plain form has one fixed text, while the
 * post-edit form follows the kind of marked objects.
 */
#include "panels/SelNoneTitleWidget.h"

#include "edit/RecogSel.h"
#include "views/RecogView.h"

SelNoneTitleWidget::SelNoneTitleWidget(bool postEdit, QWidget* parent)
    : QLabel(parent)
    , m_postEdit(postEdit)
{
    setObjectName(QStringLiteral("selNoneTitleWidget"));
    if (!m_postEdit)
        setText(tr("Bearbeiten"));
}

SelNoneTitleWidget::~SelNoneTitleWidget() = default;

void SelNoneTitleWidget::updateGui(QObject* view)
{
    if (!m_postEdit) {
        setText(tr("Bearbeiten"));
        return;
    }
    auto* recog = qobject_cast<RecogView*>(view);
    if (!recog)
        return;
    const RecogSel sel = recog->selection();
    // An empty selection leaves both the text and the visibility as they were.
    if (sel.isEmpty())
        return;
    if (sel.isTones()) {
        show();
        setText(tr("Nachbearbeiten"));
    } else {
        hide();
    }
}
