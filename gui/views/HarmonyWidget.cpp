/*
 * Shows the harmonies in a lane that scrolls with the time axis and passes mouse input on to two
 * overlays through the object manager. Signals from the document, the view and the sound lead to a
 * repaint, and some of them clear the hover as well. A press goes first to a running harmony
 * insert, then to the overlays, and only then sets the position. Painting keeps a fixed order,
 * since later layers lie over earlier ones.
 */
#include "views/HarmonyWidget.h"

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "edit/RecogSel.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "sound/SoundManager.h"
#include "views/ObjManager.h"
#include "views/overlays/ObjHarmonies.h"
#include "views/overlays/ObjRhythmTScale.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>

HarmonyWidget::HarmonyWidget(RecogView* view, ScrollZoomWidget* timeScrollZoom)
    : ScrollZoomClientWidget(timeScrollZoom, nullptr)
    , m_doc(view->recogDoc())
    , m_view(view)
{
    setObjectName(QStringLiteral("harmonyWidget"));
    // Without mouse tracking, move events come only while a button is down, and the overlays could
    // not follow a hover.
    setAttribute(Qt::WA_MouseTracking, true);
    m_objManager = new ObjManager(this);
    Gui* gui = Gui::instance();
    if (gui && gui->mainWindow())
        m_objManager->setStatusBar(gui->mainWindow()->statusBar());
    m_harmonies = new ObjHarmonies(view, this);
    m_objManager->addObj(m_harmonies);
    m_rhythmTScale = new ObjRhythmTScale(view, 1, this);
    m_objManager->addObj(m_rhythmTScale);
    setAutoScrollMode(Qt::LeftButton);
    setAutoScrollParams(10, 0.5);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(m_doc, &AbstractDoc::si_changed, this, &HarmonyWidget::on_docChanged);
    connect(view, &RecogView::si_displayModeChanged, this, &HarmonyWidget::on_displayModeChanged);
    connect(view, &RecogView::si_viewSettingsChanged, this, &HarmonyWidget::on_viewSettingsChanged);
    connect(view, &RecogView::si_animSettingsChanged, this, &HarmonyWidget::on_animSettingsChanged);
    connect(view, &RecogView::si_lightingHarmoniesChanged, this, &HarmonyWidget::on_lightingHarmoniesChanged);
    connect(view, &RecogView::si_rhythmTScaleStateChanged, this, &HarmonyWidget::on_rhythmTScaleStateChanged);
    connect(view, &RecogView::si_selectionChanged, this, &HarmonyWidget::on_selectionChanged);
    connect(view, &RecogView::si_toneCursorBlinkVisibleChanged, this,
            &HarmonyWidget::on_toneCursorBlinkVisibleChanged);
    connect(view, &RecogView::si_toneCursorTrackVisibleChanged, this,
            &HarmonyWidget::on_toneCursorTrackVisibleChanged);
    Kernel* kernel = Kernel::instance();
    // Without a kernel or a sound manager the connection is simply left out.
    if (SoundManager* sound = kernel ? kernel->soundManager() : nullptr)
        connect(sound, &SoundManager::si_soundStateChanged, this, &HarmonyWidget::on_soundStateChanged);
}

HarmonyWidget::~HarmonyWidget() = default;

QSize HarmonyWidget::sizeHint() const
{
    // The width is left to the Expanding policy; with the Fixed vertical policy this height is the
    // one the layout gives the lane.
    return QSize(0, m_harmonies->laneHeight());
}

void HarmonyWidget::clearHover()
{
    m_objManager->setHover(nullptr, ObjHoverInfo());
}

// ---------------------------------------------------------------- slots

void HarmonyWidget::on_docChanged(int)
{
    // The hover may describe a harmony that the change moved or removed, so it is dropped rather
    // than kept.
    clearHover();
    update();
}

void HarmonyWidget::on_displayModeChanged(RecogView::DisplayMode)
{
    update();
    clearHover();
}

void HarmonyWidget::on_viewSettingsChanged(const RecogViewSettings&)
{
    update();
    clearHover();
}

void HarmonyWidget::on_animSettingsChanged(const RecogViewAnimSettings&)
{
    update();
}

void HarmonyWidget::on_lightingHarmoniesChanged(const QVector<int>&, const QColor&)
{
    update();
}

void HarmonyWidget::on_rhythmTScaleStateChanged(const RhythmTScaleState&)
{
    update();
}

void HarmonyWidget::on_selectionChanged(const RecogSel&)
{
    update();
}

void HarmonyWidget::on_toneCursorBlinkVisibleChanged()
{
    update();
}

void HarmonyWidget::on_toneCursorTrackVisibleChanged()
{
    update();
}

void HarmonyWidget::on_soundStateChanged()
{
    update();
    // A hover on the harmonies stays; only one on the time scale is dropped, and only while edit
    // input is not active.
    if (!m_view->isEditInputActive(false, false) && m_objManager->hoveredObj() == m_rhythmTScale)
        clearHover();
}

// ---------------------------------------------------------------- input

void HarmonyWidget::mousePressEvent(QMouseEvent* e)
{
    if (m_view->isHarmonyInserting()) {
        // Other buttons are swallowed here, so they neither end the insert nor reach the overlays.
        if (e->button() != Qt::LeftButton)
            return;
        // The press that files the insert goes on as a press on the new harmony. The hover is set
        // to it by hand, because mouse moves during an insert bypass the overlay manager. first()
        // needs a non-empty list, hence the check of the selection before it.
        if (m_view->finishHarmonyInsert() && m_view->selection().isHarmonies()) {
            const RecogSel sel = m_view->selection();
            m_objManager->setHover(m_harmonies, m_harmonies->insertedHarmonyHover(sel.harmonies.first()));
            m_objManager->mousePressEvent(e, Qt::RightButton);
        }
        return;
    }
    if (m_objManager->mousePressEvent(e, Qt::RightButton))
        return;
    if ((e->button() == Qt::LeftButton || e->button() == Qt::RightButton) && m_view->isEditInputActive(true)) {
        RecogSel sel = m_view->selection();
        sel.clear();
        sel.position = m_view->snappedRhythmT(m_view->pixToTime(e->pos().x(), true), 2);
        m_view->setSelection(sel, false, 127);
    }
}

void HarmonyWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_objManager->mouseReleaseEvent();
}

void HarmonyWidget::mouseDoubleClickEvent(QMouseEvent* e)
{
    m_objManager->mouseDoubleClickEvent(e);
}

void HarmonyWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (m_view->isHarmonyInserting()) {
        m_view->harmonyInsertMouseMove(e);
        return;
    }
    m_objManager->mouseMoveEvent(e);
}

void HarmonyWidget::leaveEvent(QEvent* e)
{
    ScrollZoomClientWidget::leaveEvent(e);
    m_objManager->leave();
}

void HarmonyWidget::contextMenuEvent(QContextMenuEvent* e)
{
    if (!m_objManager->contextMenuEvent(e))
        m_view->showHarmonyContextMenu();
}

// ---------------------------------------------------------------- painting

void HarmonyWidget::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect rect = e->rect();
    p.fillRect(rect, QColor(QStringLiteral("#f7f7f7")));
    // The visible range reaches past the content's end. With xTotal 500 and xStart 200 the line is
    // at 300.5; the half pixel puts the one-pixel pen in the middle of a pixel column.
    if (xEnd() > xTotal()) {
        const QPen old = p.pen();
        p.setPen(QPen(QColor(QStringLiteral("#666666")), 1));
        // The content's end in widget coordinates.
        const double x = xTotal() - xStart() + 0.5;
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
        p.setPen(old);
    }
    // What follows is painted only where the content and the area to be redrawn meet; the grey
    // ground beyond it is already done.
    const QRect r = clientRect() & rect;
    if (r.isEmpty())
        return;
    p.setClipRect(r, Qt::IntersectClip);
    p.fillRect(r, QColor(QStringLiteral("#ffffff")));
    m_harmonies->paint(&p, r);
    m_rhythmTScale->paintScale(&p, r, 1);
    // Drawn last so that the overlays cannot cover it. QRect::right() is left + width - 1, so the
    // + 1 takes the line across the full width.
    const QPen old = p.pen();
    p.setPen(QPen(QColor(QStringLiteral("#666666")), 1));
    p.drawLine(QPointF(r.left(), 0.5), QPointF(r.right() + 1, 0.5));
    p.setPen(old);
}
