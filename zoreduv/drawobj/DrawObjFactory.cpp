/*
 * Translates between the type code of a drawing object, its XML element name, its maker function
 * and its icon. The type code is the index into all the tables, so creation by name first looks up
 * the code and then calls the maker stored under it. The maker table is shared state: it is filled
 * on first use and registerDrawObjKind can replace its entries later. Unknown names and codes give
 * -1, null or an empty result.
 */
#include "drawobj/DrawObjFactory.h"

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjKinds.h"

#include <QFile>

namespace {

// Must stay one more than the last ObjType code, TypeSvg, which is 18.
const int kKindCount = 19;

// The order must follow ObjType: "rectangle" stands at index 5, the value of TypeRectEllipse.
const char* const kElementNames[kKindCount] = {
    "group", "transposable", "metafile", "text", "richText", "rectangle", "line", "polygon", "wavyLine", "slur",
    "notelines", "wedge", "volta", "bracket", "guitar", "trill", "octaveClef", "pixmap", "svg"};

const char* const kIconKeys[kKindCount] = {
    "group", "transp", "metafile", "c2text", "rtf", "rect", "line", "poly", "wavy", "slur",
    "notelines", "cresc", "volta", "bracket", "guitar", "trill", "octaveclef", "pixmap", "svg"};

struct DrawObjMakerTable
{
    DrawObjMakerTable()
    {
        for (int i = 0; i < kKindCount; ++i)
            makers[i] = builtDrawObjMaker(i);
    }
    DrawObjMaker makers[kKindCount];
};

// The table is built on the first call, so a registration can never be overwritten by the initial
// filling. The index is not checked here; callers test the range first.
DrawObjMaker& makerOf(int type)
{
    static DrawObjMakerTable table;
    return table.makers[type];
}

} // namespace

int drawObjTypeOfElement(const QString& elementName)
{
    // Ellipses share the rectangle's code and have no table entry, so drawObjElementName gives
    // "rectangle" for them.
    if (elementName == QLatin1String("ellipse"))
        return DrawObj::TypeRectEllipse;
    for (int i = 0; i < kKindCount; ++i)
        if (elementName == QLatin1String(kElementNames[i]))
            return i;
    return -1;
}

QString drawObjElementName(int type)
{
    return (type >= 0 && type < kKindCount) ? QString::fromLatin1(kElementNames[type]) : QString();
}

void registerDrawObjKind(int type, DrawObjMaker maker)
{
    if (type >= 0 && type < kKindCount)
        makerOf(type) = maker;
}

DrawObjMaker drawObjKindMaker(int type)
{
    return (type >= 0 && type < kKindCount) ? makerOf(type) : nullptr;
}

bool isDrawObjKindBuilt(int type)
{
    return type >= 0 && type < kKindCount && makerOf(type) != nullptr;
}

DrawObj* CreateDrawObj(const QString& elementName)
{
    return CreateDrawObjOfType(drawObjTypeOfElement(elementName), nullptr);
}

DrawObj* CreateDrawObjOfType(int type, NoteObj* owner)
{
    // Also catches the -1 of an unknown element name.
    if (!isDrawObjKindBuilt(type))
        return nullptr;
    return makerOf(type)(owner);
}

QString drawObjIconKey(int type, const QString& subTypeName)
{
    if (type < 0 || type >= kKindCount)
        return QString();
    if (type == DrawObj::TypeRectEllipse && !subTypeName.isEmpty())
        return subTypeName.toLower();
    // Every subtype other than "CRESC", the empty one included, gives the decrescendo icon, so the
    // wedge entry of kIconKeys is not reached.
    if (type == DrawObj::TypeWedge)
        return subTypeName == QLatin1String("CRESC") ? QStringLiteral("cresc") : QStringLiteral("decresc");
    return QString::fromLatin1(kIconKeys[type]);
}

QIcon IconForType(int type, const QString& subTypeName)
{
    const QString key = drawObjIconKey(type, subTypeName);
    if (key.isEmpty())
        return QIcon();
    const QString path = QStringLiteral(":/zoreduv/icons/drawObj-%1.svg").arg(key);
    // A key without a matching resource gives a null icon.
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon IconForObj(const DrawObj* obj)
{
    return obj ? IconForType(obj->objType(), obj->SubTypeName()) : QIcon();
}
