/*
 * Keeps the system's item map free of a deleted item and passes hover and colour changes on to the
 * direct children, picked out by their type.
 */
#include "items/SysItem.h"

#include "items/NoteObjItem.h"
#include "items/SystemBracketItem.h"
#include "items/TempoItem.h"
#include "model/System.h"
#include "view/ZoreduvViewImpl.h"

SysItem::SysItem(System* system, ZoreduvViewImpl* key) : m_system(system), m_key(key)
{
    setFlag(QGraphicsItem::ItemHasNoContents, true);
}

SysItem::~SysItem()
{
    if (!m_system)
        return;
    QObject* viewKey = m_key;
    // The key can occur several times in the map, so the walk removes only entries that hold this
    // item; erase() returns the next valid iterator.
    auto it = m_system->items.find(viewKey);
    while (it != m_system->items.end() && it.key() == viewKey) {
        if (it.value() == this)
            it = m_system->items.erase(it);
        else
            ++it;
    }
}

void SysItem::hoverOff()
{
    for (QGraphicsItem* child : childItems()) {
        if (auto* bracket = dynamic_cast<SystemBracketItem*>(child))
            bracket->hoverOff();
        else if (auto* item = dynamic_cast<NoteObjItem*>(child))
            item->hoverOff();
    }
}

void SysItem::updateTempoColors(bool colorMode)
{
    for (QGraphicsItem* child : childItems()) {
        if (auto* tempo = dynamic_cast<TempoItem*>(child))
            tempo->updateColors(colorMode);
    }
}
