/*
 * Offers sliders for four fields of the recognition parameters and files their changes as editor
 * operations. updateGui rounds the stored values onto the sliders; slider movements go through
 * _on_slider_value, which writes one field into a parameter copy and gives it to the running
 * operation. beginDrag and endDrag count nested calls, so a whole mouse drag becomes one step. One
 * slider index links names, labels, messages and fields, so all these tables must keep the same
 * order.
 */
#include "panels/RecogArrangeWidget.h"

#include "bars/HelpField.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "edit/RecogOpSettings.h"
#include "shell/Gui.h"
#include "slider/QSliderX.h"
#include "views/RecogView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The field of the recognition parameters that each slider edits.
double& arrangeField(RecogParams& params, int index)
{
    // Returns a reference, so the same mapping serves for reading in updateGui and writing in
    // _on_slider_value. Index 3 falls to the default branch, as would any index outside the table.
    switch (index) {
    case 0:
        return params.valueScaleMax;
    case 1:
        return params.topPitchBonus;
    case 2:
        return params.bottomPitchBonus;
    default:
        return params.stepBonus;
    }
}

const char* const kSliderNames[RecogArrangeWidget::sliderCount] = { "slIntens", "slMelody", "slBass", "slChain" };
const char* const kLabelNames[RecogArrangeWidget::sliderCount] = { "label_6", "label", "label_2", "label_3" };

} // namespace

RecogArrangeWidget::RecogArrangeWidget(QWidget* parent)
    : VezEdaviv::RubricContentWidget(parent)
{
    setupUi();
    setTitle(tr("Tonauswahl"));
    setExpanded(false);
    setTitleToolTip(tr("Tonauswahl der Erkennung einstellen"));
    QVector<QSliderXTick> ticks;
    for (int v = 0; v <= 500; v += 20) {
        QSliderXTick tick;
        tick.nValue = v;
        tick.bFullLength = false;
        ticks.append(tick);
    }
    for (VezEdaviv::QSliderX* slider : m_sliders) {
        slider->setClickMode(1);
        slider->setRange(0, 500);
        slider->setTicks(ticks);
        connect(slider, &VezEdaviv::QSliderX::si_value3Changed, this, &RecogArrangeWidget::_on_slider_value);
        connect(slider, &QSlider::sliderPressed, this, &RecogArrangeWidget::_on_slider_pressed);
        connect(slider, &QSlider::sliderReleased, this, &RecogArrangeWidget::_on_slider_released);
    }
    m_hfInfo->setHelpText(
        tr("<p>Diese Regler wirken nur auf Ensemblestimmen.</p><p><a href='help:///recogArrange'>Details</a></p>"));
    hide();
}

RecogArrangeWidget::~RecogArrangeWidget() = default;

void RecogArrangeWidget::setupUi()
{
    setObjectName(QStringLiteral("RecogArrangeWidget"));
    setWindowTitle(tr("Form"));
    resize(222, 260);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    const QString labels[sliderCount] = { tr("<b>Laute Töne:</b>"), tr("<b>Hohe Töne:</b>"), tr("<b>Tiefe Töne:</b>"),
                                          tr("<b>Linienbildung (vermeide Sprünge):</b>") };
    for (int i = 0; i < sliderCount; ++i) {
        auto* labelRow = new QHBoxLayout;
        m_labels[i] = new QLabel(labels[i], this);
        m_labels[i]->setObjectName(QLatin1String(kLabelNames[i]));
        labelRow->addWidget(m_labels[i]);
        labelRow->addItem(new QSpacerItem(i == 0 ? 10 : 2, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        if (i == 0) {
            m_hfInfo = new HelpField(this);
            m_hfInfo->setObjectName(QStringLiteral("hfInfo"));
            m_hfInfo->setMinimumSize(16, 16);
            labelRow->addWidget(m_hfInfo);
        }
        layout->addLayout(labelRow);
        auto* sliderRow = new QHBoxLayout;
        sliderRow->addItem(new QSpacerItem(15, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
        m_sliders[i] = new VezEdaviv::QSliderX(this);
        m_sliders[i]->setObjectName(QLatin1String(kSliderNames[i]));
        m_sliders[i]->setOrientation(Qt::Horizontal);
        m_sliders[i]->setTickPosition(QSlider::TicksBelow);
        sliderRow->addWidget(m_sliders[i]);
        layout->addLayout(sliderRow);
    }
    auto* ends = new QHBoxLayout;
    ends->setObjectName(QStringLiteral("horizontalLayout"));
    ends->addItem(new QSpacerItem(15, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* less = new QLabel(tr("weniger"), this);
    less->setObjectName(QStringLiteral("label_5"));
    ends->addWidget(less);
    ends->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* more = new QLabel(tr("mehr"), this);
    more->setObjectName(QStringLiteral("label_4"));
    ends->addWidget(more);
    layout->addLayout(ends);
}

void RecogArrangeWidget::updateGui(RecogView* view, int)
{
    if (!view || !view->recogDoc()) {
        m_doc = nullptr;
        m_view = nullptr;
        hide();
        return;
    }
    m_view = view;
    m_doc = view->recogDoc();
    // Recognition methods numbered below 4 do not get this panel. Hiding here keeps view and
    // document bound, unlike the null case above.
    if (view->displayMode() != RecogView::DisplayRecog || m_doc->recogMethod() < 4) {
        hide();
        return;
    }
    show();
    RecogParams params = m_doc->result().params;
    for (int i = 0; i < sliderCount; ++i) {
        // The blocker keeps the rounding below from coming back as a parameter change. Halves go
        // up, 120.5 to 121 and 120.4 to 120, and the slider limits the result to its range of 0 to
        // 500.
        const QSignalBlocker block(m_sliders[i]);
        m_sliders[i]->setValue(int(std::floor(arrangeField(params, i) + 0.5)));
    }
}

// Opens an operation on the outermost call only. Press takes the count from 0 to 1, each movement
// goes to 2 and back to 1, and release reaches 0 and commits. A change without a press runs 0, 1,
// 0 and is a step of its own. If view, document or editor is missing at the start, the count stays
// 0.
void RecogArrangeWidget::beginDrag()
{
    if (m_dragCount == 0) {
        if (!m_doc || !m_view || !m_doc->editor())
            return;
        m_dragOp = new RecogOpParamsDrag(m_doc, m_view->selection());
        m_doc->editor()->beginOp(m_dragOp);
    }
    ++m_dragCount;
}

void RecogArrangeWidget::endDrag()
{
    // Ignores an end whose begin was turned down, so the count cannot go below 0.
    if (m_dragCount <= 0)
        return;
    if (--m_dragCount > 0)
        return;
    m_dragOp = nullptr;
    // If the document has gone meanwhile, count and pointer are still reset and only the commit is
    // dropped.
    if (m_doc && m_doc->editor())
        m_doc->editor()->commitOp(tr("Tonauswahl"));
}

void RecogArrangeWidget::_on_slider_value(int nValue)
{
    int index = 0;
    // The sender identifies the slider, so the slot works only when called through a signal;
    // otherwise the search runs to sliderCount and the slot returns.
    while (index < sliderCount && m_sliders[index] != sender())
        ++index;
    if (index == sliderCount || !m_doc)
        return;
    beginDrag();
    if (m_dragCount > 0 && m_dragOp && m_view) {
        RecogParams params = m_doc->result().params;
        arrangeField(params, index) = nValue;
        // QT_TR_NOOP only marks the texts for translation; tr further down looks up the one
        // chosen.
        static const char* const infos[sliderCount] = { QT_TR_NOOP("Laute Töne: %1"), QT_TR_NOOP("Hohe Töne: %1"),
                                                        QT_TR_NOOP("Tiefe Töne: %1"),
                                                        QT_TR_NOOP("Linienbildung: %1") };
        const bool changed = m_dragOp->setNew(params);
        RecogSel sel;
        m_doc->editor()->updateOp(changed, &sel);
        m_view->setSelection(RecogSel(), true, 127);
        if (Gui* gui = Gui::instance())
            gui->showInfo(tr(infos[index]).arg(nValue));
    }
    // Runs even if the block above was skipped, so that a count raised by beginDrag is lowered
    // again.
    endDrag();
}

void RecogArrangeWidget::_on_slider_pressed()
{
    beginDrag();
}

void RecogArrangeWidget::_on_slider_released()
{
    endDrag();
}
