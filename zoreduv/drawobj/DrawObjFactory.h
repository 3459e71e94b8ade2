#pragma once

#include "zoreduv_global.h"

#include <QIcon>
#include <QString>

class DrawObj;
class NoteObj;

// The factories of drawing objects. Each kind is entered under its type code
// and XML element name; a name or code of a kind that is not entered (or not
// known at all) makes nothing.
using DrawObjMaker = DrawObj* (*)(NoteObj* owner);

// A new unowned object of the kind whose XML element is elementName ("rectangle" and "ellipse"
// both name the rectangle/ellipse kind); null for any other name. Names match exactly.
ZOREDUV_EXPORT DrawObj* CreateDrawObj(const QString& elementName);
// A new object of the kind with that type code, owned by owner; null for a code outside 0 to 18
// or of a kind that is not entered.
ZOREDUV_EXPORT DrawObj* CreateDrawObjOfType(int type, NoteObj* owner);
// The type code of an XML element name; -1 when it names no kind.
ZOREDUV_EXPORT int drawObjTypeOfElement(const QString& elementName);
// The XML element name of a type code (for the rectangle/ellipse kind "rectangle"); empty outside 0 to 18.
ZOREDUV_EXPORT QString drawObjElementName(int type);

// Lets a kind enter (or, with a null maker, leave) the factories; every kind is entered from the start.
ZOREDUV_EXPORT void registerDrawObjKind(int type, DrawObjMaker maker);
ZOREDUV_EXPORT bool isDrawObjKindBuilt(int type);
// The maker a kind is entered with (null when none), so that a caller that replaced it can give it back.
ZOREDUV_EXPORT DrawObjMaker drawObjKindMaker(int type);

// The icon key of a kind ("drawObj-" + key names its icon) and the icon itself.
ZOREDUV_EXPORT QString drawObjIconKey(int type, const QString& subTypeName);
ZOREDUV_EXPORT QIcon IconForType(int type, const QString& subTypeName);
ZOREDUV_EXPORT QIcon IconForObj(const DrawObj* obj);
