#include "drawobj/ZoreduvDrawObj.h"

#include "drawobj/DrawObj.h"
#include "drawobj/DrawObjPreviewSeam.h"

#include <QPainter>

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

QPixmap ZoreduvDrawObj::createPixmap(QSize size, int ratio) const
{
    if (size.isEmpty())
        return QPixmap();
    const int r = qMax(1, ratio);
    QPixmap pixmap(size * r);
    pixmap.fill(Qt::white);
    {
        QPainter painter(&pixmap);
        paintDrawObjPreview(object, &painter, pixmap.size());
    }
    if (r > 1)
        pixmap.setDevicePixelRatio(r);
    return pixmap;
}

QStringList ZoreduvDrawObj::supportedPixmapFormats()
{
    return {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
            QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("tiff")};
}

QStringList ZoreduvDrawObj::supportedSvgFormats()
{
    return {QStringLiteral("svg"), QStringLiteral("svgz")};
}
