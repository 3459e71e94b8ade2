/*
 * Mirrors the edit manager's two marker type actions in a pair of radio buttons and offers its
 * delete action on a push button. State comes in through updateGui, which copies the checked state
 * of the actions to the buttons; a user's click goes out through the two slots, which trigger the
 * matching action. The panel stores no marker type of its own, so the actions have to be up to
 * date before updateGui is called.
 */
#include "panels/BeatMarkerPropsWidget.h"

#include "bars/HelpField.h"
#include "buttons/ActionPushButton.h"
#include "managers/EditManager.h"
#include "managers/IconManager.h"
#include "shell/Gui.h"
#include "tools/GuiTools.h"
#include "document/RecogDoc.h"
#include "views/RecogView.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Gives null while there is no Gui instance or it has no edit manager, so callers must test the
// result before asking for an action.
EditManager* beatMarkerPropsEdit()
{
    Gui* gui = Gui::instance();
    return gui ? gui->editManager() : nullptr;
}

// Falls back to an empty icon without a Gui or icon manager; the radio button then shows its text
// alone.
QIcon beatMarkerPropsIcon(const QString& name)
{
    Gui* gui = Gui::instance();
    IconManager* icons = gui ? gui->iconManager() : nullptr;
    return icons ? icons->icon(name) : QIcon();
}

} // namespace

// Bare pointers are enough here: the widgets are children of the panel, so Qt deletes them with it
// and Form owns nothing.
struct BeatMarkerPropsWidget::Form
{
    QLabel* label = nullptr;
    QRadioButton* rbTypeBar = nullptr;
    QRadioButton* rbTypeBeat = nullptr;
    HelpField* hfTypeBeat = nullptr;
    VezEdaviv::ActionPushButton* buDelete = nullptr;

    void setupUi(QWidget* w)
    {
        w->setObjectName(QStringLiteral("BeatMarkerPropsWidget"));
        w->setWindowTitle(BeatMarkerPropsWidget::tr("Form"));
        w->resize(176, 121);
        auto* column = new QVBoxLayout(w);
        label = new QLabel(BeatMarkerPropsWidget::tr("Marke legt fest:"), w);
        label->setObjectName(QStringLiteral("label"));
        column->addWidget(label);
        auto* grid = new QGridLayout;
        // The fixed 15 pixel item in column 0 indents both radio buttons below the caption. The
        // expanding item in column 3 takes up the spare width, which keeps the help field close to
        // its button.
        grid->addItem(new QSpacerItem(15, 10, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 0);
        rbTypeBar = new QRadioButton(BeatMarkerPropsWidget::tr("Taktstrich"), w);
        rbTypeBar->setObjectName(QStringLiteral("rbTypeBar"));
        grid->addWidget(rbTypeBar, 0, 1);
        rbTypeBeat = new QRadioButton(BeatMarkerPropsWidget::tr("Beliebigen Schlag"), w);
        rbTypeBeat->setObjectName(QStringLiteral("rbTypeBeat"));
        grid->addWidget(rbTypeBeat, 1, 1);
        hfTypeBeat = new HelpField(w);
        hfTypeBeat->setObjectName(QStringLiteral("hfTypeBeat"));
        hfTypeBeat->setMinimumSize(16, 16);
        grid->addWidget(hfTypeBeat, 1, 2);
        grid->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
        column->addLayout(grid);
        column->addItem(new QSpacerItem(10, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));
        auto* row = new QHBoxLayout;
        buDelete = new VezEdaviv::ActionPushButton(w);
        buDelete->setObjectName(QStringLiteral("buDelete"));
        buDelete->setText(QStringLiteral("<Delete>"));
        row->addWidget(buDelete);
        row->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        column->addLayout(row);
        QWidget::setTabOrder(rbTypeBar, rbTypeBeat);
        QWidget::setTabOrder(rbTypeBeat, buDelete);
    }
};

BeatMarkerPropsWidget::BeatMarkerPropsWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    // Has to run first, because the lines below write to widgets that are null until the form is
    // built.
    m_form->setupUi(this);
    setTitle(tr("Eigenschaften"));
    setExpanded(true);
    setTitleToolTip(tr("Eigenschafen der markierten Schlagmarke(n)"));
    m_form->rbTypeBar->setIcon(beatMarkerPropsIcon(QStringLiteral("beatMarkerBar")));
    m_form->rbTypeBeat->setIcon(beatMarkerPropsIcon(QStringLiteral("beatMarkerBeat")));
    m_form->hfTypeBeat->setHelpText(tr("<p>Kann auch ein Taktstrich sein</p>"));
    // Without an edit manager the button stays without an action and a click on it deletes
    // nothing.
    if (EditManager* edit = beatMarkerPropsEdit())
        m_form->buDelete->setAction(edit->action(EditManager::ActDelete));
    m_form->buDelete->setKeepAmpersand(false);
    // Connected to clicked and not to toggled: Qt emits clicked for user input but not for
    // setChecked, so updating the buttons from updateGui cannot trigger an edit.
    connect(m_form->rbTypeBar, &QAbstractButton::clicked, this, &BeatMarkerPropsWidget::on_rbTypeBar);
    connect(m_form->rbTypeBeat, &QAbstractButton::clicked, this, &BeatMarkerPropsWidget::on_rbTypeBeat);
}

// Defined here, where Form is a complete type, as unique_ptr needs that to delete it.
BeatMarkerPropsWidget::~BeatMarkerPropsWidget() = default;

QRadioButton* BeatMarkerPropsWidget::typeBarButton() const
{
    return m_form->rbTypeBar;
}

QRadioButton* BeatMarkerPropsWidget::typeBeatButton() const
{
    return m_form->rbTypeBeat;
}

VezEdaviv::ActionPushButton* BeatMarkerPropsWidget::deleteButton() const
{
    return m_form->buDelete;
}

void BeatMarkerPropsWidget::updateGui(RecogView* view, int)
{
    if (!view) {
        m_doc = nullptr;
        m_view = nullptr;
        return;
    }
    m_view = view;
    m_doc = view->recogDoc();
    const RecogSel sel = view->selection();
    // Tested before isBeats so that an empty selection leaves the method early and does not reach
    // the hide below.
    if (sel.isEmpty())
        return;
    if (!sel.isBeats()) {
        hide();
        return;
    }
    show();
    EditManager* edit = beatMarkerPropsEdit();
    // Null actions count as unchecked. With the bar action checked and the beat action not, the
    // two calls below receive true and false.
    QAction* bar = edit ? edit->action(EditManager::ActBeatMarkerBar) : nullptr;
    QAction* beat = edit ? edit->action(EditManager::ActBeatMarkerBeat) : nullptr;
    setCheckedSilent(m_form->rbTypeBar, bar && bar->isChecked());
    setCheckedSilent(m_form->rbTypeBeat, beat && beat->isChecked());
}

// By the time this runs the click has already checked the radio button; the markers themselves
// change through the action, and a disabled action is left alone.
void BeatMarkerPropsWidget::on_rbTypeBar()
{
    if (EditManager* edit = beatMarkerPropsEdit())
        triggerIfEnabled(edit->action(EditManager::ActBeatMarkerBar));
}

void BeatMarkerPropsWidget::on_rbTypeBeat()
{
    if (EditManager* edit = beatMarkerPropsEdit())
        triggerIfEnabled(edit->action(EditManager::ActBeatMarkerBeat));
}
