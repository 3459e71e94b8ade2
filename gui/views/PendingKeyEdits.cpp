#include "views/PendingKeyEdits.h"

bool keyEditStartToneMove(RecogView*)
{
    return false;
}

bool keyEditStartHarmonyMove(RecogView*)
{
    return false;
}

void keyEditToneStep(RecogView*, int, int)
{
}

void keyEditHarmonyStep(RecogView*, int)
{
}

void keyEditEndToneMove(RecogView*)
{
}

void keyEditEndHarmonyMove(RecogView*)
{
}

bool keyEditCanInsert()
{
    return false;
}

bool keyEditStartToneInsert(RecogView*, KeyInsertTarget)
{
    return false;
}

bool keyEditStartHarmonyInsert(RecogView*)
{
    return false;
}

bool keyEditFinishToneInsert(RecogView*)
{
    return false;
}

bool keyEditFinishHarmonyInsert(RecogView*)
{
    return false;
}

void keyEditCancelToneInsert(RecogView*)
{
}

void keyEditCancelHarmonyInsert(RecogView*)
{
}

void keyEditToneInsertMove(RecogView*, QMouseEvent*)
{
}

void keyEditHarmonyInsertMove(RecogView*, QMouseEvent*)
{
}
