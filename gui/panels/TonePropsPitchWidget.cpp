/*
 * Builds a row of buttons for shifting and respelling marked tones and leaves the work itself to
 * actions owned by the edit manager, so no handler here touches a tone. The constructor creates
 * the widgets through Form, binds six buttons to their actions and then adjusts how they show
 * ampersands; both later steps need the buttons to exist already. After that, updateGui takes the
 * current view, remembers it with its document and lets the kind of selection decide whether the
 * panel is visible.
 */
#include "panels/TonePropsPitchWidget.h"

#include "bars/HelpField.h"
#include "buttons/ActionToolButton.h"
#include "document/RecogDoc.h"
#include "edit/RecogSel.h"
#include "managers/EditManager.h"
#include "panels/TonePropsTools.h"
#include "shell/Gui.h"
#include "views/RecogView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

// Plain pointers into the widget tree. Form owns nothing it points to: widgets belong to their Qt
// parent and nested layouts to the layout they are added to, so destroying Form leaves the tree
// intact.
struct TonePropsPitchWidget::Form
{
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QGridLayout* gridLayout = nullptr;
    VezEdaviv::ActionToolButton* buOctUp = nullptr;
    VezEdaviv::ActionToolButton* buUp = nullptr;
    VezEdaviv::ActionToolButton* buOctDown = nullptr;
    VezEdaviv::ActionToolButton* buDown = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* label = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    VezEdaviv::ActionToolButton* buAlterM1 = nullptr;
    VezEdaviv::ActionToolButton* buAlter1 = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    HelpField* hfPitch = nullptr;

    static VezEdaviv::ActionToolButton* button(QWidget* parent, const char* name)
    {
        auto* b = new VezEdaviv::ActionToolButton(parent);
        b->setObjectName(QLatin1String(name));
        return b;
    }

    void setupUi(QWidget* form)
    {
        form->resize(255, 66);
        verticalLayout_2 = new QVBoxLayout(form);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        gridLayout = new QGridLayout;
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        buOctUp = button(form, "buOctUp");
        buUp = button(form, "buUp");
        buOctDown = button(form, "buOctDown");
        buDown = button(form, "buDown");
        gridLayout->addWidget(buOctUp, 0, 0);
        gridLayout->addWidget(buUp, 0, 1);
        gridLayout->addWidget(buOctDown, 1, 0);
        gridLayout->addWidget(buDown, 1, 1);
        horizontalLayout->addLayout(gridLayout);
        // A fixed gap of 10 pixels keeps the pitch buttons apart from the alteration group.
        horizontalLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        verticalLayout = new QVBoxLayout;
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        horizontalLayout_3 = new QHBoxLayout;
        horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
        label = new QLabel(form);
        label->setObjectName(QStringLiteral("label"));
        horizontalLayout_3->addWidget(label);
        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        buAlterM1 = button(form, "buAlterM1");
        buAlter1 = button(form, "buAlter1");
        horizontalLayout_2->addWidget(buAlterM1);
        horizontalLayout_2->addWidget(buAlter1);
        horizontalLayout_3->addLayout(horizontalLayout_2);
        verticalLayout->addLayout(horizontalLayout_3);
        horizontalLayout->addLayout(verticalLayout);
        // The expanding spacer takes up the spare width, which pushes the help field to the far
        // edge while the buttons stay together.
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout_3 = new QVBoxLayout;
        verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
        hfPitch = new HelpField(form, false);
        hfPitch->setObjectName(QStringLiteral("hfPitch"));
        hfPitch->setMinimumSize(16, 16);
        verticalLayout_3->addWidget(hfPitch);
        verticalLayout_3->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout->addLayout(verticalLayout_3);
        verticalLayout_2->addLayout(horizontalLayout);
        // The buttons were created row by row, so Tab would go from +12 to +1. These calls make it
        // run down the columns instead: +12, -12, +1, -1. Each call continues from the widget the
        // previous one placed, so their order matters.
        QWidget::setTabOrder(buOctUp, buOctDown);
        QWidget::setTabOrder(buOctDown, buUp);
        QWidget::setTabOrder(buUp, buDown);
        retranslateUi(form);
    }
    void retranslateUi(QWidget* form)
    {
        // Form is no QObject and has no tr() of its own. The context string has to equal the class
        // name, so that these texts are looked up in the same place as those the constructor
        // passes to tr().
        const auto tr = [](const char* s) { return QCoreApplication::translate("TonePropsPitchWidget", s); };
        form->setWindowTitle(tr("Form"));
        buOctUp->setText(tr("+12"));
        buUp->setText(tr("+1"));
        buOctDown->setText(tr("-12"));
        buDown->setText(tr("-1"));
        label->setText(tr("Alteration:"));
        buAlterM1->setText(tr("-1"));
        buAlter1->setText(tr("1"));
    }
};

TonePropsPitchWidget::TonePropsPitchWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    setObjectName(QStringLiteral("TonePropsPitchWidget"));
    m_form->setupUi(this);
    setTitle(tr("Tonhöhe"));
    setTitleToolTip(tr("Tonhöhe der markierten Töne"));
    setExpanded(true);
    Gui* gui = Gui::instance();
    // Both a missing Gui and a missing edit manager end in a null pointer here. The panel is then
    // still built completely, with its buttons unbound and keeping the texts from retranslateUi.
    if (EditManager* edit = gui ? gui->editManager() : nullptr) {
        m_form->buUp->setAction(edit->action(EditManager::ActToneUp));
        m_form->buDown->setAction(edit->action(EditManager::ActToneDown));
        m_form->buOctUp->setAction(edit->action(EditManager::ActToneOctUp));
        m_form->buOctDown->setAction(edit->action(EditManager::ActToneOctDown));
        m_form->buAlterM1->setAction(edit->action(EditManager::ActToneAlterM1));
        m_form->buAlter1->setAction(edit->action(EditManager::ActToneAlter1));
    }
    // Has to follow setupUi, since the buttons are found by searching the children that exist at
    // this moment.
    tonePropsDropAmpersands(this);
    m_form->hfPitch->setHelpText(
        tr("<p>Tonhöhe verändern per Tastatur:</p><p>Taste <b>[P]</b> gedrückt halten und <b>hoch/runter</b> für "
           "Halbtonschritte, <b>Bild-auf/ab</b> für Oktavschritte.</p>"
           "<p><a href='help:///prgPagePostprocessing'>Details</a></p>"));
}

// Defaulted here and not in the header, because unique_ptr can delete a Form only where the struct
// is complete.
TonePropsPitchWidget::~TonePropsPitchWidget() = default;

// The change mask is left unnamed as it has no influence: the visibility is worked out anew on
// each call.
void TonePropsPitchWidget::updateGui(RecogView* view, int)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    const RecogSel sel = view ? view->selection() : RecogSel();
    // Without a view or with nothing marked, the visibility stays as the previous call left it;
    // the two pointers above have been renewed by then.
    if (!view || sel.isEmpty())
        return;
    // A selection of some other kind hides the panel.
    setVisible(sel.isTones());
}
