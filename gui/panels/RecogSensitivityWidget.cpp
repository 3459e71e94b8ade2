/*
 * Edits the recognition parameters of the bound document through two sliders and a switch.
 * updateGui fills the controls from the document's result with signals blocked; a user's change
 * takes a copy of those parameters, alters one field and passes it to applyParams, which updates a
 * running operation in the editor. beginStep and endStep count nested requests, so a slider drag
 * and the value changes inside it share one operation and only the outermost endStep commits.
 * Which of the two volume thresholds the first slider edits is held in the panel itself, not in
 * the document.
 */
#include "panels/RecogSensitivityWidget.h"

#include "bars/HelpField.h"
#include "buttons/Switch.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpSettings.h"
#include "managers/IconManager.h"
#include "recog/RecogInstrPool.h"
#include "shell/Gui.h"
#include "slider/QSliderX.h"
#include "tools/GuiTools.h"
#include "views/RecogView.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Short ticks of width 1 and default colour at the given values; the centre
// tick of width 2 in black.
QVector<QSliderXTick> sensitivityTicks(int from, int to, int step, int centre)
{
    // From 0 to 200 in steps of 20 this gives 11 ticks, and the one at 100 is wide and black. The
    // centre tick appears only if the steps hit its value exactly.
    QVector<QSliderXTick> ticks;
    for (int v = from; v <= to; v += step) {
        QSliderXTick tick;
        tick.nValue = v;
        tick.bFullLength = false;
        tick.nWidth = v == centre ? 2 : 1;
        if (v == centre)
            tick.color = QColor(0, 0, 0, 255);
        ticks.append(tick);
    }
    return ticks;
}

// A slider row with a fixed indent: the slider above its two end labels.
QHBoxLayout* sliderRow(QWidget* parent, VezEdaviv::QSliderX*& slider, const char* sliderName, QLabel*& left,
                       const char* leftName, QLabel*& right, const char* rightName)
{
    // The slider and both labels are handed back through the reference parameters, which is how
    // setupUi fills its form members. Their texts are set by the caller.
    auto* row = new QHBoxLayout;
    row->addItem(new QSpacerItem(15, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    slider = new VezEdaviv::QSliderX(parent);
    slider->setObjectName(QLatin1String(sliderName));
    slider->setOrientation(Qt::Horizontal);
    slider->setTickPosition(QSlider::TicksBelow);
    column->addWidget(slider);
    auto* labels = new QHBoxLayout;
    left = new QLabel(parent);
    left->setObjectName(QLatin1String(leftName));
    left->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    right = new QLabel(parent);
    right->setObjectName(QLatin1String(rightName));
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labels->addWidget(left);
    labels->addStretch();
    labels->addWidget(right);
    column->addLayout(labels);
    row->addLayout(column);
    return row;
}

} // namespace

RecogSensitivityWidget::RecogSensitivityWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
{
    setupUi();
    // Ranges and scales are set before the signals are connected, so setting them up cannot reach
    // the slots that file edits.
    initVolThreshFSlider(m_form.slVolThreshF);
    initDetailsSlider(m_form.slSharpness);
    connect(m_form.buVolThreshF, &QToolButton::clicked, this, &RecogSensitivityWidget::on_buVolThreshF);
    connect(m_form.slVolThreshF, &VezEdaviv::QSliderX::si_value3Changed, this,
            &RecogSensitivityWidget::_on_slVolThreshF_value);
    connect(m_form.slVolThreshF, &QSlider::sliderPressed, this, &RecogSensitivityWidget::_on_slVolThreshF_pressed);
    connect(m_form.slVolThreshF, &QSlider::sliderReleased, this, &RecogSensitivityWidget::_on_slVolThreshF_released);
    connect(m_form.slSharpness, &VezEdaviv::QSliderX::si_value3Changed, this,
            &RecogSensitivityWidget::_on_slSharpness_value);
    connect(m_form.slSharpness, &QSlider::sliderPressed, this, &RecogSensitivityWidget::_on_slSharpness_pressed);
    connect(m_form.slSharpness, &QSlider::sliderReleased, this, &RecogSensitivityWidget::_on_slSharpness_released);
    connect(m_form.chkAnyTimbre, &QAbstractButton::toggled, this, &RecogSensitivityWidget::on_chkAnyTimbre);
    setTitle(tr("Empfindlichkeit"));
    setTitleToolTip(tr("Empfindlichkeit der Erkennung einstellen"));
    setExpanded(true);
    hide();
}

RecogSensitivityWidget::~RecogSensitivityWidget() = default;

void RecogSensitivityWidget::setupUi()
{
    setObjectName(QStringLiteral("RecogSensitivityWidget"));
    setWindowTitle(tr("Form"));
    resize(254, 223);
    Form& f = m_form;
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    // The XXX is a placeholder; updateGui writes the label for the chosen kind of threshold.
    f.lbVolThreshF = new QLabel(tr("<b>Lautstärkeschwelle (XXX):</b>"), this);
    f.lbVolThreshF->setObjectName(QStringLiteral("lbVolThreshF"));
    top->addWidget(f.lbVolThreshF);
    f.buVolThreshF = new QToolButton(this);
    f.buVolThreshF->setObjectName(QStringLiteral("buVolThreshF"));
    f.buVolThreshF->setText(QStringLiteral("..."));
    // The panel can be built without a Gui instance or icon manager; the button then keeps its
    // "..." text and has no icon.
    Gui* gui = Gui::instance();
    if (gui && gui->iconManager())
        f.buVolThreshF->setIcon(gui->iconManager()->icon(QStringLiteral("popupArrow-gray")));
    top->addWidget(f.buVolThreshF);
    top->addStretch();
    f.hfInfo = new HelpField(this);
    f.hfInfo->setObjectName(QStringLiteral("hfInfo"));
    f.hfInfo->setMinimumSize(16, 16);
    f.hfInfo->setHelpText(tr("<p>Diese Regler wirken nur auf <b>Ensemblestimmen</b> (nicht auf ganzheitliche "
                             "Begleitstimmen).</p>"));
    top->addWidget(f.hfInfo);
    layout->addLayout(top);

    layout->addLayout(sliderRow(this, f.slVolThreshF, "slVolThreshF", f.label_4, "label_4", f.label_5, "label_5"));
    f.label_4->setText(tr("weniger Töne"));
    f.label_5->setText(tr("mehr Töne"));

    auto* detailsRow = new QHBoxLayout;
    f.label = new QLabel(tr("<b>Details:</b>"), this);
    f.label->setObjectName(QStringLiteral("label"));
    detailsRow->addWidget(f.label);
    detailsRow->addStretch();
    layout->addLayout(detailsRow);

    layout->addLayout(sliderRow(this, f.slSharpness, "slSharpness", f.label_2, "label_2", f.label_3, "label_3"));
    f.label_2->setText(tr("nur grobe\nBewegungen"));
    f.label_3->setText(tr("jedes\nDetail"));

    // The switch and its help field sit in a widget of their own, so updateGui can hide the whole
    // row with one call.
    f.wiAnyTimbre = new QWidget(this);
    f.wiAnyTimbre->setObjectName(QStringLiteral("wiAnyTimbre"));
    auto* anyRow = new QHBoxLayout(f.wiAnyTimbre);
    anyRow->setContentsMargins(0, 5, 0, 0);
    f.chkAnyTimbre = new VezEdaviv::Switch(f.wiAnyTimbre);
    f.chkAnyTimbre->setObjectName(QStringLiteral("chkAnyTimbre"));
    f.chkAnyTimbre->setText(tr("Unbekannte Klangfarben erkennen"));
    anyRow->addWidget(f.chkAnyTimbre);
    anyRow->addStretch();
    f.hfAnyTimbre = new HelpField(f.wiAnyTimbre);
    f.hfAnyTimbre->setObjectName(QStringLiteral("hfAnyTimbre"));
    f.hfAnyTimbre->setMinimumSize(16, 16);
    anyRow->addWidget(f.hfAnyTimbre);
    layout->addWidget(f.wiAnyTimbre);

    setTabOrder(f.buVolThreshF, f.slVolThreshF);
    setTabOrder(f.slVolThreshF, f.slSharpness);
    setTabOrder(f.slSharpness, f.chkAnyTimbre);
}

// ------------------------------------------------------------ statics

void RecogSensitivityWidget::initVolThreshFSlider(VezEdaviv::QSliderX* slider)
{
    slider->setClickMode(1);
    slider->setRange(0, 200);
    // The ends are reciprocals, so on the logarithmic scale the middle position 100 stands for the
    // factor 1.
    slider->setLogRange(1.0 / 50.0, 50.0);
    slider->setTicks(sensitivityTicks(0, 200, 20, 100));
}

void RecogSensitivityWidget::initDetailsSlider(VezEdaviv::QSliderX* slider)
{
    slider->setClickMode(1);
    slider->setRange(0, 40);
    slider->setTicks(sensitivityTicks(0, 40, 10, 20));
}

bool RecogSensitivityWidget::hasSingingThreshold(const RecogDoc* doc)
{
    // A null document counts as having no singing threshold, so the functions below can pass
    // theirs on unchecked.
    return doc && doc->contentInfo().instrSet().hasSeparateVocals();
}

double& RecogSensitivityWidget::volThreshFRef(const RecogDoc* doc, bool showSinging, RecogParams& params)
{
    // Returns a reference into the caller's params, so the same choice serves for reading in
    // updateGui and for writing in the slider slot. A showSinging flag left over from another
    // document has no effect when this one has no separate threshold.
    return showSinging && hasSingingThreshold(doc) ? params.volThreshFSinging : params.volThreshF;
}

QString RecogSensitivityWidget::volThreshFLabel(const RecogDoc* doc, bool showSinging)
{
    if (!hasSingingThreshold(doc))
        return tr("Lautstärkeschwelle:");
    return showSinging ? tr("Lautstärkeschwelle (Gesang):") : tr("Lautstärkeschwelle (Instrumente):");
}

void RecogSensitivityWidget::execVolThreshFMenu(QWidget* anchor, bool& showSinging)
{
    QMenu menu(anchor);
    menu.setObjectName(QStringLiteral("volThreshFMenu"));
    QAction* instruments = menu.addAction(tr("Instrumente"));
    instruments->setCheckable(true);
    instruments->setChecked(!showSinging);
    QAction* singing = menu.addAction(tr("Gesang"));
    singing->setCheckable(true);
    singing->setChecked(showSinging);
    // A result that is neither action leaves showSinging as it was.
    QAction* chosen = execMenu(anchor, &menu);
    if (chosen == singing)
        showSinging = true;
    else if (chosen == instruments)
        showSinging = false;
}

// ------------------------------------------------------------ refresh

void RecogSensitivityWidget::updateGui(RecogView* view, int)
{
    // A view without a document is treated like no view: both pointers are cleared. In another
    // display mode the panel is hidden too, but stays bound.
    if (!view || !view->recogDoc()) {
        m_doc = nullptr;
        m_view = nullptr;
        hide();
        return;
    }
    m_view = view;
    m_doc = view->recogDoc();
    if (view->displayMode() != RecogView::DisplayRecog) {
        hide();
        return;
    }
    show();
    Form& f = m_form;
    // A copy, since volThreshFRef needs a modifiable object; the document's own parameters are not
    // touched by a refresh.
    RecogParams params = m_doc->result().params;
    f.lbVolThreshF->setText(QStringLiteral("<b>") + volThreshFLabel(m_doc, m_showSinging).toHtmlEscaped()
                            + QStringLiteral("</b>"));
    f.buVolThreshF->setVisible(hasSingingThreshold(m_doc));
    {
        const QSignalBlocker block(f.slVolThreshF);
        // The parameter is the reciprocal of the slider's value, so moving right towards "mehr
        // Töne" lowers the threshold. A threshold of 0.02 gives 1 / 0.02 = 50, the right end at
        // position 200. The signal blocker keeps this refresh from being filed as an edit.
        f.slVolThreshF->setValue(f.slVolThreshF->logValueToPos(1.0 / volThreshFRef(m_doc, m_showSinging, params)));
    }
    {
        const QSignalBlocker block(f.slSharpness);
        f.slSharpness->setValue(params.sharpness);
    }
    const RecogInstrSet instrSet = m_doc->contentInfo().instrSet();
    // The row is offered only for recognition methods above 3 and instrument sets that are not of
    // the kind Pop.
    const bool anyTimbre = m_doc->recogMethod() > 3 && instrSet.kind != RecogInstrSet::Pop;
    f.wiAnyTimbre->setVisible(anyTimbre);
    if (anyTimbre) {
        const int pool = m_doc->instrPool();
        // The help text names all instruments of the document's current pool, so it is rebuilt on
        // each refresh that shows the row.
        f.hfAnyTimbre->setHelpText(
            tr("<p>Erkennt auch Töne unbekannter Klangfarben und ordnet sie der ähnlichsten bekannten Klangfarbe "
               "(%1) zu.</p><p><a href='help:///recogAnyTimbre'>Details</a></p>")
                .arg(InstrRecog_instrSetToString(pool, allInstrMask(pool), false, false).toHtmlEscaped()));
    }
    const QSignalBlocker block(f.chkAnyTimbre);
    f.chkAnyTimbre->setChecked(params.anyTimbre);
}

// ------------------------------------------------------------ edit steps

void RecogSensitivityWidget::beginStep()
{
    // A step is already open, so only the depth grows. In a drag the press makes it 1, each value
    // change raises it to 2 and back to 1, and the release brings it to 0.
    if (m_stepDepth > 0) {
        ++m_stepDepth;
        return;
    }
    // The depth stays 0 when no operation can be started, which makes the matching endStep return
    // at once.
    if (!m_doc || !m_view || !m_doc->editor())
        return;
    m_stepOp = new RecogOpParamsDrag(m_doc, m_view->selection());
    m_doc->editor()->beginOp(m_stepOp);
    m_stepDepth = 1;
}

void RecogSensitivityWidget::endStep()
{
    if (m_stepDepth <= 0)
        return;
    if (--m_stepDepth > 0)
        return;
    // The pointer is dropped before the commit, so no later value change can reach a finished
    // operation. The depth is back at 0 even if the document has gone in the meantime and nothing
    // is committed.
    m_stepOp = nullptr;
    if (m_doc && m_doc->editor())
        m_doc->editor()->commitOp(tr("Empfindlichkeit"));
}

void RecogSensitivityWidget::applyParams(const RecogParams& params, const QString& info)
{
    // Inside a drag this joins the open step. For a keyboard or wheel change, or the switch, it
    // opens a step that the endStep below commits at once.
    beginStep();
    // Tests for an open operation as well as the pointers, since beginStep may have started
    // nothing and the document or view may have been destroyed during a drag.
    if (m_stepDepth > 0 && m_stepOp && m_doc && m_view) {
        const bool changed = m_stepOp->setNew(params);
        RecogSel sel;
        m_doc->editor()->updateOp(changed, &sel);
        m_view->setSelection(RecogSel(), true, 127);
        if (!info.isEmpty()) {
            if (Gui* gui = Gui::instance())
                gui->showInfo(info);
        }
    }
    endStep();
}

void RecogSensitivityWidget::on_buVolThreshF()
{
    // The choice changes no document data and files no undo step; the refresh shows the other
    // threshold in the label and slider.
    execVolThreshFMenu(m_form.buVolThreshF, m_showSinging);
    updateGui(m_view, 0);
}

void RecogSensitivityWidget::_on_slVolThreshF_value(int nValue)
{
    if (!m_doc)
        return;
    RecogParams params = m_doc->result().params;
    // The inverse of the conversion in updateGui: position 100 gives the threshold 1, position 0
    // gives 1 / 0.02 = 50. The status text shows the raw position.
    volThreshFRef(m_doc, m_showSinging, params) = 1.0 / m_form.slVolThreshF->posToLogValue(nValue);
    applyParams(params, tr("Lautstärkeschwelle: %1%").arg(nValue));
}

void RecogSensitivityWidget::_on_slVolThreshF_pressed()
{
    beginStep();
}

void RecogSensitivityWidget::_on_slVolThreshF_released()
{
    endStep();
}

void RecogSensitivityWidget::_on_slSharpness_value(int nValue)
{
    if (!m_doc)
        return;
    RecogParams params = m_doc->result().params;
    params.sharpness = nValue;
    // The status text counts from the centre: position 25 is shown as 5, position 10 as -10, while
    // the parameter keeps the raw 0 to 40.
    applyParams(params, tr("Details: %1").arg(nValue - 20));
}

void RecogSensitivityWidget::_on_slSharpness_pressed()
{
    beginStep();
}

void RecogSensitivityWidget::_on_slSharpness_released()
{
    endStep();
}

void RecogSensitivityWidget::on_chkAnyTimbre(bool bChecked)
{
    if (!m_doc)
        return;
    RecogParams params = m_doc->result().params;
    params.anyTimbre = bChecked;
    // The empty text means that no status message is shown.
    applyParams(params, QString());
}
