#include "views/PendingKeyEdits.h"

#include "music/CFraction.h"

#include <QPoint>

bool keyEditStartHarmonyMove(RecogView*)
{
    return false;
}

void keyEditHarmonyStep(RecogView*, int)
{
}

void keyEditEndHarmonyMove(RecogView*)
{
}

bool keyEditCanInsertHarmony()
{
    return false;
}

bool keyEditStartHarmonyInsert(RecogView*)
{
    return false;
}

bool keyEditFinishHarmonyInsert(RecogView*)
{
    return false;
}

void keyEditCancelHarmonyInsert(RecogView*)
{
}

void keyEditHarmonyInsertMove(RecogView*, QMouseEvent*)
{
}

bool scorePreviewCanInsertTones()
{
    return false;
}

bool scorePreviewToneInputAt(RecogView*, QWidget*, const QPoint&, int, int&, CFraction&, int&)
{
    return false;
}
