#pragma once

#include "zoreduv_global.h"

#include "view/ItemBuildContext.h"
#include "view/ScoreScrollOptions.h"
#include "view/ZoreduvView.h"

#include <QBrush>
#include <QColor>
#include <QGraphicsScene>
#include <QObject>
#include <QPageLayout>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QScroller>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

class DrawObj;
class DrawObjManager;
class ExportRectangle;
class PixAreaCache;
class QPaintEvent;
class QPdfWriter;
class QPrinter;
class QSvgGenerator;
class KeyboardManager;
class MouseInputManager;
class MessageManager;
class MiniScrollBar;
class PageAnimManager;
class PageItem;
class PDFdocument;
class ZoreduvPdfDoc;
class ScrollShadow;
class QAction;
class QGestureEvent;
class QMouseEvent;
class QPinchGesture;
class QTouchEvent;
class QWheelEvent;
class QPixmap;
class QRubberBand;
class QTimer;
class Score;
class StaveTrackManager;
class VozOvudo;

// The view's scene: once it was activated it stays active, so item focus and
// hover survive focus changes of the window.
class ZOREDUV_EXPORT MyGraphicsScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit MyGraphicsScene(QObject* parent = nullptr) : QGraphicsScene(parent) {}
    bool wasActivated() const { return m_activated; }

protected:
    bool event(QEvent* event) override;

private:
    bool m_activated = false;
};

// Everything behind a ZoreduvView: the scene and its page items, the
// interaction managers, the arrangement of the pages and all options. The
// implementation is split by theme over several files (ZoreduvViewImpl*.cpp).
class ZOREDUV_EXPORT ZoreduvViewImpl : public QObject
{
    Q_OBJECT

public:
    explicit ZoreduvViewImpl(ZoreduvView* view);
    ~ZoreduvViewImpl() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // ---- life and binding
    ZoreduvView* view() const { return m_pView; }
    QGraphicsScene* scene() const { return m_pScene; }
    Score* score() const { return m_pScore; }
    // The PDF document shown instead of a score; null when none.
    PDFdocument* pdfDocument() const { return m_pPdf; }
    bool hasDoc() const { return m_pScore || m_pPdf; }
    // The full rectangle of a page of the shown document at its origin
    // (score pages with margins, PDF pages at their size).
    QRect docPageRect(int page) const;
    ZoreduvDoc* doc() const;
    void setDoc(ZoreduvAbstractDoc* doc);
    void setPdfDoc(ZoreduvPdfDoc* doc);
    QString lastError() const { return m_lastError; }
    double docUpdateDelay() const { return m_docUpdateDelay; }
    void setDocUpdateDelay(double seconds);
    KeyboardManager* keyboardManager() const { return m_pKeyboardManager; }
    MouseInputManager* mouseInputManager() const { return m_pMouseInputManager; }
    DrawObjManager* drawObjManager() const { return m_pDrawObjManager; }
    StaveTrackManager* staveTrackManager() const { return m_pStaveTrackManager; }
    QSize sizeHint() const { return m_sizeHint; }
    void setSizeHint(const QSize& size);
    QSize minimumSizeHint() const { return m_minimumSizeHint; }
    void setMinimumSizeHint(const QSize& size);

    // ---- widget events (the view's routing)
    void contextMenuEventAfterItems(QContextMenuEvent* event);

    // ---- mouse, wheel, touch and gestures (ZoreduvViewImplMouse.cpp)
    // The first phases run before the scene's own handling and answer true
    // when they swallow the event; the second phases run after it.
    bool mousePressEvent1(QMouseEvent* event);
    void mousePressEvent2(QMouseEvent* event);
    bool mouseMoveEvent1(QMouseEvent* event);
    void mouseMoveEvent2(QMouseEvent* event);
    void mouseReleaseEvent(QMouseEvent* event);
    void mouseDoubleClickEvent(QMouseEvent* event);
    bool wheelEvent1(QWheelEvent* event);
    void wheelEvent2(QWheelEvent* event);
    void leaveEvent(QEvent* event);
    bool gestureEvent(QGestureEvent* event);
    void touchEvent(QTouchEvent* event);
    void pinchTriggered(QPinchGesture* gesture);
    // One step of a pinch: its state, its centre (global) and its scale factor.
    void pinchStep(Qt::GestureState state, const QPointF& globalCentre, double factor);
    void enableDragScroll(bool on);
    bool isDragScrollEnabled() const { return m_dragScroll; }
    void enableKinScroll(bool on);
    void enableWheelScroll(bool on) { m_wheelScroll = on; }
    bool isWheelScrollEnabled() const { return m_wheelScroll; }
    void enableTouchZoom(bool on);
    bool isTouchZoomEnabled() const { return m_touchZoom; }
    // Buttons whose press the view took and whose release it has not seen.
    Qt::MouseButtons pressedButtons() const { return m_pressedButtons; }
    QPoint lastMousePos() const { return m_lastMousePos; }
    bool isMouseInside() const { return m_mouseInside; }
    // -1 while the user drags no end of the selection, else 0 (anchor) or 1 (cursor).
    int draggedSelEnd() const { return m_draggedSelEnd; }
    QPoint markerOffset() const { return m_markerOffset; }
    bool isRubberBandActive() const { return m_rubberBandActive; }
    QRubberBand* rubberBand() const { return m_pRubberBand; }
    bool isExportRectDrawn() const { return m_exportRectDrawn; }
    bool isPinchActive() const { return m_motion.pinch; }
    bool isAutoScrollActive() const { return m_motion.autoScroll; }
    // The timer's steps: buttons released outside the view leave the mask,
    // and the view scrolls while a drag nears an edge of the viewport.
    void dropReleasedButtons();
    void edgeAutoScrollStep();
    // Reports a context click to the host (the view hands its hide-item command along).
    void contextClick(ZoreduvView::ClickContext context, const TSelection& sel, const QPoint& screenPos,
                      QGraphicsItem* item);
    // A double click and a tool-tip request of a scene item, passed on to the
    // host; the host fills in the tool-tip text (empty when it answers nothing).
    void contextDblClick(ZoreduvView::ClickContext context, const TSelection& sel);
    void contextToolTip(ZoreduvView::ClickContext context, const TSelection& sel, QString& tip);
    // Chooses the item the hide-item command would act on for the item under
    // a context click, and enables the command when there is one.
    void prepareClickThrough(QGraphicsItem* item);
    // Whether a scene item shows a note object (chord, rest, barline, clef and the like).
    static bool isNoteObjectItem(const QGraphicsItem* item);
    // For the item of a graphic object attached to a note object: the
    // object's selection entry (the note object's position, column 0, and
    // the object's index there). False for any other item.
    static bool drawObjEntryOfItem(const QGraphicsItem* item, SelDrawObjEntry& entry);
    void resizeHandling();
    void keyPress(QKeyEvent* event);

    // ---- click-transparent items
    // Makes the item and all items below it transparent to the mouse (no
    // buttons, no hover) and dims the item itself; an item already hidden
    // stays as it is.
    void hideItem(QGraphicsItem* item);
    // Gives every hidden item back its buttons, hover and opacity.
    void restoreHiddenItems();
    bool isPassThroughItem(const QGraphicsItem* item) const;
    int hiddenItemCount() const { return m_hiddenItems.size(); }
    double hideTime() const { return m_hideTime; }
    // The item the hide-item command would make transparent (the candidate of
    // the last context click); the command is enabled only with one.
    QGraphicsItem* clickCandidate() const { return m_pClickCandidate; }
    void setClickCandidate(QGraphicsItem* item);
    QAction* hideItemAction() const { return m_pHideItemAction; }
    void keyRelease(QKeyEvent* event);
    // The view lost the keyboard focus or its window was deactivated.
    void keyFocusLost();

    // ---- page arrangement
    int pageMode() const { return m_pageMode; }
    void setPageMode(int mode);
    int pageGap() const { return m_pageGap; }
    void setPageGap(int gap);
    int pageMultiNumCols() const { return m_pageMultiNumCols; }
    void setPageMultiNumCols(int columns);
    int pageSingleNumber() const { return m_pageSingleNumber; }
    void setPageSingleNumber(int page, bool noCurrentPageUpdate = false);
    void enablePageExtend(bool on);
    bool isPageExtendEnabled() const { return m_pageExtend; }
    void enablePageSingleAutoEnter(bool on);
    bool isPageSingleAutoEnterEnabled() const { return m_pageSingleAutoEnter; }
    void enablePageSingleAutoExit(bool on);
    bool isPageSingleAutoExitEnabled() const { return m_pageSingleAutoExit; }
    int currentPage() const { return m_currentPage; }
    int markPage() const { return m_markPage; }
    void setMarkPage(int page);
    void refreshPages();
    void invalidatePages(int first, int last);
    void setSystemBarVisible(bool on);
    bool isSystemBarVisible() const { return m_systemBarVisible; }
    void setPageFrameVisible(bool on);
    bool isPageFrameVisible() const { return m_pageFrameVisible; }
    void setPrintFrameVisible(bool on);
    bool isPrintFrameVisible() const { return m_printFrameVisible; }
    void setGotoItemsVisible(bool on);
    bool isGotoItemsVisible() const { return m_gotoItemsVisible; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom, bool limit, bool force);
    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }
    double limitZoom(double zoom) const;
    double pixPerMm() const { return m_pixPerMm; }
    void setPixPerMm(double pixPerMm);
    int pageCount() const;
    int columns() const { return m_columns; }
    int pagesPerScreen() const;
    QSize sceneSize() const { return m_sceneSize; }
    int pageExtension() const { return m_pageExtension; }
    bool isPageBuilt(int page) const;
    // Marks the page's score items as built (page building); invalidatePages rebuilds built pages only.
    void setPageBuilt(int page);
    void arrangePages();
    void adaptPageItems();
    void adaptPageDecor();
    void updateSceneRect(bool refreshKeyboard);
    void adaptZoom();
    void adaptPixCacheSize(bool discard, bool fromZoom);
    bool canRollPages() const;
    // The page's full rectangle (paper with margins) at its origin, grown by the gap.
    QRectF singlePageSceneRect(int page) const;
    QRectF groupSceneRect(int page) const;

    // ---- coordinates and hit queries
    int pageAtPix(const QPoint& point) const;
    int pageAtScenePos(const QPointF& point) const;
    QPoint pageOrigin(int page) const;
    QRect pageRect(int page) const;
    QRect pagePixRect(int page) const;
    QRect pageZoomRect(int page) const;
    QRectF pageFrameSceneRect(int page, double inset) const;
    int currentVisPage() const;
    bool posAndPitchAtPix(const QPoint& point, const QMap<int, int>& voiceOfStave, bool f1, bool f2, bool f3,
                          bool soundingPitch, bool& flag, TPos& pos, int& pitch);
    QRect cursorRect(const TSelection& sel) const;
    QRectF noteObjItemRect(const TPos& pos, int head);
    QRect sceneRectToZoomRect(const QRectF& rect) const;
    QSize scrollOffset() const;
    QSize sceneZoomSize() const;
    PageItem* pageItem(int page) const;
    QRect mapRectToViewport(const QRectF& sceneRect) const;

    // ---- selection, cursor and status text
    TSelection selection() const;
    void setSelection(const TSelection& sel, bool makeVisible, bool evenForRange);
    TSelection passiveSelection() const;
    void setPassiveSelection(const TSelection& sel);
    void refreshSelection(const TSelection&) {}
    ZoreduvView::CursorFlags cursorFlags() const { return m_cursorFlags; }
    void setCursorFlags(ZoreduvView::CursorFlags value, ZoreduvView::CursorFlags mask);
    QColor cursorColor() const { return m_cursorColor; }
    void setCursorColor(const QColor& color);
    QBrush selHeadBrush() const { return m_selHeadBrush; }
    void setSelHeadBrush(const QBrush& brush);
    bool startStavenameEdit();
    void pushStatusInfo(const QString& text);
    void removeStatusInfo(const QString& text);
    void setPriorityStatusInfo(int index, const QString& text);
    // Drops the hover texts the items pushed and publishes the status.
    void clearHoverStatusInfo();
    QString statusInfo() const { return m_lastStatusInfo; }
    void showAllVoicesHint();
    QString editHint() const { return m_editHint; }
    void setEditHint(const QString& text);
    bool isKeyboardShiftRunning() const { return m_keyboardShiftRunning; }
    void setKeyboardShiftRunning(bool on) { m_keyboardShiftRunning = on; }

    // ---- services to scene items
    int interactionFlags() const { return m_interactionFlags; }
    void setInteractionFlags(int mask, int value);
    int keyboardFlags() const { return m_keyboardFlags; }
    void setKeyboardFlags(int mask, int value);
    bool isHoverFeedbackOn() const { return (m_interactionFlags & 0x1) != 0; }
    bool isHoverFeedbackActive() const { return isHoverFeedbackOn() && !m_tilesShown; }
    bool isTilesShown() const { return m_tilesShown; }
    bool queryDrawObjOpAllowed(const TSelection& sel, ZoreduvView::DrawObjOp op);
    QString restrictionTip() const { return m_restrictionTip; }
    void setRestrictionTip(const QString& tip);
    void ignoreCurrentMouseClick() { m_ignoreCurrentMouseClick = true; }
    bool isCurrentMouseClickIgnored() const { return m_ignoreCurrentMouseClick; }
    void enableLongMouseClick(bool on) { m_longMouseClick = on; }
    bool isLongMouseClickEnabled() const { return m_longMouseClick; }
    QColor collisionColor(int flags) const;
    // The placement colour of a drawing object (colour mode with object
    // placements coloured, page objects excepted); else color stays.
    void objPlacementColor(const DrawObj* obj, QColor& color) const;
    // The placement colour of a lyrics verse of placement kind versePlacement (0 automatic, 1 manual).
    void lyricsPlacementColor(int versePlacement, QColor& color) const;
    int selectionDisplayFlags() const;
    ItemBuildContext buildContext(int page);
    void invalidateItem(QGraphicsItem* item);
    void selectCurrentVoice(const TPos& pos);
    QColor inputColor() const { return m_inputColor; }
    bool staveCollisionSwitch() const { return m_noteStaveCollisions; }
    void resetViewportCursor();

    // ---- options and colours
    bool colorMode() const { return m_colorMode; }
    void setColorMode(bool on);
    ScoreCollisionOptions collisionOptions() const { return m_collisionOptions; }
    void setCollisionOptions(const ScoreCollisionOptions& options);
    ZoreduvView::ShowMode distBarsShowMode() const { return m_distBarsShowMode; }
    void setDistBarsShowMode(ZoreduvView::ShowMode mode);
    bool distanceBarsShown() const;
    int barlineOffsetX() const { return m_barlineOffsetX; }
    void setBarlineOffsetX(int dx) { m_barlineOffsetX = dx; }
    void enableNoteStaveCollisions(bool on) { m_noteStaveCollisions = on; }
    bool isNoteStaveCollisionsEnabled() const { return m_noteStaveCollisions; }
    QColor paperColor() const { return m_paperColor; }
    void setPaperColor(const QColor& color);
    QColor groundColor() const { return m_groundColor; }
    void setGroundColor(const QColor& color);
    QColor noPageGroundColor() const { return m_noPageGroundColor; }
    void setNoPageGroundColor(const QColor& color);
    QPen hoverPen() const { return m_hoverPen; }
    void setHoverPen(const QPen& pen);
    QBrush hoverBrush() const { return m_hoverBrush; }
    void setHoverBrush(const QBrush& brush);
    QPen selectionPen() const { return m_selectionPen; }
    void setSelectionPen(const QPen& pen);
    QBrush selectionBrush() const { return m_selectionBrush; }
    void setSelectionBrush(const QBrush& brush);
    QPen complSelPen() const { return m_complSelPen; }
    void setComplSelPen(const QPen& pen);
    QBrush complSelBrush() const { return m_complSelBrush; }
    void setComplSelBrush(const QBrush& brush);
    QColor complSelObjColor() const { return m_complSelObjColor; }
    void setComplSelObjColor(const QColor& color);
    QColor complSelVoiceColor() const { return m_complSelVoiceColor; }
    void setComplSelVoiceColor(const QColor& color);
    QPen selAdjustPen() const { return m_selAdjustPen; }
    void setSelAdjustPen(const QPen& pen);
    QBrush selAdjustBrush() const { return m_selAdjustBrush; }
    void setSelAdjustBrush(const QBrush& brush);
    QColor selAdjustNumberColor() const { return m_selAdjustNumberColor; }
    void setSelAdjustNumberColor(const QColor& color);
    QColor miniScrollColor() const { return m_miniScrollColor; }
    void setMiniScrollColor(const QColor& color);
    QColor scrollShadowColor() const { return m_scrollShadowColor; }
    void setScrollShadowColor(const QColor& color);
    ScorePageDecorOptions pageDecorOptions() const { return m_pageDecorOptions; }
    void setPageDecorOptions(const ScorePageDecorOptions& options);
    double viewOpacity() const { return m_viewOpacity; }
    void setViewOpacity(double opacity);
    void adaptColorModeItems();
    // How often the view was repainted through an option change (a count for tests and logs).
    int repaintCount() const { return m_repaintCount; }

    // ---- painting and tile display (ZoreduvViewImplPaint.cpp)
    // What moves on screen; the scrolling, pinching and animation code sets
    // these and then asks for the display decision.
    struct MotionFlags
    {
        bool scrollerMoving = false;
        bool autoScroll = false;
        bool pinch = false;
        bool animRunning = false;
        bool animHint = false;
        bool shortAnim = false;
        bool shortAnimHint = false;
    };
    MotionFlags& motionFlags() { return m_motion; }
    PixAreaCache* pixCache() const { return m_pPixCache; }
    void enablePixCache(bool on);
    bool isPixCacheEnabled() const { return m_pixCache; }
    void enablePixTileMode(bool on) { m_pixTileMode = on; }
    bool isPixTileModeEnabled() const { return m_pixTileMode; }
    void setPixTileSmall(bool on);
    bool isPixTileSmall() const { return m_pixTileSmall; }
    void adaptPixTileSize();
    void adaptShowPixCache();
    bool isIncompleteTilesAllowed() const { return m_incompleteTiles; }
    bool isRenderingTile() const { return m_renderingTile; }
    bool isRefreshPending() const { return m_refreshPending; }
    double refreshDeadline() const { return m_refreshDeadline; }
    // Marks the picture as outdated; it stays on screen until the document update delay has passed.
    void requestPixCacheRefresh();
    bool isKeyboardMovePending() const { return m_keyboardMovePending; }
    void setKeyboardMovePending(bool on) { m_keyboardMovePending = on; }
    // A running interaction (a drag) keeps the live items on screen; counted.
    void beginInteraction(bool force);
    void endInteraction();
    int interactionCount() const { return m_interactionCount; }
    void forcePageDraw(int page);
    // Takes the changes of items the scene holds for the event loop as
    // painted: the view's paint in progress covers all of its viewport.
    void settleSceneChangesPainted();
    // Paints the scene's ground of the view's own paint where the opaque
    // paper of the pages in sight does not cover whole pixels: the pages
    // paint over the rest at once. False when it leaves the ground to the
    // scene (other devices, a ground other than one opaque colour, no page
    // in sight).
    bool paintGroundAroundPages(QPainter* painter, const QRectF& rect) const;
    // The viewport's background as its automatic fill would paint it, in
    // the region of a paint; with always false only when the scene's paint
    // does not cover the region with an opaque ground. Nothing while the
    // viewport fills its background itself.
    void paintViewportBackground(const QRegion& region, bool always) const;
    // Whether the viewport fills its background before each paint (a
    // background that is not opaque) or the view's paint does.
    void adaptViewportFill();
    void drawPage(int page);

    // ---- stave collisions and their automatic resolution (ZoreduvViewImplCollisions.cpp)
    QList<ScoreStaveCollision> staveCollisions(int page, bool forceDraw);
    ScoreStaveCollision staveCollision(int system, int stave, bool forceDraw);
    // One run of the automatic enlargement of stave distances for a page:
    // resolves the page's first collision when the view is idle and no edit
    // is running; started by single-shot timers only.
    void autoResolveStaveCollisions(int page);
    // Arms a single-shot run for the page after the collision delay.
    void armStaveCollisionRun(int page);
    // Whether the user is doing nothing with the view that a run would disturb.
    bool isIdleForStaveCollisions() const;
    // Pages whose run waits for the end of the running edit.
    QVector<int> staveCollisionWaitingPages() const { return m_staveCollisionWaiting; }
    // Runs that found an existing, built page with the option on (busy or not).
    int staveCollisionRunCount() const { return m_staveCollisionRuns; }
    // The delay of a run, 1000 ms; tests shorten it.
    int staveCollisionDelay() const { return m_staveCollisionDelay; }
    void setStaveCollisionDelay(int ms) { m_staveCollisionDelay = qMax(0, ms); }
    void paintEvent0(QPaintEvent* event);
    bool paintEvent1(QPaintEvent* event);
    void paintEvent2(QPaintEvent* event);
    // The timer's steps: the refresh deadline and one tile rendered ahead of need.
    void refreshDeadlineStep();
    bool prefetchStep();
    // Hooks of the page-turn animation: a picture instead of the scene while
    // pages turn, and the veil over the systems outside the current stop.
    bool isPageTurnPainting() const;
    void paintPageTurn(QPainter& painter, const QRect& rect);
    void paintStepVeil(QPainter& painter, const QRect& rect);
    // The time the last tile was rendered; one value shared by all views.
    static double lastTileTime();

    // ---- zoom (ZoreduvViewImplZoom.cpp)
    void setMinZoom(double zoom);
    void setMaxZoom(double zoom);
    void enableZoomWholeDocLimit(bool on);
    bool isZoomWholeDocLimitEnabled() const { return m_zoomWholeDocLimit; }
    // The fitting zooms; 1.0 without a document.
    double zoomForPageH() const;
    double zoomForPageW(int pages, bool all) const;
    double zoomForWholeDoc() const;
    double zoomForWholePages(int pages, bool all) const;
    // Enters page mode 3 (group false) or 4 with an animated zoom onto the page's group.
    void enterAnimPageSingleMode(int page, int columns, bool group);
    // The timer's automatic entry into single-page display; true when it entered.
    bool autoEnterPageSingleStep();
    bool isDocShown() const;
    // Nested event loops (zoom animation, waiting for make-visible) raise this count.
    int reentrancyCount() const { return m_reentrancy; }

    // ---- scrolling and make-visible (ZoreduvViewImplScroll.cpp)
    void makeVisible(const QVector<int>& pages, const QVector<QRectF>& rects, const QVector<double>* weights,
                     const QVector<int>* groups);
    void makeVisible(const QVector<TSelection>& selections, const QVector<double>* weights);
    void makeVisible(const TSelection& sel, bool force);
    void makeVisible(int page, const QRectF& rect);
    void makeVisible(int page, double fractionY, double fractionX);
    void makeVisible(const QPoint& scrollPosition);
    // The scene rectangle of the item a selection stands on, relative to the page origin: the
    // syllable of its verse in lyrics mode, the union of its graphic objects' items for the page,
    // the note object's item, or beyond a voice's last object a strip one unit wide at the right
    // edge of the voice's item. Invalid when the page shows no such item.
    QRectF selectionItemRect(const TSelection& sel, int page) const;
    // Brings the page into sight, turning it with the page animation in the single-page modes.
    void showPage(int page);
    void waitForMakeVisible();
    void finishMakeVisible();
    ScoreScrollOptions scrollOptions() const { return m_scrollOptions; }
    void setScrollOptions(const ScoreScrollOptions& options) { m_scrollOptions = options; }
    void setPageTurnAxis(int axis) { m_scrollOptions.pageTurnAxis = axis; }
    // 0 while the user scrolls, the largest double without a recorded manual scroll, else seconds since it.
    double lastManualScrollTime() const;
    void resetManualScroll() { m_lastManualScroll = 0.0; }
    void triggerManualScroll();
    bool isUserScrolling() const;
    void scrollToStart(bool toTop);
    void scrollToEnd(bool toBottom);
    void scrollByViewportFraction(double fraction);
    bool isKinScrollEnabled() const { return m_kinScroll; }
    bool isScrollerMoving() const;
    double lastScrollChange() const { return m_lastScrollChange; }
    void setLastScrollChange(double time) { m_lastScrollChange = time; }
    double lastZoomChange() const { return m_lastZoomChange; }
    double lastPressTime() const { return m_lastPressTime; }
    void setLastPressTime(double time) { m_lastPressTime = time; }
    double pressDelay() const { return m_pressDelay; }

    // ---- page turning (PageAnimManager) and overlays
    PageAnimManager* pageAnimManager() const { return m_pPageAnim; }
    MessageManager* messageManager() const { return m_pMessageManager; }
    // 0 horizontal, 1 vertical.
    MiniScrollBar* miniScrollBar(int index) const { return m_pMiniScroll[index]; }
    // 0 left, 1 right, 2 top, 3 bottom.
    ScrollShadow* scrollShadow(int index) const { return m_pScrollShadow[index]; }
    void getMiniScroll(int& horizontal, int& vertical) const;
    void setMiniScroll(int horizontal, int vertical);
    void enableScrollShadow(bool on);
    bool isScrollShadowEnabled() const { return m_scrollShadow; }
    void setAnimPageSingleNumber(int page, int axis);
    int pageAnimDuration() const { return m_pageAnimDuration; }
    void setPageAnimDuration(int ms) { m_pageAnimDuration = ms < 2 ? 1 : ms; }
    void enableMousePageSingleAnim(bool on) { m_mousePageSingleAnim = on; }
    bool isMousePageSingleAnimEnabled() const { return m_mousePageSingleAnim; }
    void enableMousePageMultiAnim(bool on);
    bool isMousePageMultiAnimEnabled() const { return m_mousePageMultiAnim; }
    Qt::MouseButton kinGestureMouseButton() const { return m_kinGestureMouseButton; }
    void setKinGestureMouseButton(Qt::MouseButton button);

    // ---- printing and export (ZoreduvViewImplOutput.cpp)
    bool print(QPrinter* printer, const ZoreduvView::CustomPrintInfo* info);
    bool savePDF(QPdfWriter* writer);
    bool saveSVG(QSvgGenerator* generator, int page);
    bool saveImage(const QString& fileName, int page, int dpi, int quality);
    ExportRectangle* exportRectangle() const { return m_pExportRect; }
    void setExportRectangleBegin();
    void setExportRectangleEnd();
    bool exportRectangleIsActive() const { return m_exportRectActive; }

    // ---- the score XML editor (ZoreduvViewImplXmlEdit.cpp)
    void runXMLEdit(QWidget* parent);
    // True while the XML editor of this view is open.
    bool isXMLEditOpen() const { return m_xmlEditOpen; }
    bool isOutputRunning() const { return m_outputRunning; }
    // The score page's source rectangle for paper of the given layout (mm), and
    // the part of the target it is drawn into (target is changed when the paper is larger).
    QRectF printSourceRect(int page, const QPageLayout& layout, QRectF& target) const;

public slots:
    // Animation hints for the display decision: a long change (bracketed) and a short one (expires after 0.5 s).
    void startAnim(bool bAllowTiles = true);
    void stopAnim();
    void triggerAnim(bool bAllowTiles = true);
    void on_createTile(const QRect& tileRect, QPixmap* pixmap);
    void on_scrollBarPageH(int nDir);
    void on_scrollBarPageV(int nDir);
    void on_scrollBarValueChanged();
    void on_scrollBarActionTriggered();
    void on_timer();
    void adjustSceneRect();
    void adaptCurrPage();
    void on_chordModeChanged(bool bOn);
    void on_mouseModeChanged(bool bOn);
    void on_tinkleModeChanged(bool bOn);
    void on_keyboardStateChanged();
    void on_docChanging(bool bUndoRedo);
    void on_hideItem();
    void on_scollerStateChanged(QScroller::State state);

private:
    void unbind();
    void repaint();
    void cursorBracketBegin();
    void cursorBracketEnd();
    void updateStatusInfo();
    void layoutOverlays();
    void runSequenceF();
    void arrangePdfPages();
    // The score position under a viewport point (the page's hit test); false
    // when the point lies in no system.
    bool hitTestAtPix(const QPoint& point, TPos& pos) const;
    void endSelectionDrag();
    void updateRubberBand(const QPointF& scenePoint);
    void updateExportRectDrag(const QPointF& scenePoint);
    // The annotations of a PDF page or the jump target under a press; false
    // when the item carries none there.
    bool annotationAt(QGraphicsItem* item, const QPointF& scenePoint, QStringList& kinds, QStringList& texts) const;
    QRectF pageItemSceneRect(int page) const;
    QTransform viewTransform() const;

    // 1. Fixed interaction values.
    const double m_timerDelay = 0.5;
    const int m_miniScrollThickness = 4;
    const int m_scrollShadowWidth = 15;
    double m_pressDelay = 0.0;
    const double m_pageStepFactor = 0.75;
    // 2. Size hints.
    QSize m_sizeHint = QSize(640, 400);
    QSize m_minimumSizeHint = QSize(-1, -1);
    // 3. Binding.
    Score* m_pScore = nullptr;
    bool m_xmlEditOpen = false;
    PDFdocument* m_pPdf = nullptr;   // not owned
    // 4. Cursor flags, current page, scroll times.
    ZoreduvView::CursorFlags m_cursorFlags = ZoreduvView::CursorFlags(13);
    int m_currentPage = -1;
    double m_lastScrollChange = 0.0;
    double m_lastManualScroll = 0.0;
    // 6. Zoom time.
    double m_lastZoomChange = 0.0;
    // 7. Status texts.
    QString m_lastStatusInfo;
    QString m_priorityStatusInfo[2];
    QStringList m_statusStack;
    QString m_editHint;
    // 8. Scrolling options.
    bool m_dragScroll = false;
    bool m_kinScroll = false;
    bool m_wheelScroll = true;
    QColor m_miniScrollColor = QColor(0, 0, 0, 128);
    bool m_scrollShadow = false;
    QColor m_scrollShadowColor = QColor(128, 128, 128);
    // 9. Zoom.
    double m_zoom = 1.0;
    double m_minZoom = 0.1;
    double m_maxZoom = 50.0;
    bool m_zoomWholeDocLimit = false;
    bool m_touchZoom = false;
    double m_pixPerMm = 96.0 / 25.4;
    // 10. Page arrangement options.
    int m_pageMode = 2;
    int m_pageMultiNumCols = 1;
    int m_pageSingleNumber = 0;
    bool m_pageSingleAutoExit = false;
    bool m_pageSingleAutoEnter = false;
    int m_pageGap = 200;
    bool m_pageExtend = false;
    int m_pageAnimDuration = 1000;
    bool m_pixCache = false;
    bool m_pixTileMode = false;
    bool m_pixTileSmall = false;
    double m_docUpdateDelay = 0.0;
    // 11. Colours, pens and brushes.
    QColor m_paperColor;
    QColor m_groundColor = QColor(128, 128, 128);
    QColor m_noPageGroundColor = QColor(240, 240, 240);
    QColor m_cursorColor = QColor(0, 0, 0);
    QBrush m_selHeadBrush = QBrush(QColor(255, 234, 0, 200));
    QPen m_hoverPen = QPen(QColor(0, 0, 0, 128), 5.0);
    QBrush m_hoverBrush = QBrush(QColor(128, 128, 128, 20));
    QPen m_selectionPen = QPen(QColor(0, 0, 0, 128), 0.0);
    QBrush m_selectionBrush = QBrush(QColor(255, 234, 0, 150));
    QPen m_selAdjustPen = QPen(QColor(255, 255, 255), 0.0);
    QBrush m_selAdjustBrush = QBrush(QColor(0, 88, 176, 230));
    QColor m_selAdjustNumberColor = QColor(255, 255, 255);
    QPen m_complSelPen = QPen(QColor(0, 0, 0, 128), 0.0);
    QBrush m_complSelBrush = QBrush(QColor(255, 234, 0, 70));
    QColor m_complSelObjColor = QColor(0, 63, 255);
    QColor m_complSelVoiceColor = QColor(Qt::transparent);
    QColor m_inputColor = QColor(0, 63, 255, 160);
    // 12. Display options.
    bool m_colorMode = true;
    ZoreduvView::ShowMode m_distBarsShowMode = ZoreduvView::SHOW_COLORMODE;
    bool m_printFrameVisible = true;
    bool m_pageFrameVisible = false;
    bool m_systemBarVisible = true;
    bool m_gotoItemsVisible = false;
    double m_viewOpacity = 1.0;
    ScorePageDecorOptions m_pageDecorOptions;
    // 13. Interaction.
    int m_markPage = -1;
    int m_interactionFlags = 255;
    QString m_restrictionTip;
    int m_keyboardFlags = 0x3FFFFFFF;
    Qt::MouseButton m_kinGestureMouseButton = Qt::LeftButton;
    bool m_longMouseClick = false;
    bool m_ignoreCurrentMouseClick = false;
    ScoreCollisionOptions m_collisionOptions;
    bool m_noteStaveCollisions = false;
    int m_barlineOffsetX = 0;
    QString m_lastError;
    bool m_keyboardShiftRunning = false;
    // 14. View and scene.
    ZoreduvView* m_pView = nullptr;         // not owned
    MyGraphicsScene* m_pScene = nullptr;    // owned
    // 15. Pages.
    QVector<PageItem*> m_pPageItem;
    QVector<bool> m_pageBuilt;
    // The page whose items drawPage is building: a paint that the page's
    // filling sets off (the scene's queued updates) does not build it twice.
    int m_pageInDrawing = -1;
    QVector<QPoint> m_pageP0;
    QSize m_sceneSize = QSize(1, 1);
    int m_pageExtension = 0;
    int m_columns = 1;
    QRectF m_sceneRect = QRectF(0, 0, -1, -1);
    // 16. Interaction state.
    Qt::MouseButtons m_pressedButtons = Qt::NoButton;
    QPoint m_lastMousePos = QPoint(0, 0);
    bool m_mouseInside = false;
    int m_draggedSelEnd = -1;
    TPos m_dragSelPos[2];
    QPoint m_markerOffset = QPoint(0, 0);
    bool m_rubberBandActive = false;
    QPointF m_dragAnchor = QPointF(0, 0);
    QPointF m_dragCurrent = QPointF(0, 0);
    bool m_exportRectDrawn = false;
    QPointF m_pinchAnchor = QPointF(0, 0);
    QSize m_lastWidgetSize = QSize(0, 0);
    double m_lastResizeTime = 0.0;
    bool m_tilesShown = false;
    // 17. Owned sub-objects.
    QRubberBand* m_pRubberBand = nullptr;
    KeyboardManager* m_pKeyboardManager = nullptr;
    DrawObjManager* m_pDrawObjManager = nullptr;
    StaveTrackManager* m_pStaveTrackManager = nullptr;
    MouseInputManager* m_pMouseInputManager = nullptr;
    // 18. Click-transparent items and the hide-item command.
    struct HiddenItem
    {
        QGraphicsItem* item;
        Qt::MouseButtons buttons;
        bool hover;
        double opacity;
    };
    QVector<HiddenItem> m_hiddenItems;
    double m_hideTime = 0.0;
    QGraphicsItem* m_pClickCandidate = nullptr;
    QAction* m_pHideItemAction = nullptr;
    // Stave collisions: pages waiting for the end of an edit, the runs so far, the delay of a run (ms).
    QVector<int> m_staveCollisionWaiting;
    int m_staveCollisionRuns = 0;
    int m_staveCollisionDelay = 1000;
    void armWaitingStaveCollisionRuns();
    // 19. The timer.
    QTimer* m_pTimer = nullptr;
    // Option changes that repainted the view.
    int m_repaintCount = 0;
    // 20. Tile display.
    PixAreaCache* m_pPixCache = nullptr;   // owned
    MotionFlags m_motion;
    bool m_incompleteTiles = false;
    bool m_refreshPending = false;
    double m_refreshDeadline = 0.0;
    bool m_renderingTile = false;
    bool m_keyboardMovePending = false;
    int m_interactionCount = 0;
    // 22. Zoom, scrolling and page turning.
    ScoreScrollOptions m_scrollOptions;
    double m_shortAnimTime = 0.0;
    double m_lastPressTime = 0.0;
    int m_reentrancy = 0;
    bool m_mousePageSingleAnim = false;
    bool m_mousePageMultiAnim = false;
    PageAnimManager* m_pPageAnim = nullptr;           // owned
    MessageManager* m_pMessageManager = nullptr;      // owned
    MiniScrollBar* m_pMiniScroll[2] = {nullptr, nullptr};                             // children of the view
    ScrollShadow* m_pScrollShadow[4] = {nullptr, nullptr, nullptr, nullptr};          // children of the view
    int m_miniScrollMode[2] = {0, 0};
    double scrollPixPerUnit() const { return m_pixPerMm * 0.01; }
    QPoint currentScrollTarget() const;
    void scrollToPosition(const QPoint& target, bool smooth);
    void autoBackupStep();
    // 21. Output and the export rectangle.
    ExportRectangle* m_pExportRect = nullptr;   // owned by the scene
    bool m_exportRectActive = false;
    bool m_outputRunning = false;
    struct OutputState;
    void enterOutputState(OutputState& state, int kind, bool exportRect);
    void leaveOutputState(const OutputState& state);
    void prepareOutputPage(int page);
    void createExportRectangle();
    bool refuseExport(int page);
    QRectF exportSourceRect(int page) const;
    void drawExportPages(int page);
    void paintPageDecor(QPainter& painter, const QRect& rect, const QPoint& offset);
};
