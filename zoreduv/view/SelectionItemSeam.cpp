/*
 * Answers every selection with an invalid rectangle, whatever the arguments.
 */
#include "view/SelectionItemSeam.h"

#include "edit/TSelection.h"
#include "view/ZoreduvViewImpl.h"

QRectF viewSelectionItemRect(ZoreduvViewImpl*, const TSelection&, int)
{
    return QRectF();
}
