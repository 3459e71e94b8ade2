/*
 * Draws the strip on the pitch axis and passes its mouse input to an ObjManager, which holds the
 * ObjTonePitches object painted over the grid. A document change repaints the strip and asks for a
 * new layout only when the preferred width differs. The vertical position comes from the shared
 * scroll and zoom axis, which the strip reads but does not size.
 */
#include "views/TonePitchWidget.h"

#include "document/RecogDoc.h"
#include "shell/Gui.h"
#include "shell/MainWindow.h"
#include "views/ObjManager.h"
#include "views/RecogView.h"
#include "views/ToneWidget.h"
#include "views/overlays/ObjTonePitches.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>

TonePitchWidget::TonePitchWidget(RecogView* view, ScrollZoomWidget* pitchScrollZoom, QWidget* parent)
    : ScrollZoomClientWidget(nullptr, pitchScrollZoom, parent)
    , m_doc(view->recogDoc())
    , m_view(view)
{
    setObjectName(QStringLiteral("tonePitchWidget"));
    setMouseTracking(true);
    m_objManager = new ObjManager(this);
    Gui* gui = Gui::instance();
    if (gui && gui->mainWindow())
        m_objManager->setStatusBar(gui->mainWindow()->statusBar());
    m_objTonePitches = new ObjTonePitches(view, this);
    m_objManager->addObj(m_objTonePitches);
    setAutoScrollMode(Qt::LeftButton);
    setAutoScrollParams(10, 0.5);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    connect(m_doc, &AbstractDoc::si_changed, this, &TonePitchWidget::on_docChanged);
    // Has to come after m_objTonePitches is created, because sizeHint asks that object for its
    // width.
    m_lastWidth = sizeHint().width();
}

TonePitchWidget::~TonePitchWidget() = default;

QSize TonePitchWidget::sizeHint() const
{
    return QSize(m_objTonePitches->preferredWidth(), 0);
}

void TonePitchWidget::on_docChanged(int)
{
    // A hover from before the change may no longer fit the document, so it is dropped unless the
    // manager is tracking.
    if (!m_objManager->isTracking())
        m_objManager->setHover(nullptr, ObjHoverInfo());
    update();
    const int w = sizeHint().width();
    // updateGeometry makes the parent layout run again, so it is called only when the width really
    // differs.
    if (w != m_lastWidth) {
        m_lastWidth = w;
        updateGeometry();
    }
}

void TonePitchWidget::mousePressEvent(QMouseEvent* e)
{
    m_objManager->mousePressEvent(e, Qt::RightButton);
}

void TonePitchWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_objManager->mouseReleaseEvent();
}

void TonePitchWidget::mouseMoveEvent(QMouseEvent* e)
{
    m_objManager->mouseMoveEvent(e);
}

void TonePitchWidget::leaveEvent(QEvent* e)
{
    ScrollZoomClientWidget::leaveEvent(e);
    m_objManager->leave();
}

void TonePitchWidget::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect rect = e->rect();
    const QColor frame(0x66, 0x66, 0x66);
    p.fillRect(rect, QColor(0xf7, 0xf7, 0xf7));
    if (yStart() < 0) {
        // With yStart() at -20 the content begins at y 20 and the line lies at 19.5, on the pixel
        // row just above it.
        const double y = -yStart() - 0.5;
        p.setPen(QPen(frame, 1));
        p.drawLine(QPointF(0, y), QPointF(width(), y));
    }
    const QRect work = clientRect() & rect;
    if (!work.isEmpty()) {
        p.save();
        p.setClipRect(work);
        paintPitchGrid(&p, m_view, work);
        // The half transparent veil must come after the grid and before the objects, so that it
        // dims only the grid.
        p.fillRect(work, QColor(0xd0, 0xd0, 0xd0, 0x80));
        m_objManager->paintObjs(&p, work);
        p.restore();
    }
    p.setPen(QPen(frame, 1));
    p.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
}

void TonePitchWidget::resizeEvent(QResizeEvent* e)
{
    // A strip hidden in this display mode keeps an old size; its resize must
    // not rescale the axis it shares with the carpet.
    QWidget::resizeEvent(e);
    on_yScrZUpdate();
    update();
}
