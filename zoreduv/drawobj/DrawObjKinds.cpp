/*
 * Picks the function that builds a drawing object from its numeric type code. A switch returns one
 * lambda for each kind; as none captures anything, they convert to the plain function pointer
 * DrawObjMaker. Asking for a maker builds nothing: the object comes into being when the maker is
 * called with its note, and the caller then holds a heap object that it must keep or delete. No
 * state is shared between calls.
 */
#include "drawobj/DrawObjKinds.h"

#include "drawobj/CBracketObj.h"
#include "drawobj/CGroupObj.h"
#include "drawobj/CGuitarObj.h"
#include "drawobj/CLineObj.h"
#include "drawobj/CMetafileObj.h"
#include "drawobj/CPixmapObj.h"
#include "drawobj/CPolygonObj.h"
#include "drawobj/CRectEllipseObj.h"
#include "drawobj/CSimpleTextObj.h"
#include "drawobj/CSlurObj.h"
#include "drawobj/CWavyLineObj.h"
#include "drawobj/CWedgeObj.h"
#include "drawobj/CSvgObj.h"
#include "drawobj/CTextObj.h"
#include "drawobj/CTransposableObj.h"
#include "drawobj/CTrillObj.h"
#include "drawobj/CVoltaObj.h"

// A new kind needs its own case here; without one its code falls to the default and gets no maker.
DrawObjMaker builtDrawObjMaker(int type)
{
    switch (type) {
    case DrawObj::TypeGroup:
        return [](NoteObj* owner) -> DrawObj* { return new CGroupObj(owner); };
    case DrawObj::TypeTransposable:
        return [](NoteObj* owner) -> DrawObj* { return new CTransposableObj(owner); };
    case DrawObj::TypeMetafile:
        // This constructor is called without an owner, so the maker sets the field itself before
        // handing the object out.
        return [](NoteObj* owner) -> DrawObj* {
            auto* obj = new CMetafileObj();
            obj->owner = owner;
            return obj;
        };
    case DrawObj::TypeSimpleText:
        return [](NoteObj* owner) -> DrawObj* { return new CSimpleTextObj(owner, nullptr); };
    case DrawObj::TypeRichText:
        return [](NoteObj* owner) -> DrawObj* { return new CTextObj(owner, 0); };
    case DrawObj::TypeLine:
        return [](NoteObj* owner) -> DrawObj* { return new CLineObj(owner); };
    case DrawObj::TypeRectEllipse:
        return [](NoteObj* owner) -> DrawObj* { return new CRectEllipseObj(owner, 0); };
    case DrawObj::TypePolygon:
        // A polygon starts with the least number of points its class names, not with none.
        return [](NoteObj* owner) -> DrawObj* { return new CPolygonObj(owner, CPolygonObj::MinPoints); };
    case DrawObj::TypeWavyLine:
        return [](NoteObj* owner) -> DrawObj* { return new CWavyLineObj(owner); };
    case DrawObj::TypeWedge:
        return [](NoteObj* owner) -> DrawObj* { return new CWedgeObj(owner, false); };
    case DrawObj::TypeSlur:
        return [](NoteObj* owner) -> DrawObj* { return new CSlurObj(owner); };
    case DrawObj::TypeBracket:
        return [](NoteObj* owner) -> DrawObj* { return new CBracketObj(owner); };
    case DrawObj::TypeVolta:
        return [](NoteObj* owner) -> DrawObj* { return new CVoltaObj(owner); };
    case DrawObj::TypeOctaveClef:
        return [](NoteObj* owner) -> DrawObj* { return new COctaveClefObj(owner); };
    case DrawObj::TypeGuitar:
        return [](NoteObj* owner) -> DrawObj* { return new CGuitarObj(owner); };
    case DrawObj::TypeTrill:
        return [](NoteObj* owner) -> DrawObj* { return new CTrillObj(owner); };
    case DrawObj::TypeNotelines:
        return [](NoteObj* owner) -> DrawObj* { return new CNotelinesObj(owner); };
    case DrawObj::TypePixmap:
        return [](NoteObj* owner) -> DrawObj* { return new CPixmapObj(owner); };
    case DrawObj::TypeSvg:
        return [](NoteObj* owner) -> DrawObj* { return new CSvgObj(owner); };
    // Null is an ordinary answer here, so callers must test the maker before calling it.
    default:
        return nullptr;
    }
}
