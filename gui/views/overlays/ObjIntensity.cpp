/*
 * Turns a right-button drag into a change of the view's background or tone intensity. The press
 * picks the kind and records slider position and cursor, moves set the intensity from that
 * recorded position, and the end restores the cursor. The drag flag outlives the end so that the
 * following context menu request can still be consumed.
 */
#include "views/overlays/ObjIntensity.h"

#include "shell/Gui.h"
#include "views/RecogView.h"

#include <QMouseEvent>
#include <QWidget>

#include <climits>
#include <cmath>

ObjIntensity::ObjIntensity(RecogView* view, QWidget* host)
    : m_view(view)
    , m_host(host)
{
}

bool ObjIntensity::dragAllowed() const
{
    const RecogViewSettings s = m_view->viewSettings();
    return s.showBackgr || (m_view->isRecogDisplayMode() && s.showTones);
}

ObjHoverInfo ObjIntensity::dragHover()
{
    return ObjHoverInfo(INT_MAX, QVariant());
}

QVector<ObjHoverInfo> ObjIntensity::hitTest(const QPoint&)
{
    if (!dragAllowed())
        return {};
    return { dragHover() };
}

int ObjIntensity::mousePress(QMouseEvent* e, QPoint&)
{
    if (e->button() != Qt::RightButton)
        return PressIgnored;
    const RecogViewSettings s = m_view->viewSettings();
    const bool b = s.showBackgr;
    const bool t = m_view->isRecogDisplayMode() && s.showTones;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // Ctrl matters only when both or neither are shown; with just one shown, that one is taken
    // whatever the modifier.
    if (b && t)
        m_kind = ctrl ? RecogView::IntensTones : RecogView::IntensBackgr;
    else if (b)
        m_kind = RecogView::IntensBackgr;
    else if (t)
        m_kind = RecogView::IntensTones;
    else
        m_kind = ctrl ? RecogView::IntensTones : RecogView::IntensBackgr;
    m_startSlider = RecogView::intensityToSlider(m_kind, m_view->intensity(m_kind));
    m_savedCursor = m_host->cursor();
    m_dragged = false;
    m_host->setCursor(Qt::PointingHandCursor);
    if (Gui* gui = Gui::instance())
        gui->showInfo(tr("Ziehen, um die Intensität (Helligkeit) zu regeln."));
    return PressTrack;
}

void ObjIntensity::trackMove(int dx, int dy)
{
    const double f = m_kind == RecogView::IntensBackgr ? 0.3 : 0.7;
    // Measured from the slider position at the press, so rounding never adds up over a drag.
    // Halves round upwards: for the background, dx 10 and dy -3 give 7 * 0.3 = 2.1, hence 2 steps.
    const int position = m_startSlider + int(std::floor((dx + dy) * f + 0.5));
    m_view->setIntensity(m_kind, RecogView::sliderToIntensity(m_kind, position), true);
    m_dragged = true;
}

void ObjIntensity::trackEnd(int, int)
{
    m_host->setCursor(m_savedCursor);
    if (Gui* gui = Gui::instance())
        gui->showInfo(QString());
}

bool ObjIntensity::contextMenu(QContextMenuEvent*)
{
    // The request that follows a right drag is the drag's; later ones are
    // the host's again.
    const bool consumed = m_dragged;
    m_dragged = false;
    return consumed;
}
