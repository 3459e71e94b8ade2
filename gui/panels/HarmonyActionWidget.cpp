#include "panels/HarmonyActionWidget.h"

#include "buttons/ActionToolButton.h"
#include "document/RecogDoc.h"
#include "edit/RecogSel.h"
#include "managers/EditManager.h"
#include "shell/Gui.h"
#include "views/RecogView.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

struct HarmonyActionWidget::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    VezEdaviv::ActionToolButton* buDel = nullptr;
    VezEdaviv::ActionToolButton* buCut = nullptr;
    VezEdaviv::ActionToolButton* buCopy = nullptr;
    VezEdaviv::ActionToolButton* buPaste = nullptr;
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
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        buDel = button(form, "buDel");
        horizontalLayout->addWidget(buDel);
        horizontalLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        buCut = button(form, "buCut");
        buCopy = button(form, "buCopy");
        buPaste = button(form, "buPaste");
        horizontalLayout->addWidget(buCut);
        horizontalLayout->addWidget(buCopy);
        horizontalLayout->addWidget(buPaste);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout);
        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        buRecog = button(form, "buRecog");
        horizontalLayout_2->addWidget(buRecog);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout_2);
        QWidget::setTabOrder(buDel, buCut);
        QWidget::setTabOrder(buCut, buCopy);
        QWidget::setTabOrder(buCopy, buPaste);
        QWidget::setTabOrder(buPaste, buRecog);

        const auto tr = [](const char* s) { return QCoreApplication::translate("HarmonyActionWidget", s); };
        form->setWindowTitle(tr("Form"));
        buDel->setText(tr("del"));
        buCut->setText(tr("cut"));
        buCopy->setText(tr("copy"));
        buPaste->setText(tr("paste"));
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
    if (EditManager* edit = gui ? gui->editManager() : nullptr) {
        m_form->buDel->setAction(edit->action(EditManager::ActDelete));
        m_form->buCut->setAction(edit->action(EditManager::ActCut));
        m_form->buCopy->setAction(edit->action(EditManager::ActCopy));
        m_form->buPaste->setAction(edit->action(EditManager::ActPaste));
        m_form->buRecog->setAction(edit->action(EditManager::ActHarmonyRecog));
    }
    for (VezEdaviv::ActionToolButton* b : findChildren<VezEdaviv::ActionToolButton*>())
        b->setKeepAmpersand(false);
}

HarmonyActionWidget::~HarmonyActionWidget() = default;

void HarmonyActionWidget::updateGui(RecogView* view)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    const RecogSel sel = view ? view->selection() : RecogSel();
    if (!view || sel.isEmpty())
        return;
    setVisible(sel.isHarmonies());
}
