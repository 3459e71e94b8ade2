/*
 * Builds the controls for a quantisation value and leaves their logic to a CQuantGuiGroup.
 * setQuant passes a value down to the group, and the group's change signal is passed up unchanged
 * as the widget's own. The widget keeps no copy of the value, so users who need it go through the
 * group or listen to the signal.
 */
#include "panels/QuantWidget.h"

#include "buttons/Switch.h"
#include "panels/CQuantGuiGroup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

QuantWidget::QuantWidget(QWidget* parent)
    : QWidget(parent)
{
    // The group receives pointers to the three controls, so setupUi has to create them first.
    setupUi();
    m_group = new CQuantGuiGroup(m_form.cbRaster, m_form.cbRest0, m_form.chkTriplet, this);
    // Signal to signal: changes made by the user and those made through setQuant leave by the same
    // path, so a listener that calls setQuant can get its own change reported back.
    connect(m_group, &CQuantGuiGroup::si_quantChanged, this, &QuantWidget::si_quantChanged);
}

QuantWidget::~QuantWidget() = default;

void QuantWidget::setQuant(const CQuantSettings& quant)
{
    m_group->setQuant(quant);
}

void QuantWidget::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("QuantWidget"));
    resize(150, 73);
    Form& f = m_form;
    f.verticalLayout = new QVBoxLayout(this);
    f.verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // Keeps the widget from being made smaller than its contents need.
    f.verticalLayout->setSizeConstraint(QLayout::SetMinimumSize);
    f.verticalLayout->setContentsMargins(0, 0, 0, 0);
    f.gridLayout = new QGridLayout();
    f.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    f.lbRaster = new QLabel(this);
    f.lbRaster->setObjectName(QStringLiteral("lbRaster"));
    f.gridLayout->addWidget(f.lbRaster, 0, 0);
    f.cbRaster = new QComboBox(this);
    f.cbRaster->setObjectName(QStringLiteral("cbRaster"));
    f.gridLayout->addWidget(f.cbRaster, 0, 1);
    f.lbRest0 = new QLabel(this);
    f.lbRest0->setObjectName(QStringLiteral("lbRest0"));
    f.gridLayout->addWidget(f.lbRest0, 1, 0);
    f.cbRest0 = new QComboBox(this);
    f.cbRest0->setObjectName(QStringLiteral("cbRest0"));
    f.gridLayout->addWidget(f.cbRest0, 1, 1);
    f.verticalLayout->addLayout(f.gridLayout);
    f.horizontalLayout = new QHBoxLayout();
    f.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    f.chkTriplet = new VezEdaviv::Switch(this);
    f.chkTriplet->setObjectName(QStringLiteral("chkTriplet"));
    f.horizontalLayout->addWidget(f.chkTriplet);
    f.horizontalLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    f.verticalLayout->addLayout(f.horizontalLayout);
    setTabOrder(f.cbRaster, f.cbRest0);
    retranslateUi();
}

// Needs the labels and controls to exist, which is why setupUi calls it last. Label and combo box
// of a row share one tool tip, so the help appears over either.
void QuantWidget::retranslateUi()
{
    Form& f = m_form;
    setWindowTitle(tr("Form"));
    f.lbRaster->setText(tr("Raster:"));
    f.lbRest0->setText(tr("Kleinste Pause:"));
    f.chkTriplet->setText(tr("Triolen erlaubt"));
    const QString rasterTip =
        tr("<p><b>Raster</b>, auf das alle Tongrenzen <b>verschoben (gerundet)</b> werden.</p><p>Wenn mehr Töne "
           "erkannt wurden, als ins Raster passen, wird das Raster an diesen Stellen automatisch verfeinert.</p>");
    f.lbRaster->setToolTip(rasterTip);
    f.cbRaster->setToolTip(rasterTip);
    const QString restTip =
        tr("<p>Kleinste Pause, die notiert werden darf (bewirkt <b>künstliche Verlängerung von Tönen</b>).</p>"
           "<p>Pausen <b>am Anfang von Takten</b> werden <b>immer</b> notiert, unabhängig von dieser "
           "Einstellung.</p>");
    f.lbRest0->setToolTip(restTip);
    f.cbRest0->setToolTip(restTip);
}
