/*
 * Models a visible range inside a total range and shows it as a bar that can be dragged, resized
 * and paged. Setters and input handlers pass a wished range and an anchor to applyRange, where
 * normalize enforces the zoom limits and the bounds; after a change, updateAll recomputes the
 * pixel layout, schedules a paint and emits si_update for the views. Ranges may run downwards, so
 * comparisons are multiplied by the sign from direction(). Painting and hit testing read the
 * layout fields written by computeLayout, which must therefore be renewed after a change of range,
 * total or size.
 */
#include "scrollzoom/ScrollZoomWidget.h"

#include "tools/Err.h"
#include "tools/GuiTools.h"
#include "utility/TimeFunctions.h"
#include "tools/Tools.h"

#include <QGestureEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

ScrollZoomWidget::ScrollZoomWidget(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    computeLayout();
    setStatusTip(tr("Scrollen: Balken ziehen.  Zoom: Ränder des Balkens ziehen (auch mit %1).")
                     .arg(keySequenceText(Qt::ControlModifier)));
}

ScrollZoomWidget::~ScrollZoomWidget()
{
    delete m_animation;
    delete m_background;
}

// ---------------------------------------------------------------------------
// Model

void ScrollZoomWidget::normalize(double& a, double& b, int anchor) const
{
    const double dir = direction();
    if ((b - a) * dir < 0)
        std::swap(a, b);
    const double u = std::abs(b - a);
    const double c = std::abs(m_totalX1 - m_totalX0);
    const double v = m_clientPixels;
    // Length first, then position. At 200 client pixels with zoom limits 0.5 and 4 the length must
    // lie in 50 to 400, so a wish of 10 to 30 grows to 50: 10 to 60 with anchor 0, -20 to 30 with
    // anchor 1, -5 to 45 otherwise. Inside a total of 0 to 1000 the last two are then moved to 0
    // to 50.
    double o = std::min(std::max(u, v / m_maxZoomF), v / m_minZoomF);
    // Without over-zoom the range is cut to the total, even if that means a zoom above m_maxZoomF.
    if (m_overZoomAlign == 0 && o >= c)
        o = c;
    // An unchanged length leaves a and b exactly as given, so applyRange can detect a no-op by
    // plain comparison.
    if (o != u) {
        if (anchor == 0) {
            b = a + dir * o;
        } else if (anchor == 1) {
            a = b - dir * o;
        } else {
            const double m = (a + b) / 2;
            a = m - dir * o / 2;
            b = m + dir * o / 2;
        }
    }
    const auto before = [dir](double p, double q) { return (p - q) * dir < 0; };
    if (m_overZoomAlign == 0 || o < c) {
        // The shifts keep the length; the two trims after them catch rounding that leaves an end
        // slightly outside.
        if (before(a, m_totalX0)) {
            b += m_totalX0 - a;
            a = m_totalX0;
        }
        if (before(m_totalX1, b)) {
            a -= b - m_totalX1;
            b = m_totalX1;
        }
        if (before(a, m_totalX0))
            a = m_totalX0;
        if (before(m_totalX1, b))
            b = m_totalX1;
    } else {
        // The range is at least as long as the total, so the wished position is dropped and the
        // alignment decides. For a total of 0 to 100 and length 160: 0 to 160, -60 to 100, or
        // centred at -30 to 130.
        if (m_overZoomAlign == 1) {
            b = m_totalX0 + dir * o;
            a = m_totalX0;
        } else if (m_overZoomAlign == 2) {
            a = m_totalX1 - dir * o;
            b = m_totalX1;
        } else {
            const double m = (m_totalX0 + m_totalX1) / 2;
            a = m - dir * o / 2;
            b = m + dir * o / 2;
        }
        // The total always lies inside the visible range.
        if (before(m_totalX0, a))
            a = m_totalX0;
        if (before(b, m_totalX1))
            b = m_totalX1;
    }
}

bool ScrollZoomWidget::applyRange(double a, double b, int anchor)
{
    normalize(a, b, anchor);
    // Callers that test the result skip updateAll when nothing changed, so setting the same
    // position twice emits si_update at most once.
    if (a == m_x1 && b == m_x2)
        return false;
    m_x1 = a;
    m_x2 = b;
    return true;
}

void ScrollZoomWidget::updateAll()
{
    // Layout comes before the signal so that slots find the bar and the scale up to date.
    computeLayout();
    update();
    emit si_update();
}

void ScrollZoomWidget::setTotalX(double x0, double x1, int anchor)
{
    // An empty total would lead to a division by zero in computeLayout. A total with x0 above x1
    // passes.
    if (x0 == x1)
        ERR(QStringLiteral("ScrollZoomWidget::setTotalX - Invalid range"));
    if (x0 == m_totalX0 && x1 == m_totalX1)
        return;
    m_totalX0 = x0;
    m_totalX1 = x1;
    applyRange(m_x1, m_x2, anchor);
    updateAll();
}

void ScrollZoomWidget::setMaxZoomF(double z, int anchor)
{
    if (z <= 0)
        ERR(QStringLiteral("ScrollZoomWidget::setMaxZoomF - Invalid value"));
    if (z == m_maxZoomF)
        return;
    m_maxZoomF = z;
    if (applyRange(m_x1, m_x2, anchor))
        updateAll();
}

void ScrollZoomWidget::setX1(double x)
{
    if (applyRange(x, x + (m_x2 - m_x1), 0))
        updateAll();
}

void ScrollZoomWidget::setZoomF(double z)
{
    const double zz = direction() * std::max(std::min(std::abs(z), m_maxZoomF), m_minZoomF);
    const double centre = (m_x1 + m_x2) / 2;
    // At 200 client pixels, centre 50 and zoom 4 this gives 25 to 75. The sign in zz makes half
    // negative on a descending axis.
    const double half = m_clientPixels / (2 * zz);
    if (applyRange(centre - half, centre + half, 2))
        updateAll();
}

void ScrollZoomWidget::setX1AndZoomF(double x, double z)
{
    // A zoom of 0 stands for showing everything from x to the end of the total.
    const double x2 = z == 0 ? m_totalX1 : x + m_clientPixels / (direction() * std::abs(z));
    if (applyRange(x, x2, 0))
        updateAll();
}

void ScrollZoomWidget::setClientPixels(int pixels, int anchor)
{
    pixels = std::max(pixels, 1);
    // The zoom must be taken before m_clientPixels changes. Growing from 200 to 300 pixels at 0 to
    // 100 asks for 0 to 150, or for -25 to 125 with anchor 2.
    const double z = signedZoomF();
    double a;
    double b;
    if (anchor == 2) {
        const double centre = (m_x1 + m_x2) / 2;
        a = centre - pixels / (2 * z);
        b = centre + pixels / (2 * z);
    } else {
        a = m_x1;
        b = m_x1 + pixels / z;
    }
    m_clientPixels = pixels;
    applyRange(a, b, anchor);
    updateAll();
}

double ScrollZoomWidget::zoomF() const
{
    return m_clientPixels / std::abs(m_x2 - m_x1);
}

double ScrollZoomWidget::signedZoomF() const
{
    return m_clientPixels / (m_x2 - m_x1);
}

void ScrollZoomWidget::scrollToAnimated(double x, double seconds, const QEasingCurve& curve)
{
    stopAnimation();
    if (isOutOfTotal())
        return;
    // The limit is the last start that keeps the range inside: total 0 to 100 with 20 visible
    // gives 80. The nested min and max serve both directions of the axis.
    const double limit = m_totalX1 - (m_x2 - m_x1);
    x = std::max(std::min(m_totalX0, limit), std::min(x, std::max(m_totalX0, limit)));
    const double z = zoomF();
    // For a distance of up to one pixel an animation would show next to nothing, so it jumps.
    if (std::abs(z * x - z * m_x1) <= 1) {
        setX1(x);
        return;
    }
    m_animation = new QPropertyAnimation(this, "x1");
    m_animation->setStartValue(m_x1);
    m_animation->setEndValue(x);
    m_animation->setDuration(roundToInt(seconds * 1000));
    m_animation->setEasingCurve(curve);
    m_animation->start();
}

void ScrollZoomWidget::stopAnimation()
{
    delete m_animation;
    m_animation = nullptr;
}

bool ScrollZoomWidget::isAnimating() const
{
    // A finished animation object is kept until the next stopAnimation, so its state has to be
    // checked.
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

double ScrollZoomWidget::animationTarget() const
{
    return isAnimating() ? m_animation->endValue().toDouble() : m_x1;
}

// Computes a start that brings the target into view and scrolls nothing itself. newX1 is written
// even when the result is false, which means that no move is needed. With fromProposed, its
// incoming value, normalised, is the position to start from.
bool ScrollZoomWidget::ensureVisible(double from, double to, double& newX1, bool fromProposed,
                                     int marginPixels) const
{
    const double dir = direction();
    double f = m_x1;
    double e = m_x2;
    if (fromProposed) {
        f = newX1;
        e = newX1 + (m_x2 - m_x1);
        normalize(f, e, 0);
    }
    newX1 = f;
    const double m = dir * std::max(marginPixels, 0) / zoomF();
    double ts = from - m;
    double te = to + m;
    if ((ts - m_totalX0) * dir < 0)
        ts = m_totalX0;
    if ((te - m_totalX1) * dir > 0)
        te = m_totalX1;
    if ((te - ts) * dir <= 0)
        return false;
    double r;
    // The smaller of two shifts is taken: from 0 to 100, a target of 120 to 130 needs 30 to bring
    // its end into view, while 50 to 250 is too long and moves the view by 50 to align the starts.
    // If the target fits or already covers the view, nothing moves.
    if ((f - ts) * dir < 0 && (e - te) * dir < 0)
        r = dir * std::min(dir * (ts - f), dir * (te - e));
    else if ((f - ts) * dir > 0 && (e - te) * dir > 0)
        r = -dir * std::min(dir * (f - ts), dir * (e - te));
    else
        return false;
    if (r == 0)
        return false;
    newX1 = f + r;
    return true;
}

double ScrollZoomWidget::limitZoomF(double z) const
{
    z = std::max(m_minZoomF, std::min(z, m_maxZoomF));
    // Without over-zoom, the zoom at which the whole total fills the client is the floor: 200
    // pixels over 100 units give 2.
    if (m_overZoomAlign == 0)
        z = std::max(z, m_clientPixels / std::abs(m_totalX1 - m_totalX0));
    return z;
}

double ScrollZoomWidget::limitZoomFactor(double factor) const
{
    const double z = zoomF();
    return limitZoomF(z * factor) / z;
}

void ScrollZoomWidget::clientPixelValues(int& start, int& end, int& total) const
{
    const double z = zoomF();
    total = qRound(z * std::abs(m_totalX1 - m_totalX0));
    const bool inside = !isOutOfTotal();
    // Rounding must not make the content smaller than the client, nor larger than it when
    // over-zoomed. With 200 pixels and a total of 0 to 100, the range 25 to 75 gives total 400,
    // start 100 and end 300; the range -50 to 150 gives 100, -50 and 150.
    if (inside)
        total = std::max(total, m_clientPixels);
    else
        total = std::max(1, std::min(total, m_clientPixels));
    start = qRound(m_clientPixels / (m_x2 - m_x1) * (m_x1 - m_totalX0));
    end = start + m_clientPixels;
    // Start and total are rounded separately, so the end can miss the total by a pixel; it is
    // aligned to the total here.
    if ((inside && end > total) || (!inside && end < total)) {
        start = total - m_clientPixels;
        end = total;
    }
}

void ScrollZoomWidget::clientPixelRange(int& from, int& to) const
{
    int start;
    int end;
    int total;
    clientPixelValues(start, end, total);
    from = std::max(0, -start);
    to = from + std::min(end - start, total);
}

bool ScrollZoomWidget::isOutOfTotal() const
{
    const double dir = direction();
    return (m_x1 - m_totalX0) * dir < 0 || (m_x2 - m_totalX1) * dir > 0;
}

bool ScrollZoomWidget::canScroll() const
{
    const double dir = direction();
    // Not the opposite of isOutOfTotal: when the range equals the total, both are false.
    return (m_x1 - m_totalX0) * dir > 0 || (m_x2 - m_totalX1) * dir < 0;
}

double ScrollZoomWidget::lastInteractionTime() const
{
    if (m_dragging)
        m_lastInteractionTime = VezEdaviv::elapsedSecs();
    return m_lastInteractionTime;
}

void ScrollZoomWidget::recordInteraction()
{
    m_lastInteractionTime = VezEdaviv::elapsedSecs();
}

// ---------------------------------------------------------------------------
// Settings

void ScrollZoomWidget::setBarMargin(int margin)
{
    m_barMargin = margin;
    updateGeometry();
    update();
}

void ScrollZoomWidget::setBarThickness(int thickness)
{
    m_barThickness = thickness;
    if (!m_background)
        m_thickness = thickness;
    updateGeometry();
    update();
}

void ScrollZoomWidget::setOrientation(int orientation)
{
    m_orientation = orientation;
    if (m_orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The pixmap depends on the orientation; computeLayout renews it only when the overhang
    // changed, so it is forced otherwise.
    if (!computeLayout())
        forceNewBackground();
    updateGeometry();
    update();
}

void ScrollZoomWidget::setZoomable(bool zoomable)
{
    if (zoomable == m_zoomable)
        return;
    m_zoomable = zoomable;
    if (zoomable)
        grabGesture(Qt::PinchGesture);
    else
        ungrabGesture(Qt::PinchGesture);
}

void ScrollZoomWidget::setOverZoomAlign(int align)
{
    if (align == m_overZoomAlign)
        return;
    m_overZoomAlign = align;
    applyRange(m_x1, m_x2, 2);
    updateAll();
}

void ScrollZoomWidget::setWheelScrollFactor(double factor)
{
    m_wheelScrollFactor = factor > 0 ? factor : 0.0;
}

void ScrollZoomWidget::setWheelZoomBase(double base)
{
    m_wheelZoomBase = base > 1 ? base : 1.0;
}

void ScrollZoomWidget::setColor(QColor& member, const QColor& c)
{
    member = c;
    update();
}

void ScrollZoomWidget::setBackgrCol(const QColor& c) { setColor(m_backgrCol, c); }
void ScrollZoomWidget::setBarNormalCol(const QColor& c) { setColor(m_barNormalCol, c); }
void ScrollZoomWidget::setBarUnderZoomCol(const QColor& c) { setColor(m_barUnderZoomCol, c); }
void ScrollZoomWidget::setAreaBorderCol(const QColor& c) { setColor(m_areaBorderCol, c); }
void ScrollZoomWidget::setAreaNormalCol(const QColor& c) { setColor(m_areaNormalCol, c); }
void ScrollZoomWidget::setAreaHoverCol(const QColor& c) { setColor(m_areaHoverCol, c); }
void ScrollZoomWidget::setArrowCol(const QColor& c) { setColor(m_arrowCol, c); }
void ScrollZoomWidget::setLine0Col(const QColor& c) { setColor(m_line0Col, c); }
void ScrollZoomWidget::setLine1Col(const QColor& c) { setColor(m_line1Col, c); }

QSize ScrollZoomWidget::sizeHint() const
{
    const int across = m_thickness + 2 * m_barMargin;
    return m_orientation == Qt::Horizontal ? QSize(0, across) : QSize(across, 0);
}

QSize ScrollZoomWidget::minimumSizeHint() const
{
    const int across = m_thickness + 2 * m_barMargin;
    return m_orientation == Qt::Horizontal ? QSize(10, across) : QSize(across, 10);
}

// ---------------------------------------------------------------------------
// Layout and background

bool ScrollZoomWidget::computeLayout()
{
    m_length = std::max(2, m_orientation == Qt::Horizontal ? width() : height());
    // The scale covers the larger of the two ranges, so bar and total both fit.
    if (isOutOfTotal())
        m_pixelScale.init(0, m_length - 1, m_x1, m_x2);
    else
        m_pixelScale.init(0, m_length - 1, m_totalX0, m_totalX1);
    m_barStart = m_pixelScale.getPixel(m_x1);
    m_barEnd = m_pixelScale.getPixel(m_x2);
    if (m_barEnd - m_barStart + 1 < m_minBarLength) {
        // Widens a short bar evenly on both sides: with a minimum of 10, a bar from 50 to 53
        // becomes 47 to 56. The clamps push it back from the ends of the widget.
        const int start = m_barStart - (m_minBarLength + m_barStart - m_barEnd - 1) / 2;
        const int end = m_barEnd + (m_barStart + m_minBarLength - m_barEnd) / 2;
        m_barStart = std::max(0, std::min(start, m_length - m_minBarLength));
        m_barEnd = std::min(m_length - 1, std::max(end, m_minBarLength - 1));
    }
    m_pixelsPerTotalUnit = m_length / (m_totalX1 - m_totalX0);

    const double dir = direction();
    m_layoutOverhangStart = (m_x1 - m_totalX0) * dir < 0 ? std::abs(m_x1 - m_totalX0) : 0.0;
    m_layoutOverhangEnd = (m_x2 - m_totalX1) * dir > 0 ? std::abs(m_x2 - m_totalX1) : 0.0;
    // The background depends on how far the range overhangs the total. The result tells whether it
    // was renewed, which resizeEvent and setOrientation rely on.
    if (m_layoutOverhangStart == m_overhangStart && m_layoutOverhangEnd == m_overhangEnd)
        return false;
    forceNewBackground();
    return true;
}

void ScrollZoomWidget::forceNewBackground()
{
    delete m_background;
    m_background = nullptr;
    QPixmap* pixmap = nullptr;
    // The slot returns a pixmap through the second argument, so it has to run during the emit.
    // This widget takes ownership and deletes the pixmap at the next renewal or in the destructor.
    emit si_getBackgrPixmap(m_length, pixmap);
    m_background = pixmap;
    m_overhangStart = m_layoutOverhangStart;
    m_overhangEnd = m_layoutOverhangEnd;

    int thickness = m_barThickness;
    if (m_background) {
        if (m_orientation == Qt::Horizontal) {
            if (m_background->width() != m_length)
                ERR(QStringLiteral("ScrollZoomWidget::forceNewBackground - Pixmap has invalid width"));
            thickness = m_background->height();
        } else {
            if (m_background->height() != m_length)
                ERR(QStringLiteral("ScrollZoomWidget::forceNewBackground - Pixmap has invalid height"));
            thickness = m_background->width();
        }
    }
    if (thickness != m_thickness) {
        m_thickness = thickness;
        updateGeometry();
    }
    update();
}

// ---------------------------------------------------------------------------
// Painting

namespace {

// A rectangle given along and across the axis.
QRectF scrollZoomAxisRect(int orientation, double along0, double along1, double across0, double across1)
{
    if (orientation == Qt::Horizontal)
        return QRectF(QPointF(along0, across0), QPointF(along1, across1));
    return QRectF(QPointF(across0, along0), QPointF(across1, along1));
}

QPointF scrollZoomAxisPoint(int orientation, double along, double across)
{
    return orientation == Qt::Horizontal ? QPointF(along, across) : QPointF(across, along);
}

// A filled triangle with its 10-pixel base across the axis at `base` and its
// tip 5 pixels along the axis in direction `sign`.
void scrollZoomArrow(QPainter& p, int orientation, double base, double centre, int sign)
{
    QPainterPath path;
    path.moveTo(scrollZoomAxisPoint(orientation, base, centre - 5));
    path.lineTo(scrollZoomAxisPoint(orientation, base + 5 * sign, centre));
    path.lineTo(scrollZoomAxisPoint(orientation, base, centre + 5));
    path.closeSubpath();
    p.drawPath(path);
}

} // namespace

void ScrollZoomWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int o = m_orientation;
    const int across = o == Qt::Horizontal ? height() : width();

    p.fillRect(rect(), m_backgrCol);

    if (m_line0Col.alpha() > 0 || m_line1Col.alpha() > 0) {
        const double along = o == Qt::Horizontal ? width() : height();
        p.setPen(QPen(m_line0Col, 1));
        p.drawLine(scrollZoomAxisPoint(o, 0, 0.5), scrollZoomAxisPoint(o, along, 0.5));
        p.setPen(QPen(m_line1Col, 1));
        p.drawLine(scrollZoomAxisPoint(o, 0, across - 0.5), scrollZoomAxisPoint(o, along, across - 0.5));
    }

    const double band0 = m_barMargin;
    const double band1 = m_barMargin + m_thickness;
    const int p0 = m_pixelScale.getPixel(m_totalX0);
    // One past the last pixel of the total. Without overhang p0 is 0 and p1 is m_length, so the
    // two outer fills are empty.
    const int p1 = m_pixelScale.getPixel(m_totalX1) + 1;
    p.fillRect(scrollZoomAxisRect(o, 0, p0, band0, band1), m_barUnderZoomCol);
    p.fillRect(scrollZoomAxisRect(o, p1, m_length, band0, band1), m_barUnderZoomCol);
    p.fillRect(scrollZoomAxisRect(o, p0, p1, band0, band1), m_barNormalCol);

    if (m_background)
        p.drawPixmap(scrollZoomAxisPoint(o, 0, band0), *m_background);

    // With a border, bar pixels 10 to 19 give a rectangle from 10.5 to 19.5, whose one-pixel pen
    // covers just these pixels.
    const double inset = m_areaBorderCol.alpha() > 0 ? 0.5 : 0.0;
    const QRectF bar = scrollZoomAxisRect(o, m_barStart + inset, m_barEnd + 1 - inset, inset, across - inset);
    p.setPen(m_areaBorderCol.alpha() > 0 ? QPen(m_areaBorderCol, 1) : QPen(Qt::NoPen));
    p.setBrush(m_hover ? m_areaHoverCol : m_areaNormalCol);
    p.drawRect(bar);

    if (m_hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_arrowCol);
        const double centre = m_barMargin + m_thickness / 2 + 0.5;
        // The four inner arrows need room; the outer pair is drawn at any bar length.
        if (m_barEnd - m_barStart >= 40) {
            const double m = (m_barStart + m_barEnd) / 2 + 0.5;
            scrollZoomArrow(p, o, m - 1, centre, -1);
            scrollZoomArrow(p, o, m + 1, centre, 1);
            scrollZoomArrow(p, o, m_barStart + 0.5 + 2, centre, 1);
            scrollZoomArrow(p, o, m_barEnd + 0.5 - 2, centre, -1);
        }
        scrollZoomArrow(p, o, m_barStart + 0.5 - 2, centre, -1);
        scrollZoomArrow(p, o, m_barEnd + 0.5 + 2, centre, 1);
    }
}

// ---------------------------------------------------------------------------
// Input

int ScrollZoomWidget::axisPos(const QPoint& p) const
{
    return m_orientation == Qt::Horizontal ? p.x() : p.y();
}

int ScrollZoomWidget::hitPart(int pos) const
{
    // Each edge catches two pixels to either side: a start at 10 takes 8 to 12. The 0.1 offsets
    // break ties on a very short bar: with both edges at 10, position 9 is the start and 11 the
    // end.
    const double dStart = std::abs(m_barStart - 0.1 - pos);
    const double dEnd = std::abs(m_barEnd + 0.1 - pos);
    const bool onStart = dStart <= 2.5;
    if (dEnd <= 2.5 && (!onStart || dEnd < dStart))
        return HoverEndEdge;
    if (onStart)
        return HoverStartEdge;
    if (m_barStart <= pos && pos <= m_barEnd)
        return HoverBar;
    return HoverNone;
}

void ScrollZoomWidget::updateHover(int pos)
{
    // m_hoverPart picks the cursor and also the kind of drag that mouseMoveEvent performs, which
    // is why it stays fixed while dragging.
    m_hoverPart = hitPart(pos);
    switch (m_hoverPart) {
    case HoverStartEdge:
    case HoverEndEdge:
        setCursor(m_orientation == Qt::Horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        break;
    case HoverBar:
        setCursor(Qt::ClosedHandCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

void ScrollZoomWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const int pos = axisPos(e->pos());
    updateHover(pos);
    if (m_hoverPart != HoverNone) {
        // Moves are computed from this snapshot, not from the last event, so limits hit on the way
        // do not add up to an offset.
        m_dragPos = pos;
        m_dragX1 = m_x1;
        m_dragX2 = m_x2;
        m_dragging = true;
    } else if (!isOutOfTotal() && m_pageFactor > 0) {
        const double page = (m_x2 - m_x1) * m_pageFactor;
        scrollToAnimated(pos < m_barStart ? m_x1 - page : m_x1 + page, 0.3, QEasingCurve::InOutQuad);
        recordInteraction();
    }
    e->accept();
}

void ScrollZoomWidget::mouseMoveEvent(QMouseEvent* e)
{
    const int pos = axisPos(e->pos());
    if (!m_dragging) {
        updateHover(pos);
        return;
    }
    // A 200-pixel widget over 1000 units has 0.2 pixels per unit, so 10 pixels of movement are 50
    // units.
    const double f = (pos - m_dragPos) / m_pixelsPerTotalUnit;
    const double dir = direction();
    double a = m_dragX1;
    double b = m_dragX2;
    int anchor = 0;
    const Qt::KeyboardModifiers mods = e->modifiers() | QGuiApplication::queryKeyboardModifiers();
    if (m_hoverPart == HoverBar) {
        a += f;
        b += f;
    } else if (mods & (Qt::ControlModifier | Qt::ShiftModifier)) {
        if (m_hoverPart == HoverStartEdge) {
            a = m_dragX1 + f;
            // An edge stops at the opposite one; crossing it would make normalize swap the ends.
            // Anchor 1 then keeps the end in place when the length is limited.
            if ((a - m_dragX2) * dir > 0)
                a = m_dragX2;
            anchor = 1;
        } else {
            b = m_dragX2 + f;
            if ((b - m_dragX1) * dir < 0)
                b = m_dragX1;
        }
    } else {
        // Both edges move in mirror image about the centre. From 40 to 60, pulling the start by 15
        // gives 55 and 45, both are held at 50, and normalize spreads the shortest allowed length
        // around it.
        const double m = (m_dragX1 + m_dragX2) / 2;
        if (m_hoverPart == HoverStartEdge) {
            a = m_dragX1 + f;
            b = m_dragX2 - f;
        } else {
            a = m_dragX1 - f;
            b = m_dragX2 + f;
        }
        if ((a - m) * dir > 0)
            a = m;
        if ((b - m) * dir < 0)
            b = m;
        anchor = 2;
    }
    if (applyRange(a, b, anchor))
        updateAll();
}

void ScrollZoomWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    recordInteraction();
    m_dragging = false;
    updateHover(axisPos(e->pos()));
    update();
}

void ScrollZoomWidget::wheelEvent(QWheelEvent* e)
{
    const QPoint angle = e->angleDelta();
    const QPoint pixel = e->pixelDelta();
    const double steps = (std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) / 120.0;
    const int pixels = std::abs(pixel.x()) > std::abs(pixel.y()) ? pixel.x() : pixel.y();
    const bool control = e->modifiers() & Qt::ControlModifier;
    if (!control && m_wheelScrollFactor > 0) {
        if (!m_dragging && !isOutOfTotal()) {
            const double shift = pixels != 0 ? pixels / zoomF() : m_wheelScrollFactor * steps * (m_x2 - m_x1);
            if (shift != 0) {
                setX1(m_x1 - shift);
                recordInteraction();
            }
        }
        // Accepted even when nothing moves, so that a parent does not start scrolling at the end
        // of the range.
        e->accept();
        return;
    }
    if (control && m_wheelZoomBase > 1) {
        const double factor = std::pow(m_wheelZoomBase, steps);
        if (!m_dragging && factor != 1) {
            setZoomF(zoomF() * factor);
            recordInteraction();
        }
        e->accept();
        return;
    }
    e->ignore();
}

bool ScrollZoomWidget::event(QEvent* e)
{
    if (e->type() == QEvent::Gesture) {
        auto* ge = static_cast<QGestureEvent*>(e);
        auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture));
        if (pinch) {
            if (!m_zoomable) {
                ge->ignore(pinch);
                return true;
            }
            const double scale = pinch->scaleFactor();
            if (!m_dragging && scale > 0 && scale != 1) {
                setZoomF(zoomF() * scale);
                recordInteraction();
            }
            ge->accept(pinch);
            return true;
        }
    }
    return QWidget::event(e);
}

void ScrollZoomWidget::enterEvent(QEvent*)
{
    m_hover = true;
    update();
}

void ScrollZoomWidget::leaveEvent(QEvent*)
{
    m_hover = false;
    // A drag continues outside the widget and still needs its part.
    if (!m_dragging)
        m_hoverPart = HoverNone;
    update();
}

void ScrollZoomWidget::resizeEvent(QResizeEvent*)
{
    // A new length needs a new pixmap even if the overhang is the same.
    if (!computeLayout())
        forceNewBackground();
}
