/*
 * Puts the program's icon on the inherited tip field; without a Gui or icon manager the base
 * class's state remains.
 */
#include "bars/HelpField.h"

#include "managers/IconManager.h"
#include "shell/Gui.h"

HelpField::HelpField(QWidget* parent, bool visible)
    : VezEdaviv::TipHelpField(parent, visible)
{
    if (Gui* gui = Gui::instance(); gui && gui->iconManager())
        setHelpIcon(gui->iconManager()->icon(QStringLiteral("helpField")));
}

HelpField::~HelpField() = default;
