/*
 * Translates between the spin box's minimum and a special value while special mode is on, in both
 * directions and in the change signal; otherwise values pass through as they are.
 */
#include "spinbox/QSpinBoxX.h"

namespace VezEdaviv {

QSpinBoxX::QSpinBoxX(QWidget* parent)
    : QSpinBox(parent)
{
    connect(this, QOverload<int>::of(&QSpinBox::valueChanged), this, &QSpinBoxX::on_valueChanged);
}

int QSpinBoxX::value3() const
{
    return m_bSpecialMode && value() == minimum() ? m_specialValue : value();
}

// A changed value comes back through on_valueChanged, so listeners also hear of values set here.
void QSpinBoxX::setValue3(int value)
{
    if (m_bSpecialMode && value == m_specialValue)
        setValue(minimum());
    else
        setValue(value);
}

void QSpinBoxX::on_valueChanged(int nValue)
{
    emit si_value3Changed(m_bSpecialMode && nValue == minimum() ? m_specialValue : nValue);
}

} // namespace VezEdaviv
