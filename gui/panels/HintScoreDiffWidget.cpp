/*
 * Shows a label whose hover lights the tones that differ from the score and whose link aligns
 * their boxes. setView must supply the view first; without one, hovering and clicking change
 * nothing.
 */
#include "panels/HintScoreDiffWidget.h"

#include "document/RecogDoc.h"
#include "edit/RecogEdits.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

HintScoreDiffWidget::HintScoreDiffWidget(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("hintScoreDiffWidget"));
    // on_resolve takes no argument, so the link target has no effect; it is there because QLabel
    // needs a href to make the text clickable.
    setText(tr("Abweichung zwischen Tonkästchen und Notenbild. <a href='XXX'>Kästchen angleichen</a>"));
    connect(this, &QLabel::linkActivated, this, &HintScoreDiffWidget::on_resolve);
}

QColor HintScoreDiffWidget::lightingColor()
{
    return QColor(QStringLiteral("#38ff0000"));
}

RecogView* HintScoreDiffWidget::view() const
{
    return m_view;
}

void HintScoreDiffWidget::setView(RecogView* view)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
}

void HintScoreDiffWidget::enterEvent(QEvent* pEvent)
{
    QLabel::enterEvent(pEvent);
    if (m_view && m_doc)
        m_view->setLightingTones(m_doc->result().tonesDifferingFromScore(), lightingColor());
}

void HintScoreDiffWidget::leaveEvent(QEvent* pEvent)
{
    QLabel::leaveEvent(pEvent);
    // An empty tone set ends the lighting; the document is not needed for that, so only the view
    // is tested.
    if (m_view)
        m_view->setLightingTones({}, QColor(QStringLiteral("#20000000")));
}

void HintScoreDiffWidget::on_resolve()
{
    if (ObjManagerInst::isTracking() || !m_view || !m_doc || !m_doc->edits())
        return;
    RecogSel sel = m_view->selection();
    RecogEdits* edits = m_doc->edits();
    if (!edits->canAlignToneBoxes())
        return;
    edits->alignToneBoxes(sel, m_view->toneEditSettings().syncQuant);
    m_view->setSelection(sel, true, 127);
}
