/*
 * Shows a faint arrow where a page has a link and reports clicks and context menu requests on it
 * through the view's signals. The constructor sets up the handle and settles the arrow's direction
 * once, by comparing the target with the link's own place; paintHandle() picks the icon from that
 * result. The target text is reported unchanged, even where it could not be parsed.
 */
#include "items/GotoItem.h"

#include "base/LibraryContext.h"
#include "view/ZoreduvView.h"
#include "view/ZoreduvViewImpl.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QIcon>
#include <QPainter>
#include <QStyle>

GotoItem::GotoItem(ZoreduvViewImpl* view, int page, const QPointF& pos, const QString& target, QGraphicsItem* parent)
    : MouseHandleItem(view, parent), m_target(target), m_view(view)
{
    setPos(pos);
    setOpacity(0.2);
    setAnchor(QPointF(0.5, 0.5));
    setSizeMode(1);
    setPixelSize(2 * QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize));
    setKeepInsideParent(true);
    setStatusInfo(tr("Gehe zu"));
    setHoverHighlight(view && view->isHoverFeedbackOn());
    if (view && (view->interactionFlags() & 0x2))
        setToolTip(tr("<p>Hier ist ein Sprungziel definiert.</p><p>Klicken Sie rechts, um die Ziel-Seite zu sehen.</p>"));
    setCursor(Qt::PointingHandCursor);

    // The target: "#page:percent" (everything after the first "#", the whole
    // text without one); anything that is no integer points forward.
    if (target.isEmpty())
        return;
    const int hash = target.indexOf(QLatin1Char('#'));
    // Empty parts are kept so that a missing page still holds the first place: ":20" then fails as
    // a page instead of 20 being read as one.
    const QStringList parts = (hash >= 0 ? target.mid(hash + 1) : target).split(QLatin1Char(':'), Qt::KeepEmptyParts);
    bool ok = false;
    const int targetPage = parts.value(0).toInt(&ok);
    if (!ok)
        return;
    // targetPage counts from 1, page from 0. With page = 4, "#3:20" points back and "#7:20"
    // forward, while "#5:20" is on the same page and needs the percentage.
    if (targetPage < page + 1) {
        m_backward = true;
    } else if (targetPage == page + 1 && parts.size() > 1) {
        bool percentOk = false;
        const int percent = parts.at(1).toInt(&percentOk);
        const double height = parent ? parent->boundingRect().height() : 0.0;
        // A link at y = 300 on a parent 1000 high is at 30 percent, below a target at 20, so the
        // arrow points back. Equal values leave it forward.
        if (percentOk && height > 0.0)
            m_backward = pos.y() / height * 100.0 > percent;
    }
}

void GotoItem::paintHandle(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const LibraryContext* library = LibraryContext::instance();
    if (!library)
        return;
    const QIcon icon = library->iconByName(m_backward ? QStringLiteral("gotoLeft") : QStringLiteral("gotoRight"));
    const int side = 2 * pixelSize();
    const QPixmap pixmap = icon.pixmap(QSize(side, side), QIcon::Normal, QIcon::Off);
    painter->drawPixmap(boundingRect().toRect(), pixmap);
}

void GotoItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // An ignored press is offered to the items beneath this one.
    if (event->button() != Qt::LeftButton || !m_view || m_view->isLongMouseClickEnabled()) {
        event->ignore();
        return;
    }
    emit m_view->view()->si_annotClicked(QStringLiteral("Text"), m_target);
    event->accept();
}

void GotoItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (!m_view || m_view->isPassThroughItem(this)) {
        event->ignore();
        return;
    }
    if (m_view->isLongMouseClickEnabled()) {
        event->ignore();
        return;
    }
    emit m_view->view()->si_annotContext(QStringList{QStringLiteral("Text")}, QStringList{m_target});
    event->accept();
}
