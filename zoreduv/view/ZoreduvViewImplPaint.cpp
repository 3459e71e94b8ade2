// The view's painting: the choice between live items and the pixmap tile
// cache, tile rendering, page building on first need, and what is painted
// over the tiles (page decoration, the current-page frame, the host's paint).
#include "view/ZoreduvViewImpl.h"

#include "pdf/PDFdocument.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvTools.h"
#include "fontcache/FontMetrCache.h"
#include "fontcache/FontRealMetrCache.h"
#include "interact/DrawObjManager.h"
#include "interact/KeyboardManager.h"
#include "items/ItemBuildFlags.h"
#include "scoredoc/Score.h"
#include "view/PageAnimManager.h"
#include "view/PageItem.h"
#include "view/PagePlacementCommit.h"
#include "view/PixAreaCache.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QLinearGradient>
#include <QMetaMethod>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScrollBar>

#include <cmath>

namespace {

// Lives at file scope, so all views of the process share it: a tile rendered for one view also
// delays prefetchStep in another. on_createTile stamps it when a render ends, and prefetchStep
// measures its pause from there.
double g_lastTileTime = 0.0;

// A numbered trace line of the paint stages, with the library's extended logging only.
void viewPaintTrace(const char* stage, int step, const QObject* view)
{
    if (LibraryContext::isExtendedLogging())
        qDebug().noquote() << QStringLiteral("ZoreduvViewImpl::%1 p%2").arg(QLatin1String(stage)).arg(step)
                           << elapsedSecs() << view;
}

// A rectangle scaled by its left/top and exclusive right/bottom edges, each to the nearest integer.
QRect viewPaintScaledRect(const QRect& r, double sx, double sy)
{
    // The edges are rounded, not the width, so that neighbouring rectangles still meet after
    // scaling. With sx 1.5, x 10 and width 5 give left 15 and right 23 (22.5 rounded), and a
    // neighbour starting at x 15 also begins at 23. Rounding the width separately could open a gap
    // or an overlap of one pixel.
    const int left = int(std::lround(r.x() * sx));
    const int top = int(std::lround(r.y() * sy));
    const int right = int(std::lround((r.x() + r.width()) * sx));
    const int bottom = int(std::lround((r.y() + r.height()) * sy));
    return QRect(left, top, right - left, bottom - top);
}

} // namespace

double ZoreduvViewImpl::lastTileTime()
{
    return g_lastTileTime;
}

// ---- switches

void ZoreduvViewImpl::enablePixCache(bool on)
{
    if (on == m_pixCache)
        return;
    // The flag changes before the calls below because adaptShowPixCache decides by it. The cache
    // area is set again with discard on, which skips the interim picture, so tiles from before the
    // switch are not carried over.
    m_pixCache = on;
    updateSceneRect(false);
    adaptPixCacheSize(true, false);
    adaptShowPixCache();
    m_pView->viewport()->update();
}

void ZoreduvViewImpl::setPixTileSmall(bool on)
{
    if (on == m_pixTileSmall)
        return;
    // The choice is kept as a flag, not as a size, since adaptPixTileSize combines it with the
    // kind of document.
    m_pixTileSmall = on;
    adaptPixTileSize();
}

void ZoreduvViewImpl::adaptPixTileSize()
{
    // Score pages: 200 or 50 pixels; PDF pages, which render slowly per call, 2000 or 1000.
    const int edge = m_pPdf ? (m_pixTileSmall ? 1000 : 2000) : (m_pixTileSmall ? 50 : 200);
    m_pPixCache->setTileSize(QSize(edge, edge));
}

// Brings the cache area to the present zoomed scene size and invalidates it. There are three
// outcomes: nothing changes because a zoom is still in motion, the old picture is carried over as
// a scaled interim, or the area is simply reset. The discard argument rules out the interim and is
// handed on to the cache.
void ZoreduvViewImpl::adaptPixCacheSize(bool discard, bool fromZoom)
{
    const QSize s = sceneZoomSize();
    const QSize c = m_pPixCache->areaSize();
    // While tiles are shown during a zoom, the old area stays and paintEvent1 stretches it. Only
    // when the scene has shrunk to a fifth of the cached width or less is the cache adapted at
    // once: from 5000 cached pixels, a width of 1500 waits (0.3) and one of 900 does not (0.18).
    // The postponed change is made up for in adaptShowPixCache when the tiles are left.
    if (fromZoom && m_tilesShown && double(s.width()) / c.width() > 0.2)
        return;
    const QRect viewportRect = m_pView->viewport()->rect();
    if (m_pScore && (m_pixCache || m_pixTileMode) && !discard && viewportRect.isValid() && s != c) {
        // The picture on screen, scaled from the old tiles, stays until new ones are rendered.
        const int ratio = qMax(1, qRound(m_pView->viewport()->devicePixelRatioF()));
        // The pixmap is sized in device pixels and then given the ratio, so painting into it still
        // uses viewport coordinates. An 800 by 600 viewport at ratio 2 needs 1600 by 1200 pixels.
        QPixmap interim(viewportRect.size() * ratio);
        interim.setDevicePixelRatio(ratio);
        interim.fill(Qt::transparent);
        const QSize o = scrollOffset();
        {
            // The inner block ends this painter before the pixmap is handed to the cache below.
            QPainter p(&interim);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // The area is in the new zoomed scene coordinates, and the offset of minus the scroll
            // position brings it back to the pixmap's top left corner. Tiles that don't exist stay
            // transparent, because creating them here would render at the outdated size.
            const QRect area(QPoint(o.width(), o.height()), viewportRect.size());
            m_pPixCache->paintScaled(p, area, double(s.width()) / c.width(), double(s.height()) / c.height(),
                                     nullptr, QPoint(-o.width(), -o.height()), PixAreaCache::PAINT_NO_CREATION);
        }
        // This has to follow the scaled paint above, which still needs the old area size and the
        // tiles laid out for it.
        m_pPixCache->setAreaSize(s);
        m_pPixCache->invalidate(QRect(QPoint(0, 0), s), false);
        // The interim is used only if its ratio agrees with the cache's. Otherwise it is dropped
        // and the invalidated area is rendered anew.
        if (interim.devicePixelRatio() == m_pPixCache->devicePixelRatio())
            m_pPixCache->putPixmap(QPoint(o.width(), o.height()), interim, Qt::transparent);
        return;
    }
    m_pPixCache->setAreaSize(s);
    m_pPixCache->invalidate(QRect(QPoint(0, 0), s), discard);
}

// Marks the tiles as out of date without painting anything itself. Each request made before the
// deadline moves it further out, so a run of quick changes leads to one refresh after the last of
// them. A deadline of 0 means that the next paint may renew tiles straight away.
void ZoreduvViewImpl::requestPixCacheRefresh()
{
    // With live items the scene repaints its own changes, so there are no tiles to renew.
    if (!m_pixCache)
        return;
    m_refreshPending = true;
    m_refreshDeadline = m_docUpdateDelay > 0.0 ? elapsedSecs() + m_docUpdateDelay : 0.0;
}

void ZoreduvViewImpl::beginInteraction(bool)
{
    // A counter and not a flag, since interactions may nest. While it is above zero,
    // adaptShowPixCache chooses live items whatever motion is going on.
    ++m_interactionCount;
    adaptShowPixCache();
}

void ZoreduvViewImpl::endInteraction()
{
    // An end without a matching begin leaves the counter at zero. A negative count would keep the
    // tiles off for good, because the decision tests for exactly 0.
    if (m_interactionCount > 0)
        --m_interactionCount;
    adaptShowPixCache();
}

// ---- the display decision

void ZoreduvViewImpl::adaptShowPixCache()
{
    // Tiles are shown only if the cache is on, no interaction runs and at least one kind of motion
    // is active. The motion flags are set elsewhere, for instance by startAnim and triggerAnim,
    // which call this method after each change.
    bool show = false;
    const MotionFlags& m = m_motion;
    if (m_pixCache && m_interactionCount == 0
        && (m.scrollerMoving || m.autoScroll || m.pinch || m.shortAnim || m.animRunning)) {
        show = true;
        // Decides whether paintEvent1 may paint lazily and leave gaps. Scrolling, automatic
        // scrolling and pinching always allow it, while the two kinds of animation allow it only
        // if their own hint was given. It is renewed even when the display itself doesn't change,
        // which is why it stands before the early return.
        m_incompleteTiles = (m.scrollerMoving || m.autoScroll || m.pinch) || (m.shortAnim && m.shortAnimHint)
                            || (m.animRunning && m.animHint);
    }
    viewPaintTrace("adaptShowPixCache", show ? 1 : 0, m_pView);
    if (show == m_tilesShown)
        return;
    // Waiting events are handled while the tiles still count as shown, so paints already due use
    // them. User input is held back, so that it can't start a new interaction in the middle of the
    // switch.
    if (m_tilesShown)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_tilesShown = show;
    if (!show) {
        // Makes up for a size change that adaptPixCacheSize put off during a zoom. m_tilesShown is
        // already false here, and the call is not marked as coming from a zoom, so it isn't put
        // off again.
        if (m_pPixCache->areaSize() != sceneZoomSize())
            adaptPixCacheSize(false, false);
        if (isHoverFeedbackOn()) {
            // Hover marks set before or during the motion may no longer lie under the pointer, so
            // every page drops its own before the live view returns.
            for (PageItem* item : qAsConst(m_pPageItem)) {
                if (item)
                    item->clearHover();
            }
        }
        m_pView->viewport()->update();
    }
}

// ---- page building

void ZoreduvViewImpl::forcePageDraw(int page)
{
    if (!hasDoc() || page < 0 || page >= pageCount())
        return;
    drawPage(page);
}

// Builds the items of one page on first need. A page already built, or being built by the current
// call, is left alone, so callers may ask for it before every paint.
void ZoreduvViewImpl::drawPage(int page)
{
    if (page < 0 || page >= m_pageBuilt.size() || m_pageBuilt.at(page) || page == m_pageInDrawing)
        return;
    // The building page is remembered and put back at the end, because the signal below or the
    // building itself may lead to another page being drawn in between.
    const int outerPage = m_pageInDrawing;
    m_pageInDrawing = page;
    emit m_pView->si_pageDrawing(page);
    ItemBuildContext context = buildContext(page);
    context.outputMode = m_outputRunning;
    context.zFront = 1.0;
    context.zBehind = -1.0;
    // The time is taken after the context is prepared, so the logged seconds cover only the
    // creation of the items.
    const double t0 = elapsedSecs();
    if (m_pScore) {
        // In colour mode the current voice of each stave is built last, on top of the others.
        ItemBuildFlags::setActiveVoiceLast(context, context.colorMode);
        m_pScore->CreatePageItems(page, context);
    }
    else if (m_pPdf)
        m_pPdf->drawPage(page, context);
    const double t1 = elapsedSecs();
    LibraryContext* library = LibraryContext::instance();
    qDebug().noquote() << "ZoreduvViewImpl::drawPage(): drawing page" << page + 1 << "-" << (t1 - t0) << "s";
    if (library) {
        const FontMetrCache& fm = library->fontMetrCache();
        const FontRealMetrCache& frm = library->fontRealMetrCache();
        qDebug().noquote() << " Font-Metrics-Cache contains" << fm.fontCount() << "fonts and" << fm.stringCount()
                           << "strings";
        qDebug().noquote() << " Font-Real-Metrics-Cache contains" << frm.fontCount() << "fonts and"
                           << frm.stringCount() << "strings";
    }
    // Set only after the items exist. A call for the same page during the build is stopped by
    // m_pageInDrawing instead.
    m_pageBuilt[page] = true;
    m_pageInDrawing = outerPage;
    // Building may have moved drawing objects or found voices to refresh. These are committed to
    // the score between prepareDocChange and finishDocChange, and only now that the page counts as
    // built, so a paint set off by the change doesn't build it again. A locked model is not
    // touched.
    if (m_pScore && (!context.adjustedDrawObjs.isEmpty() || !context.voicesToRefresh.isEmpty())
        && !m_pScore->isXMLModelLocked()) {
        m_pScore->prepareDocChange(true, false);
        viewCommitPagePlacements(m_pScore, context);
        m_pScore->finishDocChange(0, -1, 0, false);
    }
    m_pKeyboardManager->updatePageSelectionItems(page);
    // A built page is examined for stave collisions a second later.
    if (m_pScore && m_pScore->resolveStaveCollisions)
        armStaveCollisionRun(page);
    // Sent last, so receivers find the page marked as built and its selection items updated.
    emit m_pView->si_pageDrawn(page);
}

// ---- tile rendering

void ZoreduvViewImpl::on_createTile(const QRect& tileRect, QPixmap* pixmap)
{
    // Renders one tile by letting the viewport paint the matching part of itself into the pixmap.
    // The tile rectangle is in the cache's area pixels, which differ from the zoomed scene while
    // an area change is put off.
    viewPaintTrace("on_createTile", 0, m_pView);
    const QSize d = sceneZoomSize();
    const QSize o = scrollOffset();
    const QSize a = m_pPixCache->areaSize();
    const double h = double(d.width()) / a.width();
    const double l = double(d.height()) / a.height();
    // The two extra pixels, added before and again after scaling, keep the right and bottom tile
    // edges covered when scaling rounds down. The pixmap cuts off what is too much.
    QRect region = viewPaintScaledRect(tileRect.adjusted(0, 0, 2, 2), h, l);
    region.translate(-o.width(), -o.height());
    region.adjust(0, 0, 2, 2);
    if (hasDoc()) {
        // Pages touching the tile are built first, since the viewport can only paint items that
        // exist.
        const QRectF sceneRegion = m_pView->mapToScene(region).boundingRect();
        for (int i = 0; i < m_pPageItem.size(); ++i) {
            PageItem* item = m_pPageItem.at(i);
            if (item && item->sceneBoundingRect().intersects(sceneRegion))
                drawPage(i);
        }
    }
    // A ground that isn't opaque would blend with whatever the pixmap held before.
    if (m_groundColor.alpha() != 255)
        pixmap->fill(Qt::transparent);
    QWidget* viewport = m_pView->viewport();
    // Tiles are often rendered from within a paint of the same viewport. Qt warns of a recursive
    // repaint when a widget marked as painting is painted again, so the mark is taken off for the
    // nested render and put back afterwards. Without putting it back, the outer paint could open
    // no further painter on the viewport.
    const bool inPaint = viewport->testAttribute(Qt::WA_WState_InPaintEvent);
    viewport->setAttribute(Qt::WA_WState_InPaintEvent, false);
    // Makes paintEvent1 leave the nested paint to the live items instead of asking the cache
    // again, and keeps paintEvent2 from putting the host's paint into the tile.
    m_renderingTile = true;
    const qreal ratio = pixmap->devicePixelRatio();
    {
        QPainter painter(pixmap);
        // Undoes the zoom difference. If the scene is 1.5 times the cached area, a tile 200 pixels
        // wide shows 300 scene pixels, drawn at two thirds of their size.
        if (h != 1.0 || l != 1.0)
            painter.scale(1.0 / h, 1.0 / l);
        // During the render the painter's own scale stands in for the pixmap's ratio. The ratio is
        // put back on the pixmap once the painter has ended.
        if (ratio > 1.0) {
            pixmap->setDevicePixelRatio(1.0);
            painter.scale(ratio, ratio);
        }
        // Qt places the top left corner of the region at the given target point, so the tile's
        // content starts at 0, 0 wherever the region lies in the viewport.
        viewport->render(&painter, QPoint(0, 0), QRegion(region),
                         QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    pixmap->setDevicePixelRatio(ratio);
    m_renderingTile = false;
    viewport->setAttribute(Qt::WA_WState_InPaintEvent, inPaint);
    g_lastTileTime = elapsedSecs();
    viewPaintTrace("on_createTile", 3, m_pView);
}

// ---- paint stages

void ZoreduvViewImpl::settleSceneChangesPainted()
{
    // The slot is private to Qt's scene and reached by name. If the running Qt doesn't have it,
    // the method does nothing, and the scene merely paints once more from the event loop.
    static const int slot = QGraphicsScene::staticMetaObject.indexOfSlot("_q_processDirtyItems()");
    if (slot < 0)
        return;
    const QGraphicsView::ViewportUpdateMode mode = m_pView->viewportUpdateMode();
    // With updates off, the scene works through its changed items without asking this view for a
    // repaint. This is right only when the paint in progress covers all of the viewport, as
    // paintEvent1 checks before calling.
    m_pView->setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
    QGraphicsScene::staticMetaObject.method(slot).invoke(m_pScene, Qt::DirectConnection);
    m_pView->setViewportUpdateMode(mode);
}

// Fills the ground only where no page's paper will cover it, sparing the pixels that would be
// painted twice. A false result means that nothing was painted and the whole rectangle still needs
// its ground.
bool ZoreduvViewImpl::paintGroundAroundPages(QPainter* painter, const QRectF& rect) const
{
    // Only the view's own paint on its viewport, in whole pixels, with the
    // scene's ground, one opaque colour, as the background.
    if (painter->device() != m_pView->viewport() || m_pView->viewport()->devicePixelRatioF() != 1.0)
        return false;
    const QBrush groundBrush = m_pScene->backgroundBrush();
    if (m_pView->backgroundBrush().style() != Qt::NoBrush || groundBrush.style() != Qt::SolidPattern
        || !groundBrush.isOpaque())
        return false;
    const QTransform transform = painter->worldTransform();
    // Up to a pure scale, rectangles stay upright, so pages can be taken out of the region as
    // whole rectangles.
    if (transform.type() > QTransform::TxScale)
        return false;
    // The exposed rectangle comes from whole pixels of the viewport.
    const QRectF mapped = transform.mapRect(rect);
    // QRect's second corner is inclusive, hence the minus 1. Mapped edges of 0 and 100 give the
    // pixels 0 to 99.
    const QRect exposed(QPoint(qRound(mapped.left()), qRound(mapped.top())),
                        QPoint(qRound(mapped.right()) - 1, qRound(mapped.bottom()) - 1));
    QRegion covered;
    for (PageItem* item : qAsConst(m_pPageItem)) {
        // A page paints its paper first, in full opacity, over all it covers.
        if (!item || !item->isVisible() || item->parentItem() || item->graphicsEffect()
            || item->effectiveOpacity() < 1.0 || item->paperColor().alpha() != 255)
            continue;
        const QRectF paper = transform.mapRect(item->mapRectToScene(item->paperRect()));
        if (!paper.intersects(exposed))
            continue;
        // The pixels the paper covers whole, one pixel in from its edges.
        const int left = int(std::ceil(paper.left())) + 1;
        const int top = int(std::ceil(paper.top())) + 1;
        const int right = int(std::floor(paper.right())) - 1;
        const int bottom = int(std::floor(paper.bottom())) - 1;
        if (right > left && bottom > top)
            covered += QRect(left, top, right - left, bottom - top);
    }
    if (covered.isEmpty())
        return false;
    painter->save();
    // The remaining rectangles are device pixels already and must not be transformed again.
    painter->setWorldTransform(QTransform());
    const QColor ground = groundBrush.color();
    for (const QRect& r : QRegion(exposed) - covered)
        painter->fillRect(r, ground);
    painter->restore();
    return true;
}

// Fills the viewport from its palette when Qt's automatic fill is off. The argument always is for
// paints where the scene doesn't fill its own ground over the region, as with tiles and page
// turns.
void ZoreduvViewImpl::paintViewportBackground(const QRegion& region, bool always) const
{
    QWidget* viewport = m_pView->viewport();
    if (viewport->autoFillBackground() || region.isEmpty())
        return;
    // The scene's paint fills all it is asked for with its ground first.
    if (!always && m_pView->backgroundBrush().style() == Qt::NoBrush && m_pScene->backgroundBrush().isOpaque())
        return;
    const QBrush brush = viewport->palette().brush(viewport->backgroundRole());
    QPainter painter(viewport);
    // A pattern moves with the contents, as under the automatic fill.
    QPoint scrolled;
    // Only visible scroll bars count. In a right-to-left layout the horizontal bar runs the other
    // way, so the distance is measured from its maximum.
    if (const QScrollBar* v = m_pView->verticalScrollBar(); v->isVisible())
        scrolled.setY(v->value());
    if (const QScrollBar* h = m_pView->horizontalScrollBar(); h->isVisible())
        scrolled.setX(m_pView->isRightToLeft() ? h->maximum() - h->value() : h->value());
    painter.setBrushOrigin(-scrolled);
    for (const QRect& rect : region)
        painter.fillRect(rect, brush);
}

void ZoreduvViewImpl::paintEvent0(QPaintEvent*)
{
    // This painter works on the view itself, not on its viewport, and colours what lies inside the
    // frame, such as the space around the viewport.
    QPainter painter(m_pView);
    painter.fillRect(m_pView->contentsRect(), m_pScene->backgroundBrush());
}

// Returns true if the picture has been painted here completely, and false if the live items are to
// be painted by the scene. The cases are tried in order: a tile being rendered, a running page
// turn, live items, and last the tile cache.
bool ZoreduvViewImpl::paintEvent1(QPaintEvent* event)
{
    QWidget* viewport = m_pView->viewport();
    const QRect r = event->rect().intersected(viewport->rect());
    viewPaintTrace("paintEvent1", 0, m_pView);
    if (m_renderingTile) {
        paintViewportBackground(event->region(), false);
        return false;
    }
    // A page turn takes over the whole picture, with or without the cache, and also sends the
    // host's paint signal itself.
    if (isPageTurnPainting()) {
        paintViewportBackground(event->region(), true);
        QPainter painter(viewport);
        painter.setOpacity(m_viewOpacity);
        paintPageTurn(painter, r);
        emit m_pView->si_userPaint(&painter);
        m_keyboardMovePending = false;
        return true;
    }
    if (!m_pixCache) {
        bool built = false;
        if (hasDoc()) {
            const QRectF sceneRect = m_pView->mapToScene(r).boundingRect();
            for (int i = 0; i < m_pPageItem.size(); ++i) {
                PageItem* item = m_pPageItem.at(i);
                if (item && item->isVisible() && item->sceneBoundingRect().intersects(sceneRect)) {
                    // The question has to come before drawPage, which marks the page as built.
                    built = built || !isPageBuilt(i);
                    drawPage(i);
                }
            }
        }
        // The items of a page built here are painted by this very paint. The
        // scene would still take each of them for a change from the event
        // loop and paint the view a second time. When this paint covers the
        // whole viewport, every change the scene holds is painted now: it is
        // taken without asking for another paint.
        if (built && (QRegion(viewport->rect()) - event->region()).isEmpty())
            settleSceneChangesPainted();
        paintViewportBackground(event->region(), false);
        m_keyboardMovePending = false;
        return false;
    }
    paintViewportBackground(event->region(), true);
    // The cache works with whole ratios only: 1.25 becomes 1, and 1.5 becomes 2.
    m_pPixCache->setDevicePixelRatio(qMax(1, qRound(viewport->devicePixelRatioF())));
    if (r.isEmpty())
        return true;
    const QSize d = sceneZoomSize();
    const QSize os = scrollOffset();
    const QPoint o(os.width(), os.height());
    // The exposed rectangle in the cache's coordinates. With the view scrolled down by 500, a
    // viewport rectangle from y 0 is looked up from y 500, and the offset -o passed along with it
    // brings the tiles back into the viewport.
    const QRect rz = r.translated(o);
    QPainter painter(viewport);
    const double oldOpacity = painter.opacity();
    painter.setOpacity(m_viewOpacity);
    const QBrush ground = m_pScene->backgroundBrush().style() == Qt::NoBrush ? QBrush(m_groundColor)
                                                                             : m_pScene->backgroundBrush();
    const int n = pageCount();
    viewPaintTrace("paintEvent1", 1, m_pView);
    // Also entered with no motion at all while a refresh is pending, so outdated tiles can be
    // renewed step by step instead of in one long paint.
    if (m_tilesShown || m_pixTileMode || m_refreshPending) {
        int flags = ((m_tilesShown && m_incompleteTiles) || m_pixTileMode || m_refreshPending)
                        ? PixAreaCache::PAINT_LAZY
                        : 0;
        // Until the deadline passes, the paint makes do with the tiles at hand.
        // refreshDeadlineStep then clears the deadline and asks for a new paint, which may create
        // tiles.
        if (m_refreshPending && m_refreshDeadline > 0.0)
            flags = PixAreaCache::PAINT_NO_CREATION;
        painter.fillRect(r, ground);
        if (hasDoc() && m_pageMode != 0) {
            // Blank paper goes under the tiles, so a missing tile shows an empty page and not the
            // ground. An unset paper colour falls back to the library's first colour.
            QColor paper = m_paperColor;
            if (!paper.isValid() && LibraryContext::instance())
                paper = LibraryContext::instance()->colors()[0];
            int first = 0;
            int last = n - 1;
            if (m_pageMode == 3 || m_pageMode == 4) {
                const int group = m_pageMode == 3 ? 1 : qMax(1, m_columns);
                // Only the group on show gets paper. With two columns and page 5 as the single
                // page, the group runs from 4 to 5, or ends at the last page if that comes first.
                first = m_pageSingleNumber - m_pageSingleNumber % group;
                last = qMin(n - 1, first + group - 1);
            }
            for (int i = first; i <= last; ++i) {
                const QRect pr = pageZoomRect(i).translated(-o);
                if (pr.intersects(r))
                    painter.fillRect(pr, paper);
            }
        }
        bool complete;
        // The sizes differ while a zoom has put off the new area. The old tiles are then
        // stretched, with smoothing on for just this paint.
        if (m_pPixCache->areaSize() != d) {
            const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            complete = m_pPixCache->paintScaled(painter, rz, double(d.width()) / m_pPixCache->areaSize().width(),
                                                double(d.height()) / m_pPixCache->areaSize().height(), nullptr, -o,
                                                flags);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        } else {
            complete = m_pPixCache->paint(painter, rz, nullptr, -o, flags);
        }
        // A paint that left gaps asks for the next one until nothing is missing, and only then is
        // the refresh settled. Paints that create nothing are kept out of this, since repeating
        // them would change nothing and would loop until the deadline.
        if (flags != PixAreaCache::PAINT_NO_CREATION) {
            if (complete) {
                m_refreshPending = false;
                m_keyboardMovePending = false;
            } else {
                viewport->update(r);
            }
        }
    } else {
        painter.fillRect(r, ground);
        // Without motion or a pending refresh, the picture is asked for in full and no further
        // paint is requested.
        m_pPixCache->paint(painter, rz, nullptr, -o, PixAreaCache::PAINT_FORCE);
        m_keyboardMovePending = false;
    }

    // Overlays.
    m_pDrawObjManager->paintCrossSnapItems(&painter);
    if (hasDoc() && (m_pageMode == 1 || m_pageMode == 2)) {
        paintPageDecor(painter, r, o);
        const QPen pen = m_pageDecorOptions.currentPagePen;
        if (m_markPage >= 0 && m_markPage < n && pen.style() != Qt::NoPen) {
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(pageZoomRect(m_markPage).translated(-o));
        }
    }
    m_pPageAnim->updateSystemStepping();
    if (m_pPageAnim->isSystemSteppingActive())
        paintStepVeil(painter, r);
    // In the modes showing one page or one group, neighbouring pages may reach into the viewport
    // and their tiles have been painted. Everything outside the group is covered with ground
    // again, on each side only where the exposed rectangle extends past it.
    if (hasDoc() && ((m_pageMode == 3 && n > 1) || (m_pageMode == 4 && n > m_columns))) {
        const int group = m_pageMode == 3 ? 1 : qMax(1, m_columns);
        const int first = m_pageSingleNumber - m_pageSingleNumber % group;
        const int last = qMin(n - 1, first + group - 1);
        QRect g = pageZoomRect(first);
        g.setRight(pageZoomRect(last).right());
        g.translate(-o);
        if (r.top() < g.top())
            painter.fillRect(QRect(r.left(), r.top(), r.width(), g.top() - r.top()), ground);
        // QRect's bottom is the last row inside, so the cover begins one row below it.
        if (r.bottom() > g.bottom())
            painter.fillRect(QRect(r.left(), g.bottom() + 1, r.width(), r.bottom() - g.bottom()), ground);
        if (r.left() < g.left())
            painter.fillRect(QRect(r.left(), r.top(), g.left() - r.left(), r.height()), ground);
        if (r.right() > g.right())
            painter.fillRect(QRect(g.right() + 1, r.top(), r.right() - g.right(), r.height()), ground);
    }
    // Sent after all else so that the host paints on top, and before the opacity is put back so
    // that its paint fades with the view.
    emit m_pView->si_userPaint(&painter);
    painter.setOpacity(oldOpacity);
    painter.end();
    return true;
}

// The host's paint over live items. With the cache on, paintEvent1 sends the signal itself, so
// this stage stays out.
void ZoreduvViewImpl::paintEvent2(QPaintEvent*)
{
    if (m_pixCache || m_renderingTile)
        return;
    // Without a receiver there is no need to open a painter.
    if (!m_pView->isSignalConnected(QMetaMethod::fromSignal(&ZoreduvView::si_userPaint)))
        return;
    QPainter painter(m_pView->viewport());
    painter.setOpacity(m_viewOpacity);
    emit m_pView->si_userPaint(&painter);
}

// Draws the veil, frame and number of each exposed page, in that order, so the veil never dims a
// frame or number of the same page. The offset o is the scroll position.
void ZoreduvViewImpl::paintPageDecor(QPainter& painter, const QRect& r, const QPoint& o)
{
    const ScorePageDecorOptions& d = m_pageDecorOptions;
    const bool veil = m_markPage >= 0 && d.otherPagesBrush.style() != Qt::NoBrush;
    if (!d.pageFrameVisible && !d.pageNumbersVisible && !veil)
        return;
    const int n = pageCount();
    if (n == 0)
        return;
    const QRect p0 = pageZoomRect(0);
    // The badge size is a fifth of the first page's shorter side, up to the configured maximum,
    // and the same for all pages. A first page of 1000 by 1400 with a maximum of 100 gives 100,
    // hence an outline 5 wide and fonts of 60, 50 and 40 pixels.
    const double u = qMin(0.2 * qMin(p0.height(), p0.width()), double(d.maxNumberSize));
    const double w = 0.05 * u;
    QFont fonts[3];
    const double factors[3] = {0.6, 0.5, 0.4};
    for (int i = 0; i < 3; ++i) {
        fonts[i] = QFont(QStringLiteral("Arial"));
        fonts[i].setPixelSize(qMax(1, int(std::lround(u * factors[i]))));
    }
    // Keeps pen, brush, font and antialiasing from leaking into the current-page frame and the
    // host's paint that follow.
    painter.save();
    for (int i = 0; i < n; ++i) {
        const QRect p = pageZoomRect(i).translated(-o);
        if (!p.intersects(r))
            continue;
        if (veil && i != m_markPage)
            painter.fillRect(p, d.otherPagesBrush);
        if (d.pageFrameVisible) {
            painter.setPen(d.pageFramePen);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(p);
        }
        if (d.pageNumbersVisible) {
            const int k = (i == m_markPage && d.highlightCurrentNumber) ? 1 : 0;
            // Centred across the page and standing a fifth of its own size above the bottom edge.
            const QRectF badge(QRectF(p).center().x() - u / 2, p.y() + p.height() - 0.2 * u - u, u, u);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(d.numberOutlineColors[k], w));
            painter.setBrush(d.numberFillColors[k]);
            painter.drawEllipse(badge);
            const QString text = QStringLiteral("%1").arg(i + 1);
            // The font shrinks with the number of digits: page 7 takes the first, page 12 the
            // second, and page 100 and beyond the third.
            painter.setFont(fonts[qMin(2, text.size() - 1)]);
            painter.setPen(QPen(d.numberTextColors[k], 1));
            painter.drawText(badge, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip, text);
        }
    }
    painter.restore();
}

// ---- the timer's steps

void ZoreduvViewImpl::refreshDeadlineStep()
{
    // Clearing the deadline while leaving the refresh pending is what turns the next paint from
    // one without tile creation into a lazy one.
    if (m_pixCache && m_refreshPending && m_refreshDeadline > 0.0 && elapsedSecs() >= m_refreshDeadline) {
        m_refreshDeadline = 0.0;
        m_pView->viewport()->update();
    }
}

// Renders at most one tile ahead of need and tells whether it asked for one. It steps aside
// whenever tiles are on screen, something is moving or being edited, or a refresh still waits for
// its deadline.
bool ZoreduvViewImpl::prefetchStep()
{
    if (!hasDoc() || !m_pixCache || m_tilesShown || m_interactionCount > 0 || m_outputRunning)
        return false;
    if (m_pPageAnim->isAnimating())
        return false;
    if (m_refreshPending && m_refreshDeadline > 0.0)
        return false;
    if (m_pDrawObjManager->isTracking() || (m_pScore && m_pScore->isXMLModelLocked()))
        return false;
    // Leaves the event loop room between tiles, counted from the end of the last render. A PDF
    // tile finished at second 10.0 holds the next one back until 10.2.
    if (elapsedSecs() - g_lastTileTime < (m_pPdf ? 0.2 : 0.01))
        return false;
    const QSize o = scrollOffset();
    const QSize v = m_pView->viewport()->size();
    // The cache is given the centre of the visible area. For a scroll offset of 0, 1000 and a
    // viewport of 800 by 600 that is 400, 1300.
    m_pPixCache->createNextTile(QPoint(o.width() + v.width() / 2, o.height() + v.height() / 2));
    return true;
}

// ---- page turns and the system-stepping veil

bool ZoreduvViewImpl::isPageTurnPainting() const
{
    return m_pPageAnim && m_pPageAnim->isAnimating();
}

void ZoreduvViewImpl::paintPageTurn(QPainter& painter, const QRect& rect)
{
    m_pPageAnim->paint(painter, rect);
}

// Whitens what lies above and below the current stop of a system-stepping animation. It applies
// only to a single column of score pages that scrolls vertically and not horizontally, so the
// first page's left edge and width hold for the whole column.
void ZoreduvViewImpl::paintStepVeil(QPainter& painter, const QRect& rect)
{
    if (!m_pScore || m_pageMode != 1 || !m_mousePageMultiAnim || m_columns != 1 || hasHorizontalScrollRange(m_pView)
        || !hasVerticalScrollRange(m_pView))
        return;
    int top = 0;
    int bottom = 0;
    m_pPageAnim->currentStopPixelRange(top, bottom);
    // An empty range gives no stop to leave clear, and the veil would cover everything.
    if (top >= bottom)
        return;
    const QSize o = scrollOffset();
    const QRect column = pageZoomRect(0).translated(-o.width(), -o.height());
    const QColor veil(255, 255, 255, 180);
    const QRect above = QRect(column.left(), 0, column.width(), top).intersected(rect);
    if (!above.isEmpty()) {
        // The fade takes the last 50 pixels before the stop. Beyond its ends a Qt gradient
        // continues its end colours, so everything further up gets the full veil.
        QLinearGradient g(QPointF(0, top - 50), QPointF(0, top));
        g.setColorAt(0.0, veil);
        g.setColorAt(1.0, QColor(255, 255, 255, 0));
        painter.fillRect(above, g);
    }
    const int height = m_pView->viewport()->height();
    const QRect below = QRect(column.left(), bottom, column.width(), height - bottom).intersected(rect);
    if (!below.isEmpty()) {
        QLinearGradient g(QPointF(0, bottom), QPointF(0, bottom + 50));
        g.setColorAt(0.0, QColor(255, 255, 255, 0));
        g.setColorAt(1.0, veil);
        painter.fillRect(below, g);
    }
}
