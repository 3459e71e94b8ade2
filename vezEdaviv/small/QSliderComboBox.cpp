#include "small/QSliderComboBox.h"

namespace VezEdaviv {

QSliderComboBox::QSliderComboBox(QWidget* parent)
    : QComboBox(parent)
{
    // The text must be free: a slider's value need not be one of the items.
    setEditable(true);
}

void QSliderComboBox::setValue(int val)
{
    setCurrentText(QString::number(val) + QStringLiteral(" ms"));
}

} // namespace VezEdaviv
