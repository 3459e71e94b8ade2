/*
 * Builds a panel with two rows of buttons and binds them to actions of the edit manager, which
 * carry out the work. The constructor lays out the form before it binds, since binding needs the
 * finished buttons. After that, updateGui just records the view and its document and switches the
 * visibility by the kind of selection.
 */
#include "panels/TonePropsActionWidget.h"

#include "buttons/ActionToolButton.h"
#include "document/RecogDoc.h"
#include "edit/RecogSel.h"
#include "managers/EditManager.h"
#include "panels/EditActionRow.h"
#include "panels/TonePropsTools.h"
#include "shell/Gui.h"
#include "views/RecogView.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

// The pointers do not own anything: the panel is the parent of the buttons and deletes them.
struct TonePropsActionWidget::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    EditActionRow edits;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    VezEdaviv::ActionToolButton* buJoin = nullptr;
    VezEdaviv::ActionToolButton* buQuant = nullptr;

    static VezEdaviv::ActionToolButton* button(QWidget* parent, const char* name)
    {
        auto* b = new VezEdaviv::ActionToolButton(parent);
        b->setObjectName(QLatin1String(name));
        return b;
    }

    void setupUi(QWidget* form)
    {
        form->resize(163, 66);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        // Has to run before the next line, which takes the finished edits.layout into the column.
        edits.setupUi(form);
        verticalLayout->addLayout(edits.layout);
        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        buJoin = button(form, "buJoin");
        buQuant = button(form, "buQuant");
        horizontalLayout_2->addWidget(buJoin);
        horizontalLayout_2->addWidget(buQuant);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout_2);
        retranslateUi(form);
    }
    void retranslateUi(QWidget* form)
    {
        // Looks the texts up under the panel's class name, the same context that tr() uses in its
        // methods.
        const auto tr = [](const char* s) { return QCoreApplication::translate("TonePropsActionWidget", s); };
        form->setWindowTitle(tr("Form"));
        edits.buDel->setText(tr("del"));
        edits.buCut->setText(tr("cut"));
        edits.buCopy->setText(tr("copy"));
        edits.buPaste->setText(tr("paste"));
        buJoin->setText(tr("join"));
        buQuant->setText(tr("quant"));
    }
};

TonePropsActionWidget::TonePropsActionWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    setObjectName(QStringLiteral("TonePropsActionWidget"));
    m_form->setupUi(this);
    setTitle(tr("Aktionen"));
    setTitleToolTip(tr("Aktionen für die markierten Töne"));
    setExpanded(true);
    Gui* gui = Gui::instance();
    // Without an edit manager the buttons keep their plain texts and no action is bound.
    if (EditManager* edit = gui ? gui->editManager() : nullptr) {
        m_form->edits.setActions(edit);
        m_form->buJoin->setAction(edit->action(EditManager::ActToneJoin));
        m_form->buQuant->setAction(edit->action(EditManager::ActToneQuant));
    }
    tonePropsDropAmpersands(this);
}

// Defined here, where Form is complete, because unique_ptr needs the full type to delete it.
TonePropsActionWidget::~TonePropsActionWidget() = default;

void TonePropsActionWidget::updateGui(RecogView* view, int)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    const RecogSel sel = view ? view->selection() : RecogSel();
    // The pointers are already updated, but an empty selection leaves the visibility alone. Only a
    // selection with content switches it: marked tones show the panel, marked beats hide it.
    if (!view || sel.isEmpty())
        return;
    setVisible(sel.isTones());
}
