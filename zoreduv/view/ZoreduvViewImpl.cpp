// The view implementation: construction and destruction, binding a
// document, the viewport's event filter and the routed widget events.
#include "view/ToolTipHook.h"
#include "view/ZoreduvViewImpl.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvTools.h"
#include "interact/DrawObjManager.h"
#include "interact/KeyboardManager.h"
#include "interact/MouseInputManager.h"
#include "interact/StaveTrackManager.h"
#include "items/BaseItem.h"
#include "pdf/PDFdocument.h"
#include "pdf/ZoreduvPdfDoc.h"
#include "scoredoc/Score.h"
#include "scoreedit/ZoreduvDoc.h"
#include "scoreedit/ZoreduvQObjSite.h"
#include "view/MessageManager.h"
#include "view/MiniScrollBar.h"
#include "view/PageAnimManager.h"
#include "view/PageItem.h"
#include "view/PixAreaCache.h"
#include "view/QScrollBarEx.h"
#include "view/ScrollShadow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDebug>
#include <QHelpEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QScrollerProperties>
#include <QTimer>

// Lets only the first window activation through to QGraphicsScene and swallows later ones as well
// as every deactivation. After activate, deactivate, activate, the base class has seen one
// activation, so the scene goes on counting as active while another window is in front.
bool MyGraphicsScene::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        if (m_activated)
            return true;
        m_activated = true;
    } else if (event->type() == QEvent::WindowDeactivate) {
        return true;
    }
    return QGraphicsScene::event(event);
}

// Builds the whole view without a document. The order matters: managers first, then scene and
// transform, scroll bars, overlays, pixmap cache and page layout, with the timer last so that its
// first tick finds everything in place.
ZoreduvViewImpl::ZoreduvViewImpl(ZoreduvView* view)
    : QObject(nullptr)
{
    LibraryContext* library = LibraryContext::instance();
    if (!library)
        Zoreduv_Tools_ERR("ZoreduvViewImpl::ZoreduvViewImpl - Error: No Zoreduv instance");
    m_pView = view;
    // Qt gives this metric in seconds, the delay a scroller puts on a mouse press; a
    // default-constructed properties object yields the default setting.
    m_pressDelay = QScrollerProperties().scrollMetric(QScrollerProperties::MousePressEventDelay).toDouble();
    m_pixPerMm = library->screenScale() * 100.0;

    m_pRubberBand = new QRubberBand(QRubberBand::Rectangle, m_pView);
    m_pRubberBand->hide();

    // The managers must exist before the event filter is installed below, because a resize of the
    // viewport reaches m_pPageAnim through eventFilter.
    m_pPageAnim = new PageAnimManager(this);
    m_pKeyboardManager = new KeyboardManager(this);
    m_pDrawObjManager = new DrawObjManager(this);
    m_pStaveTrackManager = new StaveTrackManager(this);
    m_pMouseInputManager = new MouseInputManager(this);
    m_pMessageManager = new MessageManager(this, m_pView);

    // The German label means "make objects underneath clickable". Items hidden from clicks this
    // way are brought back by on_timer or when the document is unbound.
    m_pHideItemAction = new QAction(tr("Darunterliegende Objekte anklickbar machen"), this);
    m_pHideItemAction->setEnabled(false);
    connect(m_pHideItemAction, &QAction::triggered, this, &ZoreduvViewImpl::on_hideItem);

    m_pScene = new MyGraphicsScene();
    m_pView->setScene(m_pScene);
    qDebug() << "ZoreduvViewImpl::ZoreduvViewImpl: isActive()" << m_pScene->isActive();
    // Negative width and height make this an invalid rectangle, so it cannot pass for a real
    // extent before updateSceneRect runs.
    m_sceneRect = QRectF(0, 0, -1, -1);

    m_pView->setFrameShape(QFrame::NoFrame);
    m_pView->setRenderHint(QPainter::Antialiasing, true);
    m_pView->setTransform(viewTransform());
    m_pView->viewport()->installEventFilter(this);
    adaptViewportFill();
    m_pView->setAcceptDrops(false);

    QScrollBarEx* hbar = new QScrollBarEx(Qt::Horizontal);
    QScrollBarEx* vbar = new QScrollBarEx(Qt::Vertical);
    hbar->setPageSignals(true);
    vbar->setPageSignals(true);
    // The view takes ownership of the new bars and deletes the ones it had. The connections, mini
    // scroll bars and shadows below hold on to these bars, so the replacement has to come first.
    m_pView->setHorizontalScrollBar(hbar);
    m_pView->setVerticalScrollBar(vbar);
    connect(hbar, &QScrollBarEx::si_page, this, &ZoreduvViewImpl::on_scrollBarPageH);
    connect(vbar, &QScrollBarEx::si_page, this, &ZoreduvViewImpl::on_scrollBarPageV);

    connect(m_pView, &ZoreduvView::si_selectionChanged, this, &ZoreduvViewImpl::adaptCurrPage);
    for (QScrollBar* bar : {static_cast<QScrollBar*>(hbar), static_cast<QScrollBar*>(vbar)}) {
        // Queued, so the current page is worked out from the event loop after the scrolling code
        // has returned, while the next connection reacts at once, inside the value change.
        connect(bar, &QScrollBar::valueChanged, this, &ZoreduvViewImpl::adaptCurrPage, Qt::QueuedConnection);
        connect(bar, &QScrollBar::valueChanged, this, &ZoreduvViewImpl::on_scrollBarValueChanged);
        connect(bar, &QScrollBar::actionTriggered, this, &ZoreduvViewImpl::on_scrollBarActionTriggered);
    }
    // The overlays: mini scroll bars along the bottom and right edges, shadows on all four.
    m_pMiniScroll[0] = new MiniScrollBar(hbar, m_pView);
    m_pMiniScroll[1] = new MiniScrollBar(vbar, m_pView);
    m_pScrollShadow[0] = new ScrollShadow(-1, 0, hbar, m_pView);
    m_pScrollShadow[1] = new ScrollShadow(1, 0, hbar, m_pView);
    m_pScrollShadow[2] = new ScrollShadow(0, -1, vbar, m_pView);
    m_pScrollShadow[3] = new ScrollShadow(0, 1, vbar, m_pView);
    for (MiniScrollBar* bar : m_pMiniScroll)
        bar->setColor(m_miniScrollColor);
    for (ScrollShadow* shadow : m_pScrollShadow)
        shadow->setColor(m_scrollShadowColor);
    // Resizes that came before the overlays existed were ignored by layoutOverlays, so they get
    // their first geometry here.
    layoutOverlays();
    ZoreduvQObjSite* site = library->site();
    connect(site, &ZoreduvQObjSite::si_chordModeChanged, this, &ZoreduvViewImpl::on_chordModeChanged,
            Qt::QueuedConnection);
    connect(site, &ZoreduvQObjSite::si_mouseModeChanged, this, &ZoreduvViewImpl::on_mouseModeChanged,
            Qt::QueuedConnection);
    connect(site, &ZoreduvQObjSite::si_tinkleModeChanged, this, &ZoreduvViewImpl::on_tinkleModeChanged,
            Qt::QueuedConnection);
    connect(site, &ZoreduvQObjSite::si_keyboardStateChanged, this, &ZoreduvViewImpl::on_keyboardStateChanged,
            Qt::QueuedConnection);

    m_pPixCache = new PixAreaCache();
    // The cache works with a whole-number ratio of at least 1: a screen ratio of 1.25 gives 1, and
    // 1.5 gives 2.
    m_pPixCache->setDevicePixelRatio(qMax(1, qRound(m_pView->viewport()->devicePixelRatioF())));
    adaptPixTileSize();
    connect(m_pPixCache, &PixAreaCache::si_createTile, this, &ZoreduvViewImpl::on_createTile);
    createExportRectangle();

    // With no document bound this lays out an empty view. setDoc and setPdfDoc go through the same
    // steps again: arrange the pages, adapt their items, then the scene rectangle, and after that
    // the cache and the system stops.
    arrangePages();
    adaptPageItems();
    updateSceneRect(true);
    adaptPixCacheSize(true, false);
    m_pPageAnim->rebuildSystemStops();

    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &ZoreduvViewImpl::on_timer);
    // A tick every 20 ms, about 50 per second, drives all the periodic work in on_timer.
    m_pTimer->start(20);
}

// Takes the view apart while m_pView is still usable. The timer stops first so that no tick meets
// half-deleted managers, and si_destroying goes out while the score and the scene are still there
// for its receivers.
ZoreduvViewImpl::~ZoreduvViewImpl()
{
    m_pTimer->stop();
    disconnect(m_pTimer, nullptr, this, nullptr);
    emit m_pView->si_destroying();
    // Removing the scene below can change the scroll bar values, which must no longer call into
    // this object.
    disconnect(m_pView->horizontalScrollBar(), nullptr, this, nullptr);
    disconnect(m_pView->verticalScrollBar(), nullptr, this, nullptr);
    m_pKeyboardManager->endEditor();
    delete m_pPageAnim;
    m_pPageAnim = nullptr;
    delete m_pMessageManager;
    m_pMessageManager = nullptr;
    if (m_pScore) {
        m_pScore->RemoveView(m_pView);
        if (m_pScore->zoreduvDoc)
            disconnect(m_pScore->zoreduvDoc, nullptr, this, nullptr);
        m_pScore = nullptr;
    }
    m_pView->viewport()->removeEventFilter(this);
    // The scene leaves the view first: items that die with it find no view.
    m_pView->setScene(nullptr);
    delete m_pScene;
    m_pScene = nullptr;
    // The page items were owned by the scene and died with it, so these pointers are dropped
    // without deleting anything.
    m_pPageItem.clear();
    delete m_pKeyboardManager;
    delete m_pDrawObjManager;
    delete m_pStaveTrackManager;
    delete m_pMouseInputManager;
    delete m_pPixCache;
}

// Null when nothing is bound and also while a PDF is shown, since only a score has a ZoreduvDoc.
ZoreduvDoc* ZoreduvViewImpl::doc() const
{
    return m_pScore ? m_pScore->zoreduvDoc : nullptr;
}

// Scale from scene units to pixels. A pixPerMm of 150 at zoom 2 gives 150 * 0.01 * 2 = 3, and a
// pixPerMm of 100 makes the scale equal to the zoom.
QTransform ZoreduvViewImpl::viewTransform() const
{
    const double s = m_pixPerMm * 0.01 * m_zoom;
    return QTransform::fromScale(s, s);
}

// Releases the PDF or the score and does nothing if neither is bound. The page vectors keep their
// length with null entries, so callers must clear or resize them for what comes next.
void ZoreduvViewImpl::unbind()
{
    if (m_pPdf) {
        // Hidden items and the click candidate are dealt with before the scene is cleared, because
        // clear() deletes the items.
        restoreHiddenItems();
        setClickCandidate(nullptr);
        m_pScene->clear();
        // clear() has deleted the export rectangle too. The pointer is reset before a new one is
        // made, so the scene has its rectangle again even without a document.
        m_pExportRect = nullptr;
        createExportRectangle();
        m_pPageItem.fill(nullptr);
        m_pageBuilt.fill(false);
        m_pPdf->removeView(m_pView);
        // The connection made in setPdfDoc ends in a lambda, which cannot be named here; the null
        // slot removes every si_destroying connection from this document to this object.
        disconnect(m_pPdf->doc(), &ZoreduvAbstractDoc::si_destroying, this, nullptr);
        m_pPdf = nullptr;
        adaptPixTileSize();
        adaptCurrPage();
        return;
    }
    if (!m_pScore)
        return;
    m_staveCollisionWaiting.clear();
    restoreHiddenItems();
    setClickCandidate(nullptr);
    // The cursor is switched off while its scene is still filled; setDoc shows it again once the
    // new score has a selection.
    m_pKeyboardManager->showCursor(false);
    m_pScene->clear();
    m_pExportRect = nullptr;
    createExportRectangle();
    m_pPageItem.fill(nullptr);
    m_pageBuilt.fill(false);
    m_pScore->RemoveView(m_pView);
    if (m_pScore->zoreduvDoc)
        disconnect(m_pScore->zoreduvDoc, &ZoreduvDoc::si_docChanging, this, &ZoreduvViewImpl::on_docChanging);
    m_pScore = nullptr;
    m_pKeyboardManager->attach(nullptr);
    adaptCurrPage();
}

// Binds a score or a PDF, or with null leaves the view empty with zero pages. A document of
// another type, one without a score, or the score already shown changes nothing, so the selection
// and the built pages survive a repeated call.
void ZoreduvViewImpl::setDoc(ZoreduvAbstractDoc* abstractDoc)
{
    if (!abstractDoc) {
        unbind();
        m_pKeyboardManager->clearSelections();
        m_pPageItem.clear();
        m_pageBuilt.clear();
        arrangePages();
        adaptPageItems();
        updateSceneRect(true);
        adaptZoom();
        adaptPixCacheSize(true, false);
        m_pPageAnim->rebuildSystemStops();
        adaptCurrPage();
        return;
    }
    if (ZoreduvPdfDoc* pdfDoc = qobject_cast<ZoreduvPdfDoc*>(abstractDoc)) {
        setPdfDoc(pdfDoc);
        return;
    }
    ZoreduvDoc* scoreDoc = qobject_cast<ZoreduvDoc*>(abstractDoc);
    if (!scoreDoc)
        return;
    Score* score = ZoreduvDoc::score(scoreDoc);
    if (!score || score == m_pScore)
        return;
    // Must run before m_pScore is replaced, since unbind signs the view off from the score that
    // m_pScore points to.
    unbind();
    m_pKeyboardManager->clearSelections();
    m_pScore = score;
    score->AddView(m_pView);
    const int n = qMax(0, score->pageCount);
    // One slot per page, all null and marked as not built; a negative page count is treated as
    // zero.
    m_pPageItem = QVector<PageItem*>(n, nullptr);
    m_pageBuilt = QVector<bool>(n, false);
    arrangePages();
    adaptPageItems();
    updateSceneRect(false);
    adaptZoom();
    adaptPixCacheSize(true, false);
    m_pPageAnim->rebuildSystemStops();
    // The manager must know the new score before it is given a selection in it, and the cursor is
    // shown only after that.
    m_pKeyboardManager->attach(score);
    TSelection start;
    start.ResetToStart(scoreDoc);
    m_pKeyboardManager->setSelection(start);
    m_pKeyboardManager->showCursor(true);
    connect(scoreDoc, &ZoreduvDoc::si_docChanging, this, &ZoreduvViewImpl::on_docChanging);
    adaptCurrPage();
    setPageSingleNumber(0);
    qDebug() << "ZoreduvViewImpl::setDoc: m_pScene->isActive()" << m_pScene->isActive();
}

void ZoreduvViewImpl::setPdfDoc(ZoreduvPdfDoc* pdfDoc)
{
    PDFdocument* pdf = pdfDoc->getPdf();
    if (!pdf)
        return;
    // A PDF document is always bound afresh, also the one already shown.
    unbind();
    m_pKeyboardManager->clearSelections();
    m_pPdf = pdf;
    pdf->addView(m_pView);
    // Reset directly before the pages are arranged, because the number left from the former
    // document may lie beyond this one's last page.
    m_pageSingleNumber = 0;
    // Closing the document unbinds the view first.
    connect(pdfDoc, &ZoreduvAbstractDoc::si_destroying, this, [this]() { setDoc(nullptr); });
    const int n = pageCount();
    m_pPageItem = QVector<PageItem*>(n, nullptr);
    m_pageBuilt = QVector<bool>(n, false);
    arrangePages();
    adaptPageItems();
    // Called once m_pPdf is set, and again in unbind after it is cleared; binding a score makes no
    // such call.
    adaptPixTileSize();
    updateSceneRect(false);
    adaptZoom();
    adaptPixCacheSize(true, false);
    m_pPageAnim->rebuildSystemStops();
    m_pKeyboardManager->showCursor(false);
    adaptCurrPage();
    setPageSingleNumber(0);
}

void ZoreduvViewImpl::setDocUpdateDelay(double seconds)
{
    m_docUpdateDelay = seconds < 0.0 ? 0.0 : seconds;
}

void ZoreduvViewImpl::setSizeHint(const QSize& size)
{
    if (size == m_sizeHint)
        return;
    m_sizeHint = size;
    // Tells the surrounding layout to ask for the hint again; the comparison above spares it
    // needless work when nothing changed.
    m_pView->updateGeometry();
}

void ZoreduvViewImpl::setMinimumSizeHint(const QSize& size)
{
    if (size == m_minimumSizeHint)
        return;
    m_minimumSizeHint = size;
    m_pView->updateGeometry();
}

// ---- widget events

void ZoreduvViewImpl::adaptViewportFill()
{
    // An opaque background of the viewport is filled by the view's paint
    // itself, after a page in sight is built and only where the scene's
    // ground does not cover it (paintViewportBackground); one that lets
    // what lies below show through is left to the viewport.
    QWidget* viewport = m_pView->viewport();
    const bool own = viewport->palette().brush(viewport->backgroundRole()).isOpaque();
    viewport->setAutoFillBackground(!own);
    // With this attribute Qt no longer clears the viewport before painting, so the view's own
    // painting has to cover every pixel. It must always be the opposite of the automatic fill.
    viewport->setAttribute(Qt::WA_OpaquePaintEvent, own);
}

// Answers tooltips itself but only observes resizes and palette changes, which go on to the
// viewport as usual.
bool ZoreduvViewImpl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pView->viewport()) {
        if (event->type() == QEvent::PaletteChange)
            adaptViewportFill();
        if (event->type() == QEvent::ToolTip) {
            QHelpEvent* help = static_cast<QHelpEvent*>(event);
            bool shown = false;
            // Walks from the topmost item under the mouse up through its parents to the first
            // BaseItem. The search ends there even if that item has no text, so a parent's tooltip
            // is not shown in its place.
            for (QGraphicsItem* item = m_pView->itemAt(help->pos()); item; item = item->parentItem()) {
                if (BaseItem* base = dynamic_cast<BaseItem*>(item)) {
                    const QString text = base->toolTipText();
                    if (!text.isEmpty()) {
                        ToolTipHook::showText(help->globalPos(), text, m_pView->viewport());
                        shown = true;
                    }
                    break;
                }
            }
            // The event ends here if a text was shown or interaction bit 0x2 is off; otherwise it
            // travels on to the view's normal tooltip handling.
            if (shown || !(m_interactionFlags & 0x2))
                return true;
        } else if (event->type() == QEvent::Resize) {
            layoutOverlays();
            if (m_pPageAnim->isSystemSteppingPossible())
                m_pPageAnim->rebuildSystemStops();
            // Mode 2 is PAGEMODE_MULTI_AUTO, where arrangePages may change m_columns. Going from 2
            // to 3 columns redoes the items, scene rectangle and cache; if the count stays at 2,
            // that work is skipped.
            if (m_pageMode == 2) {
                const int columns = m_columns;
                arrangePages();
                if (columns != m_columns) {
                    adaptPageItems();
                    updateSceneRect(true);
                    adaptPixCacheSize(true, false);
                    adaptCurrPage();
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void ZoreduvViewImpl::layoutOverlays()
{
    // A resize can arrive while the constructor is still running; the first mini scroll bar stands
    // for all six overlays, which are created together.
    if (!m_pMiniScroll[0])
        return;
    const QRect v = m_pView->viewport()->geometry();
    const int t = m_miniScrollThickness;
    const int w = m_scrollShadowWidth;
    // QRect's bottom() is top + height - 1, hence the + 1. In a viewport 600 high starting at 0, a
    // bar 10 thick gets y = 599 + 1 - 10 = 590 and ends flush with the edge.
    m_pMiniScroll[0]->setGeometry(v.left(), v.bottom() + 1 - t, v.width(), t);
    m_pMiniScroll[1]->setGeometry(v.right() + 1 - t, v.top(), t, v.height());
    m_pScrollShadow[0]->setGeometry(v.left(), v.top(), w, v.height());
    m_pScrollShadow[1]->setGeometry(v.right() + 1 - w, v.top(), w, v.height());
    m_pScrollShadow[2]->setGeometry(v.left(), v.top(), v.width(), w);
    m_pScrollShadow[3]->setGeometry(v.left(), v.bottom() + 1 - w, v.width(), w);
}

void ZoreduvViewImpl::resizeHandling()
{
    const QSize size = m_pView->size();
    if (size == m_lastWidgetSize)
        return;
    m_lastWidgetSize = size;
    m_lastResizeTime = elapsedSecs();
    adaptZoom();
    adaptCurrPage();
    // Queued, so the scene rectangle is adjusted after the resize event has been fully handled.
    // The method is looked up by its name as text, so renaming it breaks this call at run time,
    // not when compiling.
    QMetaObject::invokeMethod(this, "adjustSceneRect", Qt::QueuedConnection);
    emit m_pView->si_sizeChanged(size);
}

void ZoreduvViewImpl::contextMenuEventAfterItems(QContextMenuEvent* event)
{
    // Runs after the scene items had their chance: an accepted event was handled by one of them,
    // and over a PDF no context click is reported.
    if (event->isAccepted() || (!m_pScore && m_pPdf))
        return;
    if (m_pScore)
        contextClick(ZoreduvView::CLICK_EMPTY, m_pKeyboardManager->selection(), event->globalPos(), nullptr);
    else
        contextClick(ZoreduvView::CLICK_NODOC, TSelection(), event->globalPos(), nullptr);
}

void ZoreduvViewImpl::keyPress(QKeyEvent* event)
{
    m_pKeyboardManager->keyPressEvent(event);
}

void ZoreduvViewImpl::keyRelease(QKeyEvent* event)
{
    m_pKeyboardManager->keyReleaseEvent(event);
}

void ZoreduvViewImpl::keyFocusLost()
{
    m_pKeyboardManager->focusLost();
}

void ZoreduvViewImpl::on_timer()
{
    // A hidden view skips the whole tick, including the backup, the fading message and the return
    // of hidden items.
    if (!m_pView->isVisible())
        return;
    const double now = elapsedSecs();
    // 1. A tile rendered ahead of need; 2. the refresh deadline.
    prefetchStep();
    refreshDeadlineStep();
    // 3. The short animation hint expires.
    if (m_motion.shortAnim && now - m_shortAnimTime >= 0.5) {
        // The hint lasts half a second from m_shortAnimTime, so it ends at the first tick at or
        // after that point.
        m_motion.shortAnim = false;
        adaptShowPixCache();
    }
    // 5. Page turning and the cursor's blinking.
    m_pPageAnim->tick();
    m_pKeyboardManager->blinkCursor();
    // 7. Scroll times and the mini scroll bars.
    if (isScrollerMoving())
        m_lastScrollChange = now;
    // The bars stay active for one second after the last scroll change: with a change at 10.0 they
    // turn inactive from 11.0 on.
    for (MiniScrollBar* bar : m_pMiniScroll)
        bar->setActive(now - m_lastScrollChange < 1.0);
    // 8. The user scrolling or pinching.
    if (isUserScrolling())
        m_lastManualScroll = now;
    if (m_motion.pinch)
        m_lastZoomChange = now;
    // 9. Automatic single-page entry and system stepping.
    autoEnterPageSingleStep();
    m_pPageAnim->updateSystemStepping();
    // The pressed buttons the application no longer holds; the scroll at the edges.
    dropReleasedButtons();
    edgeAutoScrollStep();
    // 10. Items made click-transparent come back after five seconds.
    if (m_hideTime > 0.0 && elapsedSecs() - m_hideTime > 5.0)
        restoreHiddenItems();
    // 11. The score's automatic backup.
    autoBackupStep();
    // 12. The message fades.
    m_pMessageManager->fade();
}

void ZoreduvViewImpl::autoBackupStep()
{
    // Needs a score, bit 0x200, keyboard focus in the view and no open editor, so nothing is
    // backed up in the middle of an edit. No interval is kept here; the call is repeated on every
    // tick that meets the conditions.
    if (m_pScore && (m_interactionFlags & 0x200) && m_pView->hasFocus() && !m_pKeyboardManager->isEditorOpen())
        m_pScore->autoBackup();
}
