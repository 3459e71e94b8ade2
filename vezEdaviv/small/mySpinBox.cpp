/*
 * Clears the selection in the spin box's line edit, leaving its text and value alone.
 */
#include "small/mySpinBox.h"

#include <QLineEdit>

namespace VezEdaviv {

mySpinBox::mySpinBox(QWidget* parent)
    : QSpinBox(parent)
{
}

void mySpinBox::deselectText()
{
    lineEdit()->deselect();
}

} // namespace VezEdaviv
