/*
 * Passes a help topic on, sparing callers the Gui and HelpManager headers.
 */
#include "shell/HelpTarget.h"

#include "frame/HelpManager.h"
#include "shell/Gui.h"

void openHelpTarget(const QString& target)
{
    Gui* gui = Gui::instance();
    if (HelpManager* help = gui ? gui->helpManager() : nullptr)
        help->openTarget(target);
}
