/*
 * Keeps the two end points of an object in tracker coordinates and changes them as handles are
 * dragged. syncFrom fills them from the object; the outline, the handles and the painting then
 * work from these copies.
 */
#include "items/trackers/LineTracker.h"

#include "drawobj/CLineObj.h"
#include "utility/GuiToolFunctions.h"

#include <QGuiApplication>
#include <QPainter>

LineTracker::LineTracker(DrawObj* obj)
    : TrackerItem(obj)
{
    syncFrom(obj);
}

void LineTracker::syncFrom(const DrawObj* obj)
{
    m_p1 = scaledPoint(obj, obj->GetPos1(), false);
    m_p2 = scaledPoint(obj, obj->GetPos2(), true);
}

QPainterPath LineTracker::outlinePath() const
{
    QPainterPath path;
    // A line object builds the path from the dragged points; others get the rectangle between
    // them.
    if (const auto* line = dynamic_cast<const CLineObj*>(drawObj()))
        line->HitPath(path, m_p1, m_p2);
    else
        path.addRect(QRectF(m_p1, m_p2).normalized());
    return path;
}

void LineTracker::paintOutline(QPainter* painter, int mode)
{
    if (mode == 0 || mode == 2)
        painter->drawLine(m_p1, m_p2);
}

void LineTracker::setHandlePos(int handle, const QPoint& point)
{
    const QPoint delta = point - lastPoint();
    if (handle == 0) {
        m_p1 += delta;
        m_p2 += delta;
    } else {
        QPoint& moved = handle == 1 ? m_p1 : m_p2;
        const QPoint& other = handle == 1 ? m_p2 : m_p1;
        moved += delta;
        const bool alt = (QGuiApplication::keyboardModifiers() & Qt::AltModifier) != 0;
        // Alt reverses the current mode, so the end is levelled when exactly one of the two is on.
        if (alt != m_levelMode) {
            // The smaller distance is removed: ends 30 apart across and 100 down become vertical.
            // Equal distances give a horizontal line.
            if (qAbs(m_p1.x() - m_p2.x()) < qAbs(m_p1.y() - m_p2.y()))
                moved.setX(other.x());
            else
                moved.setY(other.y());
        }
    }
    setLastPoint(point);
}

QString LineTracker::statusHint() const
{
    // Moving the whole line has no levelling, hence no hint.
    if (currentHandle() <= 0)
        return QString();
    const QString alt = VezEdaviv::modifierKeyName(Qt::AltModifier);
    return m_levelMode ? tr("Objekt verformen. %1 = geneigte Lage").arg(alt)
                       : tr("Objekt verformen. %1 = waagrechte/senkrechte Lage").arg(alt);
}
