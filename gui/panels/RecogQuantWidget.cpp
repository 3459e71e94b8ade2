/*
 * Builds the quantisation panel and links its two controls to different targets: the switch writes
 * the view's sound settings, while the quantisation controls file an operation with the document's
 * editor. updateGui binds the panel to a view and copies the current state into the controls with
 * their signals blocked, so a refresh is not taken for an edit. User edits travel the other way
 * through the two slots. Both slots rely on the pointers that updateGui stored and do nothing
 * without a view or while ObjManagerInst reports tracking.
 */
#include "panels/RecogQuantWidget.h"

#include "bars/HelpField.h"
#include "buttons/Switch.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpSettings.h"
#include "panels/QuantWidget.h"
#include "panels/RecogPanelBinding.h"
#include "views/ObjManagerInst.h"
#include "views/RecogView.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

RecogQuantWidget::RecogQuantWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
{
    setupUi();
    connect(m_form.wiQuant, &QuantWidget::si_quantChanged, this, &RecogQuantWidget::on_quantChanged);
    connect(m_form.chkActive, &QAbstractButton::toggled, this, &RecogQuantWidget::on_quantActive);
    setTitle(tr("Quantisierung"));
    setTitleToolTip(tr("Abbildung der Tonlängen auf Rhythmuswerte"));
    // The panel starts collapsed and hidden; updateGui shows it once a suitable view is bound.
    setExpanded(false);
    hide();
}

RecogQuantWidget::~RecogQuantWidget() = default;

void RecogQuantWidget::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("RecogQuantWidget"));
    resize(115, 77);
    Form& f = m_form;
    f.verticalLayout = new QVBoxLayout(this);
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    f.horizontalLayout = new QHBoxLayout();
    f.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    f.chkActive = new VezEdaviv::Switch(this);
    f.chkActive->setObjectName(QStringLiteral("chkActive"));
    f.horizontalLayout->addWidget(f.chkActive);
    f.horizontalLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.hfInfo = new HelpField(this);
    f.hfInfo->setObjectName(QStringLiteral("hfInfo"));
    f.hfInfo->setMinimumSize(16, 16);
    f.horizontalLayout->addWidget(f.hfInfo);
    f.verticalLayout->addLayout(f.horizontalLayout);
    f.horizontalLayout_2 = new QHBoxLayout();
    f.horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    f.horizontalLayout_2->addItem(new QSpacerItem(15, 1, QSizePolicy::Fixed, QSizePolicy::Minimum));
    f.wiQuant = new QuantWidget(this);
    f.wiQuant->setObjectName(QStringLiteral("wiQuant"));
    f.wiQuant->setMinimumSize(32, 32);
    f.horizontalLayout_2->addWidget(f.wiQuant);
    f.horizontalLayout_2->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.verticalLayout->addLayout(f.horizontalLayout_2);
    retranslateUi();
}

void RecogQuantWidget::retranslateUi()
{
    setWindowTitle(tr("Form"));
    m_form.chkActive->setText(tr("Aktiv"));
    m_form.hfInfo->setHelpText(
        tr("<p>Unter <b>Quantisierung</b> versteht man die Abbildung der Tongrenzen auf ein zeitliches Raster, um sie "
           "als Rhythmus im Notenbild notieren zu können.</p><p>Die Einstellungen sind ein <b>Kompromiss</b> aus "
           "Detailnähe zum Original und Lesbarkeit im Notenbild.</p><p>Indem Sie die Quantisierung <b>(vorübergehend) "
           "ausschalten</b>, können Sie die originalen unquantisierten Töne (Tonkästchen) sehen, hören und "
           "bearbeiten.</p><p><a href='help:///recogQuant'>Details</a></p>"));
}

void RecogQuantWidget::updateGui(RecogView* view, int)
{
    if (!bindRecogPanel(this, view, m_view, m_doc))
        return;
    {
        // Without the blocker a refresh that flips the switch would run on_quantActive and write
        // the settings straight back to the view.
        const QSignalBlocker block(m_form.chkActive);
        m_form.chkActive->setChecked(view->soundSettings().quantised);
    }
    const QSignalBlocker block(m_form.wiQuant);
    m_form.wiQuant->setQuant(m_doc->result().quant);
}

void RecogQuantWidget::on_quantActive(bool bActive)
{
    if (!m_view || ObjManagerInst::isTracking())
        return;
    // Works on a copy and replaces one field, so the view's other sound settings are kept.
    SoundSettings settings = m_view->soundSettings();
    settings.quantised = bActive;
    m_view->setSoundSettings(settings);
}

void RecogQuantWidget::on_quantChanged(const CQuantSettings& quant)
{
    if (!m_view || !m_doc || !m_doc->editor() || ObjManagerInst::isTracking())
        return;
    // A value equal to the document's files nothing and starts no new
    // recognition run.
    if (quant == m_doc->result().quant)
        return;
    // The local selection goes to the operation and, by address, to execOp; whatever that call
    // leaves in it becomes the view's selection below.
    RecogSel sel = m_view->selection();
    auto* op = new RecogOpQuantDrag(m_doc, sel);
    // setNew reports whether the operation changed something, and execOp is told so.
    const bool changed = op->setNew(quant);
    m_doc->editor()->execOp(op, tr("Quantisierung"), changed, &sel);
    m_view->setSelection(sel, true, 127);
}
