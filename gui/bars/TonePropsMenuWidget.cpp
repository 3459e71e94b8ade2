/*
 * Builds a row of duration buttons and ties each to an action of the edit manager. The constructor
 * first creates the widgets through setupUi, then binds them, as the binding table reads the
 * pointers that setupUi stores in the form.
 */
#include "bars/TonePropsMenuWidget.h"

#include "buttons/ActionToolButton.h"
#include "managers/EditManager.h"
#include "shell/Gui.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <utility>

// Holds plain pointers and owns nothing; the widget is the parent of the buttons and layouts and
// deletes them.
struct TonePropsMenuWidget::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    VezEdaviv::ActionToolButton* buDur32 = nullptr;
    VezEdaviv::ActionToolButton* buDur16 = nullptr;
    VezEdaviv::ActionToolButton* buDur8 = nullptr;
    VezEdaviv::ActionToolButton* buDur4 = nullptr;
    VezEdaviv::ActionToolButton* buDur2 = nullptr;
    VezEdaviv::ActionToolButton* buDur1 = nullptr;
    VezEdaviv::ActionToolButton* buDot = nullptr;
    VezEdaviv::ActionToolButton* buTriplet = nullptr;
};

TonePropsMenuWidget::TonePropsMenuWidget(QWidget* parent)
    : VezEdaviv::PopupWidget(parent)
    , m_form(std::make_unique<Form>())
{
    setupUi();
    Form& f = *m_form;
    Gui* gui = Gui::instance();
    // With no Gui or edit manager the popup still comes up, with the fixed texts from setupUi and
    // no actions behind the buttons.
    if (EditManager* edit = gui ? gui->editManager() : nullptr) {
        // The ids from ActToneDur1 on must be consecutive, each step halving the duration: +0 is
        // the whole note, +2 the quarter, +4 the sixteenth. The thirty-second is bound by its own
        // id.
        const std::pair<VezEdaviv::ActionToolButton*, int> bindings[] = {
            { f.buDur32, EditManager::ActToneDur32 },   { f.buDur16, EditManager::ActToneDur1 + 4 },
            { f.buDur8, EditManager::ActToneDur1 + 3 }, { f.buDur4, EditManager::ActToneDur1 + 2 },
            { f.buDur2, EditManager::ActToneDur1 + 1 }, { f.buDur1, EditManager::ActToneDur1 },
            { f.buDot, EditManager::ActToneDot },       { f.buTriplet, EditManager::ActToneTriplet },
        };
        for (const auto& binding : bindings)
            binding.first->setAction(edit->action(binding.second));
    }
    // The search finds the buttons because setupUi creates them as children of this widget.
    for (VezEdaviv::ActionToolButton* button : findChildren<VezEdaviv::ActionToolButton*>())
        button->setKeepAmpersand(false);
}

// Defined here because the unique_ptr can delete a Form only where that type is complete.
TonePropsMenuWidget::~TonePropsMenuWidget() = default;

void TonePropsMenuWidget::setupUi()
{
    Form& f = *m_form;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("TonePropsMenuWidget"));
    setWindowTitle(tr("Form"));
    resize(196, 39);
    f.verticalLayout = new QVBoxLayout(this);
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    f.horizontalLayout = new QHBoxLayout;
    f.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    f.horizontalLayout->setSpacing(0);
    // Each call also appends the button to the row, so the order of the calls is the order from
    // left to right.
    const auto button = [this, &f](const char* name, const QString& text) {
        auto* b = new VezEdaviv::ActionToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        f.horizontalLayout->addWidget(b);
        return b;
    };
    f.buDur32 = button("buDur32", tr("32"));
    f.buDur16 = button("buDur16", tr("16"));
    f.buDur8 = button("buDur8", tr("8"));
    f.buDur4 = button("buDur4", tr("4"));
    f.buDur2 = button("buDur2", tr("2"));
    f.buDur1 = button("buDur1", tr("1"));
    // A fixed gap sets the dot and triplet buttons apart from the durations; the expanding spacer
    // at the end takes up spare width and keeps the buttons to the left.
    f.horizontalLayout->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    f.buDot = button("buDot", tr("."));
    f.buTriplet = button("buTriplet", tr("tr"));
    f.horizontalLayout->addItem(new QSpacerItem(2, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.verticalLayout->addLayout(f.horizontalLayout);
    setTabOrder(f.buDur32, f.buDur16);
    setTabOrder(f.buDur16, f.buDur8);
    setTabOrder(f.buDur8, f.buDur4);
    setTabOrder(f.buDur4, f.buDur2);
    setTabOrder(f.buDur2, f.buDur1);
    setTabOrder(f.buDur1, f.buDot);
    setTabOrder(f.buDot, f.buTriplet);
}
