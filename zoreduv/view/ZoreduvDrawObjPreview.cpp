// The exported object's scene item and preview picture: the members that
// build items, beside the preview widget that draws them.
#include "drawobj/ZoreduvDrawObj.h"

#include "drawobj/DrawObj.h"
#include "view/ItemBuildContext.h"
#include "view/ZoreduvDrawObjWidget.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsItem>
#include <QResizeEvent>

QPixmap ZoreduvDrawObj::createPixmap(QSize size, int ratio) const
{
    // The preview is drawn by a widget: nothing without a widget application.
    if (size.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QPixmap();
    const int r = qMax(1, ratio);
    // The preview widget draws the object's own scene item, fitted into the picture.
    ZoreduvDrawObjWidget widget;
    widget.setFrameShape(QFrame::NoFrame);
    widget.setBackgroundBrush(Qt::white);
    widget.resize(size * r);
    // A widget never shown gets its resize only when asked: the view lays out its viewport on it.
    QResizeEvent resize(widget.size(), QSize());
    QCoreApplication::sendEvent(&widget, &resize);
    widget.setDrawObj(const_cast<ZoreduvDrawObj*>(this));
    QPixmap pixmap = widget.grab();
    if (pixmap.size() != size * r)
        pixmap = pixmap.scaled(size * r);
    if (r > 1)
        pixmap.setDevicePixelRatio(r);
    return pixmap;
}

QGraphicsItem* ZoreduvDrawObj::createItem(QObject* key) const
{
    if (!key)
        return nullptr;
    ItemBuildContext context;
    context.initStandalone(key);
    object->createItem(context);
    QGraphicsItem* item = object->Item(key);
    if (item)
        item->setFlag(QGraphicsItem::ItemIsSelectable, false);
    return item;
}
