#pragma once

#include "base/ScoreCollisionOptions.h"
#include "items/ScorePageDecorOptions.h"
#include "placement/ScoreStaveCollision.h"
#include "scoreedit/TPos.h"
#include "scoreedit/TSelection.h"
#include "view/ScoreScrollOptions.h"
#include "zoreduv_global.h"

#include <QBrush>
#include <QColor>
#include <QFlags>
#include <QList>
#include <QGraphicsView>
#include <QMap>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

class QAction;
class QPainter;
class QPdfWriter;
class QPrinter;
class QSvgGenerator;
class ZoreduvAbstractDoc;
class ZoreduvDoc;
class ZoreduvViewImpl;

// The score library's view widget: shows the pages of one document in a
// graphics scene. It holds no state of its own; every method forwards to its
// implementation object.
class ZOREDUV_EXPORT ZoreduvView : public QGraphicsView
{
    Q_OBJECT
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY si_zoomChanged)

public:
    // The page number that stands for the export rectangle in the export functions.
    static const int EXPORT_RECT = 2147483647;

    enum CursorFlag {
        CURSOR_NOFLAG = 0,
        CURSOR_SHOW = 1,
        CURSOR_LONG = 2,
        CURSOR_BLINK = 4,
        CURSOR_TOOLTIP = 8,
        CURSOR_THICK = 16,
        CURSOR_ALL_FLAGS = 255
    };
    Q_DECLARE_FLAGS(CursorFlags, CursorFlag)
    Q_FLAG(CursorFlags)

    enum PageMode { PAGEMODE_CONTINUOUS = 0, PAGEMODE_MULTI = 1, PAGEMODE_MULTI_AUTO = 2, PAGEMODE_SINGLE = 3,
                    PAGEMODE_SINGLE_GROUP = 4 };
    enum ShowMode { SHOW_NEVER = 0, SHOW_COLORMODE = 1, SHOW_ALWAYS = 2 };
    enum ClickContext { CLICK_NODOC = 0, CLICK_EMPTY = 1, CLICK_STAVELABEL = 2, CLICK_SELECTION = 3,
                        CLICK_DRAWOBJ = 4, CLICK_LOSTDRAWOBJ = 5, CLICK_COLLISION = 6, CLICK_LYRICS = 7,
                        CLICK_NOTEOBJ = 8, CLICK_BEAM = 9, CLICK_BARNUMBER = 10, CLICK_STAVENAME = 11,
                        CLICK_BRACKET = 12 };
    enum DrawObjOp { DRAWOBJ_SELECT_CLICK = 0, DRAWOBJ_SELECT_TAB = 1, DRAWOBJ_DELETE = 2, DRAWOBJ_RESHAPE = 3,
                     DRAWOBJ_MOVE_KEYS = 4, DRAWOBJ_MOVE_ANCHOR = 5 };
    Q_ENUM(PageMode)
    Q_ENUM(ShowMode)
    Q_ENUM(ClickContext)
    Q_ENUM(DrawObjOp)

    // Which pages of the printer's range are printed, and in which order.
    struct CustomPrintInfo
    {
        int mode = 0;          // 0 every page, 1 odd pages, 2 even pages (numbers counted from 1)
        bool reverse = false;  // last page of the range first
    };

    explicit ZoreduvView(QWidget* parent = nullptr);
    ~ZoreduvView() override;

    // The implementation of a view; null for a null view.
    static ZoreduvViewImpl* impl(const ZoreduvView* view) { return view ? view->m_pImpl : nullptr; }

    // Life and binding.
    void setDoc(ZoreduvAbstractDoc* doc);
    ZoreduvDoc* doc() const;
    QString lastError();
    double docUpdateDelay() const;
    void setDocUpdateDelay(double seconds);

    // Page arrangement.
    int pageMode() const;
    void setPageMode(int mode);
    int pageGap() const;
    void setPageGap(int gap);
    int pageMultiNumCols() const;
    void setPageMultiNumCols(int columns);
    int pageSingleNumber() const;
    void setPageSingleNumber(int page);
    void enablePageExtend(bool on);
    bool isPageExtendEnabled() const;
    void enablePageSingleAutoEnter(bool on);
    bool isPageSingleAutoEnterEnabled() const;
    void enablePageSingleAutoExit(bool on);
    bool isPageSingleAutoExitEnabled() const;
    int currentPage() const;
    int markPage() const;
    void setMarkPage(int page);
    void refreshPages();
    void invalidatePages();
    // Rebuilds the items of the built pages first .. last only (the music of
    // the other pages is unchanged).
    void invalidatePages(int first, int last);
    void setSystemBarVisible(bool on);
    bool isSystemBarVisible() const;
    void setPageFrameVisible(bool on);
    bool isPageFrameVisible() const;
    void setPrintFrameVisible(bool on);
    bool isPrintFrameVisible() const;
    void setGotoItemsVisible(bool on);
    bool isGotoItemsVisible() const;
    double zoom() const;
    void setZoom(double zoom);
    void setPixPerMm(double pixPerMm);

    // Zoom limits and fitting zooms.
    double minZoom() const;
    void setMinZoom(double zoom);
    double maxZoom() const;
    void setMaxZoom(double zoom);
    double limitZoom(double zoom) const;
    void enableZoomWholeDocLimit(bool on);
    bool isZoomWholeDocLimitEnabled() const;
    double zoomForPageH() const;
    double zoomForPageW(int pages, bool all) const;
    double zoomForWholeDoc() const;
    double zoomForWholePages(int pages, bool all) const;
    void enterAnimPageSingleMode(int page, int columns, bool group);

    // Scrolling, make-visible and page turning.
    void makeVisible(const QVector<int>& pages, const QVector<QRectF>& rects, const QVector<double>* weights,
                     const QVector<int>* groups);
    void makeVisible(const QVector<TSelection>& selections, const QVector<double>* weights);
    void makeVisible(const QPoint& scrollPosition);
    void makeVisible(const TSelection& sel, bool force);
    void makeVisible(int page, const QRectF& rect);
    void makeVisible(int page, double fractionY, double fractionX);
    void finishMakeVisible();
    void waitForMakeVisible();
    ScoreScrollOptions scrollOptions() const;
    void setScrollOptions(const ScoreScrollOptions& options);
    double lastManualScrollTime() const;
    void resetManualScroll();
    void triggerManualScroll();
    void getMiniScroll(int& horizontal, int& vertical) const;
    void setMiniScroll(int horizontal, int vertical);
    void enableScrollShadow(bool on);
    bool isScrollShadowEnabled() const;
    void setAnimPageSingleNumber(int page, int axis);
    int pageAnimDuration() const;
    void setPageAnimDuration(int ms);
    void enableMousePageSingleAnim(bool on);
    bool isMousePageSingleAnimEnabled() const;
    void enableMousePageMultiAnim(bool on);
    bool isMousePageMultiAnimEnabled() const;
    Qt::MouseButton kinGestureMouseButton() const;
    void setKinGestureMouseButton(Qt::MouseButton button);

    // Coordinates and hit queries.
    int pageAtPix(const QPoint& point) const;
    QPoint pageOrigin(int page);
    QRect pageRect(int page);
    QRect pagePixRect(int page);
    int currentVisPage() const;
    bool posAndPitchAtPix(const QPoint& point, const QMap<int, int>& voiceOfStave, bool f1, bool f2, bool f3,
                          bool soundingPitch, bool& flag, TPos& pos, int& pitch);
    QRect cursorRect(const TSelection& sel);
    // Scene rectangle of the note object at pos (head < 0) or of one of its
    // chord's note heads; builds the page's items first. Invalid when there
    // is no such object, item or head. The third argument is not used.
    QRectF noteObjItemRect(const TPos& pos, int head, bool unused = false);

    // Selection and cursor.
    TSelection selection();
    void setSelection(const TSelection& sel, bool makeVisible, bool evenForRange);
    TSelection passiveSelection();
    void setPassiveSelection(const TSelection& sel);
    void refreshSelection(const TSelection& sel);
    CursorFlags cursorFlags();
    void setCursorFlags(CursorFlags value, CursorFlags mask);
    QColor cursorColor();
    void setCursorColor(const QColor& color);
    QBrush selHeadBrush();
    void setSelHeadBrush(const QBrush& brush);
    bool startStavenameEdit();

    // Services to scene items.
    int interactionFlags() const;
    void setInteractionFlags(int value);
    void setInteractionFlags(int mask, int value);
    int keyboardFlags() const;
    void setKeyboardFlags(int value);
    void setKeyboardFlags(int mask, int value);
    bool queryDrawObjOpAllowed(const TSelection& sel, DrawObjOp op);
    QString restrictionTip();
    void setRestrictionTip(const QString& tip);
    void ignoreCurrentMouseClick();
    // Mouse and touch switches: hand-drag scrolling, kinetic scrolling with
    // the kinetic gesture button, wheel scrolling and pinch zoom.
    void enableDragScroll(bool on);
    bool isDragScrollEnabled() const;
    void enableKinScroll(bool on);
    bool isKinScrollEnabled() const;
    void enableWheelScroll(bool on);
    bool isWheelScrollEnabled() const;
    void enableTouchZoom(bool on);
    bool isTouchZoomEnabled() const;
    void enableLongMouseClick(bool on);
    bool isLongMouseClickEnabled() const;

    // Options and colours.
    bool colorMode() const;
    void setColorMode(bool on);
    ScoreCollisionOptions collisionOptions();
    void setCollisionOptions(const ScoreCollisionOptions& options);
    ShowMode distBarsShowMode();
    void setDistBarsShowMode(ShowMode mode);
    int barlineOffsetX() const;
    void setBarlineOffsetX(int dx);
    void enableNoteStaveCollisions(bool on);
    bool isNoteStaveCollisionsEnabled() const;
    QColor paperColor();
    void setPaperColor(const QColor& color);
    QColor groundColor();
    void setGroundColor(const QColor& color);
    QColor noPageGroundColor();
    void setNoPageGroundColor(const QColor& color);
    QPen hoverPen();
    void setHoverPen(const QPen& pen);
    QBrush hoverBrush();
    void setHoverBrush(const QBrush& brush);
    QPen selectionPen();
    void setSelectionPen(const QPen& pen);
    QBrush selectionBrush();
    void setSelectionBrush(const QBrush& brush);
    QPen complSelPen();
    void setComplSelPen(const QPen& pen);
    QBrush complSelBrush();
    void setComplSelBrush(const QBrush& brush);
    QColor complSelObjColor();
    void setComplSelObjColor(const QColor& color);
    QColor complSelVoiceColor();
    void setComplSelVoiceColor(const QColor& color);
    QPen selAdjustPen();
    void setSelAdjustPen(const QPen& pen);
    QBrush selAdjustBrush();
    void setSelAdjustBrush(const QBrush& brush);
    QColor selAdjustNumberColor();
    void setSelAdjustNumberColor(const QColor& color);
    QColor miniScrollColor();
    void setMiniScrollColor(const QColor& color);
    QColor scrollShadowColor();
    void setScrollShadowColor(const QColor& color);
    ScorePageDecorOptions pageDecorOptions();
    void setPageDecorOptions(const ScorePageDecorOptions& options);
    double viewOpacity() const;
    void setViewOpacity(double opacity);
    double pixPerMm() const;
    QSize sizeHint() const override;
    void setSizeHint(const QSize& size);
    QSize minimumSizeHint() const override;
    void setMinimumSizeHint(const QSize& size);

    // Painting and the pixmap tile cache.
    void forcePageDraw(int page);

    // Stave collisions the items of a page found while they were built, sorted
    // by upper system and stave; with forceDraw an unbuilt page is built first.
    // Empty without a score or for a page outside it.
    QList<ScoreStaveCollision> staveCollisions(int page, bool forceDraw);
    // The collision whose upper stave is the given one; an empty record when
    // there is none.
    ScoreStaveCollision staveCollision(int system, int stave, bool forceDraw);
    void enablePixCache(bool on);
    bool isPixCacheEnabled() const;
    void enablePixTileMode(bool on);
    bool isPixTileModeEnabled() const;
    void setPixTileSmall(bool on);
    bool isPixTileSmall() const;

    // Printing and export.
    bool print(QPrinter* printer, CustomPrintInfo* info = nullptr);
    bool savePDF(QPdfWriter* writer);
    bool saveSVG(QSvgGenerator* generator, int page);
    bool saveImage(const QString& fileName, int page, int dpi, int quality = -1);
    void setExportRectangleBegin();
    void setExportRectangleEnd();
    bool exportRectangleIsActive() const;
    // The shown score's XML tree in the modal editor; an accepted edit is one undo step.
    void runXMLEdit(QWidget* parent);

public slots:
    // Animation hints: the view shows its pixmap cache while something moves.
    void startAnim(bool bAllowTiles);
    void startAnim();
    void stopAnim();
    void triggerAnim(bool bAllowTiles);
    void triggerAnim();

signals:
    void si_destroying();
    void si_sizeChanged(QSize size);
    void si_selectionChanged(const TSelection& sel);
    void si_staveNameEditFinished();
    void si_currentPageChanged(int nPage);
    void si_contextClicked(ZoreduvView::ClickContext clickContext, const TSelection& contextSel, QPoint screenPos,
                           QAction* pHideItemAction);
    void si_contextDblClicked(ZoreduvView::ClickContext clickContext, const TSelection& contextSel);
    void si_contextToolTip(ZoreduvView::ClickContext clickContext, const TSelection& contextSel, QString& sToolTip);
    void si_chordClicked(TPos pos, int iHead, Qt::MouseButton but, Qt::KeyboardModifiers mod);
    void si_noteObjHoverEnter(TPos pos);
    void si_noteObjHoverLeave();
    void si_chordHoverEnter(TPos pos, int iHead);
    void si_chordHoverLeave();
    void si_statusInfo(QString s);
    void si_annotClicked(QString sAnnotType, QString sAnnotText);
    void si_annotContext(QStringList sAnnotTypes, QStringList sAnnotTexts);
    void si_zoomChanged(double dZoom);
    void si_pageModeChanged(ZoreduvView::PageMode pageMode);
    void si_pageSingleNumberChanged(int nr);
    void si_colorModeChanged(bool bColorMode);
    void si_userPaint(QPainter* pG);
    void si_paintPageUserBkgr(QPainter* pG, int nPage, QRectF boundRect, QRectF pageRect, QRectF printRect);
    void si_pageDrawing(int nPage);
    void si_pageDrawn(int nPage);
    void si_shortMouseClick();
    void si_collisionOptionsChanged(ScoreCollisionOptions collisionOptions);
    void si_queryDrawObjOpAllowed(TPos pos, int ind, ZoreduvView::DrawObjOp op, bool& bAllowed);
    void si_exportRectangleSizeChanged(QSizeF size);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class ZoreduvViewImpl;
    ZoreduvViewImpl* m_pImpl = nullptr;   // owned
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZoreduvView::CursorFlags)
