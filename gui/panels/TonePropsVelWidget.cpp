/*
 * Shows the velocity of the marked tones in a single field and applies what is typed there.
 * updateGui reads the range from the document and writes it into the field; Return leads to
 * on_edVel, which passes the text to the document's edits, then either hands the selection back to
 * the view or shows an error, and calls updateGui again. View and document are held as QPointers,
 * renewed by each updateGui, and on_edVel does nothing while either is null.
 */
#include "panels/TonePropsVelWidget.h"

#include "bars/HelpField.h"
#include "document/RecogDoc.h"
#include "edit/RecogEdits.h"
#include "edit/RecogSel.h"
#include "panels/TonePropsTools.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpacerItem>
#include <QVBoxLayout>

struct TonePropsVelWidget::Form
{
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLineEdit* edVel = nullptr;
    HelpField* hfVel = nullptr;

    void setupUi(QWidget* form)
    {
        form->resize(191, 40);
        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        horizontalLayout = new QHBoxLayout;
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        edVel = new QLineEdit(form);
        edVel->setObjectName(QStringLiteral("edVel"));
        horizontalLayout->addWidget(edVel);
        horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        hfVel = new HelpField(form, false);
        hfVel->setObjectName(QStringLiteral("hfVel"));
        hfVel->setMinimumSize(16, 16);
        horizontalLayout->addWidget(hfVel);
        verticalLayout->addLayout(horizontalLayout);
        retranslateUi(form);
    }
    void retranslateUi(QWidget* form)
    {
        form->setWindowTitle(QCoreApplication::translate("TonePropsVelWidget", "Form"));
    }
};

TonePropsVelWidget::TonePropsVelWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
    , m_form(std::make_unique<Form>())
{
    setObjectName(QStringLiteral("TonePropsVelWidget"));
    m_form->setupUi(this);
    setTitle(tr("Anschlag"));
    setTitleToolTip(tr("Anschlag (Lautstärke) der markierten Töne"));
    setExpanded(false);
    // A velocity needs few digits, so the field may grow to 60 percent of its preferred width at
    // most.
    m_form->edVel->setMaximumWidth(qRound(m_form->edVel->sizeHint().width() * 0.6));
    m_form->hfVel->setHelpText(
        tr("<p>Anschlag (\"Lautstärke\") im Bereich 1 .. 127.<p>"
           "<p>Sie können hier <b>beliebige Rechenausdrücke</b> eingeben, z.B. '100 + 20'.</p>"
           "<p>Für <b>relative Änderungen</b> schreiben Sie: 'x + 10', 'x * 0.5' usw.</p>"
           "<p><a href='help:///inputNumeric'>Details</a></p>"
           "<p>Hinweis: In der <b>Vorspielleiste</b> können Sie einstellen, ob Sie den hier festgelegten Anschlag "
           "hören möchten, oder alle Töne gleich laut.</p>"
           "<p>Der Anschlag wirkt auch auf Wunsch beim <b>MIDI-Export</b>.</p>"
           "<p><a href='help:///velocity'>Details</a></p>"));
    // Only Return commits; moving the focus away leaves the document as it is.
    connect(m_form->edVel, &QLineEdit::returnPressed, this, &TonePropsVelWidget::on_edVel);
    updateGui(nullptr, 0);
}

TonePropsVelWidget::~TonePropsVelWidget() = default;

void TonePropsVelWidget::updateGui(RecogView* view, int)
{
    m_view = view;
    m_doc = view ? view->recogDoc() : nullptr;
    const RecogSel sel = view ? view->selection() : RecogSel();
    // Keeps the panel as it was when nothing is marked; only a selection of another kind hides it.
    if (!view || !m_doc || sel.isEmpty())
        return;
    if (!sel.isTones()) {
        hide();
        return;
    }
    show();
    m_form->edVel->setEnabled(view->canEdit());
    const TonePropsRanges r = TonePropsRanges::of(sel, *m_doc);
    // Tones at 64 and 100 give "[64 .. 100]", tones all at 90 give "90". If no marked tone exists
    // in the document, the old text stays, as the zeros in r are no velocities.
    if (r.any)
        m_form->edVel->setText(tonePropsRangeText(QString::number(r.minVelocity), QString::number(r.maxVelocity),
                                                   r.minVelocity == r.maxVelocity));
}

void TonePropsVelWidget::on_edVel()
{
    if (ObjManagerInst::isTracking() || !m_view || !m_doc)
        return;
    const QString t = m_form->edVel->text();
    // A range display left as it is would not be a valid expression, so Return on it is ignored
    // and raises no error.
    if (tonePropsIsRangeText(t))
        return;
    RecogSel sel = m_view->selection();
    if (m_doc->edits()->setToneVelocityExpr(sel, t))
        m_view->setSelection(sel, true, RecogView::SelDefault);
    else
        tonePropsShowInvalid(this, tr("Tonanschlag"), tr("Ungültige Eingabe:") + QLatin1Char(' ') + t);
    // Also replaces a refused text with the document's velocities. If the view was destroyed while
    // the message box was open, m_view is null and the call returns early.
    updateGui(m_view, -1);
}
