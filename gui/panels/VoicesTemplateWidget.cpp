/*
 * Wraps the template chooser in a rubric panel that follows the current view. updateGui shows or
 * hides the panel on each call but passes the view on to the chooser only when bit 16 of the mask
 * is set.
 */
#include "panels/VoicesTemplateWidget.h"

#include "bars/VoiceTemplateWidget.h"
#include "document/RecogDoc.h"
#include "rubric/RubricWidget.h"
#include "views/RecogView.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

VoicesTemplateWidget::VoicesTemplateWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
{
    setTitle(tr("Vorlage wählen"));
    setExpanded(true);
    // Has no parent yet; setLayout below makes the panel its owner.
    m_templateWidget = new VoiceTemplateWidget();
    m_templateWidget->setObjectName(QStringLiteral("templateWidget"));
    m_templateWidget->setWizardMode(false);
    auto* layout = new QVBoxLayout();
    layout->addWidget(m_templateWidget);
    setLayout(layout);
    hide();
}

VoicesTemplateWidget::~VoicesTemplateWidget() = default;

void VoicesTemplateWidget::updateGui(RecogView* view, int changeMask)
{
    if (!view) {
        m_doc = nullptr;
        m_view = nullptr;
        hide();
        return;
    }
    m_doc = view->recogDoc();
    m_view = view;
    show();
    // A mask of -1 has the bit set and refreshes the chooser, a mask of 15 does not.
    if (!(changeMask & 16))
        return;
    m_templateWidget->updateGui(view);
    if (VezEdaviv::RubricWidget* rubrics = rubricWidget()) {
        // The chooser's new height reaches the rubric list once its layout
        // has settled.
        QPointer<VezEdaviv::RubricWidget> guarded(rubrics);
        // With rubrics as context, the call is dropped if the list is destroyed first.
        QTimer::singleShot(50, rubrics, [guarded]() {
            if (guarded)
                guarded->updateGeometry();
        });
    }
}
