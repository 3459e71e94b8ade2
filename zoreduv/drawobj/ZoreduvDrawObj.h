#pragma once

#include "zoreduv_global.h"

#include <QPixmap>
#include <QSize>
#include <QStringList>

class DrawObj;

// The host's handle of one drawing object. Made and deleted only by its
// drawing object; the handle never deletes the object.
class ZOREDUV_EXPORT ZoreduvDrawObj
{
public:
    // Type codes, as DrawObj::ObjType.
    enum ObjType {
        TypeGroup = 0, TypeTransposable, TypeMetafile, TypeSimpleText, TypeRichText, TypeRectEllipse, TypeLine,
        TypePolygon, TypeWavyLine, TypeSlur, TypeNotelines, TypeWedge, TypeVolta, TypeBracket, TypeGuitar,
        TypeTrill, TypeOctaveClef, TypePixmap, TypeSvg
    };
    // What the object hangs on.
    enum AnchorType { AnchorNote = 0, AnchorPage = 1, AnchorNone = 2 };

    ZoreduvDrawObj(const ZoreduvDrawObj&) = delete;
    ZoreduvDrawObj& operator=(const ZoreduvDrawObj&) = delete;

    DrawObj* drawObj() const { return object; }
    ObjType objType() const;
    AnchorType anchorType() const;

    // A preview of the object, size in device-independent pixels at the
    // device pixel ratio ratio (a pixmap of size x ratio pixels); a null
    // pixmap for an empty size.
    QPixmap createPixmap(QSize size, int ratio) const;

    // The file formats of raster and SVG pictures, as file suffixes.
    static QStringList supportedPixmapFormats();
    static QStringList supportedSvgFormats();

private:
    friend class DrawObj;
    explicit ZoreduvDrawObj(DrawObj* obj) : object(obj) {}
    ~ZoreduvDrawObj() = default;

    DrawObj* object;   // not owned: the object owns this handle
};
