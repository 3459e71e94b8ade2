#include "drawobj/DrawObjKinds.h"

#include "drawobj/CMetafileObj.h"
#include "drawobj/CPixmapObj.h"
#include "drawobj/CSvgObj.h"

DrawObjMaker builtDrawObjMaker(int type)
{
    switch (type) {
    case DrawObj::TypeMetafile:
        return [](NoteObj* owner) -> DrawObj* {
            auto* obj = new CMetafileObj();
            obj->owner = owner;
            return obj;
        };
    case DrawObj::TypePixmap:
        return [](NoteObj* owner) -> DrawObj* { return new CPixmapObj(owner); };
    case DrawObj::TypeSvg:
        return [](NoteObj* owner) -> DrawObj* { return new CSvgObj(owner); };
    default:
        return nullptr;
    }
}
