/*
 * Puts a graphics view in front of a ZoreduvViewImpl, which holds the state and does the work; the
 * constructor creates it and the destructor deletes it. The event handlers fix the order in which
 * the implementation and QGraphicsView see an event: for a mouse press, a mouse move, the wheel
 * and painting, a first call may take the event and end its handling, otherwise the base class
 * runs and a second call follows. The one-line methods pass their arguments on, in some cases with
 * fixed values added. Only the two size hints test m_pImpl for null, so the other forwarding
 * methods need a living implementation.
 */
#include "view/ZoreduvView.h"

#include "view/ZoreduvViewImpl.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGestureEvent>
#include <QTouchEvent>
#include <QKeyEvent>
#include <QMouseEvent>

ZoreduvView::ZoreduvView(QWidget* parent)
    : QGraphicsView(parent)
{
    // The value types of the view's signals, for queued connections and signal spies.
    qRegisterMetaType<ZoreduvView::ClickContext>("ZoreduvView::ClickContext");
    // Qt looks up the argument types of a queued connection by name, so the string counts as well
    // as the type: a signal that wrote plain DrawObjOp would not be found under this name.
    qRegisterMetaType<ZoreduvView::DrawObjOp>("ZoreduvView::DrawObjOp");
    qRegisterMetaType<ZoreduvView::PageMode>("ZoreduvView::PageMode");
    qRegisterMetaType<QAction*>("QAction*");
    qRegisterMetaType<TSelection>("TSelection");
    qRegisterMetaType<TPos>("TPos");
    // m_pImpl is assigned here only after the constructor of ZoreduvViewImpl has returned. Code in
    // that constructor has to use its own object and must not count on calls that the view
    // forwards.
    m_pImpl = new ZoreduvViewImpl(this);
}

ZoreduvView::~ZoreduvView()
{
    ZoreduvViewImpl* impl = m_pImpl;
    // m_pImpl keeps its value while the implementation is being destroyed and becomes null only
    // afterwards, before the QGraphicsView part of the view is taken down.
    delete impl;
    m_pImpl = nullptr;
}

// ---- widget events

bool ZoreduvView::event(QEvent* event)
{
    // QWidget::event would use Tab and Backtab to move the focus before keyPressEvent saw them.
    // They are therefore sent to keyPressEvent here, and accept() comes after it so that the key
    // does not go on to the parent widget even if the handler ignored it.
    if (event->type() == QEvent::KeyPress) {
        QKeyEvent* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            event->accept();
            return true;
        }
    }
    switch (event->type()) {
    case QEvent::FocusOut:
    case QEvent::WindowDeactivate:
        // After the break the event still reaches QGraphicsView::event at the end, so the base
        // class does its own handling of the lost focus too.
        m_pImpl->keyFocusLost();
        break;
    case QEvent::Gesture:
    case QEvent::GestureOverride:
        // Gestures end here with the answer of the implementation; the base class does not see
        // them, unlike the touch events below, which go on to it.
        return m_pImpl->gestureEvent(static_cast<QGestureEvent*>(event));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        m_pImpl->touchEvent(static_cast<QTouchEvent*>(event));
        break;
    default:
        break;
    }
    // This is the paint event of the view itself, with its frame; painting of the viewport comes
    // through paintEvent. The base class goes first, so paintEvent0 works after the frame has been
    // drawn, and the result of the base class is what Qt gets.
    if (event->type() == QEvent::Paint) {
        const bool result = QGraphicsView::event(event);
        m_pImpl->paintEvent0(static_cast<QPaintEvent*>(event));
        return result;
    }
    return QGraphicsView::event(event);
}

void ZoreduvView::mousePressEvent(QMouseEvent* event)
{
    // When the first call takes the press, neither the scene nor mousePressEvent2 learns of it.
    if (m_pImpl->mousePressEvent1(event))
        return;
    // For a button other than the left one the base class sees ScrollHandDrag during this one
    // call, so that such a press starts no rubber band. The former mode has to be put back right
    // after it, or the next left press would drag the page by hand. For the left button the mode
    // is not changed and setting it again has no effect.
    const DragMode mode = dragMode();
    if (event->button() != Qt::LeftButton)
        setDragMode(ScrollHandDrag);
    QGraphicsView::mousePressEvent(event);
    setDragMode(mode);
    m_pImpl->mousePressEvent2(event);
}

void ZoreduvView::mouseReleaseEvent(QMouseEvent* event)
{
    // There is no first call that could take a release: the scene gets it in any case, so that an
    // item which grabbed the mouse on the press can let go of it, and the implementation follows.
    QGraphicsView::mouseReleaseEvent(event);
    m_pImpl->mouseReleaseEvent(event);
}

void ZoreduvView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends press, release, double click, release, so the second press of a double click
    // arrives here and does not pass through mousePressEvent1 and mousePressEvent2.
    QGraphicsView::mouseDoubleClickEvent(event);
    m_pImpl->mouseDoubleClickEvent(event);
}

void ZoreduvView::mouseMoveEvent(QMouseEvent* event)
{
    // A move taken here does not reach the scene, so items get no hover or drag events from it.
    if (m_pImpl->mouseMoveEvent1(event))
        return;
    QGraphicsView::mouseMoveEvent(event);
    m_pImpl->mouseMoveEvent2(event);
}

void ZoreduvView::wheelEvent(QWheelEvent* event)
{
    // Taking the event here also keeps the base class from scrolling with the wheel.
    if (m_pImpl->wheelEvent1(event))
        return;
    QGraphicsView::wheelEvent(event);
    m_pImpl->wheelEvent2(event);
}

void ZoreduvView::keyPressEvent(QKeyEvent* event)
{
    // The base class is not called here, so its handling of keys, such as scrolling with the
    // arrows or passing a key to the focus item of the scene, does not happen by itself; it is up
    // to keyPress. Tab and Backtab arrive here as well, by way of event().
    m_pImpl->keyPress(event);
}

void ZoreduvView::keyReleaseEvent(QKeyEvent* event)
{
    // As with a key press, the scene gets no release from the base class here.
    m_pImpl->keyRelease(event);
}

void ZoreduvView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_pImpl->leaveEvent(event);
}

void ZoreduvView::paintEvent(QPaintEvent* event)
{
    // True means that the viewport has been painted already; the scene is then not drawn and
    // paintEvent2 is left out.
    if (m_pImpl->paintEvent1(event))
        return;
    QGraphicsView::paintEvent(event);
    // Runs after the scene has been drawn, so what it paints on the viewport lies on top of the
    // items.
    m_pImpl->paintEvent2(event);
}

void ZoreduvView::drawBackground(QPainter* painter, const QRectF& rect)
{
    // QGraphicsView calls this while it paints, with rect in scene coordinates. The background
    // brush of the base class is used only when the implementation reports that it has not painted
    // the ground.
    if (!m_pImpl->paintGroundAroundPages(painter, rect))
        QGraphicsView::drawBackground(painter, rect);
}

void ZoreduvView::resizeEvent(QResizeEvent* event)
{
    // The base class goes first because it adapts the scroll bar ranges to the new size;
    // resizeHandling then finds them up to date.
    QGraphicsView::resizeEvent(event);
    m_pImpl->resizeHandling();
}

void ZoreduvView::contextMenuEvent(QContextMenuEvent* event)
{
    // While the left button is held down, as in a drag, no context menu opens, neither from an
    // item nor from the view.
    if (QApplication::mouseButtons() & Qt::LeftButton)
        return;
    // An event arrives accepted, so the flag is cleared first. If it is set after the base class
    // has run, an item of the scene took the menu; if not, or if the base class did not ask the
    // scene at all, the view's own menu handling gets its turn.
    event->ignore();
    QGraphicsView::contextMenuEvent(event);
    if (!event->isAccepted())
        m_pImpl->contextMenuEventAfterItems(event);
}

QSize ZoreduvView::sizeHint() const
{
    // Without an implementation a fixed size is returned, since a layout may ask for the hint at a
    // time when there is none.
    return m_pImpl ? m_pImpl->sizeHint() : QSize(640, 400);
}

QSize ZoreduvView::minimumSizeHint() const
{
    QSize hint = QGraphicsView::minimumSizeHint();
    if (!m_pImpl)
        return hint;
    // Each side is replaced on its own, and a negative value means that none was set: a stored 300
    // x -1 over a base hint of 75 x 75 gives 300 x 75. A stored 0 counts as set and overrides the
    // base hint.
    const QSize stored = m_pImpl->minimumSizeHint();
    if (stored.width() >= 0)
        hint.setWidth(stored.width());
    if (stored.height() >= 0)
        hint.setHeight(stored.height());
    return hint;
}

// From here on the methods forward without a null check, so they may be called only while the
// implementation exists.
void ZoreduvView::setSizeHint(const QSize& size) { m_pImpl->setSizeHint(size); }
void ZoreduvView::setMinimumSizeHint(const QSize& size) { m_pImpl->setMinimumSizeHint(size); }

// ---- painting and the tile cache

void ZoreduvView::forcePageDraw(int page) { m_pImpl->forcePageDraw(page); }
QList<ScoreStaveCollision> ZoreduvView::staveCollisions(int page, bool forceDraw)
{
    // The list comes back by value, so it belongs to the caller, who can keep or change it without
    // touching the view.
    return m_pImpl->staveCollisions(page, forceDraw);
}
ScoreStaveCollision ZoreduvView::staveCollision(int system, int stave, bool forceDraw)
{
    return m_pImpl->staveCollision(system, stave, forceDraw);
}
void ZoreduvView::enablePixCache(bool on) { m_pImpl->enablePixCache(on); }
// In a const method only the pointer m_pImpl is const, not the object behind it. The compiler
// therefore does not stop a getter like this one from calling an implementation method that
// changes state.
bool ZoreduvView::isPixCacheEnabled() const { return m_pImpl->isPixCacheEnabled(); }
void ZoreduvView::enablePixTileMode(bool on) { m_pImpl->enablePixTileMode(on); }
bool ZoreduvView::isPixTileModeEnabled() const { return m_pImpl->isPixTileModeEnabled(); }
void ZoreduvView::setPixTileSmall(bool on) { m_pImpl->setPixTileSmall(on); }
bool ZoreduvView::isPixTileSmall() const { return m_pImpl->isPixTileSmall(); }

// ---- printing and export

bool ZoreduvView::print(QPrinter* printer, CustomPrintInfo* info) { return m_pImpl->print(printer, info); }
bool ZoreduvView::savePDF(QPdfWriter* writer) { return m_pImpl->savePDF(writer); }
bool ZoreduvView::saveSVG(QSvgGenerator* generator, int page) { return m_pImpl->saveSVG(generator, page); }
bool ZoreduvView::saveImage(const QString& fileName, int page, int dpi, int quality)
{
    return m_pImpl->saveImage(fileName, page, dpi, quality);
}
void ZoreduvView::setExportRectangleBegin() { m_pImpl->setExportRectangleBegin(); }
void ZoreduvView::setExportRectangleEnd() { m_pImpl->setExportRectangleEnd(); }
bool ZoreduvView::exportRectangleIsActive() const { return m_pImpl->exportRectangleIsActive(); }
void ZoreduvView::runXMLEdit(QWidget* parent) { m_pImpl->runXMLEdit(parent); }

// ---- life and binding

void ZoreduvView::setDoc(ZoreduvAbstractDoc* doc) { m_pImpl->setDoc(doc); }
// setDoc takes a ZoreduvAbstractDoc while this returns a ZoreduvDoc, so the two are not a plain
// setter and getter pair. Which object comes back for a given document is decided in the
// implementation.
ZoreduvDoc* ZoreduvView::doc() const { return m_pImpl->doc(); }
QString ZoreduvView::lastError() { return m_pImpl->lastError(); }
double ZoreduvView::docUpdateDelay() const { return m_pImpl->docUpdateDelay(); }
// The delay is a double in seconds, unlike setPageAnimDuration, which takes whole milliseconds: a
// quarter of a second is 0.25 here and 250 there.
void ZoreduvView::setDocUpdateDelay(double seconds) { m_pImpl->setDocUpdateDelay(seconds); }

// ---- page arrangement

int ZoreduvView::pageMode() const { return m_pImpl->pageMode(); }
// The mode travels as a plain int although the enum PageMode exists, so the compiler does not
// reject a number outside the enum and no check is made here.
void ZoreduvView::setPageMode(int mode) { m_pImpl->setPageMode(mode); }
int ZoreduvView::pageGap() const { return m_pImpl->pageGap(); }
void ZoreduvView::setPageGap(int gap) { m_pImpl->setPageGap(gap); }
int ZoreduvView::pageMultiNumCols() const { return m_pImpl->pageMultiNumCols(); }
void ZoreduvView::setPageMultiNumCols(int columns) { m_pImpl->setPageMultiNumCols(columns); }
int ZoreduvView::pageSingleNumber() const { return m_pImpl->pageSingleNumber(); }
void ZoreduvView::setPageSingleNumber(int page) { m_pImpl->setPageSingleNumber(page); }
void ZoreduvView::enablePageExtend(bool on) { m_pImpl->enablePageExtend(on); }
bool ZoreduvView::isPageExtendEnabled() const { return m_pImpl->isPageExtendEnabled(); }
void ZoreduvView::enablePageSingleAutoEnter(bool on) { m_pImpl->enablePageSingleAutoEnter(on); }
bool ZoreduvView::isPageSingleAutoEnterEnabled() const { return m_pImpl->isPageSingleAutoEnterEnabled(); }
void ZoreduvView::enablePageSingleAutoExit(bool on) { m_pImpl->enablePageSingleAutoExit(on); }
bool ZoreduvView::isPageSingleAutoExitEnabled() const { return m_pImpl->isPageSingleAutoExitEnabled(); }
int ZoreduvView::currentPage() const { return m_pImpl->currentPage(); }
int ZoreduvView::markPage() const { return m_pImpl->markPage(); }
void ZoreduvView::setMarkPage(int page) { m_pImpl->setMarkPage(page); }
void ZoreduvView::refreshPages() { m_pImpl->refreshPages(); }
// The range runs from 0 to the largest int, so it covers any valid page index without asking for
// the number of pages.
void ZoreduvView::invalidatePages() { m_pImpl->invalidatePages(0, 2147483647); }
void ZoreduvView::invalidatePages(int first, int last) { m_pImpl->invalidatePages(first, last); }
void ZoreduvView::setSystemBarVisible(bool on) { m_pImpl->setSystemBarVisible(on); }
bool ZoreduvView::isSystemBarVisible() const { return m_pImpl->isSystemBarVisible(); }
void ZoreduvView::setPageFrameVisible(bool on) { m_pImpl->setPageFrameVisible(on); }
bool ZoreduvView::isPageFrameVisible() const { return m_pImpl->isPageFrameVisible(); }
void ZoreduvView::setPrintFrameVisible(bool on) { m_pImpl->setPrintFrameVisible(on); }
bool ZoreduvView::isPrintFrameVisible() const { return m_pImpl->isPrintFrameVisible(); }
void ZoreduvView::setGotoItemsVisible(bool on) { m_pImpl->setGotoItemsVisible(on); }
bool ZoreduvView::isGotoItemsVisible() const { return m_pImpl->isGotoItemsVisible(); }
double ZoreduvView::zoom() const { return m_pImpl->zoom(); }
// The implementation takes two more flags, which are fixed to true and false here; a caller of the
// view cannot choose them.
void ZoreduvView::setZoom(double zoom) { m_pImpl->setZoom(zoom, true, false); }
void ZoreduvView::setPixPerMm(double pixPerMm) { m_pImpl->setPixPerMm(pixPerMm); }

// ---- coordinates and hit queries

int ZoreduvView::pageAtPix(const QPoint& point) const { return m_pImpl->pageAtPix(point); }
QPoint ZoreduvView::pageOrigin(int page) { return m_pImpl->pageOrigin(page); }
QRect ZoreduvView::pageRect(int page) { return m_pImpl->pageRect(page); }
QRect ZoreduvView::pagePixRect(int page) { return m_pImpl->pagePixRect(page); }
int ZoreduvView::currentVisPage() const { return m_pImpl->currentVisPage(); }
// Besides the returned bool, flag, pos and pitch are non-const references through which the
// implementation can hand results back, so the caller has to supply variables for them.
bool ZoreduvView::posAndPitchAtPix(const QPoint& point, const QMap<int, int>& voiceOfStave, bool f1, bool f2,
                                   bool f3, bool soundingPitch, bool& flag, TPos& pos, int& pitch)
{
    return m_pImpl->posAndPitchAtPix(point, voiceOfStave, f1, f2, f3, soundingPitch, flag, pos, pitch);
}
QRect ZoreduvView::cursorRect(const TSelection& sel) { return m_pImpl->cursorRect(sel); }
// The last parameter has no name and is dropped, so calls with true and false give the same
// rectangle.
QRectF ZoreduvView::noteObjItemRect(const TPos& pos, int head, bool) { return m_pImpl->noteObjItemRect(pos, head); }

// ---- selection and cursor

TSelection ZoreduvView::selection() { return m_pImpl->selection(); }
// selection() returns a copy; a change to that copy has no effect on the view until it is passed
// in here.
void ZoreduvView::setSelection(const TSelection& sel, bool makeVisible, bool evenForRange)
{
    m_pImpl->setSelection(sel, makeVisible, evenForRange);
}
TSelection ZoreduvView::passiveSelection() { return m_pImpl->passiveSelection(); }
void ZoreduvView::setPassiveSelection(const TSelection& sel) { m_pImpl->setPassiveSelection(sel); }
void ZoreduvView::refreshSelection(const TSelection& sel) { m_pImpl->refreshSelection(sel); }
ZoreduvView::CursorFlags ZoreduvView::cursorFlags() { return m_pImpl->cursorFlags(); }
// The value comes first and the mask second, the reverse of setInteractionFlags and
// setKeyboardFlags below. Take care when copying a call from one to the other.
void ZoreduvView::setCursorFlags(CursorFlags value, CursorFlags mask) { m_pImpl->setCursorFlags(value, mask); }
QColor ZoreduvView::cursorColor() { return m_pImpl->cursorColor(); }
void ZoreduvView::setCursorColor(const QColor& color) { m_pImpl->setCursorColor(color); }
QBrush ZoreduvView::selHeadBrush() { return m_pImpl->selHeadBrush(); }
void ZoreduvView::setSelHeadBrush(const QBrush& brush) { m_pImpl->setSelHeadBrush(brush); }
bool ZoreduvView::startStavenameEdit() { return m_pImpl->startStavenameEdit(); }

// ---- services to scene items

int ZoreduvView::interactionFlags() const { return m_pImpl->interactionFlags(); }
// The mask -1 has all bits set, so setInteractionFlags(5) is the same call as
// setInteractionFlags(-1, 5) and concerns the whole set of flags; use the form with a mask to
// address single bits.
void ZoreduvView::setInteractionFlags(int value) { m_pImpl->setInteractionFlags(-1, value); }
void ZoreduvView::setInteractionFlags(int mask, int value) { m_pImpl->setInteractionFlags(mask, value); }
int ZoreduvView::keyboardFlags() const { return m_pImpl->keyboardFlags(); }
// Uses the mask -1 in the same way, for the keyboard flags as a whole.
void ZoreduvView::setKeyboardFlags(int value) { m_pImpl->setKeyboardFlags(-1, value); }
void ZoreduvView::setKeyboardFlags(int mask, int value) { m_pImpl->setKeyboardFlags(mask, value); }
bool ZoreduvView::queryDrawObjOpAllowed(const TSelection& sel, DrawObjOp op)
{
    return m_pImpl->queryDrawObjOpAllowed(sel, op);
}
QString ZoreduvView::restrictionTip() { return m_pImpl->restrictionTip(); }
void ZoreduvView::setRestrictionTip(const QString& tip) { m_pImpl->setRestrictionTip(tip); }
void ZoreduvView::ignoreCurrentMouseClick() { m_pImpl->ignoreCurrentMouseClick(); }
void ZoreduvView::enableDragScroll(bool on) { m_pImpl->enableDragScroll(on); }
bool ZoreduvView::isDragScrollEnabled() const { return m_pImpl->isDragScrollEnabled(); }
void ZoreduvView::enableKinScroll(bool on) { m_pImpl->enableKinScroll(on); }
bool ZoreduvView::isKinScrollEnabled() const { return m_pImpl->isKinScrollEnabled(); }
void ZoreduvView::enableWheelScroll(bool on) { m_pImpl->enableWheelScroll(on); }
bool ZoreduvView::isWheelScrollEnabled() const { return m_pImpl->isWheelScrollEnabled(); }
void ZoreduvView::enableTouchZoom(bool on) { m_pImpl->enableTouchZoom(on); }
bool ZoreduvView::isTouchZoomEnabled() const { return m_pImpl->isTouchZoomEnabled(); }
void ZoreduvView::enableLongMouseClick(bool on) { m_pImpl->enableLongMouseClick(on); }
bool ZoreduvView::isLongMouseClickEnabled() const { return m_pImpl->isLongMouseClickEnabled(); }

// ---- options and colours

bool ZoreduvView::colorMode() const { return m_pImpl->colorMode(); }
void ZoreduvView::setColorMode(bool on) { m_pImpl->setColorMode(on); }
ScoreCollisionOptions ZoreduvView::collisionOptions() { return m_pImpl->collisionOptions(); }
// The options are handed out by value, so changing one of them takes three steps: read them with
// collisionOptions(), alter the copy and pass it back here. The page decoration and scroll options
// work alike.
void ZoreduvView::setCollisionOptions(const ScoreCollisionOptions& options) { m_pImpl->setCollisionOptions(options); }
ZoreduvView::ShowMode ZoreduvView::distBarsShowMode() { return m_pImpl->distBarsShowMode(); }
void ZoreduvView::setDistBarsShowMode(ShowMode mode) { m_pImpl->setDistBarsShowMode(mode); }
int ZoreduvView::barlineOffsetX() const { return m_pImpl->barlineOffsetX(); }
void ZoreduvView::setBarlineOffsetX(int dx) { m_pImpl->setBarlineOffsetX(dx); }
void ZoreduvView::enableNoteStaveCollisions(bool on) { m_pImpl->enableNoteStaveCollisions(on); }
bool ZoreduvView::isNoteStaveCollisionsEnabled() const { return m_pImpl->isNoteStaveCollisionsEnabled(); }
// This getter and those of the pens, brushes and colours below are not const, so code that holds a
// const ZoreduvView cannot call them.
QColor ZoreduvView::paperColor() { return m_pImpl->paperColor(); }
void ZoreduvView::setPaperColor(const QColor& color) { m_pImpl->setPaperColor(color); }
QColor ZoreduvView::groundColor() { return m_pImpl->groundColor(); }
void ZoreduvView::setGroundColor(const QColor& color) { m_pImpl->setGroundColor(color); }
QColor ZoreduvView::noPageGroundColor() { return m_pImpl->noPageGroundColor(); }
void ZoreduvView::setNoPageGroundColor(const QColor& color) { m_pImpl->setNoPageGroundColor(color); }
QPen ZoreduvView::hoverPen() { return m_pImpl->hoverPen(); }
void ZoreduvView::setHoverPen(const QPen& pen) { m_pImpl->setHoverPen(pen); }
QBrush ZoreduvView::hoverBrush() { return m_pImpl->hoverBrush(); }
void ZoreduvView::setHoverBrush(const QBrush& brush) { m_pImpl->setHoverBrush(brush); }
QPen ZoreduvView::selectionPen() { return m_pImpl->selectionPen(); }
void ZoreduvView::setSelectionPen(const QPen& pen) { m_pImpl->setSelectionPen(pen); }
QBrush ZoreduvView::selectionBrush() { return m_pImpl->selectionBrush(); }
void ZoreduvView::setSelectionBrush(const QBrush& brush) { m_pImpl->setSelectionBrush(brush); }
QPen ZoreduvView::complSelPen() { return m_pImpl->complSelPen(); }
void ZoreduvView::setComplSelPen(const QPen& pen) { m_pImpl->setComplSelPen(pen); }
QBrush ZoreduvView::complSelBrush() { return m_pImpl->complSelBrush(); }
void ZoreduvView::setComplSelBrush(const QBrush& brush) { m_pImpl->setComplSelBrush(brush); }
QColor ZoreduvView::complSelObjColor() { return m_pImpl->complSelObjColor(); }
void ZoreduvView::setComplSelObjColor(const QColor& color) { m_pImpl->setComplSelObjColor(color); }
QColor ZoreduvView::complSelVoiceColor() { return m_pImpl->complSelVoiceColor(); }
void ZoreduvView::setComplSelVoiceColor(const QColor& color) { m_pImpl->setComplSelVoiceColor(color); }
QPen ZoreduvView::selAdjustPen() { return m_pImpl->selAdjustPen(); }
void ZoreduvView::setSelAdjustPen(const QPen& pen) { m_pImpl->setSelAdjustPen(pen); }
QBrush ZoreduvView::selAdjustBrush() { return m_pImpl->selAdjustBrush(); }
void ZoreduvView::setSelAdjustBrush(const QBrush& brush) { m_pImpl->setSelAdjustBrush(brush); }
QColor ZoreduvView::selAdjustNumberColor() { return m_pImpl->selAdjustNumberColor(); }
void ZoreduvView::setSelAdjustNumberColor(const QColor& color) { m_pImpl->setSelAdjustNumberColor(color); }
QColor ZoreduvView::miniScrollColor() { return m_pImpl->miniScrollColor(); }
void ZoreduvView::setMiniScrollColor(const QColor& color) { m_pImpl->setMiniScrollColor(color); }
QColor ZoreduvView::scrollShadowColor() { return m_pImpl->scrollShadowColor(); }
void ZoreduvView::setScrollShadowColor(const QColor& color) { m_pImpl->setScrollShadowColor(color); }
ScorePageDecorOptions ZoreduvView::pageDecorOptions() { return m_pImpl->pageDecorOptions(); }
void ZoreduvView::setPageDecorOptions(const ScorePageDecorOptions& options) { m_pImpl->setPageDecorOptions(options); }
double ZoreduvView::viewOpacity() const { return m_pImpl->viewOpacity(); }
void ZoreduvView::setViewOpacity(double opacity) { m_pImpl->setViewOpacity(opacity); }
double ZoreduvView::pixPerMm() const { return m_pImpl->pixPerMm(); }

// ---- zoom limits and fitting zooms

double ZoreduvView::minZoom() const { return m_pImpl->minZoom(); }
// The lower and upper limits are set by separate calls and are not compared here. When both
// change, the view passes through a state with one new and one old limit.
void ZoreduvView::setMinZoom(double zoom) { m_pImpl->setMinZoom(zoom); }
double ZoreduvView::maxZoom() const { return m_pImpl->maxZoom(); }
void ZoreduvView::setMaxZoom(double zoom) { m_pImpl->setMaxZoom(zoom); }
double ZoreduvView::limitZoom(double zoom) const { return m_pImpl->limitZoom(zoom); }
void ZoreduvView::enableZoomWholeDocLimit(bool on) { m_pImpl->enableZoomWholeDocLimit(on); }
bool ZoreduvView::isZoomWholeDocLimitEnabled() const { return m_pImpl->isZoomWholeDocLimitEnabled(); }
double ZoreduvView::zoomForPageH() const { return m_pImpl->zoomForPageH(); }
// The fitting zooms are only returned; to apply one, the caller passes it to setZoom.
double ZoreduvView::zoomForPageW(int pages, bool all) const { return m_pImpl->zoomForPageW(pages, all); }
double ZoreduvView::zoomForWholeDoc() const { return m_pImpl->zoomForWholeDoc(); }
double ZoreduvView::zoomForWholePages(int pages, bool all) const { return m_pImpl->zoomForWholePages(pages, all); }
void ZoreduvView::enterAnimPageSingleMode(int page, int columns, bool group)
{
    m_pImpl->enterAnimPageSingleMode(page, columns, group);
}

// ---- scrolling, make-visible and page turning

void ZoreduvView::makeVisible(const QVector<int>& pages, const QVector<QRectF>& rects, const QVector<double>* weights,
                              const QVector<int>* groups)
{
    m_pImpl->makeVisible(pages, rects, weights, groups);
}
void ZoreduvView::makeVisible(const QVector<TSelection>& selections, const QVector<double>* weights)
{
    m_pImpl->makeVisible(selections, weights);
}
void ZoreduvView::makeVisible(const QPoint& scrollPosition) { m_pImpl->makeVisible(scrollPosition); }
void ZoreduvView::makeVisible(const TSelection& sel, bool force) { m_pImpl->makeVisible(sel, force); }
void ZoreduvView::makeVisible(int page, const QRectF& rect) { m_pImpl->makeVisible(page, rect); }
// The vertical fraction comes before the horizontal one, and both are doubles, so the compiler
// does not notice when they are swapped.
void ZoreduvView::makeVisible(int page, double fractionY, double fractionX)
{
    m_pImpl->makeVisible(page, fractionY, fractionX);
}
void ZoreduvView::finishMakeVisible() { m_pImpl->finishMakeVisible(); }
void ZoreduvView::waitForMakeVisible() { m_pImpl->waitForMakeVisible(); }
ScoreScrollOptions ZoreduvView::scrollOptions() const { return m_pImpl->scrollOptions(); }
void ZoreduvView::setScrollOptions(const ScoreScrollOptions& options) { m_pImpl->setScrollOptions(options); }
double ZoreduvView::lastManualScrollTime() const { return m_pImpl->lastManualScrollTime(); }
void ZoreduvView::resetManualScroll() { m_pImpl->resetManualScroll(); }
void ZoreduvView::triggerManualScroll() { m_pImpl->triggerManualScroll(); }
// Both values come back through the references, in the order that setMiniScroll takes them. To
// change only one, read both and write both back.
void ZoreduvView::getMiniScroll(int& horizontal, int& vertical) const { m_pImpl->getMiniScroll(horizontal, vertical); }
void ZoreduvView::setMiniScroll(int horizontal, int vertical) { m_pImpl->setMiniScroll(horizontal, vertical); }
void ZoreduvView::enableScrollShadow(bool on) { m_pImpl->enableScrollShadow(on); }
bool ZoreduvView::isScrollShadowEnabled() const { return m_pImpl->isScrollShadowEnabled(); }
// Unlike setPageSingleNumber, this also takes an axis, which goes on to the implementation without
// a range check.
void ZoreduvView::setAnimPageSingleNumber(int page, int axis) { m_pImpl->setAnimPageSingleNumber(page, axis); }
int ZoreduvView::pageAnimDuration() const { return m_pImpl->pageAnimDuration(); }
void ZoreduvView::setPageAnimDuration(int ms) { m_pImpl->setPageAnimDuration(ms); }
void ZoreduvView::enableMousePageSingleAnim(bool on) { m_pImpl->enableMousePageSingleAnim(on); }
bool ZoreduvView::isMousePageSingleAnimEnabled() const { return m_pImpl->isMousePageSingleAnimEnabled(); }
void ZoreduvView::enableMousePageMultiAnim(bool on) { m_pImpl->enableMousePageMultiAnim(on); }
bool ZoreduvView::isMousePageMultiAnimEnabled() const { return m_pImpl->isMousePageMultiAnimEnabled(); }
Qt::MouseButton ZoreduvView::kinGestureMouseButton() const { return m_pImpl->kinGestureMouseButton(); }
void ZoreduvView::setKinGestureMouseButton(Qt::MouseButton button) { m_pImpl->setKinGestureMouseButton(button); }

// ---- animation hints

void ZoreduvView::startAnim(bool bAllowTiles) { m_pImpl->startAnim(bAllowTiles); }
// The form without an argument stands for bAllowTiles = true; a caller that wants no tiles has to
// pass false to the other form.
void ZoreduvView::startAnim() { m_pImpl->startAnim(true); }
void ZoreduvView::stopAnim() { m_pImpl->stopAnim(); }
void ZoreduvView::triggerAnim(bool bAllowTiles) { m_pImpl->triggerAnim(bAllowTiles); }
// Has the same default as startAnim(), so both hints allow tiles unless told otherwise.
void ZoreduvView::triggerAnim() { m_pImpl->triggerAnim(true); }
