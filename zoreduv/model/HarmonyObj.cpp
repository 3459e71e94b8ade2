// Harmony symbols: durational, but not musical objects.
#include "model/HarmonyObj.h"

HarmonyObj::HarmonyObj(int durStep, int dots)
    : DurationalObj(durStep, dots)
{
    font.setFamily(QStringLiteral("Arial"));
    font.setPixelSize(400);
}

bool HarmonyObj::IsHarmony() const
{
    return true;
}

bool HarmonyObj::IsMusical() const
{
    return false;
}

NoteObj* HarmonyObj::Clone() const
{
    auto* c = new HarmonyObj(step, 0);
    CopyBaseTo(c);
    CopyDurationalFieldsTo(c);
    c->text = text;
    c->source = CloneSource();
    c->keptRecord = keptRecord;
    return c;
}

DurationalObj* HarmonyObj::CloneBasic() const
{
    return static_cast<DurationalObj*>(Clone());
}
