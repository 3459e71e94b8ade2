/*
 * Refuses tone insertion over the score preview; the output arguments stay untouched.
 */
#include "views/PendingKeyEdits.h"

#include "music/CFraction.h"

#include <QPoint>

bool scorePreviewCanInsertTones()
{
    return false;
}

bool scorePreviewToneInputAt(RecogView*, QWidget*, const QPoint&, int, int&, CFraction&, int&)
{
    return false;
}
