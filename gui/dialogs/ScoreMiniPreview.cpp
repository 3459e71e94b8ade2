/*
 * Sets up a read-only page preview that refits its zoom to the page width on every resize, and
 * offers free functions that do the same refit after a change of document or column count. The
 * functions work on the general view type, so they serve other views as well, and they accept a
 * null view.
 */
#include "dialogs/ScoreMiniPreview.h"

#include "scoreedit/ZoreduvDoc.h"

#include <QScrollBar>
#include <QScroller>

#include <cfloat>

ScoreMiniPreview::ScoreMiniPreview(QWidget* parent)
    : ZoreduvView(parent)
{
    enablePixCache(true);
    enablePixTileMode(true);
    setPageMode(PAGEMODE_MULTI);
    setPageMultiNumCols(1);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setPageGap(500);
    // The options are changed in a local copy and take effect only when handed back.
    ScoreScrollOptions scrolling = scrollOptions();
    scrolling.setSmooth();
    setScrollOptions(scrolling);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A bar that is always there keeps the viewport width, and with it the page-width zoom,
    // independent of the number of pages.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Wide limits leave the fitted zoom free at any widget size.
    setMinZoom(0.0);
    setMaxZoom(DBL_MAX);
    setColorMode(false);
    setGroundColor(QColor(0x90, 0x90, 0x90));
    setPageFrameVisible(false);
    setCursorFlags(CURSOR_NOFLAG, CURSOR_ALL_FLAGS);
    setInteractionFlags(0);
    setFocusPolicy(Qt::NoFocus);
    setSizeHint(QSize(650, 450));
    // Kinetic scrolling by dragging with the right mouse button.
    setKinGestureMouseButton(Qt::RightButton);
    enableKinScroll(true);
    QScroller::grabGesture(this, QScroller::RightMouseButtonGesture);
    // The gesture is grabbed on the view itself, whose scroller is a different one from the
    // viewport's; copying the properties makes both behave alike.
    QScroller::scroller(this)->setScrollerProperties(QScroller::scroller(viewport())->scrollerProperties());
}

ScoreMiniPreview::~ScoreMiniPreview() = default;

void ScoreMiniPreview::resizeEvent(QResizeEvent* event)
{
    ZoreduvView::resizeEvent(event);
    setZoom(zoomForPageW(pageMultiNumCols(), true));
}

void showInPreview(ZoreduvView* view, ZoreduvDoc* doc, bool resetScroll)
{
    if (!view)
        return;
    if (resetScroll) {
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->minimum());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->minimum());
    }
    view->setDoc(doc);
    // Fitted after setDoc(), because the page width comes from the new document.
    view->setZoom(view->zoomForPageW(view->pageMultiNumCols(), true));
}

int forceAllPages(ZoreduvView* view)
{
    ZoreduvDoc* doc = view ? view->doc() : nullptr;
    if (!doc)
        return 0;
    const int pages = doc->numPages();
    for (int page = 0; page < pages; ++page)
        view->forcePageDraw(page);
    return pages;
}

void setPreviewColumns(ZoreduvView* view, int columns)
{
    // An unchanged column count returns early and leaves the current zoom alone.
    if (!view || view->pageMultiNumCols() == columns)
        return;
    view->setPageMultiNumCols(columns);
    view->setZoom(view->zoomForPageW(view->pageMultiNumCols(), true));
}

// Overrides cursor, interaction, ground and frame settings that the ScoreMiniPreview constructor
// makes, so it has to run after construction; zoom, columns and scrolling stay untouched.
void setupAssistantView(ZoreduvView* view)
{
    if (!view)
        return;
    view->setCursorFlags(ZoreduvView::CursorFlags(3), ZoreduvView::CURSOR_ALL_FLAGS);
    view->setCursorColor(QColor(0x00, 0x87, 0x57));
    view->setInteractionFlags(4);
    view->setGroundColor(QColor(0xe8, 0xe8, 0xe8));
    view->setPageFrameVisible(true);
}
