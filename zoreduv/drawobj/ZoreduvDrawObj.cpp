#include "drawobj/ZoreduvDrawObj.h"

#include "drawobj/DrawObj.h"

ZoreduvDrawObj::ObjType ZoreduvDrawObj::objType() const
{
    return static_cast<ObjType>(object->objType());
}

ZoreduvDrawObj::AnchorType ZoreduvDrawObj::anchorType() const
{
    if (!object->Owner())
        return AnchorNone;
    return object->IsPageObject() ? AnchorPage : AnchorNote;
}
