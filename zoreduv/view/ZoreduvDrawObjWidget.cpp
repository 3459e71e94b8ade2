/*
 * Shows one drawing object as a graphics item in a scene that the widget owns. setDrawObj stores
 * the object, updateContent builds the scene from it, and scaleToFit then fits the scene rectangle
 * into the view, as each resize does again. updateContent leaves the scale alone, so a caller from
 * outside has to follow it with scaleToFit.
 */
#include "view/ZoreduvDrawObjWidget.h"

#include "drawobj/ZoreduvDrawObj.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QResizeEvent>

ZoreduvDrawObjWidget::ZoreduvDrawObjWidget(QWidget* parent) : QGraphicsView(parent), m_scene(new QGraphicsScene)
{
    setScene(m_scene);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHint(QPainter::Antialiasing, true);
    updateContent();
    scaleToFit();
}

ZoreduvDrawObjWidget::~ZoreduvDrawObjWidget()
{
    // The scene's items go with it; each tells its object that it is gone.
    setScene(nullptr);
    // The constructor gives the scene no parent and setScene takes no ownership, so it is deleted
    // here.
    delete m_scene;
}

QSize ZoreduvDrawObjWidget::sizeHint() const
{
    return QSize(100, 100);
}

QSize ZoreduvDrawObjWidget::minimumSizeHint() const
{
    return QSize(40, 40);
}

void ZoreduvDrawObjWidget::setDrawObj(ZoreduvDrawObj* obj)
{
    if (obj == m_drawObj)
        return;
    m_drawObj = obj;
    updateContent();
    scaleToFit();
}

void ZoreduvDrawObjWidget::updateContent()
{
    m_scene->clear();
    QGraphicsItem* item = m_drawObj ? m_drawObj->createItem(this) : nullptr;
    if (!item) {
        m_scene->setSceneRect(QRectF(0, 0, 10, 10));
        return;
    }
    m_scene->addItem(item);
    const QRectF bounds = item->sceneBoundingRect();
    const double dx = bounds.width() * 0.07;
    const double dy = bounds.height() * 0.07;
    // An item of 200 x 100 gets 14 at the left and right and 7 above and below.
    m_scene->setSceneRect(bounds.adjusted(-dx, -dy, dx, dy));
}

void ZoreduvDrawObjWidget::scaleToFit()
{
    fitInView(m_scene->sceneRect(), Qt::KeepAspectRatio);
}

void ZoreduvDrawObjWidget::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    scaleToFit();
}
