/*
 * Gives lane gestures the input state, the icons, the mouse position and the snaps within a range,
 * and a hold on mouse and cursor. Hold::take and Hold::release belong together; m_cursorPushed
 * keeps the cursor from being restored twice.
 */
#include "views/LaneGesture.h"

#include "managers/EditManager.h"
#include "managers/IconManager.h"
#include "scrollzoom/ScrollZoomClientWidget.h"
#include "shell/Gui.h"
#include "views/RecogView.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

namespace lanegesture {

EditInputState currentInput()
{
    Gui* gui = Gui::instance();
    EditManager* edit = gui ? gui->editManager() : nullptr;
    return edit ? edit->inputState() : EditInputState();
}

IconManager* icons()
{
    if (Gui* gui = Gui::instance()) {
        if (IconManager* icons = gui->iconManager())
            return icons;
    }
    // Built on the first call that finds no icon manager in the Gui, then reused by later ones.
    static IconManager* own = new IconManager();
    return own;
}

int contentX(QWidget* host)
{
    int scroll = 0;
    if (auto* client = qobject_cast<ScrollZoomClientWidget*>(host))
        scroll = client->scrollPos().x();
    // Adding the scroll offset lets the value grow while the lane scrolls under a still mouse: 40
    // in the widget at scroll 300 gives 340.
    return host->mapFromGlobal(QCursor::pos()).x() + scroll;
}

QVector<CFraction> marksWithin(const QVector<CFraction>& snaps, CFraction from, CFraction to)
{
    QVector<CFraction> marks;
    for (const CFraction p : snaps) {
        if (p >= from && p <= to)
            marks.append(p);
    }
    return marks;
}

void Hold::take(RecogView* view, QWidget* host, const QCursor& cursor)
{
    if (view)
        view->setToneCursorTrackVisible(false);
    QApplication::setOverrideCursor(cursor);
    m_cursorPushed = true;
    if (host) {
        // Qt lets only visible widgets grab the mouse.
        if (host->isVisible())
            host->grabMouse();
        if (auto* client = qobject_cast<ScrollZoomClientWidget*>(host))
            client->startAutoScroll();
    }
}

void Hold::release(RecogView* view, QWidget* host, bool restoreTrack, bool trackVisible)
{
    if (host) {
        if (auto* client = qobject_cast<ScrollZoomClientWidget*>(host))
            client->stopAutoScroll();
        // Another widget may have the grab by now; only the host's own is given up.
        if (QWidget::mouseGrabber() == host)
            host->releaseMouse();
    }
    if (m_cursorPushed) {
        m_cursorPushed = false;
        QApplication::restoreOverrideCursor();
    }
    if (restoreTrack && view)
        view->setToneCursorTrackVisible(trackVisible);
}

} // namespace lanegesture
