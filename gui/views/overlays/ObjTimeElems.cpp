/*
 * Shows the play position, the last play start and the view's lit time line and rectangle, and
 * lets the play position be dragged. A press saves the sound state and selection and switches the
 * sound to SoundMouse; moves set the play position first and then update the selection from it;
 * the end removes the rectangle and restores the sound state. The lit rectangle is kept in the
 * view in time and value units, and paint converts it to pixels. Hit testing, repainting and
 * painting share the same rectangle helpers, so they agree on the area of a marker.
 */
#include "views/overlays/ObjTimeElems.h"

#include "app/Kernel.h"
#include "document/RecogDoc.h"
#include "edit/RecogEditor.h"
#include "scrollzoom/ScrollZoomClientWidget.h"
#include "sound/SoundManager.h"
#include "views/RecogView.h"
#include "views/overlays/ObjTones.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cmath>

namespace {

const int kTimeElemsHDType = qRegisterMetaType<ObjTimeElemsHD>("ObjTimeElemsHD");

SoundManager* timeElemsSoundManager()
{
    Kernel* kernel = Kernel::instance();
    return kernel ? kernel->soundManager() : nullptr;
}

ObjHoverInfo timeElemsHit(int distance, int marker)
{
    ObjTimeElemsHD d;
    d.marker = marker;
    return ObjHoverInfo(distance, QVariant::fromValue(d));
}

} // namespace

ObjTimeElems::ObjTimeElems(RecogView* view, ScrollZoomClientWidget* host)
    : m_doc(view->recogDoc())
    , m_view(view)
    , m_host(host)
{
    Q_UNUSED(kTimeElemsHDType);
}

ObjHoverInfo ObjTimeElems::playPositionHover()
{
    return timeElemsHit(1, 0);
}

// Hover data of another type reads as marker 0, the play position, so callers that must tell them
// apart also need to check that this overlay is hovered.
int ObjTimeElems::markerOf(const ObjHoverInfo& hover)
{
    return hover.data.canConvert<ObjTimeElemsHD>() ? hover.data.value<ObjTimeElemsHD>().marker : 0;
}

// Without a sound manager the state reads as 0 and setting it does nothing, so dragging still
// works without sound.
int ObjTimeElems::soundState() const
{
    SoundManager* sound = timeElemsSoundManager();
    return sound ? int(sound->soundState()) : 0;
}

void ObjTimeElems::setSoundState(int state)
{
    if (SoundManager* sound = timeElemsSoundManager())
        sound->setSoundState(SoundManager::SoundState(state));
}

// ---------------------------------------------------------------- geometry

double ObjTimeElems::markerX(double time) const
{
    const double x = std::floor(m_view->timeToPix(time, true) + 0.5);
    // An even width is centred on a pixel boundary, an odd one on a pixel centre, so that the bar
    // fills whole columns. With width 2 at x = 100 it covers 99 to 101, and the wide form 96 to
    // 104.
    return markerWidth % 2 ? x + 0.5 : x;
}

QRectF ObjTimeElems::markerRect(double time, bool wide) const
{
    const QRect c = m_host->clientRect();
    const double x = markerX(time);
    const double half = markerWidth / 2.0 + (wide ? hoverMargin : 0);
    return QRectF(QPointF(x - half, c.top()), QPointF(x + half, c.top() + c.height()));
}

QRectF ObjTimeElems::timeLineRect(double time, bool thick) const
{
    const QRect c = m_host->clientRect();
    const double x = markerX(time);
    const double half = (thick ? thickLineWidth : thinLineWidth) / 2.0;
    return QRectF(QPointF(x - half, c.top()), QPointF(x + half, c.top() + c.height()));
}

QRect ObjTimeElems::toPixRect(const QRectF& r) const
{
    // Each corner is rounded by itself, halves upwards. Value and pixel axes may run in opposite
    // directions, so the corners are put in order again; a very small rectangle can end up with
    // width or height 0.
    const int x1 = int(std::floor(m_view->timeToPix(r.left(), true) + 0.5));
    const int x2 = int(std::floor(m_view->timeToPix(r.right(), true) + 0.5));
    const int y1 = int(std::floor(m_view->valueToY(r.top()) + 0.5));
    const int y2 = int(std::floor(m_view->valueToY(r.bottom()) + 0.5));
    return QRect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

void ObjTimeElems::repaintMarker(double time)
{
    m_host->update(markerRect(time, true).toAlignedRect());
}

void ObjTimeElems::repaintTimeLine(double time)
{
    // Uses the same time range as paint, and the thick width, which also covers a thin line.
    if (time >= 0 && time <= m_doc->duration())
        m_host->update(timeLineRect(time, true).toAlignedRect());
}

// ---------------------------------------------------------------- hover

void ObjTimeElems::hoverChanged()
{
    // The previous hover is not known here, so both markers are repainted: the shade may have left
    // one and reached the other.
    repaintMarker(m_doc->playCursor());
    repaintMarker(m_doc->playStart());
}

QVector<ObjHoverInfo> ObjTimeElems::hitTest(const QPoint& pos)
{
    QVector<ObjHoverInfo> hits;
    // Tests the centre of the pixel, so the hit columns are exactly the painted ones: for a wide
    // marker from 96 to 104, pixels 96 to 103 hit.
    const QPointF c = QPointF(pos) + QPointF(0.5, 0.5);
    if (!m_view->isEditInputActive(false, false)) {
        // While the sound follows the mouse the whole host hits, which keeps the hover when the
        // pointer is away from the bar.
        if (markerRect(m_doc->playCursor(), true).contains(c) || soundState() == SoundManager::SoundMouse)
            hits.append(timeElemsHit(1, 0));
    }
    // Its weak distance lets the play position win with distance 1 where both markers overlap.
    if (markerRect(m_doc->playStart(), true).contains(c))
        hits.append(timeElemsHit(INT_MAX - 2, 1));
    return hits;
}

bool ObjTimeElems::cursor(const ObjHoverInfo& hover, QCursor& cursor)
{
    if (markerOf(hover) != 0)
        return false;
    cursor = QCursor(Qt::SizeHorCursor);
    return true;
}

QString ObjTimeElems::toolTip(const ObjHoverInfo& hover)
{
    const int marker = markerOf(hover);
    if (marker == 1)
        return tr("<b>Letzter Vorspielanfang</b>. Zurück-Knopf in der Vorspielleiste benutzen, um hierhin zu "
                  "springen.");
    // The tooltip is limited to stopped sound; the status text below has no such limit.
    if (marker == 0 && soundState() == SoundManager::SoundStop)
        return tr("<b>Vorspielposition</b>. Bewegen durch Ziehen (Sound!) oder Klick an andere Stelle.");
    return QString();
}

QString ObjTimeElems::statusText(const ObjHoverInfo& hover)
{
    const int marker = markerOf(hover);
    if (marker == 0)
        return tr("Vorspielposition. Bewegen durch Ziehen (Sound!) oder Klick an andere Stelle.");
    if (marker == 1)
        return tr("Letzter Vorspielanfang. Zurück-Knopf in der Vorspielleiste benutzen, um hierhin zu springen.");
    return QString();
}

// ---------------------------------------------------------------- drag

int ObjTimeElems::mousePress(QMouseEvent* e, QPoint&)
{
    if (e->button() != Qt::LeftButton || markerOf(hover) != 0)
        return PressIgnored;
    const double play = m_doc->playCursor();
    // The x is that of the marker, not of the mouse, so grabbing it 3 pixels off centre does not
    // make it jump. The y is the mouse's, as it becomes a corner of the selection rectangle.
    m_pressPos = QPoint(int(std::floor(m_view->timeToPix(play, true) + 0.5)), e->pos().y());
    m_rectValue = m_view->yToValue(e->pos().y());
    m_rectTime = play;
    // Must be read before the switch to SoundMouse below, or the end of the drag would restore
    // SoundMouse.
    m_savedSoundState = soundState();
    m_pressSel = m_view->selection();
    RecogEditor* editor = m_doc->editor();
    // Decided once for the whole drag. An editor that is just finishing rules out selecting, and
    // the drag then only moves the play position and tone cursor.
    m_rectSelect = m_view->isEditInputActive(false, true) && !(editor && editor->isFinishing());
    setSoundState(SoundManager::SoundMouse);
    updateSelection(0, 0);
    return PressTrack;
}

void ObjTimeElems::trackMove(int dx, int dy)
{
    m_view->setPlayPosition(m_view->pixToTime(m_pressPos.x() + dx, true));
    updateSelection(dx, dy);
}

void ObjTimeElems::trackEnd(int, int)
{
    m_view->setLightingRect(QRectF());
    setSoundState(m_savedSoundState);
}

// Runs at the press and after each move. The tone cursor follows the play position in any case;
// the selection changes only if the press allowed it.
void ObjTimeElems::updateSelection(int dx, int dy)
{
    m_view->moveToneCursorToPlayPos(1);
    if (!m_rectSelect)
        return;
    // Shift is read live, so it can be pressed or released during the drag.
    if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) {
        m_view->setLightingRect(QRectF());
        // Restarts the rectangle here, so that releasing Shift opens a new one from the current
        // point.
        m_rectTime = m_doc->playCursor();
        m_rectValue = m_view->yToValue(m_pressPos.y() + dy);
        const RecogSel cur = m_view->selection();
        // Extends a copy of the saved selection, not the last extended one, so moving back takes
        // tones out again.
        RecogSel s = m_pressSel;
        s.extendTonesTo(*m_doc, cur.anchorVoice, cur.position);
        m_view->setSelection(s, true, 176);
        return;
    }
    RecogSel cur = m_view->selection();
    // Keeps the saved selection empty at the current position, so that pressing Shift later
    // extends from there and not from the place of the press.
    m_pressSel.clear();
    m_pressSel.position = cur.position;
    // Hidden tones cannot be picked with a rectangle; a tone selection left from before is
    // dropped.
    if (!m_view->viewSettings().showTones) {
        if (cur.isTones()) {
            cur.clear();
            m_view->setSelection(cur, false, 127);
        }
        return;
    }
    const QRectF r = QRectF(QPointF(m_rectTime, m_rectValue),
                            QPointF(m_view->pixToTime(m_pressPos.x() + dx, true),
                                    m_view->yToValue(m_pressPos.y() + dy)))
                         .normalized();
    m_view->setLightingRect(r);
    const QVector<RecogSelTone> tones = ObjTones::tonesInRect(m_view, QRectF(toPixRect(r)));
    cur.setTones(tones);
    if (tones.isEmpty())
        cur.anchorVoice = m_pressSel.anchorVoice;
    else
        cur.snapAnchor(*m_doc);
    m_view->setSelection(cur, true, 160);
}

// ---------------------------------------------------------------- paint

void ObjTimeElems::paint(QPainter* p, const QRect&)
{
    const QColor green(QStringLiteral("#008757"));
    const QColor shade(QStringLiteral("#20000000"));
    // Bars and lines are smoothed, while the lit rectangle further down is drawn with the
    // antialiasing setting the painter came with.
    const bool aa = p->testRenderHint(QPainter::Antialiasing);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    if (!m_view->isEditInputActive(false, false)) {
        p->fillRect(markerRect(m_doc->playCursor(), false), green);
        if (hovered && markerOf(hover) == 0)
            p->fillRect(markerRect(m_doc->playCursor(), true), shade);
    }
    const QRectF start = markerRect(m_doc->playStart(), false);
    p->setPen(QPen(green, markerWidth, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    p->drawLine(QPointF(start.center().x(), start.top()), QPointF(start.center().x(), start.bottom()));
    if (hovered && markerOf(hover) == 1)
        p->fillRect(markerRect(m_doc->playStart(), true), shade);
    const double t = m_view->lightingTime();
    // A lit time outside the document, such as a negative one, draws nothing.
    if (t >= 0 && t <= m_doc->duration()) {
        const bool thick = m_view->lightingTimeThick();
        p->fillRect(timeLineRect(t, thick), thick ? shade : QColor(QStringLiteral("#a0000000")));
    }
    p->setRenderHint(QPainter::Antialiasing, aa);
    const QRectF lit = m_view->lightingRect();
    if (lit.isValid()) {
        const QRect px = toPixRect(lit);
        if (px.width() >= 1 && px.height() >= 1) {
            QPen pen(QColor(QStringLiteral("#666666")));
            pen.setCosmetic(true);
            p->setPen(pen);
            p->setBrush(shade);
            p->drawRects(&px, 1);
        }
    }
    p->restore();
}
