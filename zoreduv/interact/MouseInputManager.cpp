#include "interact/MouseInputManager.h"

#include "model/NChord.h"
#include "view/ZoreduvViewImpl.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>

// ---- ChordPreviewItem

ChordPreviewItem::ChordPreviewItem(NChord* chord, const ItemBuildContext& context, const QVector<QColor>& headColours)
    : ChordItem(chord, context, &headColours, true)
{
    setAcceptHoverEvents(false);
    setFlag(ItemIsSelectable, false);
}

ChordPreviewItem::~ChordPreviewItem() = default;

void ChordPreviewItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    event->ignore();
}

void ChordPreviewItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
}

void ChordPreviewItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
}

void ChordPreviewItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
}

// ---- MouseInputItem

MouseInputItem::MouseInputItem(NChord* chord, const ItemBuildContext& context, const QVector<QColor>& headColours,
                               int column)
{
    setFlag(ItemHasNoContents, true);
    m_chordItem = new ChordPreviewItem(chord, context, headColours);
    m_chordItem->setParentItem(this);
    Q_UNUSED(column);
}

MouseInputItem::~MouseInputItem() = default;

QRectF MouseInputItem::boundingRect() const
{
    return QRectF();
}

void MouseInputItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

// ---- MouseInputManager

MouseInputManager::MouseInputManager(ZoreduvViewImpl* view) : m_view(view) {}

MouseInputManager::~MouseInputManager()
{
    delete m_previewChord;
}

void MouseInputManager::updateInput(int kind, const TSelection&)
{
    if (kind >= 0 && kind < 3)
        ++m_refreshCount[kind];
    m_view->resetViewportCursor();
}

TPos MouseInputManager::inputPos() const
{
    return TPos(0, 0, 0, 0, 0, 0, 0);
}

void MouseInputManager::updateCursor()
{
    m_view->resetViewportCursor();
}

void MouseInputManager::resetDrag()
{
    m_dragging = false;
    m_dragSteps = 0;
    m_moved = false;
}

QString MouseInputManager::cursorSuffix() const
{
    return QString();
}

void MouseInputManager::on_inputItemDestroyed()
{
    if (m_deletingItem)
        return;
    resetDrag();
    updateCursor();
}

QPointF MouseInputManager::pointerScenePos() const
{
    return QPointF();
}
