/*
 * Clones and compares key objects; equality needs the same key and the same actsAsBarline, while
 * the name fields and width are copied but not compared.
 */
#include "model/KeyObj.h"

NoteObj* KeyObj::Clone() const
{
    auto* c = new KeyObj();
    CopyBaseTo(c);
    c->keyValue = keyValue;
    c->actsAsBarline = actsAsBarline;
    c->showName = showName;
    c->nameText = nameText;
    c->nameWidth = nameWidth;
    return c;
}

bool KeyObj::IsEqual(const NoteObj* other) const
{
    if (!other || other->Type() != Type())
        return false;
    const auto* o = static_cast<const KeyObj*>(other);
    return o->actsAsBarline == actsAsBarline && o->keyValue == keyValue;
}

int KeyObj::Order() const
{
    return 3;
}
