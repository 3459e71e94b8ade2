/*
 * Draws the beat strip and passes mouse input to an object manager holding a single overlay.
 * Horizontal position and scale come from the shared scroll-zoom axis, while document and
 * selection signals only cause repaints. Painting goes from background to frame to overlay, so the
 * markers end up on top.
 */
#include "views/BeatWidget.h"

#include "document/RecogDoc.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "views/ObjManager.h"
#include "views/RecogView.h"
#include "views/overlays/ObjBeatElems.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>

BeatWidget::BeatWidget(RecogView* view, ScrollZoomWidget* timeScrollZoom, QWidget* parent)
    : ScrollZoomClientWidget(timeScrollZoom, nullptr, parent)
    , m_doc(view->recogDoc())
    , m_view(view)
{
    setObjectName(QStringLiteral("beatWidget"));
    setMouseTracking(true);
    m_objManager = new ObjManager(this);
    Gui* gui = Gui::instance();
    if (gui && gui->mainWindow())
        m_objManager->setStatusBar(gui->mainWindow()->statusBar());
    m_objBeatElems = new ObjBeatElems(view, 1, this);
    m_objManager->addObj(m_objBeatElems);
    setAutoScrollMode(Qt::LeftButton);
    setAutoScrollParams(10, 0.5);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_doc, &AbstractDoc::si_changed, this, &BeatWidget::on_docChanged);
    connect(view, &RecogView::si_selectionChanged, this, &BeatWidget::on_selectionChanged);
}

BeatWidget::~BeatWidget() = default;

QSize BeatWidget::sizeHint() const
{
    // Only the height counts: the vertical size policy is fixed, and the width expands with the
    // layout.
    return QSize(0, ObjBeatElems::stripHeight());
}

// Ignores the scroll distances and repaints the whole strip instead of shifting pixels.
void BeatWidget::doScrZUpdate(bool, int, int)
{
    update();
}

void BeatWidget::on_docChanged(int nFlags)
{
    // The flags are a bit mask, so a change that includes beats among other things still passes.
    if (!(nFlags & RecogDoc::ChangedBeats))
        return;
    // Hover information may refer to a marker that the change moved or removed, so it is dropped;
    // a running drag keeps its own.
    if (!m_objManager->isTracking())
        m_objManager->setHover(nullptr, ObjHoverInfo());
    update();
}

void BeatWidget::on_selectionChanged(const RecogSel&)
{
    update();
}

void BeatWidget::mousePressEvent(QMouseEvent* e)
{
    // The overlay goes first; only a left press it leaves unhandled reaches the line that clears
    // the selection.
    if (m_objManager->mousePressEvent(e, Qt::RightButton))
        return;
    if (e->button() == Qt::LeftButton)
        m_view->setSelection(RecogSel(), false, 127);
}

void BeatWidget::contextMenuEvent(QContextMenuEvent* e)
{
    m_objManager->contextMenuEvent(e);
}

void BeatWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_objManager->mouseReleaseEvent();
}

void BeatWidget::mouseMoveEvent(QMouseEvent* e)
{
    m_objManager->mouseMoveEvent(e);
}

void BeatWidget::leaveEvent(QEvent* e)
{
    ScrollZoomClientWidget::leaveEvent(e);
    m_objManager->leave();
}

void BeatWidget::paintEvent(QPaintEvent* e)
{
    ++m_paints;
    QPainter p(this);
    const QRect rect = e->rect();
    const QColor frame(0x66, 0x66, 0x66);
    p.fillRect(rect, QColor(0xf7, 0xf7, 0xf7));
    // The end line sits at the total length minus the scroll start: with a total of 1000 and a
    // start of 400, x is 600.5, the half putting the one-pixel line on a pixel's centre.
    if (xTotal() < xEnd()) {
        // The recording ends inside the strip.
        const double x = xTotal() - xStart() + 0.5;
        p.setPen(QPen(frame, 1));
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    // Limits drawing to the part of the client area that needs repainting; when they don't meet,
    // background and end line are all there is.
    const QRect work = clientRect() & rect;
    if (work.isEmpty())
        return;
    p.setClipRect(work);
    p.fillRect(work, Qt::white);
    p.setPen(QPen(frame, 1));
    // QRect::right() is the last pixel inside, hence the + 1: a width of 100 from 0 has right()
    // 99, and the line runs to 100.
    p.drawLine(QPointF(work.left(), 0.5), QPointF(work.right() + 1, 0.5));
    m_objManager->paintObjs(&p, work);
}

void BeatWidget::resizeEvent(QResizeEvent* e)
{
    // A strip hidden in this display mode keeps an old size; its resize must
    // not rescale the axis it shares with the carpet.
    QWidget::resizeEvent(e);
    on_xScrZUpdate();
    update();
}
