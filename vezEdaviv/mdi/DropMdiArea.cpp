/*
 * Turns tab drags into document moves and splits of the owning SplitMdiArea. While a drag hovers,
 * event() translates the pointer position into a drop mode and shows it as a tinted rectangle. The
 * drop itself only stores the mode and starts a timer; performDrop() then moves the window or
 * splits first. The owner switches the drops of the child widgets off before the drag and back on
 * after it.
 */
#include "mdi/DropMdiArea.h"

#include "mdi/SplitMdiArea.h"
#include "mdi/TabDragMimeType.h"
#include "utility/GuiToolFunctions.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTabBar>
#include <QTimer>

namespace VezEdaviv {

DropMdiArea::DropMdiArea(SplitMdiArea* owner, QWidget* parent)
    : QMdiArea(parent)
    , m_pOwner(owner)
{
    setAcceptDrops(true);
}

// With their drops off, the widgets inside the documents no longer catch the drag, and its events
// reach this area. The states are recorded in a pass of their own, before the first one is
// changed.
void DropMdiArea::disableChildDrops()
{
    m_childWidgets.clear();
    m_childAcceptDrops.clear();
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* w : children) {
        m_childWidgets.append(w);
        m_childAcceptDrops.append(w->acceptDrops());
    }
    for (QWidget* w : children)
        w->setAcceptDrops(false);
}

void DropMdiArea::restoreChildDrops()
{
    // The two lists run in parallel. A child deleted during the drag reads as null here and is
    // skipped.
    for (int i = 0; i < m_childWidgets.size(); ++i) {
        if (m_childWidgets.at(i))
            m_childWidgets.at(i)->setAcceptDrops(m_childAcceptDrops.at(i));
    }
}

void DropMdiArea::clearDropMode()
{
    m_nDropMode = -1;
    updateDropIndicator();
}

void DropMdiArea::updateDropIndicator()
{
    if (m_nDropMode < 0) {
        delete m_pIndicator;
        m_pIndicator = nullptr;
        return;
    }
    if (!m_pIndicator) {
        m_pIndicator = new QWidget(this);
        setBackgroundColor(m_pIndicator, QColor(0, 0, 255, 64));
        m_pIndicator->show();
        m_pIndicator->raise();
    }
    // The second half takes the remainder of an odd size: with a width of 801 it starts at 400 and
    // is 401 wide, so it reaches the edge.
    const int w = width();
    const int h = height();
    switch (m_nDropMode) {
    case 0:
        m_pIndicator->setGeometry(0, 0, w, h);
        break;
    case 1:
        m_pIndicator->setGeometry(w / 2, 0, w - w / 2, h);
        break;
    default:
        m_pIndicator->setGeometry(0, h / 2, w, h - h / 2);
        break;
    }
}

QObject* DropMdiArea::dragSource(const QDropEvent* event) const
{
    return event->source();
}

bool DropMdiArea::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* de = static_cast<QDragEnterEvent*>(event);
        if (de->mimeData()->hasFormat(tabDragMimeType) && dragSource(de)) {
            de->accept();
            return true;
        }
        break;
    }
    case QEvent::DragMove: {
        auto* de = static_cast<QDragMoveEvent*>(event);
        if (!de->mimeData()->hasFormat(tabDragMimeType) || !dragSource(de))
            break;
        if (dragSource(de) == this) {
            m_nDropMode = -1;
            QTabBar* bar = SplitMdiArea::tabBarOf(this);
            const QPoint p = de->answerRect().center();
            // Splitting moves one window out, so at least two are needed, or the old area would be
            // left empty. Over the tab bar no split is offered.
            if (subWindowList().size() >= 2 && m_pOwner->canSplit() && bar && !bar->geometry().contains(p)) {
                // The upper left quarter gives a right split, the lower left a bottom split, the
                // upper right a right split. In the lower right the nearer edge decides: at 800 x
                // 600 the point (700, 400) is 100 from the right and 200 from the bottom, so mode
                // 1; (500, 550) is 300 and 50 away, so mode 2.
                const QPoint c = rect().center();
                if (p.x() < c.x())
                    m_nDropMode = p.y() < c.y() ? 1 : 2;
                else if (p.y() < c.y())
                    m_nDropMode = 1;
                else
                    m_nDropMode = (width() - p.x()) >= (height() - p.y()) ? 2 : 1;
            }
            updateDropIndicator();
            if (m_nDropMode >= 0)
                de->accept();
            else
                de->ignore();
        } else {
            m_nDropMode = 0;
            updateDropIndicator();
            de->accept();
        }
        return true;
    }
    case QEvent::DragLeave:
        m_nDropMode = -1;
        updateDropIndicator();
        break;
    case QEvent::Drop:
        if (m_nDropMode >= 0) {
            // The mode is copied because clearDropMode() resets it when the drag ends, possibly
            // before the timer fires. Moving windows waits until this event has been handled.
            m_nPendingDrop = m_nDropMode;
            QTimer::singleShot(1, this, &DropMdiArea::performDrop);
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QMdiArea::event(event);
}

void DropMdiArea::performDrop()
{
    // The dragged window is not part of the drag data: startTabDrag() made it the active window of
    // the current area, and it is looked up there.
    QMdiSubWindow* w = SplitMdiArea::activeSubWindowOf(m_pOwner->currentArea());
    if (!w)
        return;
    if (m_nPendingDrop == 0) {
        m_pOwner->moveSubWindow(w, this);
        return;
    }
    if (QMdiArea* area = m_pOwner->split(m_nPendingDrop == 1 ? Qt::Horizontal : Qt::Vertical))
        m_pOwner->moveSubWindow(w, area);
}

} // namespace VezEdaviv
