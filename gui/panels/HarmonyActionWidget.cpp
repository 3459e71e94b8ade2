/*
 * Fills a rubric panel with the shared edit row and one recognition button, and shows or hides it
 * according to the selection. The constructor builds the form first and then attaches the actions,
 * because the binding needs existing buttons. Later, updateGui takes the current view, remembers
 * it with its document and sets the visibility; clicks run through the bound actions, not through
 * code here.
 */
#include "panels/HarmonyActionWidget.h"

#include "buttons/ActionToolButton.h"
#include "document/RecogDoc.h"
#include "edit/RecogSel.h"
#include "managers/EditManager.h"
#include "panels/EditActionRow.h"
#include "shell/Gui.h"
#include "views/RecogView.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

struct HarmonyActionWidget::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    EditActionRow edits;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    VezEdaviv::ActionToolButton* buRecog = nullptr;

    static VezEdaviv::ActionToolButton* button(QWidget* parent, const char* name)
    {
        auto* b = new VezEdaviv::ActionToolButton(parent);
        b->setObjectName(QLatin1String(name));
        return b;
    }

    void setupUi(QWidget* form)
    {
        form->setObjectName(QStringLiteral("HarmonyActionWidget"));
        form->resize(163, 66);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        edits.setupUi(form);
        verticalLayout->addLayout(edits.layout);
        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        buRecog = button(form, "buRecog");
        horizontalLayout_2->addWidget(buRecog);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout_2);
        // Each call places its second button directly after its first, so the pairs have to be
        // given front to back to form one chain.
        QWidget::setTabOrder(edits.buDel, edits.buCut);
        QWidget::setTabOrder(edits.buCut, edits.buCopy);
        QWidget::setTabOrder(edits.buCopy, edits.buPaste);
        QWidget::setTabOrder(edits.buPaste, buRecog);

        const auto tr = [](const char* s) { return QCoreApplication::translate("HarmonyActionWidget", s); };
        form->setWindowTitle(tr("Form"));
        edits.buDel->setText(tr("del"));
        edits.buCut->setText(tr("cut"));
        edits.buCopy->setText(tr("copy"));
        edits.buPaste->setText(tr("paste"));
        buRecog->setText(tr("recog"));
    }
};

HarmonyActionWidget::HarmonyActionWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    m_form->setupUi(this);
    setTitle(tr("Aktionen"));
    setExpanded(true);
    setTitleToolTip(tr("Aktionen für die markierten Harmonien"));
    Gui* gui = Gui::instance();
    // Without a Gui instance or an edit manager the buttons stay unbound and keep the texts from
    // setupUi.
    if (EditManager* edit = gui ? gui->editManager() : nullptr) {
        m_form->edits.setActions(edit);
        m_form->buRecog->setAction(edit->action(EditManager::ActHarmonyRecog));
    }
    for (VezEdaviv::ActionToolButton* b : findChildren<VezEdaviv::ActionToolButton*>())
        b->setKeepAmpersand(false);
}

// Defined here because deleting the form through unique_ptr needs the complete Form, which the
// header only declares.
HarmonyActionWidget::~HarmonyActionWidget() = default;

void HarmonyActionWidget::updateGui(RecogView* view)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    const RecogSel sel = view ? view->selection() : RecogSel();
    // With no view or an empty selection the panel keeps its present visibility; only a non-empty
    // selection switches it.
    if (!view || sel.isEmpty())
        return;
    setVisible(sel.isHarmonies());
}
