/*
 * Shows a warning icon on a page and turns mouse events on it into requests to the view and its
 * document. The constructor reads the view's interaction flags to choose the tool tip and the
 * cursor shape, and a click tests them again. With both edit flags set, a left click queues
 * resolveCollision(); otherwise it shows the tool tip, if there is one. Click and context menu
 * both take their target from markerSelection().
 */
#include "items/CollisionItem.h"

#include "base/LibraryContext.h"
#include "base/ZoreduvWidgetTools.h"
#include "scoreedit/TSelection.h"
#include "scoreedit/ZoreduvDoc.h"
#include "view/ToolTipHook.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QIcon>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTimer>

namespace {

// Interaction flags of the view: tool tips, and clicks that change the score.
const int kToolTips = 0x2;
const int kEditClicks = 0x200 | 0x800;

bool resolvesOnClick(const ZoreduvViewImpl* view)
{
    // Comparing with the whole mask demands both bits: flags of 0x200 alone give 0x200, not 0xa00,
    // so such a view does not resolve on a click.
    return view && (view->interactionFlags() & kEditClicks) == kEditClicks;
}

// Tries the library's icon first, then the style's. The style needs a widget application; without
// one the result is an empty icon, which paintHandle() skips.
QIcon warningIcon()
{
    if (LibraryContext* impl = LibraryContext::instance()) {
        const QIcon icon = impl->collisionIcon();
        if (!icon.isNull())
            return icon;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    return QIcon();
}

int smallIconSize()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    return 16;
}

// Asks the document of the view to widen the stave distance at sel and tells
// the user when it cannot. Runs after the click has returned: the re-layout
// deletes the marker, so only the view (guarded) and a copy of the selection
// come here.
void resolveCollision(const QPointer<ZoreduvView>& view, const TSelection& sel)
{
    if (!view)
        return;
    ZoreduvDoc* doc = view->doc();
    if (!doc || !doc->canResolveStaveCollision(sel, view))
        return;
    if (doc->resolveStaveCollision(sel, view))
        return;
    // The view can be gone after the document call, so the guarded pointer is tested again before
    // it becomes the parent of the message box.
    if (!view)
        return;
    VezEdaviv::msgBoxHelper(view, QMessageBox::Critical, CollisionItem::tr("Dauerhafte Kollision"),
                            CollisionItem::tr("Die Kollision konnte durch Vergrößerung des Zeilenabstands nicht "
                                              "aufgelöst werden."),
                            QString(), QMessageBox::Ok, QMessageBox::Ok);
}

} // namespace

CollisionItem::CollisionItem(ZoreduvViewImpl* view, int upperSystem, int upperStave, QGraphicsItem* pageItem)
    : MouseHandleItem(view, pageItem)
    , m_view(view)
    , m_upperSystem(upperSystem)
    , m_upperStave(upperStave)
{
    setAnchor(QPointF(-0.1, 0.5));
    setSizeMode(1);
    setPixelSize(smallIconSize() / 2);
    // The status text first: the hover switch takes hover events for it too.
    setStatusInfo(tr("Kollision: Nicht genug Platz für alle Elemente"));
    setHoverHighlight(view && view->isHoverFeedbackOn());
    // mouseReleaseEvent() reads this tip back, so without the flag a click that cannot resolve
    // shows nothing.
    if (view && (view->interactionFlags() & kToolTips)) {
        QString tip = tr("<p>Der Abstand zwischen den Notenzeilen ist zu gering, um alle Elemente "
                         "unterzubringen.</p>");
        if (resolvesOnClick(view))
            tip += tr("Klicken Sie, um den Abstand zu vergrößern.</p>");
        setToolTip(tip);
    }
    if (resolvesOnClick(view))
        setCursor(Qt::PointingHandCursor);
    setZValue(2.4);
}

CollisionItem::~CollisionItem() = default;

TSelection CollisionItem::markerSelection() const
{
    // This is a copy: the changes below do not move the user's cursor in the view.
    TSelection sel = m_view ? m_view->selection() : TSelection();
    if (sel.IsNormalCursor() && sel.cursor.system == m_upperSystem && sel.cursor.stave == m_upperStave)
        return sel;
    sel.cursor.system = m_upperSystem;
    sel.cursor.stave = m_upperStave;
    sel.cursor.voice = 0;
    sel.cursor.object = 0;
    sel.Reset();
    if (m_view)
        sel.MakeValid(m_view->doc());
    return sel;
}

void CollisionItem::paintHandle(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Doubling undoes the halving in the constructor: an icon size of 16 is stored as 8 and
    // requested as 16 again.
    const QPixmap pixmap = warningIcon().pixmap(2 * pixelSize());
    if (pixmap.isNull())
        return;
    painter->drawPixmap(boundingRect().toRect(), pixmap);
}

void CollisionItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (!m_view || m_view->isPassThroughItem(this)) {
        event->ignore();
        return;
    }
    event->accept();
    m_view->contextClick(ZoreduvView::CLICK_COLLISION, markerSelection(), event->screenPos(), this);
}

void CollisionItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (resolvesOnClick(m_view)) {
        const TSelection sel = markerSelection();
        const QPointer<ZoreduvView> view(m_view->view());
        // The timer gets no context object and fires even if this marker has been deleted by then,
        // so the lambda must not capture this or m_view.
        QTimer::singleShot(1, [view, sel]() { resolveCollision(view, sel); });
        return;
    }
    const QString tip = toolTip();
    if (!tip.isEmpty())
        ToolTipHook::showText(event->screenPos(), tip, m_view ? m_view->view() : nullptr);
}
