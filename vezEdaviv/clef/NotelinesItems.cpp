/*
 * Handles the mouse and hover display of the staff-line scene: line styles, bar-line ends and
 * range notes are changed in place, through pointers into data held outside the items. Line and
 * bar-line items report an edit through linesEdited() and then ask for a repaint; a range note
 * lays out the ambitus again and emits its change. Staff, clefs and notes are painted by the
 * scene's background, so an item paints a hover highlight at most. The data behind the pointers
 * has to outlive the items.
 */
#include "clef/NotelinesItems.h"

#include "clef/ClefGlyphs.h"
#include "utility/GuiToolFunctions.h"
#include "popup/WidgetMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace VezEdaviv {

namespace {

const char* const notelinesContext = "VezEdaviv::widgetnotelines";

// The hover highlight of the line and bar-line items: a rounded plate with
// the staff drawn over it, clipped to the item.
void notelinesHighlight(QGraphicsItem* item, sceneNotelines* scene, QPainter* painter, const QRectF& r)
{
    painter->save();
    // Set before the translation, so the clip stays on the item although drawStaff() paints the
    // staff over its full width.
    painter->setClipRect(r);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QColor(221, 218, 218));
    painter->setBrush(QColor(245, 240, 240));
    painter->drawRoundedRect(r, scene->space() / 3.0, scene->space() / 3.0);
    // drawStaff() works in scene coordinates; moving back by pos() lays its lines exactly over
    // those of the background. This holds for items without a parent, where pos() is the scene
    // position.
    painter->translate(-item->pos());
    scene->drawStaff(painter, r.translated(item->pos()), false);
    painter->restore();
}

double notelinesFirstItemY(sceneNotelines* scene)
{
    // Half a space above the line of position 10, so that an item one space high has its line in
    // the middle. With space 8 and height 105 this is 52 - 4 - 40 = 8, and the line lies at 12.
    return scene->sceneH() / 2 - scene->space() / 2.0 - 5.0 * scene->space();
}

} // namespace

// ----- LineItemH

LineItemH::LineItemH(sceneNotelines* scene, int position)
    : m_scene(scene)
    , m_width(scene->sceneW() - 10.0 * scene->space())
    , m_height(scene->space())
    , m_character(scene->lines() + position)
    , m_position(position)
{
    setFlags(ItemIsSelectable | ItemIsFocusable);
    setCursor(Qt::ArrowCursor);
    setAcceptHoverEvents(true);
    setPos(5.0 * scene->space(), notelinesFirstItemY(scene) + (10 - position) * double(scene->space()));
}

QRectF LineItemH::boundingRect() const
{
    return QRectF(0, 0, m_width, m_height);
}

char LineItemH::character() const
{
    // Reads the scene's pattern buffer directly, so a pattern set later by setLines() shows here
    // at once.
    return *m_character;
}

void LineItemH::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (option->state & QStyle::State_MouseOver)
        notelinesHighlight(this, m_scene, painter, boundingRect());
}

void LineItemH::focusInEvent(QFocusEvent* event)
{
    event->accept();
}

void LineItemH::keyPressEvent(QKeyEvent* event)
{
    // Accepting ends the delivery here, so keys pressed while a line has the focus have no further
    // effect.
    event->accept();
}

void LineItemH::setCharacter(char c)
{
    *m_character = c;
    // linesEdited() marks the layout and emits the signal but does not repaint, hence the update()
    // after it.
    m_scene->linesEdited();
    m_scene->update();
}

void LineItemH::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Left presses are accepted too, although nothing follows; an ignored press would go on to the
    // items beneath.
    event->accept();
    if (event->button() != Qt::RightButton)
        return;
    QMenu menu;
    const struct { char c; const char* text; } entries[] = {
        {'_', QT_TRANSLATE_NOOP("VezEdaviv::widgetnotelines", "ohne Linie")},
        {':', QT_TRANSLATE_NOOP("VezEdaviv::widgetnotelines", "gestrichelt")},
        {'|', QT_TRANSLATE_NOOP("VezEdaviv::widgetnotelines", "durchgezogen")}};
    for (const auto& e : entries) {
        QAction* a = menu.addAction(QCoreApplication::translate(notelinesContext, e.text));
        a->setCheckable(true);
        // For a '?' in the pattern no entry is checked, and any choice then counts as a change.
        a->setChecked(*m_character == e.c);
        a->setData(int(e.c));
    }
    QPoint global = event->screenPos();
    const QList<QGraphicsView*> views = m_scene->views();
    // With a view the menu opens at the item's top left corner, fitted to the screen; without one
    // it opens at the mouse. mapFromScene() yields viewport coordinates, so the viewport has to do
    // the global mapping.
    if (!views.isEmpty()) {
        QGraphicsView* v = views.first();
        global = v->viewport()->mapToGlobal(v->mapFromScene(scenePos()));
        global = fitPosOnScreen(global, menu.sizeHint(), v);
    }
    QAction* chosen = menu.exec(global);
    // exec() returns null when the menu is closed without a choice. Choosing the current style
    // emits nothing.
    if (chosen && char(chosen->data().toInt()) != *m_character)
        setCharacter(char(chosen->data().toInt()));
}

void LineItemH::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    const char c = *m_character;
    // A '?' falls into the last branch and becomes '_'.
    setCharacter(c == '_' ? ':' : (c == ':' ? '|' : '_'));
}

// ----- BarLineItemH

BarLineItemH::BarLineItemH(sceneNotelines* scene)
    : m_scene(scene)
    , m_width(2.0 * scene->space())
    , m_height(11.0 * scene->space())
    , m_space(scene->space())
    , m_ends(scene->barExtent())
{
    setFlags(ItemIsSelectable | ItemIsFocusable);
    setCursor(Qt::ArrowCursor);
    setAcceptHoverEvents(true);
    setPos(scene->sceneW() - 5.0 * scene->space(), notelinesFirstItemY(scene));
}

QRectF BarLineItemH::boundingRect() const
{
    return QRectF(0, 0, m_width, m_height);
}

QRectF BarLineItemH::markerRect(int marker) const
{
    // For an undetermined end marker 0 stands at the lower value and marker 1 at the higher one;
    // for a determined end both formulas give index.
    const int position = marker == 0 ? m_ends[0].index : m_ends[1].markerPos();
    const int side = 2 * (m_space / 2);
    return QRectF(int(m_width / 2 - m_space / 2.0 - 1), (10 - position) * double(m_space), side, side);
}

void BarLineItemH::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    if (!(option->state & QStyle::State_MouseOver))
        return;
    notelinesHighlight(this, m_scene, painter, boundingRect());
    painter->save();
    // Integer division on purpose of whole pixels: space 14 gives a pen of 4 and a shrink of 2, so
    // the stroke stays inside the marker square.
    const double shrink = (m_space + 2) / 8;
    for (int marker = 0; marker < 2; ++marker) {
        QPen pen(m_ends[marker].determined() ? QColor(Qt::blue) : QColor(Qt::gray), (m_space + 2) / 4);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(markerRect(marker).adjusted(shrink, shrink, -shrink, -shrink));
    }
    painter->restore();
}

void BarLineItemH::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_dragged >= 0) {
        // Escape during a drag puts back the end saved at the press. Moves have already reported
        // their changes, so the way back is reported as well, but only if the value differs.
        const bool changed = m_ends[m_dragged] != m_saved;
        m_ends[m_dragged] = m_saved;
        m_dragged = -1;
        if (changed) {
            m_scene->linesEdited();
            m_scene->update();
        }
        event->accept();
        return;
    }
    event->ignore();
}

void BarLineItemH::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    for (int marker = 0; marker < 2; ++marker) {
        // Marker 0 is tested first and wins when both lie on the same position.
        if (markerRect(marker).contains(event->pos())) {
            m_dragStartY = event->scenePos().y();
            m_dragged = marker;
            m_saved = m_ends[marker];
            // Without the focus the Escape key would not reach keyPressEvent().
            setFocus(Qt::MouseFocusReason);
            return;
        }
    }
}

void BarLineItemH::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_dragged < 0)
        return;
    // Counted from the press, not from the last move, so rounding does not add up. A drag of 2.4
    // spaces upward gives 2 steps and takes position 3 to 5.
    const long steps = std::lround((m_dragStartY - event->scenePos().y()) / m_space);
    const int position = (m_dragged == 0 ? m_saved.index : m_saved.markerPos()) + int(steps);
    // A move beyond the pattern is dropped, not clamped; the marker stays at its last valid
    // position.
    if (position < 0 || position > 10)
        return;
    // With -1 as second value the end is determined. An undetermined end becomes so on the first
    // move, even one of 0 steps.
    const NotelinesBarEnd now{qint8(position), qint8(-1)};
    if (now == m_ends[m_dragged])
        return;
    m_ends[m_dragged] = now;
    m_scene->linesEdited();
    m_scene->update();
}

void BarLineItemH::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (m_dragged < 0)
        return;
    // The ends may cross during a drag and are put in order only here, since swapping earlier
    // would make m_dragged and m_saved refer to the wrong end.
    if (m_ends[0].determined() && m_ends[1].determined() && m_ends[1].markerPos() < m_ends[0].index) {
        std::swap(m_ends[0], m_ends[1]);
        m_scene->linesEdited();
    }
    m_dragged = -1;
    m_scene->update();
}

// ----- ClefItemH

ClefItemH::ClefItemH(int space)
    : m_width(int(2.5 * space))
    , m_height(6 * space)
{
    setToolTip(QCoreApplication::translate(notelinesContext, "Der Violinschlüssel dient\nnur der Orientierung."));
}

QRectF ClefItemH::boundingRect() const
{
    return QRectF(0, 0, m_width, m_height);
}

// Left empty because the scene's background draws the clef; the item supplies just the area for
// the tool tip.
void ClefItemH::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
}

// ----- NoteHoverItem

NoteHoverItem::NoteHoverItem(sceneNotelines* scene, qint8* pitch, qint8* range)
    : m_scene(scene)
    , m_width(2.0 * scene->space())
    , m_height(2.0 * scene->space())
    , m_pitch(pitch)
    , m_transposition(&scene->ambitus().transposition)
    , m_range(range)
{
    setCursor(Qt::SizeVerCursor);
    setAcceptHoverEvents(true);
}

QRectF NoteHoverItem::boundingRect() const
{
    // Centred on the origin, so that the scene can place the handle with the note's centre as its
    // position.
    return QRectF(-m_width / 2, -m_height / 2, m_width, m_height);
}

void NoteHoverItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*)
{
}

void NoteHoverItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    m_dragStartY = event->scenePos().y();
    m_pressPitch = *m_pitch;
    m_pressStep = clefStepOfPitch(m_scene->ambitus().clef, m_pressPitch);
}

void NoteHoverItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!isDragging())
        return;
    // One step is half a line distance, positive downward. From pitch 60 under clef 88, two steps
    // up give 62, a semitone each.
    const long steps = std::lround((event->scenePos().y() - m_dragStartY) / (m_scene->space() / 2.0));
    int pitch = m_pressPitch - int(steps);
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        // With a modifier the steps count white keys: the same drag goes from step 10 to step 8,
        // pitch 64 when the transposition is 0. At 0 steps the pressed pitch stays, so a black key
        // does not jump.
        pitch = m_pressPitch;
        if (steps != 0)
            pitch = clefWhiteKeyPitchOfStep(m_scene->ambitus().clef, m_pressStep + int(steps)) + *m_transposition;
    }
    // The limits are qint8 themselves, so the clamped value fits the cast below.
    pitch = std::max(int(m_range[0]), std::min(int(m_range[1]), pitch));
    if (pitch == *m_pitch)
        return;
    *m_pitch = qint8(pitch);
    m_scene->ambitus().layoutNeeded = true;
    m_scene->layoutAmbitus();
    m_scene->update();
    m_scene->emitAmbitusChanged();
}

void NoteHoverItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    // 9999 means no drag. It has to be set before layoutAmbitus(), which leaves a dragged handle
    // where it is and would otherwise not bring it to the note.
    m_pressStep = 9999;
    m_scene->layoutAmbitus();
    m_scene->update();
}

} // namespace VezEdaviv
