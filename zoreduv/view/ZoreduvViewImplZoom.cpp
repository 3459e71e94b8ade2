// The view implementation: zoom limits, the fitting zooms and the animated
// entry into single-page display (by the host or automatically when the
// user zooms out to a row of pages).
#include "view/ZoreduvViewImpl.h"

#include "pdf/PDFdocument.h"

#include "base/ZoreduvTools.h"
#include "scoredoc/Score.h"
#include "view/PageItem.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QEventLoop>
#include <QParallelAnimationGroup>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QThread>

#include <climits>
#include <cmath>

// Limits the zoom, computes the zooms that fit pages or the whole document into the viewport, and
// moves the view into single-page display. The fitting functions divide the viewport, in scene
// units at zoom 1, by the space needed, and return 1.0 when no document is shown. limitZoom() and
// adaptZoom() build on them to keep the zoom in range. autoEnterPageSingleStep() waits until
// scrolling and zooming rest near the fitting zoom, picks a page and calls
// enterAnimPageSingleMode(), which runs the animation in a nested event loop and then switches the
// mode.
bool ZoreduvViewImpl::isDocShown() const
{
    return hasDoc() && pageCount() > 0;
}

double ZoreduvViewImpl::limitZoom(double x) const
{
    double z = qMin(qMax(x, m_minZoom), m_maxZoom);
    if (!isDocShown())
        return z;
    // This raises the lower limit so the view can't shrink below the whole document. It comes
    // after the clamp and may therefore exceed m_maxZoom.
    if (m_pageMode != 2 && m_zoomWholeDocLimit)
        z = qMax(z, zoomForWholeDoc());
    if (m_pageSingleAutoEnter && m_pageMode == 1 && m_pageMultiNumCols != INT_MAX) {
        // A zoom request never crosses the zoom at which one row of pages
        // fits: it stops just before, where the automatic entry takes over.
        const double d = zoomForWholePages(m_pageMultiNumCols, false);
        // The side is chosen by the present zoom, not the request. With d = 0.5, going from 0.8 to
        // 0.3 stops at 0.5005, and going from 0.4 to 0.9 stops at 0.4995.
        if (d < m_zoom)
            z = qMax(d * 1.001, z);
        else
            z = qMin(d * 0.999, z);
    }
    return z;
}

void ZoreduvViewImpl::adaptZoom()
{
    if (isDocShown() && (m_pageMode == 3 || m_pageMode == 4) && m_pageSingleAutoExit) {
        // In modes 3 and 4 the zoom follows the viewport: mode 3 fits one page, mode 4 a row of
        // m_pageMultiNumCols pages.
        const double z = zoomForWholePages(m_pageMode == 3 ? 1 : m_pageMultiNumCols, false);
        if (z != m_zoom) {
            // Automatic exit is off only while this zoom is applied. The condition above requires
            // it to be on, so setting it back to true restores the old state.
            m_pageSingleAutoExit = false;
            setZoom(z, false, false);
            m_pageSingleAutoExit = true;
        }
        return;
    }
    const double z = limitZoom(m_zoom);
    if (z != m_zoom)
        setZoom(z, true, false);
}

void ZoreduvViewImpl::setMinZoom(double zoom)
{
    if (zoom == m_minZoom)
        return;
    // Stored before adaptZoom(), which reads the limit through limitZoom().
    m_minZoom = zoom;
    adaptZoom();
}

void ZoreduvViewImpl::setMaxZoom(double zoom)
{
    if (zoom == m_maxZoom)
        return;
    m_maxZoom = zoom;
    adaptZoom();
}

void ZoreduvViewImpl::enableZoomWholeDocLimit(bool on)
{
    if (on == m_zoomWholeDocLimit)
        return;
    m_zoomWholeDocLimit = on;
    adaptZoom();
}

// ---- fitting zooms

namespace {

// Width and height of the first page: the score's (its special width if it
// has one) or the PDF document's.
QSize viewZoomPageSize(const Score* score, const PDFdocument* pdf)
{
    if (score)
        return score->PageSize(0);
    return pdf ? pdf->pageSize(0) : QSize();
}

} // namespace

double ZoreduvViewImpl::zoomForPageH() const
{
    if (!isDocShown())
        return 1.0;
    const double s = scrollPixPerUnit();
    int h = m_pView->maximumViewportSize().height();
    // maximumViewportSize() leaves no room for bars shown as needed, so the height of the
    // horizontal bar is taken off here.
    if (m_pView->horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        h -= m_pView->horizontalScrollBar()->sizeHint().height();
    const double available = qMax(1, h - 2) / s;
    const double needed = m_pageMode == 0 ? double(m_sceneSize.height())
                                          : double(viewZoomPageSize(m_pScore, m_pPdf).height() + 2 * m_pageGap);
    return needed > 0.0 ? available / needed : 1.0;
}

// Outside mode 0, pages is capped at the page count unless all is set. For 3 requested pages of
// width 1000, a gap of 20 and a document of 2 pages, the width needed is 2 * 1000 + 3 * 20 = 2060;
// with all set it is 3 * 1000 + 4 * 20 = 3080.
double ZoreduvViewImpl::zoomForPageW(int pages, bool all) const
{
    if (!isDocShown())
        return 1.0;
    const double s = scrollPixPerUnit();
    int w = m_pView->maximumViewportSize().width();
    if (m_pView->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        w -= m_pView->verticalScrollBar()->sizeHint().width();
    const double available = qMax(1, w - 2) / s;
    const int n = all ? pages : qMin(pages, pageCount());
    double needed = 0.0;
    if (m_pageMode == 0) {
        // Mode 0 ignores the requested number of pages and fits the widest one.
        for (int i = 0; i < pageCount(); ++i)
            needed = qMax(needed, double(m_pScore ? m_pScore->PageContentWidth(i) : docPageRect(i).width()));
    } else {
        const double pageW = viewZoomPageSize(m_pScore, m_pPdf).width();
        needed = n * pageW + (n + 1) * double(m_pageGap);
    }
    return needed > 0.0 ? available / needed : 1.0;
}

double ZoreduvViewImpl::zoomForWholeDoc() const
{
    if (!isDocShown())
        return 1.0;
    const double s = scrollPixPerUnit();
    const QSize v = m_pView->maximumViewportSize();
    const double aw = qMax(1, v.width() - 2) / s;
    const double ah = qMax(1, v.height() - 2) / s;
    // The smaller ratio wins, so both directions fit. The lower bound of 1 prevents a division by
    // zero for an empty scene.
    return qMin(aw / qMax(1, m_sceneSize.width()), ah / qMax(1, m_sceneSize.height()));
}

double ZoreduvViewImpl::zoomForWholePages(int pages, bool all) const
{
    if (!isDocShown())
        return 1.0;
    const double s = scrollPixPerUnit();
    const QSize v = m_pView->maximumViewportSize();
    const double aw = qMax(1, v.width() - 2) / s;
    const double ah = qMax(1, v.height() - 2) / s;
    // At least one page is counted, even if the caller passes zero.
    const int n = qMax(1, all ? pages : qMin(pages, pageCount()));
    const QSize page = viewZoomPageSize(m_pScore, m_pPdf);
    const double w = n * double(page.width()) + (n + 1) * double(m_pageGap);
    const double h = page.height() + 2.0 * m_pageGap;
    return qMin(aw / qMax(1.0, w), ah / qMax(1.0, h));
}

// ---- animated single-page entry

void ZoreduvViewImpl::enterAnimPageSingleMode(int page, int columns, bool group)
{
    auto switchMode = [this, columns, group](int target) {
        // If the layout is about to change, the animation state is ended and the pixel cache
        // display adapted before the mode setters run.
        if (m_pageMode == 0 || m_pageMultiNumCols != columns) {
            m_motion.animRunning = false;
            adaptShowPixCache();
        }
        setPageMode(3 + (group ? 1 : 0));
        setPageMultiNumCols(columns);
        setPageSingleNumber(target);
        m_motion.animRunning = false;
        adaptShowPixCache();
    };
    // No animation without a shown document, from mode 2 upwards, with automatic exit off, or
    // inside another run; the mode is then switched at once.
    if (!isDocShown() || m_pageMode >= 2 || !m_pageSingleAutoExit || m_reentrancy > 0) {
        switchMode(page);
        return;
    }
    const int n = pageCount();
    page = qBound(0, page, n - 1);
    const int size = group ? qMax(1, qMin(n, columns)) : 1;
    // Rounds down to the first page of the group: page 5 in groups of 3 gives 3.
    const int first = (page / size) * size;
    const double g = zoomForWholePages(size, false);

    // The group's rectangle in the current layout and the scroll position that centres it at zoom g.
    QRectF rect = QRectF(docPageRect(first)).translated(m_pageP0.value(first));
    const double pageW = viewZoomPageSize(m_pScore, m_pPdf).width();
    // The width is that of a full group, even if the last one has fewer pages, so a short group is
    // centred as if it were complete.
    rect.setWidth(size * pageW + (size - 1) * double(m_pageGap));
    const QPointF centre = rect.center() * (scrollPixPerUnit() * g);
    const QSize half = m_pView->maximumViewportSize() / 2;
    const QPoint target(int(std::lround(centre.x() - half.width())), int(std::lround(centre.y() - half.height())));

    QScrollBar* hbar = m_pView->horizontalScrollBar();
    QScrollBar* vbar = m_pView->verticalScrollBar();
    // An unusable current zoom yields 2.0, which lies outside the tolerance and forces the
    // animation.
    const double ratio = m_zoom > 0.0 ? g / m_zoom : 2.0;
    // Zoom changes within 2 percent and scroll distances under 10 pixels are not worth animating.
    // A bar without a range can't move, so its distance is ignored.
    const bool animate = ratio < 0.98 || ratio > 1.02
                         || (hasHorizontalScrollRange(m_pView) && std::abs(target.x() - hbar->value()) >= 10)
                         || (hasVerticalScrollRange(m_pView) && std::abs(target.y() - vbar->value()) >= 10);
    if (animate) {
        QPointer<ZoreduvViewImpl> guard(this);
        QParallelAnimationGroup* anims = new QParallelAnimationGroup(this);
        auto add = [anims](QObject* target, const char* property, const QVariant& from, const QVariant& to) {
            QPropertyAnimation* a = new QPropertyAnimation(target, property, anims);
            a->setDuration(500);
            a->setEasingCurve(QEasingCurve::InOutQuad);
            a->setStartValue(from);
            a->setEndValue(to);
            anims->addAnimation(a);
        };
        add(m_pView, "zoom", m_zoom, g);
        add(hbar, "value", hbar->value(), target.x());
        add(vbar, "value", vbar->value(), target.y());
        m_motion.animRunning = true;
        m_motion.animHint = true;
        adaptShowPixCache();
        anims->start(QAbstractAnimation::DeleteWhenStopped);
        QPointer<QParallelAnimationGroup> running(anims);
        // While this is above zero, autoEnterPageSingleStep() returns at once and a nested entry
        // switches without animation. It must be lowered again after the loop.
        ++m_reentrancy;
        // The group deletes itself when it stops and the view may be destroyed by an event, so
        // both pointers are checked before use in each round.
        while (guard && running && running->state() == QAbstractAnimation::Running) {
            QThread::msleep(10);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        // A view destroyed meanwhile is left alone.
        if (!guard)
            return;
        --m_reentrancy;
        // User input was held back during the loop and is delivered here. It may destroy the view
        // too, hence the second check.
        QCoreApplication::processEvents();
        if (!guard)
            return;
    }
    switchMode(page);
}

bool ZoreduvViewImpl::autoEnterPageSingleStep()
{
    if (m_reentrancy > 0 || !m_pageSingleAutoEnter || !isDocShown() || m_pageMode != 1
        || m_pageMultiNumCols == INT_MAX)
        return false;
    const double now = elapsedSecs();
    // Requires a tenth of a second without scrolling or zooming, so the entry doesn't cut into a
    // gesture.
    if (now - m_lastScrollChange < 0.1 || now - m_lastZoomChange < 0.1 || m_motion.animRunning || m_motion.shortAnim)
        return false;
    const double d = zoomForWholePages(m_pageMultiNumCols, false);
    const double q = d > 0.0 ? m_zoom / d : 0.0;
    // Accepts zooms within a factor of 1.15 of the fitting one: for d = 0.5 about 0.435 to 0.575.
    // The 0.5005 or 0.4995 at which limitZoom() stops lies inside.
    if (q < 1.0 / 1.15 || q > 1.15)
        return false;
    // The current page when its item is fully visible, else the most visible one.
    const QRect viewportRect = m_pView->viewport()->rect();
    auto visibleArea = [&](int page) -> double {
        const QRect r = pagePixRect(page).intersected(viewportRect);
        return r.isEmpty() ? 0.0 : double(r.width()) * r.height();
    };
    int page = m_currentPage;
    const bool currentFull = page >= 0 && page < pageCount() && viewportRect.contains(pagePixRect(page));
    if (!currentFull) {
        double best = 0.0;
        for (int i = 0; i < pageCount(); ++i) {
            const double a = visibleArea(i);
            // The strict comparison lets the lower page win a tie. If no page is visible, the
            // current page stays, or page 0 if there is none.
            if (a > best) {
                best = a;
                page = i;
            }
        }
        if (page < 0)
            page = 0;
    }
    // The view may be gone after this call, so no member may be touched below it.
    enterAnimPageSingleMode(page, m_pageMultiNumCols, true);
    return true;
}
