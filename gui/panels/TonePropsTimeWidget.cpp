/*
 * Shows begin and duration of the marked tones and turns typed expressions into edits of the
 * document. One panel holds two containers, and updateGui shows the one that fits the view's
 * quantised setting, then fills the fields from the ranges found by TonePropsRanges. Return in a
 * field runs its slot, which calls enter with the matching Field value; enter passes the text to
 * the document's edits, gives the selection back to the view or reports a refusal, and finishes
 * with updateGui so that the fields show the document again. The duration buttons bypass this path
 * and trigger actions of the edit manager.
 */
#include "panels/TonePropsTimeWidget.h"

#include "bars/HelpField.h"
#include "buttons/ActionToolButton.h"
#include "document/RecogDoc.h"
#include "edit/RecogEdits.h"
#include "edit/RecogSel.h"
#include "managers/EditManager.h"
#include "panels/TonePropsTools.h"
#include "shell/Gui.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QVBoxLayout>

// Holds the widgets of both modes at once: wiUnquant with the two fields in seconds and wiQuant
// with the rhythmic duration and its buttons. Grouping them under one parent each lets updateGui
// switch modes with two setVisible calls. The pointers own nothing; the Qt parents do.
struct TonePropsTimeWidget::Form
{
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* wiUnquant = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* label = nullptr;
    QLineEdit* edBeginUnquant = nullptr;
    QLabel* label_3 = nullptr;
    HelpField* hfUnquant = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* edDurUnquant = nullptr;
    QLabel* label_4 = nullptr;
    QWidget* wiQuant = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLineEdit* edDurQuant = nullptr;
    VezEdaviv::ActionToolButton* buMakeHalf = nullptr;
    VezEdaviv::ActionToolButton* buMakeDouble = nullptr;
    HelpField* hfDurQuant = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    VezEdaviv::ActionToolButton* buDur32 = nullptr;
    VezEdaviv::ActionToolButton* buDur16 = nullptr;
    VezEdaviv::ActionToolButton* buDur8 = nullptr;
    VezEdaviv::ActionToolButton* buDur4 = nullptr;
    VezEdaviv::ActionToolButton* buDur2 = nullptr;
    VezEdaviv::ActionToolButton* buDur1 = nullptr;
    VezEdaviv::ActionToolButton* buDot = nullptr;
    VezEdaviv::ActionToolButton* buTriplet = nullptr;

    static VezEdaviv::ActionToolButton* button(QWidget* parent, const char* name)
    {
        auto* b = new VezEdaviv::ActionToolButton(parent);
        b->setObjectName(QLatin1String(name));
        return b;
    }
    static QLabel* newLabel(QWidget* parent, const char* name)
    {
        auto* l = new QLabel(parent);
        l->setObjectName(QLatin1String(name));
        return l;
    }
    static QLineEdit* edit(QWidget* parent, const char* name)
    {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        return e;
    }

    void setupUi(QWidget* form)
    {
        form->resize(242, 131);
        verticalLayout_2 = new QVBoxLayout(form);
        verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
        // The outer layout adds neither spacing nor margins, as the layouts inside the two
        // containers bring their own. Otherwise the visible container would be inset twice.
        verticalLayout_2->setSpacing(0);
        verticalLayout_2->setContentsMargins(0, 0, 0, 0);

        wiUnquant = new QWidget(form);
        wiUnquant->setObjectName(QStringLiteral("wiUnquant"));
        gridLayout = new QGridLayout(wiUnquant);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        label = newLabel(wiUnquant, "label");
        edBeginUnquant = edit(wiUnquant, "edBeginUnquant");
        label_3 = newLabel(wiUnquant, "label_3");
        hfUnquant = new HelpField(wiUnquant, false);
        hfUnquant->setObjectName(QStringLiteral("hfUnquant"));
        hfUnquant->setMinimumSize(16, 16);
        label_2 = newLabel(wiUnquant, "label_2");
        edDurUnquant = edit(wiUnquant, "edDurUnquant");
        label_4 = newLabel(wiUnquant, "label_4");
        gridLayout->addWidget(label, 0, 0);
        gridLayout->addWidget(edBeginUnquant, 0, 1);
        gridLayout->addWidget(label_3, 0, 2);
        // The stretch sits in column 3, between the unit labels and the help field, so the fields
        // stay beside their labels when the panel gets wider.
        gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
        gridLayout->addWidget(hfUnquant, 0, 4);
        gridLayout->addWidget(label_2, 1, 0);
        gridLayout->addWidget(edDurUnquant, 1, 1);
        gridLayout->addWidget(label_4, 1, 2);
        verticalLayout_2->addWidget(wiUnquant);

        wiQuant = new QWidget(form);
        wiQuant->setObjectName(QStringLiteral("wiQuant"));
        verticalLayout = new QVBoxLayout(wiQuant);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        horizontalLayout_2 = new QHBoxLayout;
        horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
        horizontalLayout_2->setSpacing(0);
        edDurQuant = edit(wiQuant, "edDurQuant");
        horizontalLayout_2->addWidget(edDurQuant);
        horizontalLayout_2->addItem(new QSpacerItem(5, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        buMakeHalf = button(wiQuant, "buMakeHalf");
        buMakeDouble = button(wiQuant, "buMakeDouble");
        horizontalLayout_2->addWidget(buMakeHalf);
        horizontalLayout_2->addWidget(buMakeDouble);
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        hfDurQuant = new HelpField(wiQuant, false);
        hfDurQuant->setObjectName(QStringLiteral("hfDurQuant"));
        hfDurQuant->setMinimumSize(16, 16);
        horizontalLayout_2->addWidget(hfDurQuant);
        verticalLayout->addLayout(horizontalLayout_2);
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(0);
        buDur32 = button(wiQuant, "buDur32");
        buDur16 = button(wiQuant, "buDur16");
        buDur8 = button(wiQuant, "buDur8");
        buDur4 = button(wiQuant, "buDur4");
        buDur2 = button(wiQuant, "buDur2");
        buDur1 = button(wiQuant, "buDur1");
        // The order in this list is the order on screen, from the shortest value to the longest.
        for (QWidget* b : { buDur32, buDur16, buDur8, buDur4, buDur2, buDur1 })
            horizontalLayout->addWidget(b);
        horizontalLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
        buDot = button(wiQuant, "buDot");
        buTriplet = button(wiQuant, "buTriplet");
        horizontalLayout->addWidget(buDot);
        horizontalLayout->addWidget(buTriplet);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        verticalLayout->addLayout(horizontalLayout);
        verticalLayout_2->addWidget(wiQuant);

        // One chain runs through both containers. Qt passes over hidden and disabled widgets when
        // Tab is pressed, so the same chain serves either mode: with wiUnquant hidden, focus
        // starts at edDurQuant. A new field has to be linked in between its neighbours here.
        QWidget::setTabOrder(edBeginUnquant, edDurUnquant);
        QWidget::setTabOrder(edDurUnquant, edDurQuant);
        QWidget::setTabOrder(edDurQuant, buMakeHalf);
        QWidget::setTabOrder(buMakeHalf, buMakeDouble);
        QWidget::setTabOrder(buMakeDouble, buDur32);
        QWidget::setTabOrder(buDur32, buDur16);
        QWidget::setTabOrder(buDur16, buDur8);
        QWidget::setTabOrder(buDur8, buDur4);
        QWidget::setTabOrder(buDur4, buDur2);
        QWidget::setTabOrder(buDur2, buDur1);
        QWidget::setTabOrder(buDur1, buDot);
        QWidget::setTabOrder(buDot, buTriplet);
        retranslateUi(form);
    }
    void retranslateUi(QWidget* form)
    {
        // Uses the class name as context, the same one tr() uses in the constructor, because Form
        // itself is no QObject.
        const auto tr = [](const char* s) { return QCoreApplication::translate("TonePropsTimeWidget", s); };
        form->setWindowTitle(tr("Form"));
        label->setText(tr("Beginn:"));
        label_3->setText(tr("s"));
        label_2->setText(tr("Dauer:"));
        label_4->setText(tr("s"));
        buMakeHalf->setText(tr("<"));
        buMakeDouble->setText(tr(">"));
        buDur32->setText(tr("32"));
        buDur16->setText(tr("16"));
        buDur8->setText(tr("8"));
        buDur4->setText(tr("4"));
        buDur2->setText(tr("2"));
        buDur1->setText(tr("1"));
        buDot->setText(tr("."));
        buTriplet->setText(tr("tr"));
    }
};

TonePropsTimeWidget::TonePropsTimeWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    setObjectName(QStringLiteral("TonePropsTimeWidget"));
    m_form->setupUi(this);
    setExpanded(true);

    Gui* gui = Gui::instance();
    // Without a Gui or an edit manager the buttons stay unbound, while the fields below are still
    // set up and connected.
    if (EditManager* edit = gui ? gui->editManager() : nullptr) {
        // The ids from ActToneDur1 on are taken as consecutive, one step for each halving of the
        // note value: button 8 is 2 to the power of 3 and so gets ActToneDur1 + 3, button 16 gets
        // + 4. Inserting or reordering ids in that part of the EditManager enum would bind buttons
        // to the wrong action without a compile error.
        const std::pair<VezEdaviv::ActionToolButton*, int> bound[] = {
            { m_form->buDur1, EditManager::ActToneDur1 },
            { m_form->buDur2, EditManager::ActToneDur1 + 1 },
            { m_form->buDur4, EditManager::ActToneDur1 + 2 },
            { m_form->buDur8, EditManager::ActToneDur1 + 3 },
            { m_form->buDur16, EditManager::ActToneDur1 + 4 },
            { m_form->buDur32, EditManager::ActToneDur32 },
            { m_form->buDot, EditManager::ActToneDot },
            { m_form->buTriplet, EditManager::ActToneTriplet },
            { m_form->buMakeHalf, EditManager::ActToneMakeHalf },
            { m_form->buMakeDouble, EditManager::ActToneMakeDouble },
        };
        for (const auto& b : bound)
            b.first->setAction(edit->action(b.second));
    }
    // Searches the existing children, so it must come after setupUi.
    tonePropsDropAmpersands(this);

    m_form->hfUnquant->setHelpText(
        tr("<p>Sie können in den Feldern <b>beliebige Rechenausdrücke</b> eingeben, z.B. '1.8 + 2.7'.</p>"
           "<p>Für <b>relative Änderungen</b> schreiben Sie: 'x + 1.2', 'x * 0.5' usw.</p>"
           "<p><a href='help:///inputNumeric'>Details</a></p>"));
    m_form->hfDurQuant->setHelpText(
        tr("<p>Sie können hier <b>beliebige Rechenausdrücke</b> eingeben, z.B. '1 + 1/8'.</p>"
           "<p>Für <b>relative Änderungen</b> schreiben Sie: 'x + 1/4', 'x * 0.5' usw.</p>"
           "<p><a href='help:///inputNumeric'>Details</a></p>"));

    // Caps a field at a share of its preferred width; a hint of 125 pixels with factor 0.8 gives
    // at most 100. Only the maximum is set, so a layout may still make the field narrower.
    const auto limitWidth = [](QLineEdit* ed, double factor) {
        ed->setMaximumWidth(qRound(ed->sizeHint().width() * factor));
    };
    limitWidth(m_form->edBeginUnquant, 0.8);
    limitWidth(m_form->edDurUnquant, 0.8);
    limitWidth(m_form->edDurQuant, 0.6);

    // Connected to returnPressed and not to editingFinished, so merely leaving a field applies
    // nothing. What was typed stays uncommitted until Return is pressed, and the next updateGui
    // that fills the fields overwrites it.
    connect(m_form->edBeginUnquant, &QLineEdit::returnPressed, this, &TonePropsTimeWidget::on_edBeginUnquant);
    connect(m_form->edDurUnquant, &QLineEdit::returnPressed, this, &TonePropsTimeWidget::on_edDurUnquant);
    connect(m_form->edDurQuant, &QLineEdit::returnPressed, this, &TonePropsTimeWidget::on_edDurQuant);
    // Starts without a view: both pointers become null and the call returns before it touches
    // visibility or fields.
    updateGui(nullptr, 0);
}

TonePropsTimeWidget::~TonePropsTimeWidget() = default;

// Brings the panel in line with the view's selection and settings. The change mask is not read, so
// each call with marked tones refreshes title, mode, enabled state and texts alike.
void TonePropsTimeWidget::updateGui(RecogView* view, int)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    const RecogSel sel = view ? view->selection() : RecogSel();
    // With nothing marked the panel keeps its last visibility and texts. The pointers have already
    // been renewed, so enter works on the current view in any case.
    if (!view || !m_doc || sel.isEmpty())
        return;
    if (!sel.isTones()) {
        hide();
        return;
    }
    show();

    const bool q = view->soundSettings().quantised;
    setTitle(q ? tr("Dauer") : tr("Beginn und Dauer"));
    setTitleToolTip(q ? tr("Dauer der markierten Töne") : tr("Beginn und Dauer der markierten Töne"));
    m_form->wiUnquant->setVisible(!q);
    m_form->wiQuant->setVisible(q);
    const bool canEdit = view->canEdit();
    // A field is enabled only in its own mode and only if the view allows editing; the field of
    // the hidden container is thus disabled as well.
    m_form->edBeginUnquant->setEnabled(canEdit && !q);
    m_form->edDurUnquant->setEnabled(canEdit && !q);
    m_form->edDurQuant->setEnabled(canEdit && q);

    const TonePropsRanges r = TonePropsRanges::of(sel, *m_doc);
    // No marked tone was found in the document. The zeros in r are then mere defaults and must not
    // be shown as values.
    if (!r.any)
        return;
    // Formats two sample counts as seconds with two decimals. Equality is tested on the unrounded
    // times, so 1.201 and 1.204 appear as "[1.20 .. 1.20]": the brackets still tell that the tones
    // differ. Lengths go through the same conversion as positions, which relies on sample 0 lying
    // at time 0.
    const auto range = [this](int a, int b) {
        const double ta = m_doc->sampleToTime(a);
        const double tb = m_doc->sampleToTime(b);
        return tonePropsRangeText(QString::number(ta, 'f', 2), QString::number(tb, 'f', 2), ta == tb);
    };
    m_form->edBeginUnquant->setText(range(r.minBegin, r.maxBegin));
    m_form->edDurUnquant->setText(range(r.minLength, r.maxLength));
    // The rhythmic durations are compared as fractions, not as texts or rounded numbers.
    m_form->edDurQuant->setText(tonePropsRangeText(r.minDurQuant.toString(true), r.maxDurQuant.toString(true),
                                                   r.minDurQuant == r.maxDurQuant));
}

void TonePropsTimeWidget::on_edBeginUnquant()
{
    enter(FieldBegin);
}

void TonePropsTimeWidget::on_edDurUnquant()
{
    enter(FieldDur);
}

void TonePropsTimeWidget::on_edDurQuant()
{
    enter(FieldDurQuant);
}

// Common path of the three fields. The text is copied before anything changes, because the closing
// updateGui replaces the content of the field and the message box has to quote what was typed.
void TonePropsTimeWidget::enter(Field field)
{
    // Nothing may be edited while an object is being tracked. The QPointers turn null when the
    // view or the document is destroyed, so a late Return ends here too.
    if (ObjManagerInst::isTracking() || !m_view || !m_doc)
        return;
    QLineEdit* ed = field == FieldBegin ? m_form->edBeginUnquant
        : field == FieldDur             ? m_form->edDurUnquant
                                        : m_form->edDurQuant;
    const QString t = ed->text();
    // Return on an untouched range such as "[0.50 .. 1.25]" would otherwise be taken as an
    // expression and end in the error box.
    if (tonePropsIsRangeText(t))
        return;
    const bool s = m_view->toneEditSettings().syncQuant;
    // A local copy that goes to the edit first and to setSelection afterwards, so both work with
    // the same object.
    RecogSel sel = m_view->selection();
    RecogEdits* edits = m_doc->edits();
    bool ok = false;
    QString title;
    switch (field) {
    case FieldBegin:
        // Begin and duration share one call, begin first. The null QString stands in the place of
        // the value that was not typed; the case below swaps the two.
        ok = edits->setToneTimesExpr(sel, t, QString(), s, m_view->viewSettings().raster);
        title = tr("Tonbeginn");
        break;
    case FieldDur:
        ok = edits->setToneTimesExpr(sel, QString(), t, s, m_view->viewSettings().raster);
        title = tr("Tondauer");
        break;
    case FieldDurQuant:
        // The rhythmic duration has an edit of its own, which takes no raster.
        ok = edits->setToneDurationExpr(sel, t, s);
        title = tr("Tondauer");
        break;
    }
    if (ok)
        m_view->setSelection(sel, true, RecogView::SelDefault);
    else
        tonePropsShowInvalid(this, title, tr("Ungültige Eingabe:") + QLatin1Char(' ') + t);
    // Runs after success and refusal alike, so a refused text gives way to the document's values.
    // The message box spins an event loop in which the view may vanish; m_view is then null and
    // updateGui returns early. The mask -1 has all bits set.
    updateGui(m_view, -1);
}
