// The view implementation: the arrangement of the pages in the scene (page
// modes, origins, scene size and rectangle, page items, current page).
#include "view/ZoreduvViewImpl.h"

#include "pdf/PDFdocument.h"

#include "base/ZoreduvTools.h"
#include "interact/DrawObjManager.h"
#include "interact/KeyboardManager.h"
#include "interact/MouseInputManager.h"
#include "model/System.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/PageAnimManager.h"
#include "view/PageItem.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QMetaMethod>
#include <QScrollBar>

#include <climits>
#include <cmath>

namespace {

// qFuzzyCompare measures the difference relative to the smaller operand, so it finds 0 and 1e-13
// different. With 1.0 added to both sides the two compare as equal, which matters here because
// scene rectangles often start at 0.
bool fuzzyEqualRect(const QRectF& a, const QRectF& b)
{
    return qFuzzyCompare(a.x() + 1.0, b.x() + 1.0) && qFuzzyCompare(a.y() + 1.0, b.y() + 1.0)
           && qFuzzyCompare(a.width() + 1.0, b.width() + 1.0) && qFuzzyCompare(a.height() + 1.0, b.height() + 1.0);
}

// A page without an entry in pageUsedHeight counts as 0 high, so it takes no room in the
// continuous arrangement.
int usedHeight(const Score* score, int page)
{
    return score->pageUsedHeight.value(page, 0);
}

// Polishes the items added to the scene since the event loop last ran, as
// the scene would do from the event loop, and nothing else of the scene's
// queued work: its queued updates would paint the view at once.
void polishSceneItems(QGraphicsScene* scene)
{
    // The slot is private to Qt and can only be found by its name; the index is looked up once and
    // kept. In a Qt without such a slot the fallback delivers all the queued calls of the scene,
    // the updates among them.
    static const int slot = QGraphicsScene::staticMetaObject.indexOfSlot("_q_polishItems()");
    if (slot >= 0)
        QGraphicsScene::staticMetaObject.method(slot).invoke(scene, Qt::DirectConnection);
    else
        QCoreApplication::sendPostedEvents(scene, QEvent::MetaCall);
}

// The right end of a system on its page (page-local).
int systemRight(const System* system)
{
    return system->x + system->finalWidth + system->rightMargin;
}

} // namespace

// A score takes precedence over a PDF document, and with neither the count is 0. A negative count
// of the score is raised to 0, because the result is used as the size of the page vectors.
int ZoreduvViewImpl::pageCount() const
{
    if (m_pScore)
        return qMax(0, m_pScore->pageCount);
    return m_pPdf ? m_pPdf->numPages() : 0;
}

// Mode 4 shows a whole row at a time, so the answer is the column count that arrangePages last
// worked out, which can be smaller than the requested number when the document has few pages.
int ZoreduvViewImpl::pagesPerScreen() const
{
    return m_pageMode == 4 ? m_columns : 1;
}

bool ZoreduvViewImpl::isPageBuilt(int page) const
{
    return page >= 0 && page < m_pageBuilt.size() && m_pageBuilt.at(page);
}

// The mark decides what invalidatePages removes: it passes over pages in its range that are not
// marked. adaptPageItems clears the mark again when it creates a new item.
void ZoreduvViewImpl::setPageBuilt(int page)
{
    if (page >= 0 && page < m_pageBuilt.size())
        m_pageBuilt[page] = true;
}

// The rectangle is page-local. Adding m_pageP0 of the page gives its place in the scene, as
// singlePageSceneRect does. Without a document the result is a null rectangle.
QRect ZoreduvViewImpl::docPageRect(int page) const
{
    if (m_pScore)
        return m_pScore->PageRect(page, true);
    if (m_pPdf)
        return m_pPdf->pageRect(page, true).toRect();
    return QRect();
}

// PDF pages: in the continuous mode one below the other without gaps, 600
// units in from the left like the systems of a score; in the page modes in
// rows of columns, each page with its own size, a row as high as its highest
// page.
void ZoreduvViewImpl::arrangePdfPages()
{
    // Runs only from arrangePages, which has already resized m_pageP0 to n and ruled out n == 0;
    // pageSize(0) and the division by the column count below rely on that.
    const int n = pageCount();
    // Two pages of 21000 x 29700 get the origins (600, 0) and (600, 29700), and the scene becomes
    // 21600 x 59400.
    if (m_pageMode == 0) {
        int y = 0;
        int width = 1;
        for (int i = 0; i < n; ++i) {
            const QSize size = m_pPdf->pageSize(i);
            m_pageP0[i] = QPoint(600, y);
            y += size.height();
            // The scene reaches to the right edge of the widest page: the
            // page item clips its picture to the scene's width.
            width = qMax(width, 600 + size.width());
        }
        m_columns = 1;
        m_sceneSize = QSize(width, qMax(1, y));
        return;
    }
    const int g = m_pageGap;
    const QSize first = m_pPdf->pageSize(0);
    int c = 1;
    if (m_pageMode == 2) {
        // The factor is viewport pixels per scene unit. With 4 pixels per mm and zoom 1 it is
        // 0.04, so a viewport 2000 pixels wide spans about 50000 units. For a first page 21000
        // wide and a gap of 500 that gives 49498 / 21500 = 2 columns. Only the first page's width
        // counts here, even if later pages differ.
        const double scale = m_pixPerMm * 0.01 * m_zoom;
        const int viewportW = scale > 0.0 ? int(m_pView->viewport()->width() / scale) : 0;
        c = first.width() + g > 0 ? (viewportW - 2 - g) / (first.width() + g) : 1;
    } else if (m_pageMode == 1 || m_pageMode == 3 || m_pageMode == 4) {
        c = m_pageMultiNumCols;
    } else {
        Zoreduv_Tools_ERR("ZoreduvViewImpl::arrangePages - Invalid page mode");
    }
    // At least one column, so that the row loop advances, and no more columns than pages: 3 pages
    // with 5 requested columns give 3. A narrow viewport can make c zero or negative before this.
    const int d = qMin(qMax(1, c), n);
    int y = g;
    int width = 0;
    for (int row = 0; row * d < n; ++row) {
        int x = g;
        int rowHeight = 0;
        for (int i = row * d; i < qMin(n, (row + 1) * d); ++i) {
            const QSize size = m_pPdf->pageSize(i);
            m_pageP0[i] = QPoint(x, y);
            x += qMax(1, size.width()) + g;
            rowHeight = qMax(rowHeight, size.height());
        }
        // x already stands behind the last page and its gap, so the scene width includes the
        // margin on the right; y includes the one at the bottom in the same way.
        width = qMax(width, x);
        y += qMax(1, rowHeight) + g;
    }
    m_columns = d;
    m_sceneSize = QSize(width, y);
}

// Works out geometry only: page origins, column count, scene size and extension. No item is
// touched and the scene keeps its rectangle, so a changed result takes effect through
// adaptPageItems and then updateSceneRect, in that order, as in runSequenceF.
void ZoreduvViewImpl::arrangePages()
{
    const int n = pageCount();
    m_pageP0.clear();
    m_pageExtension = 0;
    m_columns = 1;
    if (!hasDoc() || n == 0) {
        // No document, or a document without pages: nothing to arrange.
        m_sceneSize = QSize(1, 1);
        return;
    }
    m_pageP0.resize(n);
    if (m_pPdf) {
        arrangePdfPages();
        return;
    }
    const Score* score = m_pScore;
    if (m_pageMode == 0) {
        int y = 0;
        int w = 0;
        for (int i = 0; i < n; ++i) {
            m_pageP0[i] = QPoint(600, y);
            y += usedHeight(score, i);
            w = qMax(w, 600 + score->PageContentWidth(i));
            // The preset values describe an empty range, so the loop below does nothing if the
            // call leaves them as they are. The second loop condition keeps the index within the
            // score's list of systems.
            int first = 0;
            int last = -1;
            score->GetPageSystems(i, first, last);
            for (int s = first; s <= last && s < score->NSystems(); ++s)
                w = qMax(w, 600 + 1280 + systemRight(score->System(s)));
        }
        m_sceneSize = QSize(w, m_pageP0.at(n - 1).y() + usedHeight(score, n - 1));
        return;
    }
    const int g = m_pageGap;
    // The paper of page 0 sets the cell size for the whole grid; only the single row with special
    // page widths below steps by each page's own width.
    const QSize paper = score->PageSize(0);
    const int pageW = paper.width();
    const int pageH = paper.height();
    int c = 1;
    if (m_pageMode == 2) {
        const double scale = m_pixPerMm * 0.01 * m_zoom;
        const int viewportW = scale > 0.0 ? int(m_pView->viewport()->width() / scale) : 0;
        c = pageW + g > 0 ? (viewportW - 2 - g) / (pageW + g) : 1;
        c = qMax(1, c);
    } else if (m_pageMode == 1 || m_pageMode == 3 || m_pageMode == 4) {
        c = qMax(1, m_pageMultiNumCols);
    } else {
        Zoreduv_Tools_ERR("ZoreduvViewImpl::arrangePages - Invalid page mode");
    }
    const int d = qMin(c, n);
    // Rounds up to whole rows: 7 pages in 3 columns give (7 + 2) / 3 = 3 rows, the last one
    // holding a single page.
    const int r = (n + d - 1) / d;
    if (score->HasSpecialPageWidths() && m_pageMode == 1 && r == 1) {
        int x = g;
        for (int i = 0; i < n; ++i) {
            const QRect pr = score->PageRect(i, true);
            // A page origin is the scene position of the page-local point (0, 0), not of the
            // paper's corner. Subtracting the corner pr puts the paper itself at (x, g): with
            // pr.x() = -1500 and x = 500 the origin is 2000 and the paper starts at 500.
            m_pageP0[i] = QPoint(-pr.x() + x, g - pr.y());
            x += score->PageSize(i).width() + g;
        }
        m_sceneSize = QSize(x, pageH + 2 * g);
    } else {
        for (int i = 0; i < n; ++i) {
            const QRect pr = score->PageRect(i, true);
            const int column = i % d;
            const int row = i / d;
            // Same correction by the paper's corner, on a regular grid. For column 1, a page width
            // of 21000, a gap of 500 and pr.x() = -1500 the origin is 21500 + 1500 + 500 = 23500,
            // and the paper begins at 22000.
            m_pageP0[i] = QPoint(column * (pageW + g) - pr.x() + g, g + row * (pageH + g) - pr.y());
        }
        m_sceneSize = QSize(g + d * (g + pageW), g + r * (g + pageH));
    }
    m_columns = d;
    // Systems may reach past the paper when there is a single column. With a scene width of 22000,
    // a gap of 500 and a system ending at 23000, the limit of 21500 is passed: xMax becomes 23000
    // + 500 + 1280 = 24780 and the extension 24780 + 500 - 22000 = 3280. Only mode 1 widens the
    // scene, but the extension is recorded in the other page modes too, where setPageMode reads
    // it.
    if (m_pageExtend && d == 1) {
        int xMax = m_sceneSize.width();
        for (int i = 0; i < n; ++i) {
            int first = 0;
            int last = -1;
            score->GetPageSystems(i, first, last);
            for (int s = first; s <= last && s < score->NSystems(); ++s) {
                const int right = m_pageP0.at(i).x() + systemRight(score->System(s));
                if (right > m_sceneSize.width() - g)
                    xMax = qMax(xMax, right + g + 1280);
            }
        }
        if (xMax > m_sceneSize.width()) {
            m_pageExtension = xMax + g - m_sceneSize.width();
            if (m_pageMode == 1)
                m_sceneSize.setWidth(xMax);
        }
    }
}

// Brings the items in line with the last arrangement: existing items are moved and resized in
// place and keep their content, missing ones are created. Both vectors need one entry per page
// beforehand, since the loop indexes them with every page number.
void ZoreduvViewImpl::adaptPageItems()
{
    const int n = pageCount();
    if (m_pPageItem.size() != n)
        Zoreduv_Tools_ERR("ZoreduvViewImpl::adaptPageItems - Inconsistent size 'm_pPageItem'");
    if (m_pageP0.size() != n)
        Zoreduv_Tools_ERR("ZoreduvViewImpl::adaptPageItems - Inconsistent size 'm_pageP0'");
    const int extension = m_pageMode == 1 ? m_pageExtension : 0;
    for (int i = 0; i < n; ++i) {
        QRectF bound;
        QRectF content;
        const QRect pr = docPageRect(i);
        if (m_pPdf && m_pageMode == 0) {
            // The bound is in item coordinates. Starting at minus the origin's x makes it begin at
            // scene x 0 and span the whole scene width, so for an origin at 600 it starts at -600.
            bound = QRectF(-m_pageP0.at(i).x(), 0, m_sceneSize.width(), pr.height());
            content = m_pPdf->pageRect(i, false);
        } else if (m_pPdf) {
            bound = QRectF(pr);
            content = QRectF(pr);
        } else if (m_pageMode == 0) {
            const int used = usedHeight(m_pScore, i);
            bound = QRectF(-m_pageP0.at(i).x(), 0, m_sceneSize.width(), used);
            content = QRectF(0, 0, m_pScore->PageContentWidth(i), used);
        } else {
            // Page indices start at 0 while the margins follow page numbers starting at 1: index 0
            // is the first, odd page and index 1 the second, even one.
            const int* margins = (i % 2) ? m_pScore->marginsEven : m_pScore->marginsOdd;
            bound = QRectF(pr);
            content = QRectF(0, 0, m_pScore->PageContentWidth(i), pr.height() - margins[1] - margins[3]);
        }
        PageItem* item = m_pPageItem.at(i);
        if (item) {
            item->setPos(m_pageP0.at(i));
            item->setPageRect(bound);
            item->setPrintRect(content);
            item->setExtraWidth(extension);
        } else {
            // A new item starts as not built, so invalidatePages leaves it in place until
            // setPageBuilt has marked it. The scene takes ownership with addItem; m_pPageItem only
            // refers to the item.
            item = new PageItem(this, i, 2.2, m_pageP0.at(i), bound, content, extension, 0, nullptr);
            item->setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
            m_pScene->addItem(item);
            m_pPageItem[i] = item;
            m_pageBuilt[i] = false;
        }
    }
    adaptPageDecor();
    const QColor ground = m_pageMode == 0 ? m_noPageGroundColor : m_groundColor;
    // A fully transparent colour becomes no brush at all. The comparison below matters because
    // setting a scene's background brush causes a repaint even when nothing has changed.
    const QBrush brush = ground.alpha() == 0 ? QBrush(Qt::NoBrush) : QBrush(ground);
    if (m_pScene->backgroundBrush() != brush)
        m_pScene->setBackgroundBrush(brush);
}

// Combines the switches into one number for the items. In the page modes the print frame gives 3,
// the page frame 4 and the goto items 8, so all three make 15 and none makes 0. The continuous
// mode ignores both frame switches and starts from 1, giving 9 with the goto items.
void ZoreduvViewImpl::adaptPageDecor()
{
    int flags = 1;
    if (m_pageMode != 0)
        flags = (m_printFrameVisible ? 3 : 0) + (m_pageFrameVisible ? 4 : 0);
    if (m_gotoItemsVisible)
        flags += 8;
    for (PageItem* item : qAsConst(m_pPageItem)) {
        if (item)
            item->setDecorFlags(flags);
    }
}

QRectF ZoreduvViewImpl::singlePageSceneRect(int page) const
{
    if (!hasDoc() || page < 0 || page >= m_pageP0.size())
        return QRectF(0, 0, 1, 1);
    const QRectF full = QRectF(docPageRect(page)).translated(m_pageP0.at(page));
    return full.adjusted(-m_pageGap, -m_pageGap, m_pageGap, m_pageGap);
}

// The group is the row that holds the page: with 3 columns, page 5 belongs to the group starting
// at 5 - 2 = 3. The width comes from the group's first page, so 21000 with a gap of 500 gives 3 *
// 21000 + 2 * 500 = 64000 before the outer gaps. A last group with fewer pages keeps the full
// width.
QRectF ZoreduvViewImpl::groupSceneRect(int page) const
{
    if (!hasDoc() || page < 0 || page >= m_pageP0.size())
        return QRectF(0, 0, 1, 1);
    const int first = page - page % qMax(1, m_columns);
    QRectF full = QRectF(docPageRect(first)).translated(m_pageP0.at(first));
    full.setWidth(m_columns * full.width() + (m_columns - 1) * m_pageGap);
    return full.adjusted(-m_pageGap, -m_pageGap, m_pageGap, m_pageGap);
}

void ZoreduvViewImpl::updateSceneRect(bool refreshKeyboard)
{
    const int n = pageCount();
    // The page count may have shrunk since the number was set. Without pages n - 1 is -1 and the
    // outer qMax yields 0.
    const int clamped = qMax(0, qMin(m_pageSingleNumber, n - 1));
    if (clamped != m_pageSingleNumber) {
        m_pageSingleNumber = clamped;
        emit m_pView->si_pageSingleNumberChanged(m_pageSingleNumber);
    }
    QRectF rect(0, 0, 1, 1);
    if (hasDoc() && n > 0) {
        if (m_pageMode == 3)
            rect = singlePageSceneRect(m_pageSingleNumber);
        else if (m_pageMode == 4)
            rect = groupSceneRect(m_pageSingleNumber);
        else
            rect = QRectF(0, 0, m_sceneSize.width(), m_sceneSize.height());
    }
    // m_sceneRect holds the rectangle as computed here, while adjustSceneRect may shift the
    // scene's own one without recording it. Comparing with the member keeps such a shift when
    // nothing has changed. The adjustment is queued so that it runs after the caller has finished
    // its scrolling and zooming; it is found by name at run time, so renaming the method would not
    // show up when compiling.
    if (!fuzzyEqualRect(rect, m_sceneRect)) {
        m_sceneRect = rect;
        m_pScene->setSceneRect(rect);
        QMetaObject::invokeMethod(this, "adjustSceneRect", Qt::QueuedConnection);
    }
    if (m_pageMode == 3 || m_pageMode == 4) {
        int first = m_pageSingleNumber;
        int last = m_pageSingleNumber;
        if (m_pageMode == 4) {
            first = m_pageSingleNumber - m_pageSingleNumber % qMax(1, m_columns);
            last = first + qMax(1, m_columns) - 1;
        }
        for (int i = 0; i < m_pPageItem.size(); ++i) {
            PageItem* item = m_pPageItem.at(i);
            if (!item)
                continue;
            // Both properties are set in either branch, so no state is left over when the pixel
            // cache is switched on or off. With the cache, pages outside the group stay visible
            // and are only disabled, which means that isVisible() does not tell whether a page
            // belongs to the group.
            const bool shown = i >= first && i <= last;
            if (m_pixCache) {
                item->setVisible(true);
                item->setEnabled(shown);
            } else {
                item->setVisible(shown);
                item->setEnabled(true);
            }
            if (!shown)
                item->clearHover();
        }
    } else {
        // Modes 3 and 4 may have left pages hidden or disabled, and the items survive a change to
        // mode 1 or 2, so they are all switched on again.
        for (PageItem* item : qAsConst(m_pPageItem)) {
            if (item) {
                item->setVisible(true);
                item->setEnabled(true);
            }
        }
    }
    // invalidatePages passes false because it validates and sets the selection itself once the
    // pages are in place.
    if (refreshKeyboard)
        m_pKeyboardManager->refreshSelectionItems();
}

void ZoreduvViewImpl::adjustSceneRect()
{
    // The call arrives from the event loop, when the mode or the document may have changed since
    // it was queued, so the conditions are tested afresh.
    if (!hasDoc() || (m_pageMode != 3 && m_pageMode != 4) || pageCount() == 0)
        return;
    QRect target = pageZoomRect(m_pageSingleNumber);
    // The horizontal extent is taken from the first row, whose columns stand for those of each
    // row. A short last group is thus treated as a full row; the vertical extent remains that of
    // the single page.
    if (m_pageMode == 4) {
        target.setLeft(pageZoomRect(0).left());
        target.setRight(pageZoomRect(qMin(m_columns, pageCount()) - 1).right());
    }
    const QSize offset = scrollOffset();
    const QPointF viewportCentre = QRectF(m_pView->viewport()->rect()).center() + QPointF(offset.width(), offset.height());
    const double scale = m_pixPerMm * 0.01 * m_zoom;
    if (scale <= 0.0)
        return;
    const double dx = (QRectF(target).center().x() - viewportCentre.x()) / scale;
    const double dy = (QRectF(target).center().y() - viewportCentre.y()) / scale;
    const QRectF current = m_pScene->sceneRect();
    QRectF moved = current.translated(-dx, -dy);
    // Along an axis that can be scrolled the rectangle keeps its edges, and only an axis without a
    // scroll range is shifted.
    if (hasHorizontalScrollRange(m_pView)) {
        moved.setLeft(current.left());
        moved.setWidth(current.width());
    }
    if (hasVerticalScrollRange(m_pView)) {
        moved.setTop(current.top());
        moved.setHeight(current.height());
    }
    if (moved != current)
        m_pScene->setSceneRect(moved);
}

bool ZoreduvViewImpl::canRollPages() const
{
    return false;
}

void ZoreduvViewImpl::setZoom(double zoom, bool limit, bool force)
{
    if (m_pPageAnim && m_pPageAnim->isAnimating())
        return;
    if (limit)
        zoom = limitZoom(zoom);
    // force is for setPixPerMm: the zoom number stays the same there, yet the transform and
    // everything derived from the scale must be renewed.
    if (zoom == m_zoom && !force)
        return;
    m_pMouseInputManager->updateInput(1);
    if ((m_pageMode == 3 || m_pageMode == 4) && m_pageSingleAutoExit)
        setPageMode(1);
    m_zoom = zoom;
    m_pView->setTransform(viewTransform());
    // Mode 2 is the one mode whose column count depends on the zoom. As long as the count stays
    // the same the origins do too, so the items and the scene rectangle need no work.
    if (m_pageMode == 2) {
        const int columns = m_columns;
        arrangePages();
        if (columns != m_columns) {
            adaptPageItems();
            updateSceneRect(true);
        }
    }
    adaptPixCacheSize(false, true);
    emit m_pView->si_zoomChanged(m_zoom);
    QMetaObject::invokeMethod(this, "adjustSceneRect", Qt::QueuedConnection);
    m_lastZoomChange = elapsedSecs();
    adaptCurrPage();
}

void ZoreduvViewImpl::setPixPerMm(double pixPerMm)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (pixPerMm == m_pixPerMm || !(pixPerMm > 0.0))
        return;
    m_pixPerMm = pixPerMm;
    setZoom(m_zoom, true, true);
}

// Lays the pages out again while keeping the items and their content. The order matters: the items
// read the origins and the scene rectangle reads the size and column count from arrangePages. It
// suits changes that leave the page count alone; invalidatePages is the one that resizes the
// vectors.
void ZoreduvViewImpl::runSequenceF()
{
    arrangePages();
    adaptPageItems();
    updateSceneRect(true);
    adaptZoom();
    adaptPixCacheSize(true, false);
    m_pPageAnim->rebuildSystemStops();
    adaptCurrPage();
}

void ZoreduvViewImpl::setPageMode(int mode)
{
    // A mode outside 0..4 is refused: the setter leaves the view unchanged.
    if (mode == m_pageMode || mode < 0 || mode > 4)
        return;
    const int old = m_pageMode;
    // Taken before the switch, because adaptCurrPage overwrites m_currentPage on the way.
    const int remembered = m_currentPage;
    m_pageMode = mode;
    auto isGrid = [](int m) { return m == 1 || m == 3 || m == 4; };
    // Modes 1, 3 and 4 use the same column setting, so going between them only changes which part
    // of the scene is shown. The scroll position is put back because a new scene rectangle can
    // move the scroll bars.
    if (isGrid(old) && isGrid(mode) && m_pageExtension == 0) {
        const QPoint scroll = scrollPos(m_pView);
        updateSceneRect(true);
        setScrollPos(m_pView, scroll);
        adaptZoom();
        m_pPageAnim->rebuildSystemStops();
        adaptCurrPage();
    } else {
        // Entering or leaving the continuous mode discards all built pages; between two page
        // modes, such as 1 and 2, the built items are kept and only rearranged.
        if ((old == 0) == (mode == 0))
            runSequenceF();
        else
            invalidatePages(0, INT_MAX);
        adaptCurrPage();
        // The page that was current stays in sight, reached with flat scrolling.
        if (remembered >= 0 && remembered < pageCount()) {
            const ScoreScrollOptions stored = m_scrollOptions;
            m_scrollOptions.setFlat();
            makeVisible(remembered, 0.0, 0.0);
            m_scrollOptions = stored;
        }
    }
    emit m_pView->si_pageModeChanged(ZoreduvView::PageMode(m_pageMode));
}

void ZoreduvViewImpl::setPageGap(int gap)
{
    if (gap == m_pageGap)
        return;
    m_pageGap = gap;
    // The continuous mode stacks its pages without gaps, so the new value waits there until a page
    // mode is chosen.
    if (m_pageMode != 0)
        runSequenceF();
}

void ZoreduvViewImpl::setPageMultiNumCols(int columns)
{
    // At least one column: the arrangement divides by it.
    columns = qMax(1, columns);
    if (columns == m_pageMultiNumCols)
        return;
    m_pageMultiNumCols = columns;
    // Mode 2 derives its columns from the viewport and mode 0 has none, so neither needs a new
    // arrangement.
    if (m_pageMode == 1 || m_pageMode == 3 || m_pageMode == 4)
        runSequenceF();
}

void ZoreduvViewImpl::setPageSingleNumber(int page, bool noCurrentPageUpdate)
{
    const int n = pageCount();
    // Without a document there is no upper limit yet and only negative numbers are raised to 0.
    page = hasDoc() ? qMax(0, qMin(page, n - 1)) : qMax(0, page);
    if (page == m_pageSingleNumber)
        return;
    const int old = m_pageSingleNumber;
    m_pageSingleNumber = page;
    if (m_pageMode == 3 || m_pageMode == 4) {
        const int groupSize = m_pageMode == 3 ? 1 : qMax(1, m_pageMultiNumCols);
        // Integer division gives the group number. With 3 columns a step from page 4 to 5 stays in
        // group 1 and moves nothing, while a step to page 6 enters group 2.
        if (page / groupSize != old / groupSize) {
            // Keeps the view at the same place relative to the group. If the old group starts at y
            // 1000, the scroll position is 1200 and the new group starts at 3000, the view goes to
            // 3200. The old corner must be read before updateSceneRect replaces m_sceneRect.
            const QPoint oldTopLeft = sceneRectToZoomRect(m_sceneRect).topLeft();
            const QPoint scroll = scrollPos(m_pView);
            updateSceneRect(true);
            const QPoint newTopLeft = sceneRectToZoomRect(m_sceneRect).topLeft();
            setScrollPos(m_pView, scroll - oldTopLeft + newTopLeft);
        }
        if (!noCurrentPageUpdate)
            adaptCurrPage();
    }
    emit m_pView->si_pageSingleNumberChanged(m_pageSingleNumber);
}

void ZoreduvViewImpl::enablePageExtend(bool on)
{
    if (on == m_pageExtend)
        return;
    m_pageExtend = on;
    if (m_pageMode == 1 && m_columns == 1)
        runSequenceF();
}

void ZoreduvViewImpl::enablePageSingleAutoEnter(bool on)
{
    m_pageSingleAutoEnter = on;
}

void ZoreduvViewImpl::enablePageSingleAutoExit(bool on)
{
    if (on == m_pageSingleAutoExit)
        return;
    m_pageSingleAutoExit = on;
    adaptZoom();
}

void ZoreduvViewImpl::setMarkPage(int page)
{
    if (page == m_markPage)
        return;
    m_markPage = page;
    m_pView->viewport()->update();
}

void ZoreduvViewImpl::refreshPages()
{
    m_pView->viewport()->update();
}

// Drops the built pages from first to last and brings the rest in line with the current document.
// An empty range (last < first) is still useful when the page count has changed: the loop over the
// range is skipped, but surplus pages go and new ones get items.
void ZoreduvViewImpl::invalidatePages(int first, int last)
{
    const int n = pageCount();
    if (last < first && m_pPageItem.size() == n)
        return;
    // An open in-place editor sits on an item about to go: its text is stored
    // first, as a change of its own, while every item is still in place.
    if (m_pKeyboardManager->isEditorOpen())
        m_pKeyboardManager->endEditor();
    // Compared further down, after arrangePages has replaced m_sceneSize, to decide how the pixel
    // cache is renewed.
    const QSize oldSceneSize = m_sceneSize;
    restoreHiddenItems();
    // The scene polishes new items from the event loop and searches its list
    // of unpolished items for every item removed before that: changes that
    // follow each other without the event loop in between (a script, a run
    // of undo steps) would make every removal slower than the one before.
    // The list is emptied first. The cursor item goes after that: its removal
    // would otherwise repaint the old pictures at once, before the update
    // delay holds them.
    if (!m_pPageItem.isEmpty())
        polishSceneItems(m_pScene);
    m_pKeyboardManager->showCursor(false);
    if (!m_pPageItem.isEmpty()) {
        // Every removed item would add its painted area to the viewport's
        // dirty region, one rectangle at a time, and the region grows with
        // each of them: the pages go with the view's updates off, and the
        // areas they covered are updated once afterwards.
        QVector<QRectF> gone;
        const QGraphicsView::ViewportUpdateMode updateMode = m_pView->viewportUpdateMode();
        m_pView->setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
        auto removePage = [this, &gone](int i) {
            PageItem* item = m_pPageItem.at(i);
            if (!item)
                return;
            // Read while the item is still in the scene. removeItem then hands ownership to the
            // caller, which is why the delete follows.
            gone.append(item->sceneBoundingRect());
            // Taken out of the scene before it goes: an item deleted while
            // in the scene is only marked in the scene's index, and the
            // next item added sweeps the whole index for the marked ones.
            // Taken out first, each item leaves the index at once.
            m_pScene->removeItem(item);
            delete item;
            m_pPageItem[i] = nullptr;
        };
        if (last >= first) {
            const int a = qMax(0, qMin(first, m_pPageItem.size() - 1));
            // Callers pass INT_MAX for "to the end"; with 8 items the range 0 to INT_MAX becomes 0
            // to 7.
            const int b = qMax(0, qMin(last, m_pPageItem.size() - 1));
            for (int i = a; i <= b; ++i) {
                if (!m_pageBuilt.value(i))
                    continue;
                removePage(i);
                m_pageBuilt[i] = false;
            }
        }
        // Pages past the new count go whether built or not: the resize below would drop their
        // pointers without deleting the items.
        for (int i = n; i < m_pPageItem.size(); ++i)
            removePage(i);
        m_pView->setViewportUpdateMode(updateMode);
        // A page in sight is built again by the next paint: the whole
        // viewport is painted then, so that paint takes the new items too.
        const QRectF visible = m_pView->mapToScene(m_pView->viewport()->rect()).boundingRect();
        for (const QRectF& rect : qAsConst(gone)) {
            if (rect.intersects(visible)) {
                m_pView->viewport()->update();
                break;
            }
        }
    }
    // New entries start out as null and not built, and adaptPageItems then creates their items.
    // Both vectors must have the new size before it runs.
    m_pPageItem.resize(n);
    m_pageBuilt.resize(n);
    arrangePages();
    adaptPageItems();
    updateSceneRect(false);
    adaptZoom();
    adaptPixCacheSize(m_sceneSize != oldSceneSize, false);
    m_pPageAnim->rebuildSystemStops();
    if (m_pixCache && (m_sceneSize == oldSceneSize || m_pixTileMode))
        requestPixCacheRefresh();
    if (m_pScore) {
        // The document may have changed under the selection, so it is made valid before the
        // trackers and the cursor are placed by it.
        TSelection sel = m_pKeyboardManager->selection();
        sel.MakeValid(doc());
        m_pKeyboardManager->setSelection(sel);
        m_pDrawObjManager->updateTrackers(true);
    }
    m_pKeyboardManager->showCursor(m_pScore != nullptr);
    adaptCurrPage();
    armWaitingStaveCollisionRuns();
}

void ZoreduvViewImpl::setSystemBarVisible(bool on)
{
    if (on == m_systemBarVisible)
        return;
    m_systemBarVisible = on;
    invalidatePages(0, INT_MAX);
}

void ZoreduvViewImpl::setPageFrameVisible(bool on)
{
    if (on == m_pageFrameVisible)
        return;
    m_pageFrameVisible = on;
    adaptPageDecor();
}

void ZoreduvViewImpl::setPrintFrameVisible(bool on)
{
    if (on == m_printFrameVisible)
        return;
    m_printFrameVisible = on;
    adaptPageDecor();
}

void ZoreduvViewImpl::setGotoItemsVisible(bool on)
{
    if (on == m_gotoItemsVisible)
        return;
    m_gotoItemsVisible = on;
    adaptPageDecor();
}

// A page without an item yields a null rectangle, which intersects nothing, so the search in
// adaptCurrPage passes over it.
QRectF ZoreduvViewImpl::pageItemSceneRect(int page) const
{
    PageItem* item = pageItem(page);
    return item ? item->sceneBoundingRect() : QRectF();
}

void ZoreduvViewImpl::adaptCurrPage()
{
    const int n = pageCount();
    int current = -1;
    if (hasDoc() && n > 0) {
        if (m_pageMode == 3) {
            current = m_pageSingleNumber;
        } else {
            // A score starts the search at the cursor's page, a PDF document
            // at its first page (of the group in mode 4).
            int p = m_pScore ? m_pKeyboardManager->selection().cursor.GetPage(doc()) : 0;
            int first = 0;
            int last = n - 1;
            if (m_pageMode == 4) {
                first = m_pageSingleNumber - m_pageSingleNumber % qMax(1, m_columns);
                last = qMin(n - 1, first + qMax(1, m_columns) - 1);
            }
            p = qBound(first, p, last);
            const QRectF visible = m_pView->mapToScene(m_pView->viewport()->rect()).boundingRect();
            current = p;
            // Searches outwards from p, the lower page first at equal distance: from 5 the order
            // is 5, 4, 6, 3, 7. Running k up to last - first reaches the far end even when p lies
            // at one edge of the range. If no page is in sight, p itself remains the current page.
            for (int k = 0; k <= last - first; ++k) {
                const int below = p - k;
                if (below >= first && pageItemSceneRect(below).intersects(visible)) {
                    current = below;
                    break;
                }
                const int above = p + k;
                if (above <= last && pageItemSceneRect(above).intersects(visible)) {
                    current = above;
                    break;
                }
            }
        }
    }
    // The signal is sent only on a real change, so the many callers can call this freely; -1
    // reports that there is no current page.
    if (current != m_currentPage) {
        m_currentPage = current;
        emit m_pView->si_currentPageChanged(m_currentPage);
    }
}
