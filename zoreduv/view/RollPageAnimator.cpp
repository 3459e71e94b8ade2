/*
 * Draws one step of a page turn from two finished pictures and a progress between 0 and 1.
 * foldLine turns the progress into a slanted line; paint shows one picture on each side of it and
 * lays the shadow and the band on top, while progressAt searches for the progress whose fold lies
 * nearest a point. A backward turn runs the same fold in reverse with the pictures swapped, so
 * both directions share the geometry.
 */
#include "view/RollPageAnimator.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>

#include <cmath>

RollPageAnimator::RollPageAnimator(const QPixmap& oldPicture, const QPixmap& newPicture, int directionX,
                                   int directionY, bool rollDrawing, bool focusMode)
    : AbstractPageAnimator(oldPicture, newPicture)
    , m_dirX(directionX)
    , m_dirY(directionY)
    , m_rollDrawing(rollDrawing)
    , m_focusMode(focusMode)
{
    m_shadowWidth = 0.2 * m_height;
    m_rollRadius = 0.03 * m_height;
}

bool RollPageAnimator::isRolling() const
{
    return true;
}

double RollPageAnimator::slant() const
{
    // The factor stays above 1, so the far end of the fold trails the near end and at first falls
    // outside the picture, where foldLine has to move it.
    double k = m_focusMode ? 1.1 : 1.4;
    if (isHorizontal() && m_width >= m_height)
        k = qMin(k, 1.1);
    return k;
}

QLineF RollPageAnimator::foldLine(double progress) const
{
    double t = qBound(0.0, progress, 1.0);
    if (isBackward())
        t = 1.0 - t;
    const double b = std::pow(t, m_power);
    const double e = (1.0 - b) * slant();
    const double w = m_width;
    const double h = m_height;
    QPointF p1;
    QPointF p2;
    if (isHorizontal()) {
        p1 = QPointF(std::lround(w * b), 0.0);
        p2 = QPointF(std::lround(w - e * w), h);
        // An end left of the picture is replaced by the point where the fold crosses the left
        // edge. With width 1000, height 1400, slant 1.4 and t = 0.5, b is 0.25, p2.x is 1000 -
        // 1050 = -50, and the crossing is at 250 / 300 * 1400, rounded to 1167. Keeping y at least
        // 1 below p1 gives the fold a direction even when b is 0.
        if (p2.x() < 0.0) {
            const double y = std::lround(p1.x() / (p1.x() - p2.x()) * h);
            p2 = QPointF(0.0, qMax(y, p1.y() + 1.0));
        }
    } else {
        p1 = QPointF(0.0, std::lround(h * b));
        p2 = QPointF(w, std::lround(h - e * h));
        if (p2.y() < 0.0) {
            const double x = std::lround(p1.y() / (p1.y() - p2.y()) * w);
            p2 = QPointF(qMax(x, p1.x() + 1.0), 0.0);
        }
    }
    return QLineF(p1, p2);
}

QPointF RollPageAnimator::beyondNormal(const QLineF& fold) const
{
    const double len = fold.length();
    if (len <= 0.0)
        return isHorizontal() ? QPointF(1.0, 0.0) : QPointF(0.0, 1.0);
    QPointF n(fold.dy() / len, -fold.dx() / len);
    // The shadow and the band are laid out along this normal, so it must point right or down
    // whichever way the line runs.
    if ((isHorizontal() && n.x() < 0.0) || (!isHorizontal() && n.y() < 0.0))
        n = -n;
    return n;
}

double RollPageAnimator::visualProgress(double progress) const
{
    double t = isBackward() ? 1.0 - progress : progress;
    t = std::pow(qBound(0.0, t, 1.0), m_power);
    return isBackward() ? 1.0 - t : t;
}

double RollPageAnimator::progressAt(const QPointF& point) const
{
    double best = 0.0;
    double bestDistance = -1.0;
    // Tries 1001 folds spaced evenly in visual progress; on a tie the smaller progress wins. The
    // square roots undo the power of 2 in m_power, so the two must change together: forward, v =
    // 0.25 gives p = 0.5.
    for (int i = 0; i <= 1000; ++i) {
        const double v = i / 1000.0;
        // The progress whose visual progress is v.
        const double p = isBackward() ? 1.0 - std::sqrt(1.0 - v) : std::sqrt(v);
        const QLineF fold = foldLine(p);
        const QPointF n = beyondNormal(fold);
        double distance = (point.x() - fold.p1().x()) * n.x() + (point.y() - fold.p1().y()) * n.y();
        // The band reaches one radius beyond the fold, so its middle is matched to the point.
        if (m_rollDrawing)
            distance -= 0.5 * m_rollRadius;
        distance = std::abs(distance);
        if (bestDistance < 0.0 || distance < bestDistance) {
            bestDistance = distance;
            best = p;
        }
    }
    return best;
}

namespace {

// Where the line through p in direction d meets the line through q in direction e; p when parallel.
QPointF rollIntersect(const QPointF& p, const QPointF& d, const QPointF& q, const QPointF& e)
{
    const double det = d.x() * e.y() - d.y() * e.x();
    if (std::abs(det) < 1e-9)
        return p;
    const double s = ((q.x() - p.x()) * e.y() - (q.y() - p.y()) * e.x()) / det;
    return p + s * d;
}

} // namespace

void RollPageAnimator::paint(QPainter& painter, const QPointF& origin, double progress)
{
    const double p = qBound(0.0, progress, 1.0);
    painter.save();
    painter.translate(origin);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QLineF fold = foldLine(p);
    const QPointF p1 = fold.p1();
    const QPointF p2 = fold.p2();
    const QPointF m = (p1 + p2) / 2.0;
    const double v = fold.length() / 2.0;
    const double d = std::hypot(m.x(), m.y());
    // Band and shadow grow with the distance of the fold's midpoint from the corner. For a height
    // of 1000 the radius is 30 and the full shadow 200; at distance 75 the shadow is 200 * 0.5 =
    // 100 wide, and from 150 on it is full.
    const double r = qMin(d, m_rollRadius);
    const double s = m_rollRadius > 0.0 ? m_shadowWidth * qMin(1.0, d * 0.2 / m_rollRadius) : 0.0;
    const QRectF picture(0, 0, m_width, m_height);
    const bool backward = isBackward();
    const QPixmap& beyondPicture = backward ? m_new : m_old;
    const QPixmap& frontPicture = backward ? m_old : m_new;
    const int beyondSide = backward ? 1 : 0;
    const int frontSide = backward ? 0 : 1;

    // 1. Beyond the fold.
    painter.save();
    // p2 is never farther along the turn than p1, so a rectangle starting at p2 covers all that
    // lies beyond the fold. It also covers part of the near side, which step 2 must paint over
    // afterwards.
    if (isHorizontal())
        painter.setClipRect(QRectF(p2.x(), 0, m_width - p2.x(), m_height));
    else
        painter.setClipRect(QRectF(0, p2.y(), m_width, m_height - p2.y()));
    painter.drawPixmap(picture, beyondPicture, QRectF(beyondPicture.rect()));
    if (m_highlightSide == beyondSide)
        painter.fillRect(m_highlightRect, m_highlightBrush);
    painter.restore();

    // 2. Between the leading edge and the fold.
    QPolygonF front;
    if (isHorizontal())
        front << QPointF(0, 0) << QPointF(0, p2.y()) << p2 << p1;
    else
        front << QPointF(0, 0) << QPointF(p2.x(), 0) << p2 << p1;
    QPainterPath frontPath;
    frontPath.addPolygon(front);
    frontPath.closeSubpath();
    painter.save();
    painter.setClipPath(frontPath);
    painter.drawPixmap(picture, frontPicture, QRectF(frontPicture.rect()));
    if (m_highlightSide == frontSide)
        painter.fillRect(m_highlightRect, m_highlightBrush);
    painter.restore();

    // 3. The shadow beyond the fold, in a frame along the fold.
    const QPointF n = beyondNormal(fold);
    const QPointF u = fold.length() > 0.0 ? QPointF(fold.dx(), fold.dy()) / fold.length() : QPointF(-n.y(), n.x());
    QTransform frame(u.x(), u.y(), n.x(), n.y(), m.x(), m.y());
    painter.save();
    // Set before the frame transform, so the clip follows the picture and not the fold.
    painter.setClipRect(picture);
    if (s > 0.0) {
        painter.setTransform(frame, true);
        const double diagonal = std::hypot(double(m_width), double(m_height));
        QLinearGradient shadow(QPointF(0, 0), QPointF(0, s));
        shadow.setColorAt(0.0, QColor(0, 0, 0, 128));
        shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
        painter.fillRect(QRectF(QPointF(-v - s, 0), QPointF(m_height + diagonal, s)), shadow);
    }
    painter.restore();

    // 4. The rolled band (or the fold line).
    painter.save();
    if (isHorizontal())
        painter.setClipRect(picture.adjusted(0, 0, 0, 4 * m_rollRadius));
    else
        painter.setClipRect(picture.adjusted(0, 0, 4 * m_rollRadius, 0));
    if (m_rollDrawing) {
        if (r > 0.0) {
            // The far side ends on the lines of the picture edges the fold ends on.
            const bool p2OnLeading = isHorizontal() ? (p2.x() == 0.0 && p2.y() < m_height) : (p2.y() == 0.0 && p2.x() < m_width);
            QPointF e1 = isHorizontal() ? QPointF(1, 0) : QPointF(0, 1);
            QPointF e2 = e1;
            QPointF q2 = p2;
            // foldLine sets this coordinate to exactly 0, so the comparison above holds, and the
            // band then ends on the leading edge instead of the bottom or right one.
            if (p2OnLeading) {
                e2 = isHorizontal() ? QPointF(0, 1) : QPointF(1, 0);
                q2 = QPointF(0, 0);
            }
            const QPointF far1 = rollIntersect(p1 + r * n, u, p1, e1);
            const QPointF far2 = rollIntersect(p2 + r * n, u, q2, e2);
            QPolygonF band;
            band << p1 << p2 << far2 << far1;
            // The sheen repeats every r and its phase follows the fold's distance from the corner,
            // so the stripes shift as the page moves. With r = 30 and distance 100, across is 10
            // and the gradient runs from -20 to 40, which covers the band from 0 to 30.
            const double across = std::fmod(m.x() * n.x() + m.y() * n.y(), r);
            const double start = -(r - across);
            QLinearGradient sheet(m + start * n, m + (start + 2 * r) * n);
            sheet.setColorAt(0.0, QColor(200, 200, 200));
            sheet.setColorAt(0.25, Qt::white);
            sheet.setColorAt(0.5, QColor(200, 200, 200));
            sheet.setColorAt(0.75, Qt::white);
            sheet.setColorAt(1.0, QColor(200, 200, 200));
            painter.setPen(Qt::NoPen);
            painter.setBrush(sheet);
            painter.drawPolygon(band);
        }
    } else {
        painter.setPen(QPen(QColor(64, 64, 64), 1.0));
        painter.drawLine(m - v * u, m + v * u);
    }
    painter.restore();
    painter.restore();
}
